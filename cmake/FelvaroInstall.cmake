# What `cmake --install` puts beside the program for other programs to build on: the libraries of the
# layers, the headers a program includes, and the CMake package that finds them
# (find_package(Felvaro CONFIG REQUIRED), then Felvaro::view3d, Felvaro::qt_host, ...).
#
# Two install components: Runtime is the felvaro program with its desktop entry and icons (src/app);
# Development is everything here, the libraries, headers and package, which is all a program of its own
# needs (`cmake --install <build> --component Development`).
#
# The libraries are installed static, as they are built: a program gets one copy of the window system's and
# the framework's process-wide state linked into it, nothing to find at run time (no RPATH, no library
# path), and no binary interface to keep stable between versions of these C++ classes.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FELVARO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Felvaro)

# felvaro_install_library(<target> [EXPORT_NAME <name>] [EXPORT_SET <set>] [HEADERS <files...>])
# Installs the library as Felvaro::<name> (default: the target's name without "felvaro_") and the headers
# a program includes, under include/felvaro/<its folder below src/>. A header left out stays internal.
# EXPORT_SET FelvaroQtHostTargets keeps a library that needs Qt out of the package's main file, so that a
# program asking only for other components loads nothing of Qt.
function(felvaro_install_library target)
  cmake_parse_arguments(ARG "" "EXPORT_NAME;EXPORT_SET" "HEADERS" ${ARGN})
  if(NOT ARG_EXPORT_NAME)
    string(REGEX REPLACE "^felvaro_" "" ARG_EXPORT_NAME ${target})
  endif()
  if(NOT ARG_EXPORT_SET)
    set(ARG_EXPORT_SET FelvaroTargets)
  endif()
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${ARG_EXPORT_NAME})
  install(TARGETS ${target} EXPORT ${ARG_EXPORT_SET}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${ARG_HEADERS}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/felvaro/${folder} COMPONENT Development)
endfunction()

# The package itself, once every library has been declared: the exported targets, the file that finds
# their dependencies for the program (OpenGL, and Qt 6 and Xlib when the Qt host was built), the version
# file and felvaro_embed for the program's own resources.
function(felvaro_install_package)
  set(FELVARO_HAS_QT_HOST OFF)
  if(TARGET felvaro_win32_qt)
    set(FELVARO_HAS_QT_HOST ON)
  endif()
  install(EXPORT FelvaroTargets NAMESPACE Felvaro::
          DESTINATION ${FELVARO_INSTALL_CMAKEDIR} COMPONENT Development)
  if(FELVARO_HAS_QT_HOST)
    install(EXPORT FelvaroQtHostTargets NAMESPACE Felvaro::
            DESTINATION ${FELVARO_INSTALL_CMAKEDIR} COMPONENT Development)
  endif()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/FelvaroConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/FelvaroConfig.cmake
                                INSTALL_DESTINATION ${FELVARO_INSTALL_CMAKEDIR})
  # Programs build from the headers of one release line: a 1.x program builds on any later 1.y.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/FelvaroConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/FelvaroConfig.cmake ${PROJECT_BINARY_DIR}/FelvaroConfigVersion.cmake
                ${PROJECT_SOURCE_DIR}/cmake/FelvaroEmbed.cmake
          DESTINATION ${FELVARO_INSTALL_CMAKEDIR} COMPONENT Development)
endfunction()
