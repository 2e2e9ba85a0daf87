# Shared compile settings: warnings and one precompiled header of Qt Core for every target.
set(DNMR_PCH_HEADERS
  <QString> <QByteArray> <QVariant> <QVariantMap> <QList> <QHash> <QJsonObject> <QJsonArray>
  <QJsonDocument> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QPointer>
  <functional> <memory> <optional> <vector> <string> <mutex> <atomic>)

# dnmr_settings(target [NO_PCH]): NO_PCH for a target without the Qt modules of the shared header's
# owner, which could not use it (the compiler would warn and compile without it).
function(dnmr_settings target)
  cmake_parse_arguments(ARG "NO_PCH" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(ARG_NO_PCH)
    return()
  endif()
  # One shared precompiled header: the first target builds it, the others reuse it.
  get_property(pch_owner GLOBAL PROPERTY DNMR_PCH_OWNER)
  if(NOT pch_owner)
    target_precompile_headers(${target} PRIVATE ${DNMR_PCH_HEADERS})
    set_property(GLOBAL PROPERTY DNMR_PCH_OWNER ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  endif()
endfunction()

# dnmr_library(name DIR dir [MORE_DIRS ...] LIBS ...): a static library of every source in its
# folders (areas that call each other both ways share one library).
function(dnmr_library name)
  cmake_parse_arguments(ARG "" "DIR" "MORE_DIRS;LIBS" ${ARGN})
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
  dnmr_settings(${name})
endfunction()
