#include "framework.hpp"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "converter_form.hpp"
#include "tessarin/instant.hpp"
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
  QApplication::setWindowIcon(LoadProgramIcon());
  InstallMessageBox();

  CWinApp* app = AfxGetApp();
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
  if (!pDX->m_bSaveAndValidate) {
    control->setMaxLength(count);
  } else if (!pDX->m_bFailed && value.size() > count) {
    AfxMessageBox(QString::fromStdU16String(tessarin::form::too_many_characters(count)));
    control->setFocus();
    pDX->m_bFailed = true;
  }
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
      return;
    }
  }
}

void CDialog::showEvent(QShowEvent* event) {
  // The first showing is the dialog's creation: fill it before it is seen.
  if (!initialized_) {
    initialized_ = true;
    if (OnInitDialog()) focus_first_tab_stop();
  }
  QDialog::showEvent(event);
}
