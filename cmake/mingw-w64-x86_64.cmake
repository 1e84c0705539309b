# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64), whose programs then run here under Wine.
#   cmake --preset windows   (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
# One thread model for every program and library in the tree: posix, so that
# std::thread and std::mutex are there for any tool that wants them. The
# programs link statically (root CMakeLists), so no thread DLL ships.
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres)

# Libraries and packages only from the Windows sysroot: the machine's own
# GoogleTest is a Linux library, so the tests build theirs from source.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and test listing run the programs under Wine: quietly, without a
# display, in a prefix of their own under the build tree (made by the build)
# unless WINEPREFIX names one.
find_program(VELDRAN_WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(VELDRAN_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)
if(VELDRAN_WINE AND VELDRAN_WINESERVER)
  if(DEFINED ENV{WINEPREFIX})
    set(VELDRAN_WINEPREFIX "$ENV{WINEPREFIX}" CACHE PATH "Wine prefix the tests run in")
  else()
    set(VELDRAN_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "Wine prefix the tests run in")
  endif()
  set(wine_env env -u DISPLAY WINEDEBUG=-all WINEPREFIX=${VELDRAN_WINEPREFIX})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_env} ${VELDRAN_WINE})
  # Waits until Wine has stopped and saved the prefix.
  set(VELDRAN_WINESERVER_WAIT ${wine_env} ${VELDRAN_WINESERVER} -w)
endif()
