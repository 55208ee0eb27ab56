# The software device: frame cost of the cube scene by window size, lit-mesh throughput, and the memory
# floor of one frame (fill colour and depth, copy the colour once), all in one run.
felvaro_add_benchmark(ref_device_bench
  SOURCES ref_device_bench.cpp
  DEPS felvaro_d3d felvaro_win32_headless)
