// The About box: the program's name and version, copyright, web address
// and acknowledgement, and "OK". "OK", Escape and Close all return.
#pragma once

#include "framework.hpp"

namespace Ui {
class AboutBox;
}

class CAboutBox : public CDialog {
 public:
  explicit CAboutBox(QWidget* parent = nullptr);
  ~CAboutBox() override;

 private:
  Ui::AboutBox* m_ui;
};
