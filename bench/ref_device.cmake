# The software device: frame cost of the cube scene by window size (also the first frame on new buffers),
# lit-mesh throughput, the memory floor of one frame (fill colour and depth, copy the colour once) and the
# cost of a draw call, all in one run.
felvaro_add_benchmark(ref_device_bench
  SOURCES ref_device_bench.cpp BenchDevice.cpp DrawCalls.cpp FirstFrame.cpp
  DEPS felvaro_d3d felvaro_win32_headless)
