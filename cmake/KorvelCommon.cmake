# One interface target carries the language level, warnings and sanitizer flags for every
# Korvel target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

add_library(korvel_options INTERFACE)
target_compile_options(korvel_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(korvel_options INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
if(KORVEL_SANITIZE)
  target_compile_options(korvel_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(korvel_options INTERFACE -fsanitize=address,undefined)
endif()

# korvel_install(targets...): installs programs and shared libraries into the installed program
# folder. They are built with their installed search path already ($ORIGIN, as they sit in the
# build's program folder too), so installing copies them as they are; otherwise CMake pads the
# built search path with empty entries, which search the current folder.
function(korvel_install)
  set_target_properties(${ARGN} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${ARGN} DESTINATION ${KORVEL_INSTALL_PROGRAM_DIR})
endfunction()

# korvel_library(name [QT] [SHARED] SOURCES... LIBS...): a layer library with the common
# options, also known as korvel::<name without "korvel_"> (korvel_winsys: korvel::winsys). QT
# runs moc over it (only layers that use Qt's object model need it). Libraries are static unless
# SHARED: a shared library exports only what is marked KORVEL_<SHORT NAME>_EXPORT
# (KORVEL_WINSYS_EXPORT), from the generated header "<its folder>/<short name>_export.h"
# ("platform/winsys/winsys_export.h"); it sits in the program folder beside the programs, in the
# build and when installed.
include(GenerateExportHeader)
function(korvel_library name)
  cmake_parse_arguments(K "QT;SHARED" "" "SOURCES;LIBS" ${ARGN})
  string(REGEX REPLACE "^korvel_" "" short ${name})
  if(K_SHARED)
    add_library(${name} SHARED ${K_SOURCES})
    generate_export_header(${name} BASE_NAME ${name}
      EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${short}_export.h)
    target_include_directories(${name} PUBLIC ${PROJECT_BINARY_DIR})
    set_target_properties(${name} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      LIBRARY_OUTPUT_DIRECTORY ${KORVEL_PROGRAM_DIR})
    korvel_install(${name})
  else()
    add_library(${name} STATIC ${K_SOURCES})
  endif()
  add_library(korvel::${short} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC korvel_options ${K_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ${K_QT})
endfunction()

# korvel_fuzzer(name SOURCES... [COVER...] [LIBS...] [STANDALONE]): a libFuzzer target in the
# tests' folder, run by hand (not by ctest). libFuzzer comes with clang only, so other compilers
# skip it. COVER names the code under test, compiled into the fuzzer itself so that it carries
# coverage instrumentation: paths relative to the project, or a library target (all its sources).
# A fuzzer is built in sanitizer builds; a STANDALONE one in every clang build, bringing its own
# AddressSanitizer and UndefinedBehaviorSanitizer. Every fuzzer built is a dependency of the target
# `fuzzers` and named in <build>/fuzzers.txt, which `make fuzz` runs, each from its seed corpus in
# tests/fuzz/corpus/<name>.
function(korvel_fuzzer name)
  cmake_parse_arguments(K "STANDALONE" "" "SOURCES;COVER;LIBS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT (KORVEL_SANITIZE OR K_STANDALONE))
    return()
  endif()
  set(covered)
  foreach(item IN LISTS K_COVER)
    if(TARGET ${item})
      get_target_property(sources ${item} SOURCES)
      get_target_property(dir ${item} SOURCE_DIR)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
        list(APPEND covered ${source})
      endforeach()
    else()
      cmake_path(ABSOLUTE_PATH item BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE source)
      list(APPEND covered ${source})
    endif()
  endforeach()
  set(sanitizers fuzzer)
  if(K_STANDALONE)
    set(sanitizers fuzzer,address,undefined)
  endif()
  add_executable(${name} ${K_SOURCES} ${covered})
  # The binary folder: covered code of a shared library includes its generated export header.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE korvel_options ${K_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=${sanitizers})
  target_link_options(${name} PRIVATE -fsanitize=${sanitizers})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
  endif()
  add_dependencies(fuzzers ${name})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name}\n")
endfunction()

# The version, kept once in project(VERSION): programs include "korvel_version.h" through the
# target korvel_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvel_version.h.in ${PROJECT_BINARY_DIR}/generated/korvel_version.h @ONLY)
add_library(korvel_version INTERFACE)
target_include_directories(korvel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
