# Fails unless the library's search path for the libraries it needs is its own
# folder alone ($ORIGIN): a path of the build tree there would be searched
# wherever the library is installed.
#   cmake -DLIBRARY=<file> -P CheckRunpath.cmake
execute_process(COMMAND readelf -d ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
set(paths)
string(REPLACE "\n" ";" out "${out}")
foreach(line ${out})
  if(line MATCHES "\\((RUNPATH|RPATH)\\)[^[]*\\[(.*)\\]")
    list(APPEND paths "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT paths STREQUAL "$ORIGIN")
  message(FATAL_ERROR "search path of ${LIBRARY}: '${paths}', expected '$ORIGIN'")
endif()
