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

# korvel_library(name [QT] SOURCES... LIBS...): a static layer library with the common options;
# QT runs moc over it (only layers that use Qt's object model need it).
function(korvel_library name)
  cmake_parse_arguments(K "QT" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC korvel_options ${K_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ${K_QT})
endfunction()
