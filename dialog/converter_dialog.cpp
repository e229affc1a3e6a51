#include "converter_dialog.hpp"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QShortcut>
#include <string>

#include "about_box.hpp"
#include "tessarin/instant.hpp"
#include "ui_converter_dialog.h"

namespace {

// What each item of the From list shows, in the list's order.
struct InputFormat {
  const char* hint;
  const char* description;
};
constexpr InputFormat input_formats[] = {
    {" yyyy-mm-dd(Thh:mm(:ss))", " commonly used in 20. century"},
    {" yyyy*mm*dd(Thh:mm(:ss))", " without leap years, see NORVEX"},
    {" [(-)issue]nnnn(n)(.dd)", " used in 23. and 24. century"},
    {" yyyy=mm=dd(Thh:mm(:ss))", " Julius Caesar's solar calendar"},
    {" U(-)nnnnnnnnnn", " seconds since 1.01.1970"},
    {" U(-)0xnnnnnnnnnn", " seconds since 1.01.1970, (hex)"},
};

// The output key of each item of the To list, in the list's order.
constexpr const char* output_keys[] = {"s4", "g", "q", "j", "u", "x"};

constexpr int max_input_characters = 20;

// The engine reads 8-bit text: one byte per character, Latin-1. A character
// outside Latin-1, and the character 0 (which would end the text early),
// become the substitute character, which no reader accepts.
std::string to_engine_text(const QString& text) {
  std::string bytes;
  for (const char32_t code : text.toUcs4()) {
    bytes += code != 0 && code <= 0xFF ? static_cast<char>(code) : '\x1A';
  }
  return bytes;
}

}  // namespace

CConverterDialog::CConverterDialog(QWidget* parent)
    : CDialog(parent), m_ui(new Ui::ConverterDialog), m_icon(LoadProgramIcon()) {
  m_ui->setupUi(this);
  // A main window with a task-bar entry: it can be minimised, not maximised.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  connect(m_ui->calculateButton, &QPushButton::clicked, this, &CConverterDialog::OnCalculate);
  connect(m_ui->exitButton, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(m_ui->fromList, &QComboBox::currentIndexChanged, this,
          &CConverterDialog::OnSelchangeFrom);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { OnSysCommand(IDM_ABOUTBOX, 0); });
}

CConverterDialog::~CConverterDialog() { delete m_ui; }

void CConverterDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, m_ui->inputField, m_input);
  DDV_MaxChars(pDX, m_ui->inputField, m_input, max_input_characters);
  DDX_Text(pDX, m_ui->resultField, m_output);
  DDX_CBIndex(pDX, m_ui->fromList, m_fromIndex);
  DDX_CBIndex(pDX, m_ui->toList, m_toIndex);
  DDX_Text(pDX, m_ui->hintField, m_hint);
  DDX_Text(pDX, m_ui->descriptionField, m_description);
}

bool CConverterDialog::OnInitDialog() {
  CDialog::OnInitDialog();

  // Wide enough for the longest texts without scrolling: a 27-character
  // Gregorian result, a 24-character stardate, the hints.
  const int text_width = QFontMetrics(m_ui->resultField->font()).horizontalAdvance(QString(28, u'0'));
  for (QLineEdit* field : {m_ui->inputField, m_ui->resultField, m_ui->hintField}) {
    field->setMinimumWidth(text_width);
  }

  m_systemMenu = new QMenu(this);
  m_systemMenu->setObjectName(QStringLiteral("systemMenu"));
  m_systemMenu->addAction(QStringLiteral("Mi&nimize"), this, [this] { OnSysCommand(SC_MINIMIZE, 0); });
  m_systemMenu->addAction(QStringLiteral("&Close"), this, [this] { OnSysCommand(SC_CLOSE, 0); });
  const QString about = LoadResourceString(IDS_ABOUTBOX);
  if (!about.isEmpty()) {
    m_systemMenu->addSeparator();
    m_systemMenu->addAction(about, this, [this] { OnSysCommand(IDM_ABOUTBOX, 0); });
  }

  setWindowIcon(m_icon);
  return true;
}

void CConverterDialog::OnSelchangeFrom() {
  UpdateData(true);
  if (m_fromIndex >= 0 && m_fromIndex < static_cast<int>(std::size(input_formats))) {
    m_hint = QString::fromLatin1(input_formats[m_fromIndex].hint);
    m_description = QString::fromLatin1(input_formats[m_fromIndex].description);
  }
  UpdateData(false);
}

void CConverterDialog::OnCalculate() {
  UpdateData(true);
  const char* key = m_toIndex >= 0 && m_toIndex < static_cast<int>(std::size(output_keys))
                        ? output_keys[m_toIndex]
                        : "";
  // Messages, if any, are shown during this call, before the dialog changes.
  const char* result = tessarin::convert(to_engine_text(m_input).c_str(), key);
  // A failed conversion empties the result, so no stale answer stands beside
  // the new input.
  m_output = result != nullptr ? QString::fromLatin1(result) : QString();
  UpdateData(false);
}

void CConverterDialog::OnSysCommand(unsigned nID, long) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutBox about;
    about.DoModal();
  } else if (nID == SC_MINIMIZE) {
    showMinimized();
  } else if (nID == SC_CLOSE) {
    close();
  }
}

void CConverterDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (m_systemMenu != nullptr) m_systemMenu->exec(event->globalPos());
}
