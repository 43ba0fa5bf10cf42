# Install rules and packages.
#
#   cmake --install <build> [--prefix <dir>]
#       Linux: bin/pitwise, share/man/man1/pitwise.1, share/doc/pitwise/README.md
#       Windows: pitwise.exe and README.md at the top of the prefix
#   cpack -G DEB      (Linux build)   pitwise_<version>_<arch>.deb, installing under /usr
#   cpack -G ZIP      (Windows build) pitwise-<version>-win64.zip with pitwise.exe and README.md

include(GNUInstallDirs)

if(WIN32)
  # A zip is unpacked anywhere and run in place: keep it flat.
  install(TARGETS pitwise RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  install(TARGETS pitwise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/pitwise.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME pitwise)
set(CPACK_PACKAGE_VENDOR "Pitwise developers")
set(CPACK_PACKAGE_CONTACT "Pitwise developers <pitwise-bugs@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Report on GP3 hotlap and saved-game files")
set(CPACK_PACKAGE_DESCRIPTION
    "Pitwise reads the hotlap and saved-game files of the racing simulation GP3\n\
(releases 1.00 and 1.13) and prints a plain-text report of each: release,\n\
track, session and weather; the player's car, driver, times and positions;\n\
the driver aids and controls; the car setup and the pit strategy.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pitwise developers <pitwise-bugs@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The C and C++ runtime dependencies, worked out from the binary when
  # dpkg-shlibdeps (Debian package dpkg-dev) is there.
  find_program(PITWISE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(PITWISE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
