# The release as CHANGELOG.md tells it. The changelog follows Keep a
# Changelog: a section "## [VERSION] - YYYY-MM-DD" for each release, newest
# first, each with an optional summary paragraph and "### Kind" groups of
# "- " items (continued on lines indented by two spaces).
#
# tessarin_changelog_lines(<file> <out>): the file's lines as a list. The
# characters that CMake's lists treat specially (; [ ]) are held as
# placeholders until tessarin_changelog_text() gives a line back.
function(tessarin_changelog_lines file out)
  file(READ ${file} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(tessarin_changelog_text line out)
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<open>" "[" line "${line}")
  string(REPLACE "<close>" "]" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# A section's heading: sets <prefix>_VERSION and <prefix>_DATE, or leaves
# <prefix>_VERSION empty when the line is no section heading.
macro(tessarin_changelog_section line prefix)
  set(${prefix}_VERSION "")
  if("${line}" MATCHES "^## <open>([0-9]+\\.[0-9]+\\.[0-9]+)<close> - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
    set(${prefix}_VERSION ${CMAKE_MATCH_1})
    set(${prefix}_DATE ${CMAKE_MATCH_2})
  endif()
endmacro()

# tessarin_read_changelog(<file>): TESSARIN_RELEASE_VERSION, _DATE and
# _SUMMARY (the newest section's summary, or its first item) in the caller.
function(tessarin_read_changelog file)
  tessarin_changelog_lines(${file} lines)
  set(version "")
  set(summary "")
  foreach(line IN LISTS lines)
    if(version STREQUAL "")
      tessarin_changelog_section("${line}" section)
      if(NOT section_VERSION STREQUAL "")
        set(version ${section_VERSION})
        set(date ${section_DATE})
      endif()
    elseif(line MATCHES "^## ")
      break()
    elseif(line MATCHES "^### ")
      if(NOT summary STREQUAL "")
        break()
      endif()
    elseif(line MATCHES "^(- |  )?(.+)$")
      # The summary paragraph, or else the first item.
      set(words "${CMAKE_MATCH_2}")
      if(NOT summary STREQUAL "" AND line MATCHES "^- ")
        break()
      endif()
      string(APPEND summary " ${words}")
    elseif(NOT summary STREQUAL "")
      break()
    endif()
  endforeach()
  if(version STREQUAL "")
    message(FATAL_ERROR "${file}: no section \"## [VERSION] - YYYY-MM-DD\"")
  endif()
  string(STRIP "${summary}" summary)
  tessarin_changelog_text("${summary}" summary)
  set(TESSARIN_RELEASE_VERSION ${version} PARENT_SCOPE)
  set(TESSARIN_RELEASE_DATE ${date} PARENT_SCOPE)
  set(TESSARIN_RELEASE_SUMMARY "${summary}" PARENT_SCOPE)
endfunction()

# tessarin_rfc2822_date(<YYYY-MM-DD> <out>): the day at noon UTC, as Debian
# changelogs write it ("Thu, 24 Dec 2026 12:00:00 +0000").
function(tessarin_rfc2822_date date out)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ "${date}")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})  # 1..12
  set(day ${CMAKE_MATCH_3})    # 1..31
  # The weekday by Sakamoto's method: January and February count as months
  # of the year before. 0 is Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year_of_march "${year} - 1")
  else()
    set(year_of_march ${year})
  endif()
  math(EXPR weekday "(${year_of_march} + ${year_of_march} / 4 - ${year_of_march} / 100 + ${year_of_march} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  if(day LESS 10)
    set(day 0${day})
  endif()
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

# Script mode: cmake -DCHANGELOG=<CHANGELOG.md> -DOUTPUT=<file>
#   -DMAINTAINER=<"Name <address>"> -P TessarinRelease.cmake
# writes the Debian changelog, an entry for each section.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tessarin_changelog_lines(${CHANGELOG} lines)
  set(debian "")
  set(version "")
  set(entries "")
  # Closes the entry of the section before, if any.
  macro(end_entry)
    if(NOT version STREQUAL "")
      tessarin_rfc2822_date(${date} when)
      string(APPEND debian "tessarin (${version}) unstable; urgency=medium\n\n${entries}\n -- ${MAINTAINER}  ${when}\n\n")
    endif()
    set(entries "")
  endmacro()
  foreach(line IN LISTS lines)
    tessarin_changelog_section("${line}" section)
    if(NOT section_VERSION STREQUAL "")
      end_entry()
      set(version ${section_VERSION})
      set(date ${section_DATE})
      set(in_paragraph FALSE)
    elseif(version STREQUAL "" OR line MATCHES "^### " OR line STREQUAL "")
      set(in_paragraph FALSE)
    else()
      tessarin_changelog_text("${line}" text)
      if(text MATCHES "^- (.*)$")
        string(APPEND entries "  * ${CMAKE_MATCH_1}\n")
      elseif(text MATCHES "^  (.*)$" OR in_paragraph)
        string(STRIP "${text}" text)
        string(APPEND entries "    ${text}\n")
      else()
        # The summary paragraph: an item of its own.
        string(APPEND entries "  * ${text}\n")
        set(in_paragraph TRUE)
      endif()
    endif()
  endforeach()
  end_entry()
  string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")
  file(WRITE ${OUTPUT} "${debian}")
endif()
