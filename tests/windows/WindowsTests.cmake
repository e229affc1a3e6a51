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
