// The converter dialog as Windows lays it out: each of the hint, the
// description and the result field shows its longest text whole, at the
// dialog's own font; and each control's name for screen readers. Run under
// Wine; prints what it checked.
#include <windows.h>
#include <oleacc.h>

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

// Records what is asked of oleacc's annotation service, and does nothing.
// A COM interface is released, never deleted: it has no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RecordedNames : public IAccPropServices {
 public:
  struct Call {
    HWND window;
    DWORD object;
    DWORD child;
    GUID property;
    std::wstring text;
  };
  std::vector<Call> calls;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND window, DWORD object, DWORD child, MSAAPROPID property,
                                           LPCWSTR text) override {
    calls.push_back({window, object, child, property, text});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                          AnnoScope) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                              AnnoScope) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND, DWORD, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                               AnnoScope) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
    return E_NOTIMPL;
  }
};
#pragma GCC diagnostic pop

// Each control's name: the one the dialog gives through oleacc, as a
// screen reader reads it where the platform answers (Windows does; Wine's
// service may keep nothing), and the calls that give it, always.
void check_names(HWND dialog) {
  const std::pair<int, const wchar_t*> expected[] = {
      {IDC_FROM, L"From"},     {IDC_INPUT, L"Input"}, {IDC_TO, L"To"},
      {IDC_OUTPUT, L"Result"}, {IDC_HINT, L"Expected input format"}, {IDC_DESCRIPTION, L"Description"}};
  int answered = 0;
  std::wstring heard;
  for (const auto& [id, name] : expected) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(GetDlgItem(dialog, id), static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible, reinterpret_cast<void**>(&accessible)))) {
      continue;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(accessible->get_accName(self, &text)) && text != nullptr) {
      heard += std::wstring(L" '") + text + L"'";
      if (std::wstring(text) == name) ++answered;
      SysFreeString(text);
    }
    accessible->Release();
  }
  std::printf("names that a screen reader hears:%ls\n", heard.c_str());
  if (answered == 0) std::puts("(the platform keeps no annotation: the calls are checked alone)");
  else if (answered != static_cast<int>(std::size(expected))) {
    std::printf("FAIL: %d of %zu controls named as the dialog names them\n", answered, std::size(expected));
    ++failures;
  }
  ++checked;

  RecordedNames recorded;
  NameControls(dialog, recorded);
  for (const auto& [id, name] : expected) {
    ++checked;
    int found = 0;
    for (const RecordedNames::Call& call : recorded.calls) {
      if (call.window == GetDlgItem(dialog, id) && call.object == static_cast<DWORD>(OBJID_CLIENT) &&
          call.child == CHILDID_SELF && IsEqualGUID(call.property, PROPID_ACC_NAME) && call.text == name) {
        ++found;
      }
    }
    if (found != 1) {
      std::printf("FAIL: control %d named '%ls' %d times\n", id, name, found);
      ++failures;
    }
  }
  if (recorded.calls.size() != std::size(expected)) {
    std::printf("FAIL: %zu names given for %zu controls\n", recorded.calls.size(), std::size(expected));
    ++failures;
  }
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
  check_names(dialog);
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
