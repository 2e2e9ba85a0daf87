# Shared compile settings: warnings and precompiled headers. Each kind of precompiled header is
# built once, by the first target that asks for it, and the others reuse it. GCC takes it only
# where every macro defined when it was built is defined alike, so a kind's first target must
# have no definitions the later ones lack; a header the compiler would skip is an error
# (-Werror=invalid-pch), never a silently slower build.
#   core: Qt Core and the standard library, for every target
#   test: core and GoogleTest, for the tests and their helpers' libraries
#   ui:   core and the Qt Widgets classes most views use, for the interface libraries
#   uitest: test, ui and Qt Test, for the tests of the interface
set(DNMR_PCH_HEADERS_core
  <QString> <QByteArray> <QVariant> <QVariantMap> <QList> <QHash> <QJsonObject> <QJsonArray>
  <QJsonDocument> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QPointer>
  <functional> <memory> <optional> <vector> <string> <mutex> <atomic>)
set(DNMR_PCH_HEADERS_test ${DNMR_PCH_HEADERS_core} <gtest/gtest.h>)
set(DNMR_PCH_HEADERS_ui_widgets
  <QWidget> <QLabel> <QPainter> <QImage> <QVBoxLayout> <QLineEdit> <QMouseEvent> <QPushButton>)
set(DNMR_PCH_HEADERS_ui ${DNMR_PCH_HEADERS_core} ${DNMR_PCH_HEADERS_ui_widgets})
set(DNMR_PCH_HEADERS_uitest ${DNMR_PCH_HEADERS_test} ${DNMR_PCH_HEADERS_ui_widgets} <QTest>)

# dnmr_settings(target [NO_PCH] [PCH kind]): NO_PCH for a target without the Qt modules of the
# core header's first target, which could not use it (the compiler would warn and compile
# without it).
function(dnmr_settings target)
  cmake_parse_arguments(ARG "NO_PCH" "PCH" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(ARG_NO_PCH)
    return()
  endif()
  if(NOT ARG_PCH)
    set(ARG_PCH core)
  endif()
  if(NOT DEFINED DNMR_PCH_HEADERS_${ARG_PCH})
    message(FATAL_ERROR "dnmr_settings(${target}): no precompiled header kind ${ARG_PCH}")
  endif()
  target_compile_options(${target} PRIVATE -Werror=invalid-pch)
  get_property(pch_owner GLOBAL PROPERTY DNMR_PCH_OWNER_${ARG_PCH})
  if(NOT pch_owner)
    target_precompile_headers(${target} PRIVATE ${DNMR_PCH_HEADERS_${ARG_PCH}})
    set_property(GLOBAL PROPERTY DNMR_PCH_OWNER_${ARG_PCH} ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  endif()
endfunction()

# dnmr_library(name DIR dir [MORE_DIRS ...] LIBS ... [PCH kind]): a static library of every source
# in its folders (areas that call each other both ways share one library).
function(dnmr_library name)
  cmake_parse_arguments(ARG "" "DIR;PCH" "MORE_DIRS;LIBS" ${ARGN})
  set(srcs)
  set(cpps)
  foreach(dir ${ARG_DIR} ${ARG_MORE_DIRS})
    file(GLOB_RECURSE dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    file(GLOB_RECURSE dir_cpps CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
    list(APPEND cpps ${dir_cpps})
  endforeach()
  if(NOT cpps)  # a new area with headers only so far
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  dnmr_settings(${name} PCH ${ARG_PCH})
endfunction()
