#include "converter_dialog.hpp"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QFontMetrics>
#include <QMenu>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include "about_box.hpp"
#include "converter_form.hpp"
#include "ui_converter_dialog.h"

namespace form = tessarin::form;

namespace {
QString to_qstring(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
std::u16string_view view_of(const QString& text) {
  return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

// Marks an item shown under a heading, indented in the open list.
constexpr int kUnderHeadingRole = Qt::UserRole + 1;

// An item of a list; a heading is shown in bold and cannot be chosen, so
// that the keys and the mouse pass over it. The items after a heading are
// its group.
void AddListItem(QComboBox* list, const QString& text, bool heading) {
  auto* model = qobject_cast<QStandardItemModel*>(list->model());
  const bool grouped = model != nullptr && model->rowCount() > 0 &&
      (model->item(model->rowCount() - 1)->data(kUnderHeadingRole).toBool() ||
       !(model->item(model->rowCount() - 1)->flags() & Qt::ItemIsEnabled));
  list->addItem(text);
  QStandardItem* item = model != nullptr ? model->item(list->count() - 1) : nullptr;
  if (item == nullptr) return;
  if (!heading) {
    if (grouped) item->setData(true, kUnderHeadingRole);
    return;
  }
  item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  QFont font = item->font();
  font.setBold(true);
  item->setFont(font);
}

// The open list's items: a heading in the text's own colour (a disabled
// item's grey on the list's grey is hard to read), the items under it
// indented.
class ListItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // An en space from the list's edge, two em spaces more under a heading.
    QString indent = QStringLiteral("\u2002");
    if (!(index.flags() & Qt::ItemIsEnabled)) {
      option->state |= QStyle::State_Enabled;
      option->palette.setCurrentColorGroup(QPalette::Active);
    } else if (index.data(kUnderHeadingRole).toBool()) {
      indent += QStringLiteral("\u2003\u2003");
    }
    option->text = indent + option->text;
  }
  // Rows as tall as a menu's, so that the list reads as the usual one.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + option.fontMetrics.averageCharWidth(),
            std::max(size.height(), option.fontMetrics.height() + 8)};
  }

 public:
  // The open list wide enough for its widest item whole.
  static void FitPopup(QComboBox* list) {
    QAbstractItemView* view = list->view();
    view->setMinimumWidth(view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width() +
                          2 * view->frameWidth());
  }
};

// A read-only field on the window's own colour, as Windows shows one: only
// the input looks like a place to type.
void ShowAsReadOnly(QLineEdit* field) {
  QPalette palette = field->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
  }
  field->setPalette(palette);
}
}  // namespace

CConverterDialog::CConverterDialog(QWidget* parent)
    : CDialog(parent), m_ui(new Ui::ConverterDialog),
      m_hint(to_qstring(form::initial_hint())),
      m_icon(LoadProgramIcon()) {
  m_ui->setupUi(this);
  for (const form::FromListItem& row : form::from_list()) {
    AddListItem(m_ui->fromList, to_qstring(row.item), row.heading);
  }
  for (const form::ToListItem& row : form::to_list()) {
    AddListItem(m_ui->toList, to_qstring(form::to_list_text(row)), row.heading);
  }
  for (QComboBox* list : {m_ui->fromList, m_ui->toList}) {
    list->setItemDelegate(new ListItemDelegate(list));
    ListItemDelegate::FitPopup(list);
  }
  for (QLineEdit* field : {m_ui->hintField, m_ui->resultField, m_ui->descriptionField}) ShowAsReadOnly(field);
  for (const form::ControlName& named : form::control_names) {
    ControlWidget(named.control)->setAccessibleName(to_qstring(named.name));
  }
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

QWidget* CConverterDialog::ControlWidget(form::Control control) const {
  switch (control) {
    case form::Control::hint: return m_ui->hintField;
    case form::Control::from_list: return m_ui->fromList;
    case form::Control::input: return m_ui->inputField;
    case form::Control::to_list: return m_ui->toList;
    case form::Control::result: return m_ui->resultField;
    case form::Control::description: return m_ui->descriptionField;
  }
  return nullptr;
}

void CConverterDialog::SetInitialInput(const QString& text) {
  m_input = text;  // whole: a longer one than the limit is refused, not cut
}

void CConverterDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, m_ui->inputField, m_input);
  // The input is judged when it is converted; a choice of the From list
  // takes it as it stands.
  if (m_convertingInput) DDV_MaxChars(pDX, m_ui->inputField, m_input, form::max_input_characters);
  DDX_Text(pDX, m_ui->resultField, m_output);
  DDX_CBIndex(pDX, m_ui->fromList, m_fromIndex);
  DDX_CBIndex(pDX, m_ui->toList, m_toIndex);
  DDX_Text(pDX, m_ui->hintField, m_hint);
  DDX_Text(pDX, m_ui->descriptionField, m_description);
}

bool CConverterDialog::OnInitDialog() {
  CDialog::OnInitDialog();

  // Each field wide enough for its longest text without scrolling: every
  // hint and description of the From list, and every result.
  QStringList hints, descriptions, results;
  for (const form::FromListItem& row : form::from_list()) {
    hints << to_qstring(row.hint);
    descriptions << to_qstring(row.description);
  }
  for (const std::u16string& text : form::result_texts()) results << to_qstring(text);
  FitTextWidth(m_ui->hintField, hints);
  FitTextWidth(m_ui->descriptionField, descriptions);
  FitTextWidth(m_ui->resultField, results);
  m_ui->inputField->setMinimumWidth(m_ui->resultField->minimumWidth());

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
  if (const form::FromListItem* row = form::from_list_row(m_fromIndex)) {
    m_hint = to_qstring(row->hint);
    m_description = to_qstring(row->description);
  }
  UpdateData(false);
}

void CConverterDialog::OnCalculate() {
  m_convertingInput = true;
  const bool taken = UpdateData(true);
  m_convertingInput = false;
  if (!taken) return;  // refused with its message; the result stands as it was
  m_output = to_qstring(form::calculate(view_of(m_input), m_toIndex, m_fromIndex));
  // The unit that a number's size chose, beside the result.
  if (const std::u16string note = form::calculated_note(); !note.empty()) {
    m_description = to_qstring(note);
  }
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
