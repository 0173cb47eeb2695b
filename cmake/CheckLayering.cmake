# Fails when an include crosses the floors of the tree downward-only rule:
#  - platform/ stands on nothing of ours: its files include only platform/
#    (tests also the test support and their generated TestPaths.h) and
#    standard or system headers;
#  - base/, geometry/ and nc/ never reach up into standins/ or qor/;
#  - inside base/, the core (base/ itself) includes nothing of base/xml,
#    base/locale, base/system or base/net; base/xml and base/locale include
#    nothing of base/system or base/net; base/system nothing of base/xml;
#  - the rooms of qor/ stand on floors in the order of qor_rooms below: a file
#    includes its own room and the rooms beneath it. qor/tools/ (the tool
#    records) is the lowest and includes only itself. The headers of qor/'s
#    root (product, preferences, application context and services) stand beneath
#    every other room and include nothing of qor/ but each other; its sources
#    implement them on top of all the rooms. A room missing from the order is
#    a crossing too, until it is given its floor;
#  - inside qor/ui/pages, the page engine (engine/) includes no other room of
#    the pages, the shared tables and rows (tables/) only the engine, and each
#    family of pages (strategy/, linking/, drilling/, rest/, common/) only
#    itself, the tables and the engine; a new room there is a crossing until
#    it is given its floor;
#  - of qor/, only the bindings (qor/mastercam for the host, qor/kernel for the
#    kernel and the simulation), the entries the host calls (qor/entry) and the
#    root's sources include standins/; every other room reaches the stand-ins
#    through the bindings;
#  - repair/, the installer, is a program of its own beside the add-in: it
#    includes base/, platform/ and itself (its tests also the test support),
#    and of the stand-ins only the host's installation layout
#    (standins/mastercam/InstallationLayout.h, texts and numbers without code),
#    by which it finds and recognises host installations; nothing of qor/;
#  - the operating system's own headers (<unistd.h>, <dlfcn.h>, <sys/...> ...)
#    are included only in platform/: the library floors above it (base/,
#    geometry/, nc/, mfcutil/, qor/, repair/) reach the system through it. Tests,
#    the test support, benchmarks, fuzz targets and the stand-ins, which play
#    other programs, may include them.
# Every crossing is listed, one line each, before the check fails.
# Run as: cmake -DSOURCE_DIR=<top> -P CheckLayering.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# Our own top-level folders: an angle include naming one of them is ours too.
set(own_roots base geometry nc qor standins platform mfcutil repair testsupport bench fuzz)
# Headers of the operating system's interface (not of the C or C++ library, nor
# of libraries such as OpenGL or ICU).
set(system_header_pattern
    "^(unistd|dlfcn|link|elf|fcntl|poll|pthread|signal|spawn|dirent|pwd|grp|netdb|termios|syslog|sched|semaphore|execinfo|ucontext)\\.h$|^(sys|arpa|netinet|net|linux|asm)/")

# The rooms of qor/, lowest first; "root headers" and "root sources" are the
# root's own files.
set(qor_rooms tools "root headers" parameters kernel mastercam document legacy operation regeneration opengl ui
    entry "root sources")
set(qor_standin_rooms mastercam kernel entry "root sources")
# The rooms of qor/ui/pages: the engine, then the tables, then the families.
set(page_families strategy linking drilling rest common)

# The room of a path below qor/ (tests have none: they may include any room).
function(qor_room path out)
  if(path MATCHES "^qor/[^/]+$")
    if(path MATCHES "\\.(h|hpp)$")
      set(${out} "root headers" PARENT_SCOPE)
    else()
      set(${out} "root sources" PARENT_SCOPE)
    endif()
  elseif(path MATCHES "^qor/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(check_file file floor)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  set(in_tests FALSE)
  if(rel MATCHES "/tests/")
    set(in_tests TRUE)
  endif()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(kind ${CMAKE_MATCH_1})
    set(target ${CMAKE_MATCH_2})
    string(REGEX REPLACE "/.*" "" root "${target}")
    if(NOT target MATCHES "/")
      set(root "")
    endif()
    set(bad FALSE)
    if(floor STREQUAL "platform")
      if(kind STREQUAL "\"")
        if(root STREQUAL "platform")
        elseif(in_tests AND (root STREQUAL "testsupport" OR target STREQUAL "TestPaths.h"))
        else()
          set(bad TRUE)
        endif()
      elseif(root AND root IN_LIST own_roots AND NOT root STREQUAL "platform")
        set(bad TRUE)
      endif()
    else()
      if(kind STREQUAL "<" AND NOT in_tests AND target MATCHES "${system_header_pattern}")
        set(bad TRUE)
      elseif(floor MATCHES "^(base|geometry|nc)$" AND (root STREQUAL "standins" OR root STREQUAL "qor"))
        set(bad TRUE)
      elseif(rel MATCHES "^base/[^/]+$" AND target MATCHES "^base/(xml|locale|system|net)/")
        set(bad TRUE)
      elseif(rel MATCHES "^base/(xml|locale)/" AND target MATCHES "^base/(system|net)/")
        set(bad TRUE)
      elseif(rel MATCHES "^base/system/" AND target MATCHES "^base/xml/")
        set(bad TRUE)
      elseif(floor STREQUAL "repair" AND kind STREQUAL "\"" AND root AND NOT root MATCHES "^(base|platform|repair)$"
             AND NOT target STREQUAL "standins/mastercam/InstallationLayout.h"
             AND NOT (in_tests AND (root STREQUAL "testsupport")))
        set(bad TRUE)
      elseif(rel MATCHES "^qor/" AND NOT in_tests)
        qor_room("${rel}" room)
        list(FIND qor_rooms "${room}" rank)
        if(rank EQUAL -1)
          set(bad TRUE)
        elseif(root STREQUAL "standins")
          if(NOT room IN_LIST qor_standin_rooms)
            set(bad TRUE)
          endif()
        elseif(root STREQUAL "qor")
          qor_room("${target}" target_room)
          list(FIND qor_rooms "${target_room}" target_rank)
          if(target_rank GREATER rank OR (target_rank EQUAL -1 AND NOT target_room STREQUAL ""))
            set(bad TRUE)
          elseif(rel MATCHES "^qor/ui/pages/" AND target MATCHES "^qor/ui/pages/")
            string(REGEX REPLACE "^qor/ui/pages/([^/]+)/.*" "\\1" page_room "${rel}")
            string(REGEX REPLACE "^qor/ui/pages/([^/]+)/.*" "\\1" target_page_room "${target}")
            if(NOT target MATCHES "^qor/ui/pages/[^/]+/")
              set(bad TRUE)
            elseif(page_room STREQUAL target_page_room)
            elseif(target_page_room STREQUAL "engine")
              if(NOT page_room STREQUAL "tables" AND NOT page_room IN_LIST page_families)
                set(bad TRUE)
              endif()
            elseif(target_page_room STREQUAL "tables")
              if(NOT page_room IN_LIST page_families)
                set(bad TRUE)
              endif()
            else()
              set(bad TRUE)
            endif()
          endif()
        endif()
      endif()
    endif()
    if(bad)
      set_property(GLOBAL APPEND PROPERTY layering_violations "${rel}: ${line}")
    endif()
  endforeach()
endfunction()

foreach(floor platform base geometry nc mfcutil qor repair)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${floor}/*.h ${SOURCE_DIR}/${floor}/*.hpp ${SOURCE_DIR}/${floor}/*.cpp
       ${SOURCE_DIR}/${floor}/*.c)
  foreach(file IN LISTS files)
    check_file(${file} ${floor})
  endforeach()
endforeach()

get_property(violations GLOBAL PROPERTY layering_violations)
if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) cross the tree's floors:\n  ${text}")
endif()
message(STATUS "layering: every include stays on its floor or below")
