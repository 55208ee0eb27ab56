# Address, undefined-behaviour and leak sanitizers for the whole build when FELVARO_SANITIZE is on.
if(FELVARO_SANITIZE)
  set(FELVARO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${FELVARO_SANITIZER_FLAGS})
  add_link_options(${FELVARO_SANITIZER_FLAGS})
endif()
