// The About box, from dialog template 100: the program's name and version,
// copyright, web address and acknowledgement, and "OK". "OK", Escape and
// Close all return; everything it does is CDialog's own.
#pragma once

#include "framework.hpp"

class CAboutBox : public CDialog {
 public:
  CAboutBox();
};
