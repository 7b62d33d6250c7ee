# Writes a header that carries files as string literals, so nothing is read from disk at run time.
# Called with -DOUTPUT=<header> -DENTRIES=<name|file;name|file;...>.
set(_body "// Generated at build time from the files it carries; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace ostrelka::shell::embedded {\n")
foreach(_entry IN LISTS ENTRIES)
  string(REPLACE "|" ";" _parts "${_entry}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _file)
  file(READ "${_file}" _hex HEX)
  string(LENGTH "${_hex}" _hex_length)
  math(EXPR _size "${_hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" _escaped "${_hex}")
  # Short literal pieces keep every compiler happy.
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){64})" "\\1\"\n    \"" _escaped "${_escaped}")
  string(APPEND _body "\ninline constexpr std::string_view ${_name}{\n    \"${_escaped}\",\n    ${_size}};\n")
endforeach()
string(APPEND _body "\n}  // namespace ostrelka::shell::embedded\n")
file(WRITE "${OUTPUT}.tmp" "${_body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
