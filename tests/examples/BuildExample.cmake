# Run by CTest in script mode: installs FELVARO_BUILD into a fresh PREFIX, checks that every header the
# install holds finds the project headers it includes there, configures and builds EXAMPLE_SOURCE against
# PREFIX alone in a fresh EXAMPLE_BUILD, and runs the example's check. Any failure ends the script with an
# error, which fails the test.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}\nfailed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${EXAMPLE_BUILD})
run(${CMAKE_COMMAND} --install ${FELVARO_BUILD} --prefix ${PREFIX})

# A header that includes a project header the install lacks would only fail the program that includes it;
# find every such include here instead.
set(includeRoot ${PREFIX}/include/felvaro)
file(GLOB_RECURSE headers RELATIVE ${includeRoot} ${includeRoot}/*.h)
set(missing "")
foreach(header IN LISTS headers)
  file(STRINGS ${includeRoot}/${header} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${includeRoot}/${included})
      string(APPEND missing "\n  ${header} includes ${included}")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "installed headers include headers that are not installed:${missing}")
endif()

# CMAKE_FIND_USE_PACKAGE_REGISTRY off and the prefix alone: the package must come from this install.
run(${CMAKE_COMMAND} -S ${EXAMPLE_SOURCE} -B ${EXAMPLE_BUILD} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_CXX_FLAGS=${CXX_FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS})
run(${CMAKE_COMMAND} --build ${EXAMPLE_BUILD} --parallel 4)
run(${EXAMPLE_BUILD}/octahedron_check)
message("${output}")
