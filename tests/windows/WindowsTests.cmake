# The Windows build's tests run under Wine, in a prefix that the fixture
# wine_prefix makes anew for each run; every one of them is labelled
# windows.
set(wine_drive Z:)  # Wine's drive for the Unix root: a build path as Windows sees it
set(TESSARIN_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix)

add_test(NAME wine_prefix
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make_prefix.sh ${PROJECT_SOURCE_DIR}/tools/wine-run
          ${TESSARIN_WINEPREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 300)

# tessarin_add_wine_test(<name> COMMAND <command>... [LABELS <label>...]):
# a test that needs the prefix. A target as the command runs under Wine.
function(tessarin_add_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;LABELS")
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  set_tests_properties(${name} PROPERTIES
    LABELS "windows;${arg_LABELS}"
    FIXTURES_REQUIRED wine
    TIMEOUT 900
    ENVIRONMENT "WINEPREFIX=${TESSARIN_WINEPREFIX}")
endfunction()

set(wine_run ${PROJECT_SOURCE_DIR}/tools/wine-run)

# What the programs import and carry: no Wine needed.
find_program(WRESTOOL_PROGRAM wrestool)
if(WRESTOOL_PROGRAM AND TESSARIN_BUILD_WIN32_DIALOG AND TESSARIN_BUILD_CLI)
  add_test(NAME windows_programs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/programs_test.sh ${PROJECT_VERSION} ${CMAKE_OBJDUMP}
            $<TARGET_FILE:tessarin> $<TARGET_FILE:tessarin-convert>)
  set_tests_properties(windows_programs PROPERTIES LABELS windows)
else()
  message(STATUS "wrestool (icoutils) not found: the Windows programs' imports and resources are not checked")
endif()

# The dialog under Wine, on Xvfb with openbox, by keyboard and clipboard.
find_program(XVFB_PROGRAM Xvfb)
find_program(OPENBOX_PROGRAM openbox)
find_program(XDOTOOL_PROGRAM xdotool)
find_program(XCLIP_PROGRAM xclip)
if(TESSARIN_BUILD_WIN32_DIALOG AND XVFB_PROGRAM AND OPENBOX_PROGRAM AND XDOTOOL_PROGRAM AND XCLIP_PROGRAM)
  # The dialog's layout, checked by a program of the dialog's own sources.
  add_executable(windows_layout_test WIN32 ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp
    ${PROJECT_SOURCE_DIR}/win32/about_box.cpp ${PROJECT_SOURCE_DIR}/win32/converter_dialog.cpp
    ${PROJECT_SOURCE_DIR}/win32/framework.cpp ${PROJECT_SOURCE_DIR}/resources/windows/tessarin.rc)
  target_include_directories(windows_layout_test PRIVATE ${PROJECT_SOURCE_DIR}/win32
                             ${PROJECT_SOURCE_DIR}/resources/windows)
  target_link_libraries(windows_layout_test PRIVATE tessarin::form comctl32 oleacc ole32 uuid)
  target_link_options(windows_layout_test PRIVATE -municode)
  tessarin_windows_resources(windows_layout_test)
  tessarin_set_warnings(windows_layout_test)
  add_test(NAME windows_dialog
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dialog_test.sh ${wine_run} $<TARGET_FILE:tessarin>
            $<TARGET_FILE:windows_layout_test>)
  set_tests_properties(windows_dialog PROPERTIES LABELS windows TIMEOUT 180)
else()
  message(STATUS "Xvfb, openbox, xdotool or xclip not found: the Windows dialog test is left out")
endif()

# The installer's silent install and uninstall, and the ZIP.
if(TARGET installer)
  tessarin_add_wine_test(windows_installer
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installer_test.sh ${wine_run} ${TESSARIN_INSTALLER}
            ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(windows_installer PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
endif()
