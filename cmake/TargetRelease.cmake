# The system release a Debian package is built on and for: it depends on that release's libraries,
# says so in its version and file name, and its updater looks for that release's package first.
# Read from /etc/os-release ("debian13" for Debian 13); empty for builds that are no Debian package
# (the Windows port, a developer build) or where the file does not say.
set(_target_release "")
set(_target_release_suffix "")
if(OSTRELKA_INSTALLER_KIND STREQUAL "deb" AND EXISTS /etc/os-release)
  file(STRINGS /etc/os-release _os_id REGEX "^ID=")
  file(STRINGS /etc/os-release _os_version REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^ID=\"?([a-z0-9._-]*)\"?$" "\\1" _os_id "${_os_id}")
  string(REGEX REPLACE "^VERSION_ID=\"?([0-9.]*)\"?$" "\\1" _os_version "${_os_version}")
  if(_os_id AND _os_version)
    set(_target_release "${_os_id}${_os_version}")
  endif()
endif()
set(OSTRELKA_TARGET_RELEASE "${_target_release}" CACHE STRING
  "Release a Debian package is built for (debian12, debian13); empty for other builds")
if(OSTRELKA_TARGET_RELEASE MATCHES "^debian([0-9]+)$")
  # Debian's own mark for a package built for one release: 2.5.0+deb13.
  set(OSTRELKA_PACKAGE_RELEASE_SUFFIX "+deb${CMAKE_MATCH_1}")
elseif(OSTRELKA_TARGET_RELEASE)
  set(OSTRELKA_PACKAGE_RELEASE_SUFFIX "+${OSTRELKA_TARGET_RELEASE}")
else()
  set(OSTRELKA_PACKAGE_RELEASE_SUFFIX "")
endif()
