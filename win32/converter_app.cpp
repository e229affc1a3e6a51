#include "converter_app.hpp"

#include "converter_dialog.hpp"

BOOL CConverterApp::InitInstance() {
  Enable3dControls();
  auto* dialog = new CConverterDialog();
  m_pMainWnd = dialog;
  dialog->DoModal();  // every way of closing ends the program alike
  delete dialog;
  m_pMainWnd = nullptr;
  return FALSE;
}
