# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# The test programs run under Wine (wine64) as the cross-compiling emulator.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PITWISE_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model of the compiler offers all of <thread> and <mutex>;
# static linking keeps its winpthread out of the programs' DLL list.
set(CMAKE_C_COMPILER ${PITWISE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PITWISE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PITWISE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PITWISE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program of the build, the tests included, links the compiler's
# runtime statically, so it runs (under Wine or on Windows) without DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the test programs: quiet, with no display, in a prefix of its own
# inside the build directory (prepared once by `wine64 wineboot --init`, which
# scripts/test.d/50-windows.sh does; Wine creates it on first use otherwise).
find_program(PITWISE_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
set(PITWISE_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "Wine prefix of the tests")
if(PITWISE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env -u DISPLAY WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
      WINEPREFIX=${PITWISE_WINEPREFIX} ${PITWISE_WINE64})
endif()
