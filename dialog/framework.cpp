#include "framework.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QHash>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "converter_form.hpp"
#include "tessarin/driver.hpp"
#include "version.hpp"

// Resources compiled into a static library are registered by hand.
static void init_resources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(tessarin);
    return true;
  }();
  (void)done;
}

namespace {
CWinApp* the_app = nullptr;

void show_engine_message(void*, const char* text) { AfxMessageBox(QString::fromLatin1(text)); }

// A display the toolkit can open: an X server, a Wayland compositor, or a
// platform chosen by hand (offscreen, vnc, ...).
bool display_available() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
}  // namespace

CWinApp::CWinApp() { the_app = this; }
CWinApp::~CWinApp() {
  if (the_app == this) the_app = nullptr;
}

CWinApp* AfxGetApp() { return the_app; }

int AfxWinMain(int argc, char** argv) {
  // The usual Qt command line, read before the toolkit needs a display.
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Converts a moment between stardates, calendars, Unix time, RFC 3339, the Julian Day\n"
      "and local time, in a dialog."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("TEXT"),
                               QStringLiteral("A moment to put into the input field at start."),
                               QStringLiteral("[TEXT]"));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCoreApplication::setApplicationName(QStringLiteral(TESSARIN_APPLICATION_NAME));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSARIN_VERSION_TEXT));
  const bool parsed = parser.parse(arguments);
  if (parser.isSet(help)) {
    // Without an application object Qt knows no program name yet.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("tessarin"));
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("tessarin %s\n", TESSARIN_VERSION_TEXT);
    return 0;
  }
  if (!display_available()) {
    std::fputs(
        "tessarin: no display to show the dialog on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
        "tessarin: to convert on the command line, use tessarin-convert; see "
        "'tessarin-convert --help'.\n",
        stderr);
    return 1;
  }
  QApplication::setApplicationName(QStringLiteral(TESSARIN_APPLICATION_NAME));
  QApplication::setApplicationVersion(QStringLiteral(TESSARIN_VERSION_TEXT));
  QApplication::setDesktopFileName(QStringLiteral(TESSARIN_DESKTOP_ID));
  QApplication application(argc, argv);
  // Again without the toolkit's own options (-platform, -style), which it took.
  if (!parser.parse(QApplication::arguments()) || parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "tessarin: %s\nTry 'tessarin --help' for more information.\n",
                 parsed && parser.errorText().isEmpty()
                     ? "more than one TEXT"
                     : parser.errorText().toLocal8Bit().constData());
    return 2;
  }
  QApplication::setWindowIcon(LoadProgramIcon());
  InstallMessageBox();

  CWinApp* app = AfxGetApp();
  if (app != nullptr && !parser.positionalArguments().isEmpty()) {
    app->m_lpCmdLine = parser.positionalArguments().first();
  }
  if (app != nullptr) app->InitInstance();
  tessarin::set_message_handler(nullptr);
  return 0;
}

void AfxMessageBox(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral(TESSARIN_APPLICATION_NAME), text,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setObjectName(QStringLiteral("messageBox"));
  box.exec();
}

void InstallMessageBox() { tessarin::set_message_handler(show_engine_message); }

QString LoadResourceString(int id) {
  init_resources();
  static const QHash<int, QString> table = [] {
    QHash<int, QString> entries;
    QFile file(QStringLiteral(":/tessarin/strings.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entries;
    QTextStream lines(&file);
    lines.setEncoding(QStringConverter::Utf8);
    while (!lines.atEnd()) {
      const QString line = lines.readLine();
      if (line.startsWith(u'#')) continue;
      const qsizetype tab = line.indexOf(u'\t');
      bool number = false;
      const int key = line.left(tab).toInt(&number);
      if (tab > 0 && number) entries.insert(key, line.mid(tab + 1));
    }
    return entries;
  }();
  return table.value(id);
}

QIcon LoadProgramIcon() {
  init_resources();
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/tessarin/icons/tessarin-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

void DDX_Text(CDataExchange* pDX, QLineEdit* control, QString& value) {
  if (pDX->m_bSaveAndValidate) {
    value = control->text();
  } else if (control->text() != value) {
    control->setText(value);
  }
}

void DDV_MaxChars(CDataExchange* pDX, QLineEdit* control, const QString& value, int count) {
  // The field takes any text, so that nothing is cut unseen; a longer one
  // than count is refused when it is taken.
  if (pDX->m_bSaveAndValidate && !pDX->m_bFailed && value.size() > count) {
    AfxMessageBox(QString::fromStdU16String(tessarin::form::too_many_characters(count)));
    control->setFocus();
    pDX->m_bFailed = true;
  }
}

void FitTextWidth(QLineEdit* field, const QStringList& texts) {
  const QFontMetrics metrics(field->font());
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  // The frame and margins: the size hint less the room for text it holds
  // (17 "x", as the line edit reckons it); one pixel more for the cursor.
  const int chrome = field->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
  field->setMinimumWidth(std::max(field->minimumWidth(), widest + chrome + 1));
}

void DDX_CBIndex(CDataExchange* pDX, QComboBox* control, int& index) {
  if (pDX->m_bSaveAndValidate) {
    index = control->currentIndex();
  } else {
    const QSignalBlocker hold(control);
    control->setCurrentIndex(index);
  }
}

CDialog::CDialog(QWidget* parent) : QDialog(parent) {}

int CDialog::DoModal() { return exec(); }

bool CDialog::UpdateData(bool save_and_validate) {
  CDataExchange exchange(save_and_validate);
  DoDataExchange(&exchange);
  return !exchange.m_bFailed;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (UpdateData(true)) QDialog::accept();
}

void CDialog::OnCancel() { QDialog::reject(); }

void CDialog::focus_first_tab_stop() {
  for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
    if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
        widget->isVisibleTo(this)) {
      widget->setFocus(Qt::TabFocusReason);
      // The window is not active yet, so Qt takes this for a programmatic
      // focus and styles such as Fusion draw no ring until the first Tab.
      // The dialog is used from the keyboard: show where the focus is now.
      setAttribute(Qt::WA_KeyboardFocusChange);
      return;
    }
  }
}

void CDialog::center_on_screen() {
  // The screen of the dialog's owner, else the one under the pointer.
  QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen()
                                               : QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  adjustSize();
  const QRect room = screen->availableGeometry();  // in Qt's scaled pixels
  // The frame that a window manager adds is known once mapped: 0 before.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize whole = size() + frame;
  // Centred, then moved in where it would stick out; a dialog wider or
  // taller than the screen keeps its top left corner (title, lists) on it.
  const int x = std::max(room.left(), std::min(room.left() + (room.width() - whole.width()) / 2,
                                               room.right() + 1 - whole.width()));
  const int y = std::max(room.top(), std::min(room.top() + (room.height() - whole.height()) / 2,
                                              room.bottom() + 1 - whole.height()));
  move(x, y);
}

void CDialog::showEvent(QShowEvent* event) {
  // The first showing is the dialog's creation: fill it before it is seen.
  if (!initialized_) {
    initialized_ = true;
    const bool focus_first = OnInitDialog();
    center_on_screen();
    if (focus_first) focus_first_tab_stop();
  }
  QDialog::showEvent(event);
}
