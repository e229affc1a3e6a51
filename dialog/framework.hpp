// The small application framework the dialog program is written against,
// on Qt Widgets: an application object whose InitInstance runs the program,
// modal dialogs with data exchange between members and controls, the modal
// message box behind the engine's messages, the string table and the icon.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;

// System commands of a dialog's window menu (its context menu on Linux).
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_CLOSE = 0xF060;

// The program's one application object. Exactly one exists, a global built
// before AfxWinMain runs; AfxWinMain calls its InitInstance, and the program
// ends when InitInstance returns FALSE (the only answer a dialog program gives).
class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual bool InitInstance() = 0;

  QWidget* m_pMainWnd = nullptr;
  // The command line's TEXT, or empty: a moment to start with.
  QString m_lpCmdLine;
};

// The application object, or nullptr before it is built.
CWinApp* AfxGetApp();

// The program's start-up: answers --help and --version on standard output
// (display or none), sets up the toolkit, takes the optional TEXT into
// m_lpCmdLine, routes the engine's messages to AfxMessageBox, and runs the
// application object. Returns the exit status: 2 for a usage error.
int AfxWinMain(int argc, char** argv);

// Shows text in a modal box titled with the application's name, with one
// OK button, over the active window; returns when the user has dismissed it.
void AfxMessageBox(const QString& text);

// Installs AfxMessageBox as the engine's message function.
void InstallMessageBox();

// The string table entry id, or the empty text when there is none.
QString LoadResourceString(int id);

// The program icon (group icon 128) at every size it is drawn in.
QIcon LoadProgramIcon();

// One run of DoDataExchange: from the controls into the members
// (m_bSaveAndValidate) or from the members into the controls.
class CDataExchange {
 public:
  explicit CDataExchange(bool save_and_validate) : m_bSaveAndValidate(save_and_validate) {}
  const bool m_bSaveAndValidate;
  bool m_bFailed = false;  // a validation failed, after its message
};

void DDX_Text(CDataExchange* pDX, QLineEdit* control, QString& value);
// Limits value to count characters: on saving a longer text is refused with
// a message. The control takes any text, so that nothing is cut unseen.
void DDV_MaxChars(CDataExchange* pDX, QLineEdit* control, const QString& value, int count);

// Makes field at least wide enough to show the widest of texts whole, in
// its own font, with its frame and margins.
void FitTextWidth(QLineEdit* field, const QStringList& texts);
// The index of a drop-down list's selected item. Loading a selection does
// not count as the user's change of it: the list's signals are held back.
void DDX_CBIndex(CDataExchange* pDX, QComboBox* control, int& index);

// A modal dialog: DoModal shows it and runs its loop until OnOK (Exit, or
// an "OK" button) or OnCancel (Escape, the window's Close) ends it.
class CDialog : public QDialog {
 public:
  explicit CDialog(QWidget* parent = nullptr);

  // Runs the dialog modally: OnInitDialog first, then the loop. Returns
  // QDialog::Accepted after OnOK, QDialog::Rejected after OnCancel.
  int DoModal();

  // Runs DoDataExchange from the controls into the members (true) or back;
  // false when a validation failed.
  bool UpdateData(bool save_and_validate = true);

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  // Fills the controls from the members; true leaves the focus to the first
  // control of the tab order.
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  void showEvent(QShowEvent* event) override;

 private:
  void focus_first_tab_stop();
  // At its first showing: centred on its screen and inside it.
  void center_on_screen();
  bool initialized_ = false;
};
