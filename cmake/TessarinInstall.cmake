# Installation: the programs, their desktop integration and manuals, the
# engine as a CMake package, and a Debian package made with CPack.
include(CMakePackageConfigHelpers)

set(resources ${PROJECT_SOURCE_DIR}/resources)

# ---------------------------------------------------------------- the engine
install(TARGETS tessarin_engine EXPORT TessarinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine/include/tessarin
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tessarin)
install(EXPORT TessarinTargets NAMESPACE tessarin:: DESTINATION ${config_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TessarinConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TessarinConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TessarinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TessarinConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/TessarinConfigVersion.cmake
  DESTINATION ${config_dir})

# ---------------------------------------------------------------- documents
# The manual pages name the release and its date; the Debian changelog is
# CHANGELOG.md's sections. Both are installed compressed, as Debian expects.
set(documents ${CMAKE_CURRENT_BINARY_DIR}/documents)
foreach(page tessarin.1 tessarin-convert.1)
  configure_file(${resources}/man/${page}.in ${documents}/${page} @ONLY)
endforeach()
set(maintainer "The Tessarin developers <developers@tessarin.example.org>")
add_custom_command(OUTPUT ${documents}/changelog
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${documents}/changelog -DMAINTAINER=${maintainer}
          -P ${PROJECT_SOURCE_DIR}/cmake/TessarinRelease.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/TessarinRelease.cmake VERBATIM)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(name tessarin.1 tessarin-convert.1 changelog)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/compressed
    COMMAND ${GZIP_PROGRAM} -9n -c ${documents}/${name} > ${output}
    DEPENDS ${documents}/${name} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(tessarin_documents ALL DEPENDS ${compressed})
if(TESSARIN_BUILD_CLI)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/tessarin-convert.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Shell completion, where Debian's bash-completion and zsh look for it.
  install(FILES ${resources}/completion/tessarin-convert.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tessarin-convert)
  install(FILES ${resources}/completion/_tessarin-convert
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endif()
install(FILES ${resources}/copyright ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---------------------------------------------------------------- the desktop
if(TESSARIN_BUILD_DIALOG)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/tessarin.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${resources}/desktop/${TESSARIN_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The summary is text in XML.
  string(REPLACE "&" "&amp;" TESSARIN_RELEASE_SUMMARY "${TESSARIN_RELEASE_SUMMARY}")
  string(REPLACE "<" "&lt;" TESSARIN_RELEASE_SUMMARY "${TESSARIN_RELEASE_SUMMARY}")
  configure_file(${resources}/desktop/${TESSARIN_APP_ID}.metainfo.xml.in
    ${documents}/${TESSARIN_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${documents}/${TESSARIN_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${resources}/icons/tessarin-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${TESSARIN_APP_ID}.png)
  endforeach()
  install(FILES ${resources}/icons/tessarin.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${TESSARIN_APP_ID}.svg)
endif()

# ---------------------------------------------------------------- the package
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_CONTACT "The Tessarin developers <developers@tessarin.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert a moment between stardates, calendars and Unix time")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tessarin.example.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Local time and zone names read the system's tz database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS tzdata)
# The synopsis comes from the summary; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tessarin converts one moment in time between notations: stardates, the\n\
Gregorian, Julian and Quadcent calendars and Unix time; RFC 3339 and ISO\n\
8601 with offsets and time zones, e-mail and HTTP dates and the Julian Day;\n\
machine counts such as Unix milliseconds, FILETIME, .NET ticks, Excel and\n\
NTP; the time inside UUIDs, ULIDs and ObjectIds; and local time in any zone\n\
of the tz database. Every conversion is exact integer arithmetic over more than 584\n\
billion years, and every written text reads back to a moment that writes\n\
the same text.\n\
.\n\
The package holds the desktop dialog tessarin, the command-line converter\n\
tessarin-convert for arguments and whole files, and the conversion engine as\n\
a static library with a CMake package (find_package(Tessarin)).")
include(CPack)
