# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE of
# cmake/packaging.cmake).
#
# Both packages hold the web page that their texts send the reader to (the
# zip's READ-ME-FIRST.txt, the manual page, the README): none is made
# without it.
if(NOT CPACK_PITWISE_WEB_PAGE)
  string(TOLOWER "${CPACK_GENERATOR}" kind)
  message(FATAL_ERROR
    "The packages hold the web page pitwise.html, which their texts name, and this build was "
    "configured without one (PITWISE_WEB_PAGE). Make them with\n"
    "  bash packaging/make-package.sh ${kind}\n"
    "which builds the page too, or configure with -DPITWISE_WEB_PAGE=build/web/pitwise.html.")
endif()

# The Debian packages install under /usr, with the library and its
# pkg-config file in the multiarch folder (/usr/lib/<triplet>) that
# GNUInstallDirs picks only for a build configured with that prefix; a build
# for /usr/local would put them in /usr/lib, which Debian's cross builds do
# not search.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR
    "The Debian packages need a build configured with -DCMAKE_INSTALL_PREFIX=/usr "
    "(this one installs under ${CPACK_INSTALL_PREFIX}). Make them with\n"
    "  bash packaging/make-package.sh deb\n"
    "which builds and packages only what they hold.")
endif()
