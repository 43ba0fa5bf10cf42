# Install rules and packages.
#
#   cmake --install <build> [--prefix <dir>] [--component tool|dev]
#     Linux, component tool (the program and what a user reads):
#       bin/pitwise
#       share/man/man1/pitwise.1.gz
#       share/doc/pitwise/      README.md, doc/ (the documents it links to:
#                               doc/*.md, doc/*.png), copyright (the licence,
#                               Debian's machine-readable form), changelog.gz
#       share/pitwise/          pitwise.schema.json (the JSON Lines records),
#                               pitwise.html (the web page, when PITWISE_WEB_PAGE
#                               names it)
#     Linux, component dev (for programs that embed the reader):
#       lib/libpitwise.a
#       include/pitwise/*.hpp
#       lib/cmake/Pitwise/      PitwiseConfig.cmake, PitwiseConfigVersion.cmake,
#                               PitwiseTargets.cmake: find_package(Pitwise), then
#                               target_link_libraries(<target> PRIVATE pitwise::reader)
#       lib/pkgconfig/pitwise.pc
#       share/doc/libpitwise-dev/  copyright, changelog.gz
#     (lib is GNUInstallDirs' CMAKE_INSTALL_LIBDIR: lib/<multiarch> under /usr)
#     Windows, the players' folder, flat: pitwise.exe, pitwise.html (when
#       PITWISE_WEB_PAGE names it), READ-ME-FIRST.txt, README.txt (from
#       packaging/README-players.txt), LICENSE.txt, pitwise.schema.json and
#       examples\*.gp3; the texts with CRLF line ends
#
#   cpack -G DEB   (Linux build configured with -DCMAKE_INSTALL_PREFIX=/usr;
#                  both packages need PITWISE_WEB_PAGE, the page their texts name)
#                                  pitwise_<version>_<arch>.deb (component tool) and
#                                  libpitwise-dev_<version>_<arch>.deb (component dev)
#   cpack -G ZIP   (Windows build) pitwise-<version>-win64.zip, the Windows files in
#                                  a folder pitwise-<version>-win64
#   bash packaging/make-package.sh deb|zip   either of them from a build of its
#                                  own that compiles only what the packages hold
#
# Every file that the build does not make by itself (the compressed manual
# page and changelog, the CRLF texts, the pkg-config file) is made when it is
# installed, so `cmake --install` works after `cmake --build --target pitwise`.
# The version everywhere is the project's (CMakeLists.txt). The sources keep
# LF line ends; the Windows copies get CRLF when they are made here.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PITWISE_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
set(PITWISE_COPYRIGHT "2026 the Pitwise developers")
# The one contact of the packages: the Pitwise developers, with an address in
# the .invalid domain, which exists nowhere (RFC 2606), so that it promises no
# mailbox; problems are reported as the README's "Reporting a problem" says.
set(PITWISE_CONTACT "Pitwise developers <noreply@pitwise.invalid>")

if(PITWISE_WEB_PAGE AND NOT EXISTS "${PITWISE_WEB_PAGE}")
  message(WARNING "PITWISE_WEB_PAGE names ${PITWISE_WEB_PAGE}, which does not exist (yet): "
                  "build the web page before installing or packaging")
endif()

# Adds to the install of `component` a step that runs `COMMAND ...` (with
# `OUTPUT_FILE file` when given) at install time and fails the install when
# the command fails. The arguments are written into the install script
# verbatim, as bracket arguments, so that no path is expanded or split there.
function(pitwise_install_step component what)
  cmake_parse_arguments(PARSE_ARGV 2 step "" "OUTPUT_FILE" "COMMAND")
  set(words "")
  foreach(word IN LISTS step_COMMAND)
    string(APPEND words " [==[${word}]==]")
  endforeach()
  set(output "")
  if(step_OUTPUT_FILE)
    set(output " OUTPUT_FILE [==[${step_OUTPUT_FILE}]==]")
  endif()
  install(CODE "
    file(MAKE_DIRECTORY [==[${PITWISE_PACKAGING_DIR}]==])
    execute_process(COMMAND${words}${output} RESULT_VARIABLE pitwise_status)
    if(NOT pitwise_status EQUAL 0)
      message(FATAL_ERROR [==[Could not make ${what}]==] \": \${pitwise_status}\")
    endif()" COMPONENT ${component})
endfunction()

if(WIN32)
  # The texts for Notepad and friends: CRLF line ends, names ending in .txt.
  set(windows_texts "")
  foreach(pair "packaging/README-players.txt|README.txt" "LICENSE|LICENSE.txt"
               "packaging/READ-ME-FIRST.txt|READ-ME-FIRST.txt")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    pitwise_install_step(tool "${target}" COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
      -DOUTPUT=${PITWISE_PACKAGING_DIR}/${target} -P ${PROJECT_SOURCE_DIR}/packaging/crlf.cmake)
    list(APPEND windows_texts ${PITWISE_PACKAGING_DIR}/${target})
  endforeach()

  # A zip is unpacked anywhere and run in place: keep it flat.
  install(TARGETS pitwise RUNTIME DESTINATION . COMPONENT tool)
  install(FILES ${windows_texts} ${PROJECT_SOURCE_DIR}/doc/pitwise.schema.json DESTINATION . COMPONENT tool)
  if(PITWISE_WEB_PAGE)
    install(FILES ${PITWISE_WEB_PAGE} DESTINATION . RENAME pitwise.html COMPONENT tool)
  endif()
  file(GLOB examples ${PROJECT_SOURCE_DIR}/examples/*.gp3)
  install(FILES ${examples} DESTINATION examples COMPONENT tool)
else()
  # Debian wants the manual page and the changelog compressed with gzip -9n
  # (no name or time in the header, so the bytes never change).
  find_program(PITWISE_GZIP gzip REQUIRED)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PITWISE_PACKAGING_DIR}/changelog @ONLY)

  # Debian's copyright file: the licence of LICENSE, minus its title and
  # copyright line, each line indented by one space and blank lines as " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " PITWISE_LICENSE_TEXT " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PITWISE_PACKAGING_DIR}/copyright @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

  # Each package has its own documentation folder with the licence and the
  # changelog; the compressed changelog is made for either component.
  foreach(component tool dev)
    pitwise_install_step(${component} "changelog.gz" COMMAND ${PITWISE_GZIP} -9n -c ${PITWISE_PACKAGING_DIR}/changelog
      OUTPUT_FILE ${PITWISE_PACKAGING_DIR}/changelog.gz)
  endforeach()

  # The program and what its users read.
  pitwise_install_step(tool "pitwise.1.gz" COMMAND ${PITWISE_GZIP} -9n -c ${PROJECT_BINARY_DIR}/doc/pitwise.1
    OUTPUT_FILE ${PITWISE_PACKAGING_DIR}/pitwise.1.gz)
  install(TARGETS pitwise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  install(FILES ${PITWISE_PACKAGING_DIR}/pitwise.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PITWISE_PACKAGING_DIR}/copyright
                ${PITWISE_PACKAGING_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)
  # The documents the README links to, where its links find them.
  file(GLOB documents ${PROJECT_SOURCE_DIR}/doc/*.md ${PROJECT_SOURCE_DIR}/doc/*.png)
  install(FILES ${documents} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc COMPONENT tool)
  set(data_dir ${CMAKE_INSTALL_DATADIR}/pitwise)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/pitwise.schema.json DESTINATION ${data_dir} COMPONENT tool)
  if(PITWISE_WEB_PAGE)
    install(FILES ${PITWISE_WEB_PAGE} DESTINATION ${data_dir} RENAME pitwise.html COMPONENT tool)
  endif()

  # The reader for programs that embed it: the static library, its headers,
  # a CMake package and a pkg-config file.
  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Pitwise)
  install(TARGETS pitwise_reader EXPORT PitwiseTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  # A stripped install (cpack, or `cmake --install --strip`) strips as
  # Debian's dh_strip does: CMake strips the program with plain strip and
  # leaves the library alone, which keeps the compiler's .comment and .note
  # sections in both; here they go, and the library loses its debugging
  # symbols only (its symbol table is what programs link with).
  if(CMAKE_STRIP)
    foreach(target pitwise pitwise_reader)
      if(target STREQUAL pitwise)
        set(dir ${CMAKE_INSTALL_BINDIR})
        set(component tool)
        set(strip_options "")
      else()
        set(dir ${CMAKE_INSTALL_LIBDIR})
        set(component dev)
        set(strip_options "--strip-debug --enable-deterministic-archives")
      endif()
      if(NOT IS_ABSOLUTE "${dir}")
        set(dir "\${CMAKE_INSTALL_PREFIX}/${dir}")
      endif()
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND [==[${CMAKE_STRIP}]==] ${strip_options}
                                  --remove-section=.comment --remove-section=.note
                                  \"\$ENV{DESTDIR}${dir}/$<TARGET_FILE_NAME:${target}>\"
                          RESULT_VARIABLE pitwise_status)
          if(NOT pitwise_status EQUAL 0)
            message(FATAL_ERROR \"Could not strip $<TARGET_FILE_NAME:${target}>: \${pitwise_status}\")
          endif()
        endif()" COMPONENT ${component})
    endforeach()
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/pitwise DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          COMPONENT dev FILES_MATCHING PATTERN "*.hpp")
  install(EXPORT PitwiseTargets NAMESPACE pitwise:: FILE PitwiseTargets.cmake
          DESTINATION ${cmake_dir} COMPONENT dev)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PitwiseConfig.cmake.in
    ${PITWISE_PACKAGING_DIR}/PitwiseConfig.cmake INSTALL_DESTINATION ${cmake_dir})
  # The reader's interface may still change from one 1.0x release to the
  # next: a request for 1.01 is met by 1.01 (and 1.01.x) only.
  write_basic_package_version_file(${PITWISE_PACKAGING_DIR}/PitwiseConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PITWISE_PACKAGING_DIR}/PitwiseConfig.cmake ${PITWISE_PACKAGING_DIR}/PitwiseConfigVersion.cmake
          DESTINATION ${cmake_dir} COMPONENT dev)

  # pitwise.pc names the prefix of the install itself, which `--prefix` may
  # choose at install time: the folders below it are filled in now, the
  # prefix when it is installed.
  foreach(kind LIB INCLUDE)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}DIR}")
      set(PITWISE_PC_${kind}DIR "${CMAKE_INSTALL_${kind}DIR}")
    else()
      set(PITWISE_PC_${kind}DIR "\${prefix}/${CMAKE_INSTALL_${kind}DIR}")
    endif()
  endforeach()
  set(PITWISE_PC_PREFIX "@PITWISE_INSTALL_PREFIX@")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pitwise.pc.in ${PITWISE_PACKAGING_DIR}/pitwise.pc.in @ONLY)
  install(CODE "
    set(PITWISE_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file([==[${PITWISE_PACKAGING_DIR}/pitwise.pc.in]==] [==[${PITWISE_PACKAGING_DIR}/pitwise.pc]==] @ONLY)"
    COMPONENT dev)
  install(FILES ${PITWISE_PACKAGING_DIR}/pitwise.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
  install(FILES ${PITWISE_PACKAGING_DIR}/copyright ${PITWISE_PACKAGING_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libpitwise-dev COMPONENT dev)
endif()

set(CPACK_PACKAGE_NAME pitwise)
set(CPACK_PACKAGE_VENDOR "Pitwise developers")
set(CPACK_PACKAGE_CONTACT "${PITWISE_CONTACT}")
if(PITWISE_WEB_PAGE)
  set(page_note "\nIt also holds pitwise.html, the same reader as a web page that runs in\na browser.")
else()
  set(page_note "")
endif()
# The summary of each package is the first line of its description (CPack
# would put one common summary before both descriptions if
# CPACK_PACKAGE_DESCRIPTION_SUMMARY were set).
set(CPACK_PACKAGE_DESCRIPTION
    "report on GP3 hotlap and saved-game files\n\
Pitwise reads the hotlap and saved-game files of the racing simulation GP3\n\
(releases 1.00 and 1.13) and prints a plain-text report of each: release,\n\
track, session and weather; the player's car, driver, times and positions;\n\
the driver aids and controls; the car setup and the pit strategy. The same\n\
facts come as JSON Lines, with the JSON Schema of the records, or as a CSV\n\
table, for scripts and spreadsheets.${page_note}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# Both packages hold the page their texts name; cmake/pitwise-cpack.cmake
# stops a build configured without one.
set(CPACK_PITWISE_WEB_PAGE "${PITWISE_WEB_PAGE}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/pitwise-cpack.cmake)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  # The installer runs with DESTDIR, so that the install step sees the final
  # prefix, which pitwise.pc names: the build's own, which must be /usr
  # (cmake/pitwise-cpack.cmake stops cpack otherwise).
  set(CPACK_SET_DESTDIR ON)
  # Two packages, as Debian splits a program from the files to build with its
  # library: pitwise (section utils) and libpitwise-dev (section libdevel).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL tool dev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PITWISE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME pitwise)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  set(CPACK_COMPONENT_TOOL_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpitwise-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEV_DESCRIPTION
      "reader of GP3 hotlap and saved-game files (C++ static library)\n\
The reader of Pitwise as a static C++20 library with its headers, for\n\
programs that read the hotlap and saved-game files of the racing\n\
simulation GP3: from a file's bytes to the record of its facts, and from\n\
that record to Pitwise's text report, JSON Lines or CSV. It comes with a\n\
CMake package (find_package(Pitwise), target pitwise::reader) and a\n\
pkg-config file (pitwise).")
  # Directories 0755 and files 0644 (0755 for the program), owned by root,
  # whatever the umask of the build.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # The C and C++ runtime dependencies, worked out from the binary when
  # dpkg-shlibdeps (Debian package dpkg-dev) is there. The library package
  # holds no binary that runs and depends on nothing.
  find_program(PITWISE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(PITWISE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
