# The devices: frame cost of the cube scene by window size (also the first frame on new buffers), lit-mesh
# throughput, draw calls, the memory floor of one frame (fill colour and depth, copy the colour once), and
# each OpenGL case done with plain OpenGL calls on the same driver, the textured cube and mesh on each
# device and in plain OpenGL, all in one run.
felvaro_add_benchmark(ref_device_bench
  SOURCES ref_device_bench.cpp DeviceBench.cpp DrawCalls.cpp FirstFrame.cpp RawGl.cpp RawGlScene.cpp
    Textured.cpp TexturedGl.cpp
  DEPS felvaro_d3d felvaro_d3d_gl felvaro_win32_headless)
