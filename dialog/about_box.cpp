/*
 * Builds the box from its generated form, which it owns and deletes itself.
 */
#include "about_box.hpp"

#include <QApplication>

#include "ui_about_box.h"

CAboutBox::CAboutBox(QWidget* parent)
    : CDialog(parent != nullptr ? parent : QApplication::activeWindow()), m_ui(new Ui::AboutBox) {
  // Must come first: iconLabel does not exist until this has run.
  m_ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  m_ui->iconLabel->setPixmap(LoadProgramIcon().pixmap(32, 32));
}

CAboutBox::~CAboutBox() { delete m_ui; }
