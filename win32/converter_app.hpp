// The application object: its start-up runs the converter dialog modally,
// and the program ends as soon as the dialog closes.
#pragma once

#include "framework.hpp"

class CConverterApp : public CWinApp {
 public:
  // Runs the converter dialog until "Exit", Escape or Close; returns FALSE,
  // so the program ends.
  BOOL InitInstance() override;
};
