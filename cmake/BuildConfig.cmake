# Values fixed at build time. The defaults form the development configuration, which runs against
# the development panel on loopback; a release build passes the real values.
set(OSTRELKA_PANEL_HOST "panel.localhost" CACHE STRING "Host of the panel")
set(OSTRELKA_UPDATE_HOST "guncelleme.localhost" CACHE STRING "Primary update host")
set(OSTRELKA_WEBSITE_HOST "www.localhost" CACHE STRING "Product website host")
set(OSTRELKA_SUPPORT_EMAIL "destek@dorvane.example" CACHE STRING "Support e-mail address")
file(READ "${CMAKE_CURRENT_LIST_DIR}/../tools/dev-panel/keys/updater.pub.b64" _dev_pubkey)
string(STRIP "${_dev_pubkey}" _dev_pubkey)
set(OSTRELKA_UPDATER_PUBKEY "${_dev_pubkey}" CACHE STRING
  "Updater minisign public key: the two-line key file, Base64-encoded as one line")
include(${CMAKE_CURRENT_LIST_DIR}/DevelopmentKey.cmake)
ostrelka_is_development_key("${OSTRELKA_UPDATER_PUBKEY}" _development_key)
set(OSTRELKA_INSTALLER_KIND "unknown" CACHE STRING "Installer kind of this build: deb or unknown")
set_property(CACHE OSTRELKA_INSTALLER_KIND PROPERTY STRINGS deb unknown)

# How long the start page waits for a pending link target (`hedef`) before it goes to the panel. A
# later launch's delivery to a page that is not a panel page waits 300 ms longer
# (links/target_delivery.h), so that the start page, where it shows, takes the target first.
set(OSTRELKA_START_PAGE_TARGET_WAIT_MS 1200)

# A build with the development key or a loopback host is a development build, whatever else it is:
# anyone can sign updates that its updater accepts. Its package says so (packaging/linux), and a
# release (scripts/build-release-package) refuses to be one.
set(OSTRELKA_DEVELOPMENT_BUILD OFF)
if(_development_key)
  set(OSTRELKA_DEVELOPMENT_BUILD ON)
  set(_development_reason "the development updater key, whose secret half is in this repository")
endif()
foreach(_host IN ITEMS ${OSTRELKA_PANEL_HOST} ${OSTRELKA_UPDATE_HOST} ${OSTRELKA_WEBSITE_HOST})
  string(TOLOWER "${_host}" _host)
  if(_host MATCHES "^(localhost|.+\\.localhost|127\\.[0-9.]+|\\[?::1\\]?)$")
    set(OSTRELKA_DEVELOPMENT_BUILD ON)
    set(_development_reason "the loopback host ${_host}")
  endif()
endforeach()
option(OSTRELKA_RELEASE "A release build: refuses the development key and loopback hosts" OFF)
if(OSTRELKA_RELEASE AND OSTRELKA_DEVELOPMENT_BUILD)
  message(FATAL_ERROR "A release cannot be built with ${_development_reason}: pass the real "
    "hosts and the real updater key (OSTRELKA_PANEL_HOST, OSTRELKA_UPDATE_HOST, "
    "OSTRELKA_WEBSITE_HOST, OSTRELKA_UPDATER_PUBKEY).")
endif()

# A development build (no installer kind, the development updater key, whose secret half is in
# this repository anyway) lets its updater also trust the CA that the development panel writes to
# this file under the user's cache folder, so `guncelle` reaches the development update host.
# Every other build, the package and a release among them, trusts the system store alone and
# carries no trace of this path.
if(OSTRELKA_INSTALLER_KIND STREQUAL "unknown" AND _development_key)
  set(OSTRELKA_DEVELOPMENT_CA_FILE "ostrelka-dev-panel/ca.pem")
else()
  set(OSTRELKA_DEVELOPMENT_CA_FILE "")
endif()
