/*
 * Hands CDialog the template id that DoModal later builds from.
 */
#include "about_box.hpp"

#include "resource.h"

CAboutBox::CAboutBox() : CDialog(IDD_ABOUTBOX) {}
