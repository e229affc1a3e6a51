#include "converter_app.hpp"

#include "converter_dialog.hpp"

bool CConverterApp::InitInstance() {
  auto* dialog = new CConverterDialog();
  dialog->SetInitialInput(m_lpCmdLine);
  m_pMainWnd = dialog;
  dialog->DoModal();  // every way of closing ends the program alike
  delete dialog;
  m_pMainWnd = nullptr;
  return false;
}
