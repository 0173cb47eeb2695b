# Each area of the tree is an OBJECT library, so that its static initialisers are
# always linked into whatever program uses it. Sources are the .cpp files of the
# area's folders (tests/ excluded); usage requirements flow through DEPS, and
# qor_link_areas() links the objects of an area and of everything it needs.

set(QOR_WARNINGS -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Werror)

function(qor_area name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;LIBS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS .)
  endif()
  set(sources)
  foreach(dir ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QOR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} ${A_LIBS})
  # The closure of areas this one needs, for linking programs.
  set(closure ${name})
  foreach(dep ${A_DEPS})
    get_property(sub GLOBAL PROPERTY QOR_AREA_CLOSURE_${dep})
    list(APPEND closure ${sub})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY QOR_AREA_CLOSURE_${name} ${closure})
  set_property(GLOBAL APPEND PROPERTY QOR_ALL_AREAS ${name})
endfunction()

function(qor_link_areas target)
  set(all)
  foreach(area ${ARGN})
    get_property(sub GLOBAL PROPERTY QOR_AREA_CLOSURE_${area})
    list(APPEND all ${sub})
  endforeach()
  list(REMOVE_DUPLICATES all)
  target_link_libraries(${target} PRIVATE ${all})
endfunction()

# One test program per area: every .cpp of the area's tests/ folder.
function(qor_area_tests area)
  if(NOT QOR_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe ${area}_tests)
  string(REPLACE "/" "_" exe ${exe})
  add_executable(${exe} ${sources})
  target_compile_options(${exe} PRIVATE ${QOR_WARNINGS})
  qor_link_areas(${exe} ${area})
  target_link_libraries(${exe} PRIVATE qor_testsupport GTest::gtest GTest::gmock)
  qor_version_block(${exe} DESCRIPTION "qor ${area} tests")
  qor_version_definitions(${exe})
  target_compile_definitions(${exe} PRIVATE
    QOR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    QOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
