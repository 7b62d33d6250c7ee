# The names in the start page's address that put it in its problem mode (a page that stopped, a
# panel that could not be reached). Written once for both readers: the core builds the address
# with them (web/problem_page_names.h, generated from problem_page_names.h.in) and the page's
# script reads them (web/ui/index.html, configured with them).
set(PROBLEM_PARAMETER sorun)       # which problem
set(BACK_ADDRESS_PARAMETER adres)  # the address the page goes back to
set(PAUSE_PARAMETER bekle)         # seconds before it tries that address again by itself
# The problems.
set(PROBLEM_STOPPED cokme)         # the page's renderer ended too often
set(PROBLEM_OFFLINE ag)            # no network at all
set(PROBLEM_CONNECTION baglanti)   # refused, reset or dropped
set(PROBLEM_NAME ad)               # the panel's host name could not be resolved
set(PROBLEM_TIMEOUT zaman)
set(PROBLEM_TLS guvenlik)          # the secure connection failed
set(PROBLEM_SERVER sunucu)         # the panel's servers are down or in maintenance

configure_file(${CMAKE_CURRENT_LIST_DIR}/problem_page_names.h.in
  ${PROJECT_BINARY_DIR}/generated/web/problem_page_names.h @ONLY)
