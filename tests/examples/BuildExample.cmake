# Run by CTest in script mode: installs the Development component of FELVARO_BUILD into a fresh PREFIX,
# checks that every header the install holds finds the project headers it includes there, configures and
# builds EXAMPLE_SOURCE against PREFIX alone in a fresh EXAMPLE_BUILD and runs the example's check, then
# the same for the device-only example in EXAMPLE_SOURCE/device-only (DEVICE_EXAMPLE_BUILD) with Qt
# and Xlib hidden from CMake, and last installs the Runtime component into RUNTIME_PREFIX to see that it
# holds the program and nothing to build on. Any failure ends the script with an error, which fails the
# test.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}\nfailed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${EXAMPLE_BUILD} ${DEVICE_EXAMPLE_BUILD} ${RUNTIME_PREFIX})
# The libraries, headers and package alone are what a program of its own builds on.
run(${CMAKE_COMMAND} --install ${FELVARO_BUILD} --prefix ${PREFIX} --component Development)
if(EXISTS ${PREFIX}/bin)
  message(FATAL_ERROR "the Development component installed ${PREFIX}/bin, which belongs to Runtime")
endif()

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
# The check's own argument (its report) and the program's after "--": the report must not be taken for a
# document to open, and the device named must be the one the view opened.
run(${EXAMPLE_BUILD}/octahedron_check ${EXAMPLE_BUILD}/report.txt -- --device=ref)
message("${output}")
file(READ ${EXAMPLE_BUILD}/report.txt report)
foreach(line "ok: the program starts with a new document" "ok: the view opened the software device"
             "all checks passed")
  string(FIND "${report}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check's report lacks \"${line}\":\n${report}")
  endif()
endforeach()

# The program itself draws its frames without a window, as every framework program may, and refuses a
# seed: nothing in it is drawn at random.
if(EXISTS ${EXAMPLE_BUILD}/octahedron)
  run(${EXAMPLE_BUILD}/octahedron --render-frames=2 --frame-size=64x48 --output=${EXAMPLE_BUILD}/frames
      --device=ref)
  foreach(frame frame-0001.png frame-0002.png)
    if(NOT EXISTS ${EXAMPLE_BUILD}/frames/${frame})
      message(FATAL_ERROR "octahedron --render-frames=2 did not write ${frame}:\n${output}")
    endif()
  endforeach()
  execute_process(COMMAND ${EXAMPLE_BUILD}/octahedron --render-frames=1 --output=${EXAMPLE_BUILD}/frames
                          --seed=1
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 2 OR NOT errors MATCHES "takes no seed")
    message(FATAL_ERROR "octahedron --seed=1 should be refused (status 2), gave ${result}:\n${errors}")
  endif()
endif()

# The device-only example asks for headless_host and d3d only: with Qt 6 and Xlib hidden it must still
# find the package, build and draw.
run(${CMAKE_COMMAND} -S ${EXAMPLE_SOURCE}/device-only -B ${DEVICE_EXAMPLE_BUILD} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_X11=TRUE
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_CXX_FLAGS=${CXX_FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS})
run(${CMAKE_COMMAND} --build ${DEVICE_EXAMPLE_BUILD} --parallel 4)
run(${DEVICE_EXAMPLE_BUILD}/lit_quad)
message("${output}")

# Runtime: the program, its desktop entry and icons, where the build made the program; nothing else.
run(${CMAKE_COMMAND} --install ${FELVARO_BUILD} --prefix ${RUNTIME_PREFIX} --component Runtime)
if(HAS_PROGRAM)
  foreach(file bin/felvaro share/applications/felvaro.desktop share/icons/hicolor/32x32/apps/felvaro.png)
    if(NOT EXISTS ${RUNTIME_PREFIX}/${file})
      message(FATAL_ERROR "the Runtime component lacks ${file}")
    endif()
  endforeach()
endif()
foreach(folder include lib)
  if(EXISTS ${RUNTIME_PREFIX}/${folder})
    message(FATAL_ERROR "the Runtime component installed ${folder}/, which belongs to Development")
  endif()
endforeach()
