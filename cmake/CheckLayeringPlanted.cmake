# Plants a small tree holding one include that breaks each rule of
# CheckLayering.cmake, and includes that keep to the rules, then runs the check
# over it: it must fail and name exactly the breaking files.
# Run as: cmake -DCHECK=<CheckLayering.cmake> -DWORK_DIR=<empty scratch folder> -P CheckLayeringPlanted.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CHECK OR NOT WORK_DIR)
  message(FATAL_ERROR "CHECK and WORK_DIR must be set")
endif()

# file | include line | whether the check must name it
set(planted
    "platform/os/Planted.cpp|#include \"base/Format.h\"|bad"
    "platform/ui/Planted.cpp|#include <qor/Options.h>|bad"
    "geometry/Planted.cpp|#include \"qor/Options.h\"|bad"
    "nc/Planted.cpp|#include \"standins/xqkernel/XQKernel.h\"|bad"
    "base/PlantedCore.cpp|#include \"base/locale/Locale.h\"|bad"
    "base/PlantedCoreNet.h|#include \"base/net/Smtp.h\"|bad"
    "base/xml/Planted.cpp|#include \"base/system/Files.h\"|bad"
    "base/locale/Planted.cpp|#include \"base/net/Smtp.h\"|bad"
    "base/system/Planted.cpp|#include \"base/xml/XMLReader.h\"|bad"
    "qor/tools/Planted.cpp|#include \"qor/mastercam/Tool.h\"|bad"
    "qor/tools/PlantedHost.cpp|#include \"standins/mastercam/Globals.h\"|bad"
    "qor/parameters/Planted.cpp|#include \"qor/mastercam/Tool.h\"|bad"
    "qor/regeneration/background/Planted.cpp|#include \"qor/ui/manager/GenerationDialog.h\"|bad"
    "qor/ui/manager/Planted.cpp|#include \"qor/entry/MainMenu.h\"|bad"
    "qor/PlantedRoot.h|#include \"qor/mastercam/MasterCam.h\"|bad"
    "qor/mastercam/PlantedNewRoom.cpp|#include \"qor/annex/Annex.h\"|bad"
    "qor/annex/Planted.cpp|#include \"qor/Product.h\"|bad"
    "qor/regeneration/PlantedHost.cpp|#include \"standins/mastercam/Dialogs.h\"|bad"
    "qor/entry/PlantedSystem.cpp|#include <dlfcn.h>|bad"
    "qor/ui/pages/engine/Planted.cpp|#include \"qor/ui/pages/tables/CommonPageTables.h\"|bad"
    "qor/ui/pages/tables/Planted.cpp|#include \"qor/ui/pages/strategy/ContourPropertyPage.h\"|bad"
    "qor/ui/pages/linking/Planted.cpp|#include \"qor/ui/pages/strategy/ContourPropertyPage.h\"|bad"
    "mfcutil/widgets/PlantedSystem.cpp|#include <sys/stat.h>|bad"
    "base/PlantedSystem.cpp|  #  include <unistd.h>|bad"
    "repair/PlantedHost.cpp|#include \"standins/mastercam/Globals.h\"|bad"
    "repair/PlantedAddin.h|#include \"qor/Product.h\"|bad"
    "repair/tests/PlantedTest.cpp|#include \"geometry/Vector3D.h\"|bad"
    "platform/os/tests/KeptTest.cpp|#include \"testsupport/TestEnvironment.h\"|kept"
    "platform/os/Kept.cpp|#include <unistd.h>|kept"
    "base/Kept.cpp|#include \"platform/os/Clock.h\"|kept"
    "base/KeptCore.cpp|#include \"base/Format.h\"|kept"
    "base/locale/Kept.cpp|#include \"base/Format.h\"|kept"
    "base/net/Kept.cpp|#include \"base/system/Files.h\"|kept"
    "base/tests/KeptTest.cpp|#include <sys/socket.h>|kept"
    "qor/opengl/Kept.cpp|#include <GL/gl.h>|kept"
    "qor/entry/Kept.cpp|#include \"qor/tools/ToolSpecification.h\"|kept"
    "qor/kernel/Kept.cpp|#include \"qor/Options.h\"|kept"
    "qor/ui/tools/Kept.cpp|#include \"qor/regeneration/background/GenerationProgress.h\"|kept"
    "qor/ui/pages/strategy/Kept.cpp|#include \"qor/ui/pages/tables/CommonPageTables.h\"|kept"
    "qor/ui/pages/linking/Kept.cpp|#include \"qor/ui/pages/engine/PageEngine.h\"|kept"
    "qor/KeptRoot.cpp|#include \"qor/entry/MainMenu.h\"|kept"
    "qor/KeptRoot.h|#include \"qor/Product.h\"|kept"
    "qor/mastercam/KeptHost.cpp|#include \"standins/mastercam/Dialogs.h\"|kept"
    "qor/tests/KeptTest.cpp|#include \"qor/entry/MainMenu.h\"|kept"
    "standins/mastercam/Kept.cpp|#include <dlfcn.h>|kept"
    "repair/KeptLayout.cpp|#include \"standins/mastercam/InstallationLayout.h\"|kept"
    "repair/tests/KeptTest.cpp|#include \"testsupport/TestEnvironment.h\"|kept")

file(REMOVE_RECURSE ${WORK_DIR})
set(expected)
set(kept)
foreach(entry IN LISTS planted)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 path)
  list(GET fields 1 line)
  list(GET fields 2 verdict)
  file(WRITE ${WORK_DIR}/${path} "${line}\n")
  if(verdict STREQUAL "bad")
    list(APPEND expected ${path})
  else()
    list(APPEND kept ${path})
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK} RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with planted crossings:\n${output}")
endif()
set(failures)
foreach(path IN LISTS expected)
  string(FIND "${output}" "${path}:" at)
  if(at EQUAL -1)
    list(APPEND failures "not named: ${path}")
  endif()
endforeach()
foreach(path IN LISTS kept)
  string(FIND "${output}" "${path}:" at)
  if(NOT at EQUAL -1)
    list(APPEND failures "named though it keeps the rules: ${path}")
  endif()
endforeach()
list(LENGTH expected count)
if(NOT output MATCHES "${count} include\\(s\\) cross")
  list(APPEND failures "the count of crossings is not ${count}")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${text}\nThe check said:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "layering: each planted crossing is named, and only those")
