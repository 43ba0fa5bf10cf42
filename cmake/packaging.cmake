# Install rules and packages.
#
#   cmake --install <build> [--prefix <dir>]
#       Linux: bin/pitwise, share/man/man1/pitwise.1.gz and, in share/doc/pitwise/,
#              README.md, copyright (the licence, Debian's machine-readable form)
#              and changelog.gz
#       Windows: pitwise.exe, README.txt, LICENSE.txt, READ-ME-FIRST.txt and
#              examples\*.gp3 at the top of the prefix, the texts with CRLF line ends
#   cpack -G DEB      (Linux build)   pitwise_<version>_<arch>.deb, installing under /usr
#   cpack -G ZIP      (Windows build) pitwise-<version>-win64.zip, the Windows files
#                                     in a folder pitwise-<version>-win64
#
# The version everywhere is the project's (CMakeLists.txt). The sources keep
# LF line ends; the Windows copies get CRLF when they are made here.

include(GNUInstallDirs)

set(PITWISE_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
set(PITWISE_COPYRIGHT "2026 the Pitwise developers")

if(WIN32)
  # The texts for Notepad and friends: CRLF line ends, names ending in .txt.
  set(windows_texts "")
  foreach(pair "README.md|README.txt" "LICENSE|LICENSE.txt" "packaging/READ-ME-FIRST.txt|READ-ME-FIRST.txt")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(OUTPUT ${PITWISE_PACKAGING_DIR}/${target}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
              -DOUTPUT=${PITWISE_PACKAGING_DIR}/${target} -P ${PROJECT_SOURCE_DIR}/packaging/crlf.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/packaging/crlf.cmake
      COMMENT "CRLF copy of ${source}" VERBATIM)
    list(APPEND windows_texts ${PITWISE_PACKAGING_DIR}/${target})
  endforeach()
  add_custom_target(pitwise_windows_texts ALL DEPENDS ${windows_texts})

  # A zip is unpacked anywhere and run in place: keep it flat.
  install(TARGETS pitwise RUNTIME DESTINATION .)
  install(FILES ${windows_texts} DESTINATION .)
  file(GLOB examples ${PROJECT_SOURCE_DIR}/examples/*.gp3)
  install(FILES ${examples} DESTINATION examples)
else()
  # Debian wants the manual page and the changelog compressed with gzip -9n
  # (no name or time in the header, so the bytes never change).
  find_program(PITWISE_GZIP gzip REQUIRED)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PITWISE_PACKAGING_DIR}/changelog @ONLY)
  set(man_page ${PROJECT_BINARY_DIR}/doc/pitwise.1)
  add_custom_command(OUTPUT ${PITWISE_PACKAGING_DIR}/pitwise.1.gz
    COMMAND ${PITWISE_GZIP} -9n -c ${man_page} > ${PITWISE_PACKAGING_DIR}/pitwise.1.gz
    DEPENDS ${man_page} COMMENT "Compressing the manual page")
  add_custom_command(OUTPUT ${PITWISE_PACKAGING_DIR}/changelog.gz
    COMMAND ${PITWISE_GZIP} -9n -c ${PITWISE_PACKAGING_DIR}/changelog > ${PITWISE_PACKAGING_DIR}/changelog.gz
    DEPENDS ${PITWISE_PACKAGING_DIR}/changelog COMMENT "Compressing the changelog")
  add_custom_target(pitwise_compressed_docs ALL
    DEPENDS ${PITWISE_PACKAGING_DIR}/pitwise.1.gz ${PITWISE_PACKAGING_DIR}/changelog.gz)

  # Debian's copyright file: the licence of LICENSE, minus its title and
  # copyright line, each line indented by one space and blank lines as " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " PITWISE_LICENSE_TEXT " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PITWISE_PACKAGING_DIR}/copyright @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

  install(TARGETS pitwise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PITWISE_PACKAGING_DIR}/pitwise.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PITWISE_PACKAGING_DIR}/copyright
                ${PITWISE_PACKAGING_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME pitwise)
set(CPACK_PACKAGE_VENDOR "Pitwise developers")
set(CPACK_PACKAGE_CONTACT "Pitwise developers <pitwise-bugs@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report on GP3 hotlap and saved-game files")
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
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Directories 0755 and files 0644 (0755 for the program), owned by root,
  # whatever the umask of the build.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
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
