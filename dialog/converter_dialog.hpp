// The converter dialog: the program's one main window. The From list only
// chooses the format hint and description shown; the notation of the input
// is recognised by the engine from the text itself. "Calculate" converts the
// input into the notation of the To list.
#pragma once

#include <QIcon>
#include <QString>

#include "converter_form.hpp"
#include "framework.hpp"

class QMenu;

namespace Ui {
class ConverterDialog;
}

// Command id of the window menu's About entry.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
// String table id of the About entry's text.
inline constexpr int IDS_ABOUTBOX = 101;

class CConverterDialog : public CDialog {
 public:
  explicit CConverterDialog(QWidget* parent = nullptr);
  ~CConverterDialog() override;

  // The input field's text at start (the command line's TEXT).
  void SetInitialInput(const QString& text);

  void OnCalculate();
  void OnSelchangeFrom();
  // A command of the window menu: the About entry, minimise or close.
  void OnSysCommand(unsigned nID, long lParam);

  // The window menu, shown on a right-click on the dialog; the About entry
  // comes last, after a separator.
  QMenu* systemMenu() const { return m_systemMenu; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnInitDialog() override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QWidget* ControlWidget(tessarin::form::Control control) const;

  Ui::ConverterDialog* m_ui;
  QMenu* m_systemMenu = nullptr;

  QString m_input;
  bool m_convertingInput = false;  // OnCalculate's exchange, which judges the input
  QString m_output;
  int m_fromIndex = 0;
  int m_toIndex = 0;
  QString m_hint;  // the From list's first hint, set by the constructor
  QString m_description;
  QIcon m_icon;
};
