# What bench/measure.sh runs beside Felvaro: the minimal Qt program it is measured against.
find_package(Qt6 QUIET COMPONENTS Widgets)
if(NOT Qt6_FOUND)
  message(STATUS "Qt 6 Widgets not found: the programs of bench/measure.sh are not built")
  return()
endif()

add_executable(minimal_qt minimal_qt/MinimalQtMain.cpp)
target_link_libraries(minimal_qt PRIVATE Qt6::Widgets)
felvaro_target_warnings(minimal_qt)
