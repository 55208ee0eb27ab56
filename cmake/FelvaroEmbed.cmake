# Embedding of files into the program at build time, with nothing but CMake.
#
# felvaro_embed(<target> <file> <symbol>)
#   Generates embedded/<file name>.h (Toolbar.bmp.h) in the current binary folder, holding
#     inline constexpr unsigned char <symbol>[] = { ...the bytes of <file>... };
#   regenerates it whenever <file> changes, adds it to <target> and puts its folder on the target's
#   include path, so a source of the target writes #include "Toolbar.bmp.h" and takes sizeof(<symbol>).
#
# felvaro_embed_text(<target> <file> <symbol>)
#   The same for a text file (a shader), as
#     inline constexpr std::string_view <symbol>{"...every byte as a \x escape...", <byte count>};
#   so the view holds exactly the bytes of <file>, whatever characters they are, and its size is theirs.
#
# The same file is the generator: the build runs it in script mode (cmake -P) with the FELVARO_EMBED_*
# variables set.

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED FELVARO_EMBED_INPUT)
  file(READ "${FELVARO_EMBED_INPUT}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  if(hexLength EQUAL 0)
    # A C++ array cannot be empty, and an empty image or shader is a mistake anyway.
    message(FATAL_ERROR "felvaro_embed: ${FELVARO_EMBED_INPUT} is empty")
  endif()
  math(EXPR byteCount "${hexLength} / 2")
  # Sixteen bytes a line: break the hex text every 32 digits, then turn each digit pair into a literal.
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
         "\\1\n" lines "${hex}")
  get_filename_component(inputName "${FELVARO_EMBED_INPUT}" NAME)
  set(text "// Generated at build time from ${inputName} (${byteCount} bytes); edit the file, not this.\n")
  string(APPEND text "#pragma once\n\n")
  if(FELVARO_EMBED_MODE STREQUAL "TEXT")
    # Every byte escaped as \xNN: the next character is always a backslash or a quote, never a hex digit
    # that would lengthen the escape, and the explicit size keeps a NUL byte inside the view.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" lines "${lines}")
    string(REGEX REPLACE "\n$" "" lines "${lines}")
    string(REPLACE "\n" "\"\n    \"" lines "${lines}")
    string(APPEND text "#include <string_view>\n\n")
    string(APPEND text "inline constexpr std::string_view ${FELVARO_EMBED_SYMBOL}{\n    \"${lines}\",\n")
    string(APPEND text "    ${byteCount}};\n")
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " lines "${lines}")
    string(REGEX REPLACE ", \n" ",\n    " lines "${lines}")
    string(REGEX REPLACE "[, \n]+$" "" lines "${lines}")
    string(APPEND text "inline constexpr unsigned char ${FELVARO_EMBED_SYMBOL}[] = {\n    ${lines}};\n")
  endif()
  file(WRITE "${FELVARO_EMBED_OUTPUT}" "${text}")
  return()
endif()

set(FELVARO_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# Adds the rule that generates the header of <file> in the given mode (BINARY or TEXT).
function(_felvaro_embed_as mode target file symbol)
  if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "felvaro_embed: '${symbol}' is not a C++ name")
  endif()
  get_filename_component(input "${file}" ABSOLUTE)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  get_filename_component(name "${file}" NAME)
  set(output "${folder}/${name}.h")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DFELVARO_EMBED_INPUT=${input} -DFELVARO_EMBED_OUTPUT=${output}
            -DFELVARO_EMBED_SYMBOL=${symbol} -DFELVARO_EMBED_MODE=${mode} -P "${FELVARO_EMBED_SCRIPT}"
    DEPENDS "${input}" "${FELVARO_EMBED_SCRIPT}"
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()

function(felvaro_embed target file symbol)
  _felvaro_embed_as(BINARY ${target} "${file}" ${symbol})
endfunction()

function(felvaro_embed_text target file symbol)
  _felvaro_embed_as(TEXT ${target} "${file}" ${symbol})
endfunction()
