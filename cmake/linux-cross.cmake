# The part every Linux cross build shares (included by aarch64-linux-gnu.cmake and
# arm-linux-gnueabihf.cmake, which set ZWIRB_CROSS_TRIPLET and ZWIRB_CROSS_QEMU first): Debian's
# cross compiler for the triplet, its libraries under /usr/TRIPLET, and qemu-user as the
# emulator that ctest runs the test programs under, with that folder as their sysroot.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZWIRB_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZWIRB_CROSS_TRIPLET}-g++)

set(ZWIRB_CROSS_SYSROOT /usr/${ZWIRB_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${ZWIRB_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under the emulator directly (no binfmt_misc handler is asked for).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${ZWIRB_CROSS_QEMU} -L ${ZWIRB_CROSS_SYSROOT})
