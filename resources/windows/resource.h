// Resource ids of the Windows programs, shared by the resource scripts and
// the Win32 dialog's code.
#pragma once

#define IDD_ABOUTBOX 100       // the About box
#define IDS_ABOUTBOX 101       // "&About Calculator...", the system menu's entry
#define IDD_CONVERTER 102      // the converter dialog
#define IDR_MAINFRAME 128      // the program icon

#define IDM_ABOUTBOX 0x0010    // command of the system menu's About entry

// Controls of the converter dialog.
#define IDC_FROM 1000          // the From list
#define IDC_TO 1001            // the To list
#define IDC_INPUT 1002         // the input
#define IDC_OUTPUT 1003        // the result
#define IDC_HINT 1004          // the expected input format
#define IDC_DESCRIPTION 1005   // the From list's description
#define IDC_FROM_LABEL 1006    // "From:"
#define IDC_TO_LABEL 1007      // "To:"
#define IDC_CALCULATE 1008     // "Calculate"
#define IDC_HINT_LABEL 1009    // "Expected input format:"

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
