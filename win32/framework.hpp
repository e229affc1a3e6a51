// The small application framework the Windows dialog is written against, on
// the plain Win32 API: the application object whose InitInstance runs the
// program, modal dialogs from dialog templates with a message map and data
// exchange between members and controls, the modal message box behind the
// engine's messages, and the string table. Texts are UTF-16 (std::wstring).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

class CDialog;

// The program's one application object. Exactly one exists, a global built
// before AfxWinMain runs; AfxWinMain calls its InitInstance, and the program
// ends when InitInstance returns FALSE (the only answer a dialog program gives).
class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() = 0;

  // The platform's own look for dialog controls: common controls 6, which
  // the manifest asks for. Its result tells whether they could be set up.
  BOOL Enable3dControls();

  CDialog* m_pMainWnd = nullptr;
};

// The application object, or nullptr before it is built.
CWinApp* AfxGetApp();

// The module whose resources the program uses.
HINSTANCE AfxGetInstanceHandle();

// The program's start-up: routes the engine's messages to AfxMessageBox and
// runs the application object. Returns the exit status, 0.
int AfxWinMain(HINSTANCE instance);

// Shows text in a modal box titled with the application's name, with one
// OK button, over the active window; returns when the user has dismissed it.
void AfxMessageBox(std::wstring_view text);

// The string table entry id, or the empty text when there is none.
std::wstring LoadResourceString(UINT id);

// One run of DoDataExchange: from the controls into the members
// (m_bSaveAndValidate) or from the members into the controls.
class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool save_and_validate)
      : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}
  const bool m_bSaveAndValidate;
  CDialog* const m_pDlgWnd;
  bool m_bFailed = false;   // a validation failed, after its message
};

void DDX_Text(CDataExchange* pDX, int id, std::wstring& value);
// Limits value, the text of control id, to count UTF-16 units: on saving a
// longer text is refused with a message and the control gets the focus; on
// loading the control is set to take no more than count.
void DDV_MaxChars(CDataExchange* pDX, int id, const std::wstring& value, int count);
// The index of a drop-down list's selected item, -1 for none. Loading a
// selection sends no CBN_SELCHANGE, so it does not count as the user's.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);

// One entry of a dialog's message map: a window message, or for WM_COMMAND a
// notification code from one control, and the function that hands the
// message's parameters to the member that handles it. The on_* templates
// below make that function from the member, so a new shape of handler is a
// new template and the dispatch stays one look-up and one call.
struct MessageMapEntry {
  UINT message;
  UINT code;  // WM_COMMAND: BN_CLICKED, CBN_SELCHANGE, ...
  UINT id;    // WM_COMMAND: the control
  // The dialog procedure's answer: TRUE for a handled message, or the
  // message's own result (WM_QUERYDRAGICON); a handler that calls Default()
  // gives the message to the platform instead.
  INT_PTR (*forward)(CDialog& dialog, WPARAM wParam, LPARAM lParam);
};

struct MessageMap {
  const MessageMapEntry* entries;
  std::size_t count;
};

namespace detail {
// The dialog class that a handler is a member of.
template <class Member>
struct DialogOf;
template <class Dialog, class Result, class... Parameters>
struct DialogOf<Result (Dialog::*)(Parameters...)> {
  using type = Dialog;
};
template <auto handler>
typename DialogOf<decltype(handler)>::type& dialog_of(CDialog& dialog) {
  return static_cast<typename DialogOf<decltype(handler)>::type&>(dialog);
}
}  // namespace detail

// A notification from one control: on_command<&Dialog::OnCalculate>(BN_CLICKED, IDC_CALCULATE).
template <auto handler>
MessageMapEntry on_command(UINT code, UINT id) {
  return {WM_COMMAND, code, id, [](CDialog& dialog, WPARAM, LPARAM) -> INT_PTR {
            (detail::dialog_of<handler>(dialog).*handler)();
            return TRUE;
          }};
}
// A window message whose parameters the handler has no use for (WM_PAINT).
template <auto handler>
MessageMapEntry on_message(UINT message) {
  return {message, 0, 0, [](CDialog& dialog, WPARAM, LPARAM) -> INT_PTR {
            (detail::dialog_of<handler>(dialog).*handler)();
            return TRUE;
          }};
}
template <auto handler>
MessageMapEntry on_sys_command() {
  return {WM_SYSCOMMAND, 0, 0, [](CDialog& dialog, WPARAM wParam, LPARAM lParam) -> INT_PTR {
            (detail::dialog_of<handler>(dialog).*handler)(static_cast<UINT>(wParam), lParam);
            return TRUE;
          }};
}
// A dialog procedure answers WM_QUERYDRAGICON with the handler's cursor itself.
template <auto handler>
MessageMapEntry on_query_drag_icon() {
  return {WM_QUERYDRAGICON, 0, 0, [](CDialog& dialog, WPARAM, LPARAM) -> INT_PTR {
            return reinterpret_cast<INT_PTR>((detail::dialog_of<handler>(dialog).*handler)());
          }};
}

// A modal dialog from a dialog template: DoModal shows it and runs its loop
// until OnOK ("OK", "Exit") or OnCancel (Escape, the window's Close) ends it.
class CDialog {
 public:
  explicit CDialog(UINT template_id, CDialog* parent = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog modally: OnInitDialog first, then the loop. Returns
  // IDOK after OnOK, IDCANCEL after OnCancel, -1 when it could not be made.
  // A dialog without a parent is owned by the application's main window,
  // unless it is that window.
  INT_PTR DoModal();

  // Runs DoDataExchange from the controls into the members (TRUE) or back;
  // FALSE when a validation failed.
  BOOL UpdateData(BOOL save_and_validate = TRUE);

  HWND m_hWnd = nullptr;  // while the dialog is shown

 protected:
  virtual const MessageMap* GetMessageMap() const;
  virtual void DoDataExchange(CDataExchange* pDX);
  // Fills the controls from the members and centres the dialog on its owner
  // (or the screen); TRUE gives the focus to the first control with a tab
  // stop.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  // Inside a handler: the platform's own processing of the message too.
  void Default() { m_default = true; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void CenterWindow();

  UINT m_templateId;
  CDialog* m_pParentWnd;
  bool m_default = false;
};

// The dialog's text as a view the shared form code reads, and back.
std::u16string_view as_utf16(const std::wstring& text);
std::wstring as_wide(std::u16string_view text);
