/*
 * Runs modal dialogs on plain Win32 calls. AfxWinMain records the module handle and the engine's
 * message handler, then calls InitInstance on the object that CWinApp's constructor registered.
 * DoModal passes the dialog's pointer to DialogProc, which stores it in the window and sends later
 * messages through Dispatch to the message map. UpdateData makes one CDataExchange for
 * DoDataExchange, whose DDX and DDV calls share its direction and failure flag.
 */
#include "framework.hpp"

#include <commctrl.h>

#include <algorithm>

#include "converter_form.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"
#include "version.hpp"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

namespace {
// Null by constant initialisation, which precedes every dynamic constructor, so a global
// application object in another source file can register itself here without being overwritten.
CWinApp* the_app = nullptr;
HINSTANCE the_instance = nullptr;

void show_engine_message(void*, const char* text) {
  AfxMessageBox(as_wide(tessarin::from_engine_text(text)));
}
}  // namespace

std::u16string_view as_utf16(const std::wstring& text) {
  // The view borrows the string's storage, so it is valid only until the string changes or ends;
  // as_wide copies instead.
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

std::wstring as_wide(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

CWinApp::CWinApp() { the_app = this; }
CWinApp::~CWinApp() {
  if (the_app == this) the_app = nullptr;
}

BOOL CWinApp::Enable3dControls() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&controls);
}

CWinApp* AfxGetApp() { return the_app; }

HINSTANCE AfxGetInstanceHandle() { return the_instance; }

int AfxWinMain(HINSTANCE instance) {
  the_instance = instance;
  tessarin::set_message_handler(show_engine_message);
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  tessarin::set_message_handler(nullptr);
  return 0;
}

void AfxMessageBox(std::wstring_view text) {
  HWND owner = GetActiveWindow();
  if (owner == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != nullptr) {
    owner = AfxGetApp()->m_pMainWnd->m_hWnd;
  }
  const std::wstring title = as_wide(tessarin::from_engine_text(TESSARIN_APPLICATION_NAME));
  MessageBoxW(owner, std::wstring(text).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
}

std::wstring LoadResourceString(UINT id) {
  // With no room given, LoadStringW points at the text in the resource.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(the_instance, id, reinterpret_cast<wchar_t*>(&text), 0);
  // String table entries are not null-terminated as a rule, so the returned length bounds the
  // copy.
  return length > 0 && text != nullptr ? std::wstring(text, static_cast<std::size_t>(length))
                                       : std::wstring();
}

// ---------------------------------------------------------------- exchange

namespace {
HWND control_of(CDataExchange* pDX, int id) {
  return GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id);
}

std::wstring text_of(HWND control) {
  // One place more than the length, for the terminator; the text is then cut to what was really
  // copied: for "abc", 4 places, then 3.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int id, std::wstring& value) {
  HWND control = control_of(pDX, id);
  if (pDX->m_bSaveAndValidate) {
    value = text_of(control);
  } else if (text_of(control) != value) {
    // Writing equal text again would put an edit field's caret back at the start, so only a
    // difference is written.
    SetWindowTextW(control, value.c_str());
  }
}

void DDV_MaxChars(CDataExchange* pDX, int id, const std::wstring& value, int count) {
  HWND control = control_of(pDX, id);
  // The field takes any text, so that nothing is cut unseen; a longer one
  // than count is refused when it is taken.
  if (pDX->m_bSaveAndValidate && !pDX->m_bFailed && value.size() > static_cast<std::size_t>(count)) {
    // Only the first failure of an exchange reports. The exchange runs on, and value already holds
    // the refused text. With count 10, ten units pass and eleven fail.
    AfxMessageBox(as_wide(tessarin::form::too_many_characters(count)));
    SetFocus(control);
    pDX->m_bFailed = true;
  }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  HWND control = control_of(pDX, id);
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
  } else {
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

// ---------------------------------------------------------------- dialogs

CDialog::CDialog(UINT template_id, CDialog* parent)
    : m_templateId(template_id), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  CWinApp* app = AfxGetApp();
  if (owner == nullptr && app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
    owner = app->m_pMainWnd->m_hWnd;
  }
  const INT_PTR result = DialogBoxParamW(the_instance, MAKEINTRESOURCEW(m_templateId), owner,
                                         &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  // The window is gone by now; a stale handle would otherwise be picked up as owner by later
  // dialogs and message boxes.
  m_hWnd = nullptr;
  return result;
}

BOOL CDialog::UpdateData(BOOL save_and_validate) {
  CDataExchange exchange(this, save_and_validate != FALSE);
  DoDataExchange(&exchange);
  return exchange.m_bFailed ? FALSE : TRUE;
}

const MessageMap* CDialog::GetMessageMap() const {
  static constexpr MessageMap none{nullptr, 0};
  return &none;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
  // A derived class fills its lists before calling this, since an index cannot be selected in an
  // empty list.
  UpdateData(FALSE);
  CenterWindow();
  return TRUE;
}

void CDialog::OnOK() {
  // A refused validation leaves the dialog open; OnCancel skips the exchange, so it can always
  // close.
  if (UpdateData(TRUE)) EndDialog(m_hWnd, IDOK);
}

void CDialog::OnCancel() { EndDialog(m_hWnd, IDCANCEL); }

void CDialog::CenterWindow() {
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  HWND owner = GetWindow(m_hWnd, GW_OWNER);
  RECT area{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST),
                  &monitor);
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &area);
  } else {
    area = monitor.rcWork;
  }
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  LONG x = area.left + (area.right - area.left - width) / 2;
  LONG y = area.top + (area.bottom - area.top - height) / 2;
  // Wholly on the monitor's work area, where there is room.
  x = std::max(monitor.rcWork.left, std::min(x, monitor.rcWork.right - width));
  // The outer max wins when the dialog is larger than the work area, so its top left corner stays
  // in view.
  y = std::max(monitor.rcWork.top, std::min(y, monitor.rcWork.bottom - height));
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    // Stored before OnInitDialog, because filling controls there can already send messages back
    // through this procedure.
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog->m_hWnd = window;
    return dialog->OnInitDialog();
  }
  // Messages that come before WM_INITDIALOG (WM_SETFONT) find no dialog.
  auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  return dialog != nullptr ? dialog->Dispatch(message, wParam, lParam) : FALSE;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  const MessageMap* map = GetMessageMap();
  // The first matching entry ends the search, so a mapped IDOK or IDCANCEL click would replace
  // OnOK or OnCancel below.
  for (std::size_t i = 0; i < map->count; ++i) {
    const MessageMapEntry& entry = map->entries[i];
    if (entry.message != message) continue;
    if (message == WM_COMMAND && (entry.code != HIWORD(wParam) || entry.id != LOWORD(wParam))) {
      continue;
    }
    // Cleared before each handler so that an earlier Default() does not carry over; answering
    // FALSE makes the dialog manager process the message itself.
    m_default = false;
    const INT_PTR result = entry.forward(*this, wParam, lParam);
    return m_default ? FALSE : result;
  }
  // Escape and the window's Close arrive as IDCANCEL too, with a high word of 0, which equals
  // BN_CLICKED.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDOK:
        OnOK();
        return TRUE;
      case IDCANCEL:
        OnCancel();
        return TRUE;
      default:
        break;
    }
  }
  return FALSE;
}
