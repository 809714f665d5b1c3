# Run by cpack before it packs a .deb (CPACK_PRE_BUILD_SCRIPTS): writes
# NEWS.md as the package's changelog.gz in Debian's format, signed with
# the contact given to this cpack run.
cmake_policy(VERSION 3.20)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE copyright "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/mkbin/copyright")
if(NOT copyright)
  message(FATAL_ERROR "debianChangelog: no share/doc/mkbin in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
list(GET copyright 0 copyright)
get_filename_component(doc "${copyright}" DIRECTORY)

# A changelog's trailer names an address. A contact given without one (the
# default, which lintian reports on its own) signs with an address of the
# reserved domain .invalid, so that the changelog itself is well formed.
set(signature "${CPACK_PACKAGE_CONTACT}")
if(NOT signature MATCHES "<[^<>@ ]+@[^<>@ ]+>$")
  set(signature "${signature} <maintainer@packager.invalid>")
endif()
file(STRINGS "${CPACK_MKBIN_NEWS}" lines)
set(text "")
set(entry "")
# Closes the entry of one version: its items, then the trailer line with
# the contact and the version's date.
macro(close_entry)
  if(NOT entry STREQUAL "")
    string(APPEND text "${entry}\n -- ${signature}  ${date}\n\n")
    set(entry "")
  endif()
endmacro()
set(last_day "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)")
    close_entry()
    set(version "${CMAKE_MATCH_1}")
    set(day "${CMAKE_MATCH_2}")
    # RFC 2822 dates from the day alone: noon UTC, and a minute earlier
    # for each older release of the same day, since a changelog's dates
    # must grow from entry to entry.
    if(day STREQUAL last_day)
      math(EXPR minute "${minute} - 1")
    else()
      set(minute 720)
    endif()
    set(last_day "${day}")
    math(EXPR hours "${minute} / 60")
    math(EXPR minutes "${minute} % 60")
    execute_process(COMMAND date -u -R -d "${day} ${hours}:${minutes}"
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(entry "mkbin (${version}) unstable; urgency=medium\n\n")
  elseif(line MATCHES "^- (.*)")
    string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.*)" AND NOT entry STREQUAL "")
    string(APPEND entry "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
string(REGEX REPLACE "\n\n$" "\n" text "${text}")
file(WRITE "${doc}/changelog" "${text}")
execute_process(COMMAND gzip -9nf "${doc}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "debianChangelog: gzip failed")
endif()
