# Installation on Windows: both programs, the README and the licence in one
# folder; a ZIP of it and an NSIS installer made with CPack.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME Tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Convert a moment between stardates, calendars and Unix time")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tessarin.example.org")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessarin)
set(CPACK_PACKAGE_FILE_NAME tessarin-${PROJECT_VERSION}-windows-x64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

# The installer: Program Files, a Start-menu entry for the dialog, an
# uninstaller in Add or Remove Programs; /S installs silently.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Tessarin)
set(CPACK_NSIS_PACKAGE_NAME Tessarin)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/icons/tessarin.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/icons/tessarin.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME tessarin.exe)
set(CPACK_NSIS_URL_INFO_ABOUT "https://tessarin.example.org")
set(CPACK_NSIS_MENU_LINKS tessarin.exe Tessarin)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
include(CPack)
