# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix: the posix
# thread model, which GoogleTest needs for std::mutex). Test programs run under Wine through
# cmake/wine-run.sh, with a Wine prefix of the build's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZWIRB_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZWIRB_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZWIRB_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZWIRB_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZWIRB_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program stands alone: no MinGW runtime DLLs beside it, only the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
