# The Windows build (cmake/mingw-w64-x86_64.cmake): the portable core that the Windows program
# needs, the Win32 layer under src/win32/, the program itself with the web view aside, and their
# tests, which CTest runs under Wine. In place of the Linux build's libraries: WinHTTP for libcurl,
# libgcrypt for libsodium, the archive reader with zlib for libarchive. Left out: the Qt shell.

enable_language(RC)

# Debian's nlohmann-json is header-only; only its own folder is put on the include path, never
# the host's /usr/include.
set(_json_include ${PROJECT_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${_json_include})
file(CREATE_LINK /usr/include/nlohmann ${_json_include}/nlohmann SYMBOLIC)
add_library(ostrelka_json INTERFACE)
target_include_directories(ostrelka_json SYSTEM INTERFACE ${_json_include})
add_library(nlohmann_json::nlohmann_json ALIAS ostrelka_json)

# Debian's mingw-w64 libgcrypt and zlib, linked statically like the runtime, under the names the
# Linux build finds them by.
set(_mingw_lib /usr/x86_64-w64-mingw32/lib)
add_library(ostrelka_gcrypt INTERFACE)
target_link_libraries(ostrelka_gcrypt INTERFACE ${_mingw_lib}/libgcrypt.a ${_mingw_lib}/libgpg-error.a
  ws2_32)
add_library(PkgConfig::GCRYPT ALIAS ostrelka_gcrypt)
add_library(ostrelka_zlib INTERFACE)
target_link_libraries(ostrelka_zlib INTERFACE ${_mingw_lib}/libz.a)
add_library(ZLIB::ZLIB ALIAS ostrelka_zlib)

# GoogleTest from Debian's source package, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Our own code, from here on. Windows 10's API level: IdnToAscii, SHGetKnownFolderPath and
# GetLastInputInfo are older. GCC 12's -O3 reports a false overlap in std::string's inlined copies
# (-Wrestrict), which our warnings-as-errors would turn into a failed build; -O2, as the Linux
# build has, comes after the configuration's flags.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
add_compile_options(-O2)

# The core's libraries and the Win32 layer, from their folders' lists.
add_subdirectory(src)
set(_src ${PROJECT_SOURCE_DIR}/src)

# The executable's resources: icon group 32512 holds seven sizes of the product mark.
set(OSTRELKA_ICON ${PROJECT_BINARY_DIR}/ostrelka.ico)
set(OSTRELKA_MANIFEST ${_src}/win32/ostrelka.manifest)
string(TIMESTAMP OSTRELKA_BUILD_YEAR "%Y" UTC)
add_custom_command(OUTPUT ${OSTRELKA_ICON}
  COMMAND convert ${PROJECT_SOURCE_DIR}/packaging/linux/icons/128x128.png
    -define icon:auto-resize=128,96,64,48,32,24,16 ${OSTRELKA_ICON}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/linux/icons/128x128.png)
configure_file(${_src}/win32/ostrelka.rc.in ${PROJECT_BINARY_DIR}/ostrelka.rc @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/ostrelka.rc PROPERTIES
  OBJECT_DEPENDS "${OSTRELKA_ICON};${OSTRELKA_MANIFEST}")

# The program: the single-instance guard, then the running program over the Win32 layer with the
# console page in place of the web view (src/win32/console_page.h).
add_executable(ostrelka ${_src}/app/windows_main.cpp ${_src}/win32/win32_shell.cpp
  ${_src}/win32/console_page.cpp ${PROJECT_BINARY_DIR}/ostrelka.rc)
target_link_libraries(ostrelka PRIVATE ostrelka_links ostrelka_update ostrelka_bridge
  ostrelka_win32)
ostrelka_warnings(ostrelka)

# One executable per folder, one CTest test each: every start under Wine costs about a second,
# so the cases of an executable run in one go.
function(ostrelka_windows_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "DATA" "SOURCES;DEPENDS;ARGS" ${ARGN})
  if(NOT ARG_DATA)
    set(ARG_DATA url)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/tests/)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${_src} ${PROJECT_SOURCE_DIR}/tests/support
    ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} gtest gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} gtest gmock gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE OSTRELKA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/${ARG_DATA}"
    OSTRELKA_UNIT_TEST)
  ostrelka_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS windows TIMEOUT 300)
endfunction()

ostrelka_windows_test(text_tests SOURCES text/utf8_test.cpp)
# The conformance run and the Bidi case expect ICU's IDNA results; how the system's differ is
# the business of tests/win32/idna_windows_test.cpp.
ostrelka_windows_test(url_tests SOURCES url/wpt_conformance_test.cpp url/wpt_data.cpp url/url_test.cpp
  DEPENDS ostrelka_url nlohmann_json::nlohmann_json
  ARGS --gtest_filter=-WptConformance.*:UrlParse.LongInternationalHostsConvertLabelByLabel)
ostrelka_windows_test(version_tests SOURCES version/semver_test.cpp DEPENDS ostrelka_version)
ostrelka_windows_test(handoff_frame_tests SOURCES links/handoff_frame_test.cpp
  DEPENDS ostrelka_handoff_frame)
ostrelka_windows_test(placement_codec_tests SOURCES placement/placement_codec_test.cpp
  DEPENDS ostrelka_placement_codec)
ostrelka_windows_test(windows_core_tests
  SOURCES windows_core/idle_ticks_test.cpp windows_core/installer_command_test.cpp
    windows_core/toast_document_test.cpp
  DEPENDS ostrelka_windows_core)
ostrelka_windows_test(win32_tests NO_MAIN
  SOURCES win32/win32_test_main.cpp win32/single_instance_test.cpp win32/system_test.cpp
    win32/idna_windows_test.cpp win32/resources_test.cpp url/wpt_data.cpp
  DEPENDS ostrelka_win32 ostrelka_url ostrelka_downloads nlohmann_json::nlohmann_json version)
# The test executable carries the program's resources and reads them back.
target_sources(win32_tests PRIVATE ${PROJECT_BINARY_DIR}/ostrelka.rc)

# The updater's tables, shared with the Linux build's tests: the minisign signatures and the
# hostile archives, with the same results.
ostrelka_windows_test(update_tests DATA update
  SOURCES formats/base64_test.cpp update/minisign_test.cpp update/manifest_test.cpp
    update/package_kind_test.cpp update/package_version_test.cpp formats/rfc3339_test.cpp
    update/zip_extract_zlib_test.cpp
    update/hostile_archives.cpp update/zip_builder.cpp
  DEPENDS ostrelka_update)

# The program under Wine against the development panel: the update flow from the check to the
# installer's start, and later launches handing their links over.
add_executable(test_installer ${PROJECT_SOURCE_DIR}/tests/win32/test_installer.cpp)
ostrelka_warnings(test_installer)
add_executable(http_get_probe ${PROJECT_SOURCE_DIR}/tests/win32/http_get_probe.cpp)
target_link_libraries(http_get_probe PRIVATE ostrelka_update)
ostrelka_warnings(http_get_probe)
# In a network and a mount namespace of its own: the panel's port 443, its names and its CA.
add_test(NAME windows_program
  COMMAND unshare --net --mount sh -c "ip link set lo up && exec \"$@\"" unshare
    ${CMAKE_COMMAND} -E env OSTRELKA_WINDOWS_PROGRAM=$<TARGET_FILE:ostrelka>
      OSTRELKA_TEST_INSTALLER=$<TARGET_FILE:test_installer>
      OSTRELKA_HTTP_GET_PROBE=$<TARGET_FILE:http_get_probe>
      OSTRELKA_VERSION=${PROJECT_VERSION}
    /usr/bin/python3 -m pytest -q -p no:cacheprovider
      ${PROJECT_SOURCE_DIR}/tests/win32/test_windows_program.py)
set_tests_properties(windows_program PROPERTIES LABELS windows TIMEOUT 900)
