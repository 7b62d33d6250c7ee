# Whether an updater key is the development key, whose secret half is in this repository. A
# minisign public key is known by its key line (the algorithm, the key id, the Ed25519 key), not by
# its free comment line or its Base64 layout: a key with the development key's id or its key bytes
# counts as the development key, however its file was written.
#
#   ostrelka_is_development_key(<key: the key file, Base64 as one line> <result variable>)
#
# Also runs as a script, for the tests: cmake -DKEY=<key> -P DevelopmentKey.cmake prints
# "development" or "other".

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(_ostrelka_development_key_file "${CMAKE_CURRENT_LIST_DIR}/../tools/dev-panel/keys/updater.pub")

# Decodes `text` (Base64) into `path`; `ok` is false for text that is no Base64.
function(_ostrelka_decode_base64 text path ok)
  string(REGEX REPLACE "[ \t\r\n]" "" text "${text}")
  get_filename_component(folder "${path}" DIRECTORY)
  file(WRITE "${folder}/encoded.txt" "${text}")
  execute_process(COMMAND base64 --decode "${folder}/encoded.txt"
    OUTPUT_FILE "${path}" RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND NOT text STREQUAL "")
    set(${ok} TRUE PARENT_SCOPE)
  else()
    set(${ok} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The key id and the key bytes (hexadecimal) of a minisign public-key file's text, or empty ones.
function(_ostrelka_key_fields key_file_text work id_out key_out)
  set(${id_out} "" PARENT_SCOPE)
  set(${key_out} "" PARENT_SCOPE)
  string(REPLACE "\r" "" key_file_text "${key_file_text}")
  string(REPLACE ";" "," key_file_text "${key_file_text}")
  string(REPLACE "\n" ";" lines "${key_file_text}")
  list(LENGTH lines count)
  if(count LESS 2)
    return()
  endif()
  list(GET lines 1 key_line)
  _ostrelka_decode_base64("${key_line}" "${work}/key.bin" decoded)
  if(NOT decoded)
    return()
  endif()
  file(READ "${work}/key.bin" bytes HEX)
  string(LENGTH "${bytes}" length)
  if(NOT length EQUAL 84)  # 42 bytes: "Ed", 8 bytes of key id, 32 of key
    return()
  endif()
  string(SUBSTRING "${bytes}" 4 16 id)
  string(SUBSTRING "${bytes}" 20 64 key)
  set(${id_out} "${id}" PARENT_SCOPE)
  set(${key_out} "${key}" PARENT_SCOPE)
endfunction()

function(ostrelka_is_development_key key_base64 result)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(work "${CMAKE_BINARY_DIR}/CMakeFiles/ostrelka-key-check")
  else()
    string(RANDOM LENGTH 12 suffix)
    set(work "$ENV{TMPDIR}")
    if(work STREQUAL "")
      set(work "/tmp")
    endif()
    set(work "${work}/ostrelka-key-check-${suffix}")
  endif()
  file(MAKE_DIRECTORY "${work}")
  file(READ "${_ostrelka_development_key_file}" development_text)
  _ostrelka_key_fields("${development_text}" "${work}" development_id development_key)
  if(development_id STREQUAL "")
    message(FATAL_ERROR "The development updater key ${_ostrelka_development_key_file} cannot be read")
  endif()

  set(${result} FALSE PARENT_SCOPE)
  _ostrelka_decode_base64("${key_base64}" "${work}/key-file.txt" decoded)
  if(decoded)
    file(READ "${work}/key-file.txt" key_file_text)
    _ostrelka_key_fields("${key_file_text}" "${work}" id key)
    if(NOT id STREQUAL "" AND (id STREQUAL development_id OR key STREQUAL development_key))
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
  if(CMAKE_SCRIPT_MODE_FILE)
    file(REMOVE_RECURSE "${work}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  ostrelka_is_development_key("${KEY}" development)
  if(development)
    message("development")
  else()
    message("other")
  endif()
endif()
