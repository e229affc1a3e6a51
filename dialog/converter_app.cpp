#include "converter_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "converter_dialog.hpp"
#include "tessarin/time_zone.hpp"

bool CConverterApp::InitInstance() {
  // The To list's local time is in the computer's zone: UTC, if TZ names none.
  if (tessarin::local_time_zone_unknown()) {
    std::string name;  // its bytes beyond printable ASCII written out
    for (const char* c = std::getenv("TZ"); c != nullptr && *c != '\0'; ++c) {
      const auto byte = static_cast<unsigned char>(*c);
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      name += byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '\'' ? std::string(1, *c) : escaped;
    }
    std::fprintf(stderr, "tessarin: warning: TZ '%s' %s\n", name.c_str(),
                 tessarin::unknown_local_zone_message);
  }
  auto* dialog = new CConverterDialog();
  dialog->SetInitialInput(m_lpCmdLine);
  m_pMainWnd = dialog;
  dialog->DoModal();  // every way of closing ends the program alike
  delete dialog;
  m_pMainWnd = nullptr;
  return false;
}
