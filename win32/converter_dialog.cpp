#include <initguid.h>  // the GUIDs of oleacc.h, defined here

#include "converter_dialog.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "about_box.hpp"
#include "converter_form.hpp"
#include "resource.h"

namespace form = tessarin::form;

namespace {
int control_id(form::Control control) {
  switch (control) {
    case form::Control::hint: return IDC_HINT;
    case form::Control::from_list: return IDC_FROM;
    case form::Control::input: return IDC_INPUT;
    case form::Control::to_list: return IDC_TO;
    case form::Control::result: return IDC_OUTPUT;
    case form::Control::description: return IDC_DESCRIPTION;
  }
  return 0;
}

HICON load_program_icon(int width, int height) {
  return static_cast<HICON>(LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                       IMAGE_ICON, width, height, LR_DEFAULTCOLOR | LR_SHARED));
}

// An item of a list; a heading stands between dashes, "\u2014 Machine counts \u2014".
void add_item(HWND list, std::u16string_view item, bool heading) {
  const std::wstring text = heading ? L"\u2014 " + as_wide(item) + L" \u2014" : as_wide(item);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A heading chooses nothing: a selection that lands on one moves past it,
// on in the direction it came from (last: the selection before). A heading
// is never an end of its list.
template <class List>
void pass_headings(HWND list, const List& items, int& last) {
  const auto index = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  if (index >= 0 && static_cast<std::size_t>(index) < items.size() &&
      items[static_cast<std::size_t>(index)].heading) {
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index > last ? index + 1 : index - 1), 0);
  }
  last = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
}

// The pixels that field lacks to show the widest of texts whole in its
// font, past its margins and the caret; 0 when it has room.
int width_lacking(HWND field, const std::vector<std::u16string>& texts) {
  HDC dc = GetDC(field);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (const std::u16string& text : texts) {
    const std::wstring wide = as_wide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    widest = std::max(widest, size.cx);
  }
  SelectObject(dc, previous);
  ReleaseDC(field, dc);
  RECT client{};
  GetClientRect(field, &client);
  const auto margins = static_cast<DWORD>(SendMessageW(field, EM_GETMARGINS, 0, 0));
  const LONG room = client.right - LOWORD(margins) - HIWORD(margins) - 2;  // the caret
  return static_cast<int>(std::max(LONG{0}, widest - room));
}

// Widens the dialog by pixels: the fields that reach its right edge (and
// the description beside the buttons) grow with it, the buttons move along.
void widen(HWND dialog, int pixels) {
  const auto rect_in_dialog = [dialog](HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  constexpr UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
  for (const int id : {IDC_INPUT, IDC_OUTPUT, IDC_HINT, IDC_DESCRIPTION}) {
    HWND control = GetDlgItem(dialog, id);
    const RECT rect = rect_in_dialog(control);
    SetWindowPos(control, nullptr, 0, 0, rect.right - rect.left + pixels, rect.bottom - rect.top,
                 keep | SWP_NOMOVE);
  }
  for (const int id : {IDC_CALCULATE, IDOK}) {
    HWND control = GetDlgItem(dialog, id);
    const RECT rect = rect_in_dialog(control);
    SetWindowPos(control, nullptr, rect.left + pixels, rect.top, 0, 0, keep | SWP_NOSIZE);
  }
  RECT window{};
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, window.left - pixels / 2, window.top,
               window.right - window.left + pixels, window.bottom - window.top, keep);
}
}  // namespace

CConverterDialog::CConverterDialog(CDialog* parent)
    : CDialog(IDD_CONVERTER, parent),
      m_hint(as_wide(form::initial_hint())),
      m_icon(LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_smallIcon(load_program_icon(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON))) {}

CConverterDialog::~CConverterDialog() = default;

void NameControls(HWND dialog, IAccPropServices& services) {
  for (const form::ControlName& named : form::control_names) {
    const std::wstring name = as_wide(named.name);
    services.SetHwndPropStr(GetDlgItem(dialog, control_id(named.control)), static_cast<DWORD>(OBJID_CLIENT),
                            CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
  }
}

void CConverterDialog::OnDestroy() {
  if (m_accessibility != nullptr) {
    for (const form::ControlName& named : form::control_names) {
      m_accessibility->ClearHwndProps(GetDlgItem(m_hWnd, control_id(named.control)),
                                      static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_NAME, 1);
    }
    m_accessibility->Release();
    m_accessibility = nullptr;
  }
  if (m_comStarted) CoUninitialize();
  m_comStarted = false;
}

const MessageMap* CConverterDialog::GetMessageMap() const {
  static const MessageMapEntry entries[] = {
      on_sys_command<&CConverterDialog::OnSysCommand>(),
      on_message<&CConverterDialog::OnPaint>(WM_PAINT),
      on_query_drag_icon<&CConverterDialog::OnQueryDragIcon>(),
      on_command<&CConverterDialog::OnCalculate>(BN_CLICKED, IDC_CALCULATE),
      on_command<&CConverterDialog::OnListNotification>(CBN_CLOSEUP, IDC_FROM),
      on_command<&CConverterDialog::OnSelchangeFrom>(CBN_SELCHANGE, IDC_FROM),
      on_command<&CConverterDialog::OnSelchangeTo>(CBN_SELCHANGE, IDC_TO),
      on_message<&CConverterDialog::OnHelp>(WM_HELP),
      on_message<&CConverterDialog::OnDestroy>(WM_DESTROY),
  };
  static const MessageMap map{entries, std::size(entries)};
  return &map;
}

void CConverterDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_INPUT, m_input);
  // The input is judged when it is converted; a choice of the From list
  // takes it as it stands.
  if (m_convertingInput) DDV_MaxChars(pDX, IDC_INPUT, m_input, form::max_input_characters);
  DDX_Text(pDX, IDC_OUTPUT, m_output);
  DDX_CBIndex(pDX, IDC_FROM, m_fromIndex);
  DDX_CBIndex(pDX, IDC_TO, m_toIndex);
  DDX_Text(pDX, IDC_HINT, m_hint);
  DDX_Text(pDX, IDC_DESCRIPTION, m_description);
}

BOOL CConverterDialog::OnInitDialog() {
  // The lists' items, before the data exchange selects the first of each.
  for (const form::FromListItem& row : form::from_list()) {
    add_item(GetDlgItem(m_hWnd, IDC_FROM), row.item, row.heading);
  }
  for (const form::ToListItem& row : form::to_list()) {
    add_item(GetDlgItem(m_hWnd, IDC_TO), form::to_list_text(row), row.heading);
  }
  CDialog::OnInitDialog();

  // Each field wide enough for its longest text: every hint and description
  // of the From list, and every result. The dialog grows by what the
  // narrowest lacks, all of them with it.
  std::vector<std::u16string> hints, descriptions;
  for (const form::FromListItem& row : form::from_list()) {
    hints.push_back(row.hint);
    descriptions.push_back(row.description);
  }
  const int lacking = std::max({width_lacking(GetDlgItem(m_hWnd, IDC_HINT), hints),
                                width_lacking(GetDlgItem(m_hWnd, IDC_DESCRIPTION), descriptions),
                                width_lacking(GetDlgItem(m_hWnd, IDC_OUTPUT), form::result_texts())});
  if (lacking > 0) widen(m_hWnd, lacking);

  if (HMENU system_menu = GetSystemMenu(m_hWnd, FALSE)) {
    const std::wstring about = LoadResourceString(IDS_ABOUTBOX);
    if (!about.empty()) {
      AppendMenuW(system_menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(system_menu, MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
  }

  // The controls' names for screen readers; without COM or oleacc's
  // service the dialog works as ever, unnamed.
  m_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                 reinterpret_cast<void**>(&m_accessibility)))) {
    NameControls(m_hWnd, *m_accessibility);
  }

  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
  return TRUE;  // the focus goes to the From list
}

void CConverterDialog::OnSelchangeFrom() {
  pass_headings(GetDlgItem(m_hWnd, IDC_FROM), form::from_list(), m_lastFrom);
  UpdateData(TRUE);
  if (const form::FromListItem* row = form::from_list_row(m_fromIndex)) {
    m_hint = as_wide(row->hint);
    m_description = as_wide(row->description);
  }
  UpdateData(FALSE);
}

void CConverterDialog::OnCalculate() {
  m_convertingInput = true;
  const BOOL taken = UpdateData(TRUE);
  m_convertingInput = false;
  if (!taken) return;  // refused with its message; the result stands as it was
  m_output = as_wide(form::calculate(as_utf16(m_input), m_toIndex, m_fromIndex));
  // The unit that a number's size chose, beside the result.
  if (const std::u16string note = form::calculated_note(); !note.empty()) {
    m_description = as_wide(note);
  }
  UpdateData(FALSE);
}

void CConverterDialog::OnListNotification() {}

void CConverterDialog::OnSelchangeTo() {
  pass_headings(GetDlgItem(m_hWnd, IDC_TO), form::to_list(), m_lastTo);
}

void CConverterDialog::OnHelp() { OnSysCommand(IDM_ABOUTBOX, 0); }

void CConverterDialog::OnSysCommand(UINT nID, LPARAM) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutBox about;
    about.DoModal();
  } else {
    Default();
  }
}

void CConverterDialog::OnPaint() {
  if (!IsIconic(m_hWnd)) {
    Default();
    return;
  }
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int icon_width = GetSystemMetrics(SM_CXICON);
  const int icon_height = GetSystemMetrics(SM_CYICON);
  DrawIcon(dc, (client.right - icon_width + 1) / 2, (client.bottom - icon_height + 1) / 2, m_icon);
  EndPaint(m_hWnd, &paint);
}

HCURSOR CConverterDialog::OnQueryDragIcon() { return static_cast<HCURSOR>(m_icon); }
