// The converter dialog: the program's one main window, from dialog template
// 102. The From list chooses the format hint and description shown; the
// notation of the input is recognised by the engine from the text itself,
// and a machine count's item says what a number alone counts.
// "Calculate" converts the input into the notation of the To list.
#pragma once

#include <oleacc.h>

#include <string>

#include "framework.hpp"

// Gives each control of the converter dialog its name for screen readers
// (the form's control_names) through services. Windows would otherwise name
// a control after the static text just before it in the template, which
// there is the next control's label, or none.
void NameControls(HWND dialog, IAccPropServices& services);

class CConverterDialog : public CDialog {
 public:
  explicit CConverterDialog(CDialog* parent = nullptr);
  ~CConverterDialog() override;

  void OnCalculate();
  void OnSelchangeFrom();
  // A command of the system menu: the About entry, or the platform's own
  // (move, minimise, close).
  void OnSysCommand(UINT nID, LPARAM lParam);
  // Draws the icon centred in the client area while minimised.
  void OnPaint();
  // The picture shown while the minimised window is dragged.
  HCURSOR OnQueryDragIcon();
  // The list notification that needs nothing: closing the From list (its
  // change has its own handler). It is mapped, and answered as handled, so
  // that the map lists every notification of the lists that the dialog takes.
  void OnListNotification();
  // A change of To, which Calculate reads: it only passes over headings.
  void OnSelchangeTo();
  // F1: the program has no help of its own, so the About box stands in.
  void OnHelp();
  // The window goes: its controls' names with it.
  void OnDestroy();

 protected:
  const MessageMap* GetMessageMap() const override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  std::wstring m_input;
  bool m_convertingInput = false;  // OnCalculate's exchange, which judges the input
  std::wstring m_output;
  int m_fromIndex = 0;
  int m_toIndex = 0;
  int m_lastFrom = 0;  // the lists' selections before their latest change
  int m_lastTo = 0;
  std::wstring m_hint;
  std::wstring m_description;
  HICON m_icon;
  HICON m_smallIcon;  // the same icon at the size of a title bar's
  bool m_comStarted = false;  // COM started by OnInitDialog, for the names
  IAccPropServices* m_accessibility = nullptr;  // the names' keeper, or none
};
