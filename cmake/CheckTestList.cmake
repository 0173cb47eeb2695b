# Checks that a test program lists exactly the tests its sources declare with
# TEST or TEST_F, so that compiling its sources in batches loses none and adds
# none. Parameterised and typed tests are named at run time and left out.
#   cmake -DPROGRAM=<test program> -DSOURCES=<;-list of sources> -P CheckTestList.cmake
execute_process(COMMAND ${PROGRAM} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${status}")
endif()

# The listing names a suite on a line of its own ("Suite.") and its tests below,
# indented; parameterised suites and tests carry a "/".
set(listed)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ]")
    set(suite "")
    if(line MATCHES "^([A-Za-z0-9_]+)\\.$")
      set(suite ${CMAKE_MATCH_1})
    endif()
  elseif(suite AND line MATCHES "^  ([A-Za-z0-9_]+)$")
    list(APPEND listed "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

set(declared)
set(space "[ \t\r\n]*")
foreach(source IN LISTS SOURCES)
  # Generated sources and build rules declare no tests.
  if(NOT source MATCHES "\\.cpp$" OR NOT EXISTS ${source})
    continue()
  endif()
  file(READ ${source} text)
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])TEST(_F)?\\(${space}[A-Za-z0-9_]+${space},${space}[A-Za-z0-9_]+${space}\\)"
         found "${text}")
  foreach(declaration IN LISTS found)
    string(REGEX REPLACE ".*\\(${space}([A-Za-z0-9_]+)${space},${space}([A-Za-z0-9_]+)${space}\\)" "\\1.\\2" name
           "${declaration}")
    list(APPEND declared ${name})
  endforeach()
endforeach()

list(SORT listed)
list(SORT declared)
set(missing ${declared})
list(REMOVE_ITEM missing ${listed})
set(extra ${listed})
list(REMOVE_ITEM extra ${declared})
if(missing OR extra)
  message(FATAL_ERROR "${PROGRAM}: declared but not listed: ${missing}; listed but not declared: ${extra}")
endif()
list(LENGTH listed count)
message(STATUS "${PROGRAM}: ${count} tests, as declared")
