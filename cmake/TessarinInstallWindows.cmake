# Installation on Windows: both programs, the README and the licence in one
# folder; a ZIP of it made with CPack, and an NSIS installer.
install(FILES ${PROJECT_SOURCE_DIR}/resources/windows/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME Tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Convert a moment between stardates, calendars and Unix time")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tessarin.example.org")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessarin)
set(package_name tessarin-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_FILE_NAME ${package_name})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

# The installer, from a script of our own for Debian's NSIS (64-bit stubs):
# the target installer makes it beside the ZIP's name.
find_program(MAKENSIS_PROGRAM makensis)
if(MAKENSIS_PROGRAM AND TESSARIN_BUILD_WIN32_DIALOG AND TESSARIN_BUILD_CLI)
  set(TESSARIN_INSTALLER ${PROJECT_BINARY_DIR}/${package_name}-setup.exe)
  set(TESSARIN_DIALOG_EXE $<TARGET_FILE:tessarin>)
  set(TESSARIN_CONVERT_EXE $<TARGET_FILE:tessarin-convert>)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi.in
                 ${PROJECT_BINARY_DIR}/installer.nsi.in @ONLY)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/installer.nsi INPUT ${PROJECT_BINARY_DIR}/installer.nsi.in)
  add_custom_command(OUTPUT ${TESSARIN_INSTALLER}
    COMMAND ${MAKENSIS_PROGRAM} -V2 -NOCD ${PROJECT_BINARY_DIR}/installer.nsi
    DEPENDS tessarin tessarin-convert ${PROJECT_BINARY_DIR}/installer.nsi
            ${PROJECT_SOURCE_DIR}/resources/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Making the installer ${package_name}-setup.exe" VERBATIM)
  add_custom_target(installer ALL DEPENDS ${TESSARIN_INSTALLER})
else()
  message(STATUS "makensis not found: no installer")
endif()
