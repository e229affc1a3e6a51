// The converter dialog as Windows lays it out: each of the hint, the
// description and the result field shows its longest text whole, at the
// dialog's own font. Run under Wine; prints what it checked.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "converter_dialog.hpp"
#include "converter_form.hpp"
#include "resource.h"

namespace form = tessarin::form;

namespace {

int failures = 0;
int checked = 0;

// Whether field shows text whole: with the caret at the text's end, its
// first character is still at the left margin, where a field that had to
// scroll would have moved it out of sight.
bool shows_whole(HWND field, const std::wstring& text) {
  SetWindowTextW(field, text.c_str());
  const auto end = static_cast<WPARAM>(text.size());
  SendMessageW(field, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(field, EM_SCROLLCARET, 0, 0);
  const auto first = static_cast<short>(LOWORD(SendMessageW(field, EM_POSFROMCHAR, 0, 0)));
  return first >= 0;
}

// Whether a label shows its text whole: the text's width in its font fits.
bool label_shows_whole(HWND label) {
  wchar_t text[256];
  const int length = GetWindowTextW(label, text, 256);
  HDC dc = GetDC(label);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  RECT client{};
  GetClientRect(label, &client);
  return length > 0 && size.cx <= client.right;
}

void CALLBACK check_layout(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND dialog = FindWindowW(nullptr, L"Tessarin");
  if (dialog == nullptr) {
    std::puts("FAIL: no dialog");
    ++failures;
    return;
  }
  std::vector<std::u16string> hints, descriptions;
  for (const form::FromListItem& row : form::from_list()) {
    hints.push_back(row.hint);
    descriptions.push_back(row.description);
  }
  const std::vector<std::pair<int, std::vector<std::u16string>>> fields = {
      {IDC_HINT, hints}, {IDC_DESCRIPTION, descriptions}, {IDC_OUTPUT, form::result_texts()}};
  for (const auto& [id, texts] : fields) {
    for (const std::u16string& text : texts) {
      if (text.empty()) continue;  // a heading's
      ++checked;
      if (!shows_whole(GetDlgItem(dialog, id), as_wide(text))) {
        std::printf("FAIL: field %d cuts '%ls'\n", id, as_wide(text).c_str());
        ++failures;
      }
    }
  }
  for (const int id : {IDC_HINT_LABEL, IDC_FROM_LABEL, IDC_TO_LABEL}) {
    ++checked;
    if (!label_shows_whole(GetDlgItem(dialog, id))) {
      std::printf("FAIL: label %d cuts its text\n", id);
      ++failures;
    }
  }
  // The check sees a text that does not fit.
  if (shows_whole(GetDlgItem(dialog, IDC_HINT), std::wstring(200, L'W'))) {
    std::puts("FAIL: 200 W's shown whole in the hint");
    ++failures;
  }
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

class LayoutTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    Enable3dControls();
    SetTimer(nullptr, 0, 300, check_layout);
    CConverterDialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
  }
};

LayoutTestApp the_app;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  AfxWinMain(instance);
  std::printf("%d texts checked, %d failures\n", checked, failures);
  return failures == 0 && checked > 0 ? 0 : 1;
}
