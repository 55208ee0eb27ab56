# Helpers that give every library, test program and benchmark of the project the same shape.
include(GNUInstallDirs)

# felvaro_add_library(<name> [INTERFACE] SOURCES <files...> [DEPS <targets...>])
# One library per src/ folder. Every library sees src/ as its include root ("win32/windows.h"); installed, the
# same root is include/felvaro, and a program building on a library gets C++20 with it.
function(felvaro_add_library name)
  cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;DEPS" ${ARGN})
  set(includeRoot
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/felvaro>)
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${includeRoot})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_compile_features(${name} INTERFACE cxx_std_20)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${includeRoot})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_features(${name} PUBLIC cxx_std_20)
  felvaro_target_warnings(${name})
endfunction()

# felvaro_add_tests(<name> SOURCES <files...> [DEPS <targets...>] [PROPERTIES <ctest properties...>])
# One GoogleTest program per tests/ folder; each test case becomes its own CTest test.
function(felvaro_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  felvaro_target_warnings(${name})
  # Under the sanitizers, a leak check that the leak sanitizer itself could not finish is not a pass and
  # not a fault of the test: the run marks it skipped, and says so in its summary. GCC 12's runtime can
  # crash scanning the dynamic thread-local storage of a driver loaded with dlopen (Mesa's), depending only
  # on memory layout ("Tracer caught signal 11" after "DTLS ... at" a bogus address).
  set(sanitizerProperties)
  if(FELVARO_SANITIZE)
    set(sanitizerProperties SKIP_REGULAR_EXPRESSION "LeakSanitizer has encountered a fatal error")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${sanitizerProperties} ${ARG_PROPERTIES})
endfunction()

# felvaro_add_benchmark(<name> SOURCES <files...> [DEPS <targets...>])
function(felvaro_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  felvaro_target_warnings(${name})
endfunction()
