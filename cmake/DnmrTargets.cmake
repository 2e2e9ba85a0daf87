# Shared compile settings: warnings and one precompiled header of Qt Core for every target.
set(DNMR_PCH_HEADERS
  <QString> <QByteArray> <QVariant> <QVariantMap> <QList> <QHash> <QJsonObject> <QJsonArray>
  <QJsonDocument> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QPointer>
  <functional> <memory> <optional> <vector> <string> <mutex> <atomic>)

function(dnmr_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  # One shared precompiled header: the first target builds it, the others reuse it.
  get_property(pch_owner GLOBAL PROPERTY DNMR_PCH_OWNER)
  if(NOT pch_owner)
    target_precompile_headers(${target} PRIVATE ${DNMR_PCH_HEADERS})
    set_property(GLOBAL PROPERTY DNMR_PCH_OWNER ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  endif()
endfunction()

# dnmr_library(name DIR dir LIBS ...): a static library of every source in a folder.
function(dnmr_library name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  file(GLOB_RECURSE cpps CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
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
