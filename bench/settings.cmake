# The settings store: parsing a 10 MB file, reading it for the first time and from memory, and writing
# a change, beside the cost of reading the same bytes from disk.
felvaro_add_benchmark(settings_bench
  SOURCES settings_bench.cpp
  DEPS felvaro_win32_headless)
