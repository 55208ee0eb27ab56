# What bench/measure.sh runs beside Felvaro: the minimal Qt program it is measured against, and the probe
# that reads the screen to see the first frame and find the view.
find_package(Qt6 QUIET COMPONENTS Widgets)
find_package(X11 QUIET)
if(NOT Qt6_FOUND OR NOT X11_FOUND)
  message(STATUS "Qt 6 Widgets or Xlib not found: the programs of bench/measure.sh are not built")
  return()
endif()

add_executable(minimal_qt minimal_qt/MinimalQtMain.cpp)
target_link_libraries(minimal_qt PRIVATE Qt6::Widgets)
felvaro_target_warnings(minimal_qt)

add_executable(screen_probe screen_probe/ScreenProbe.cpp)
target_link_libraries(screen_probe PRIVATE X11::X11)
felvaro_target_warnings(screen_probe)
