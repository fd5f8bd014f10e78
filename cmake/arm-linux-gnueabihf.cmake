# Cross build for 32-bit ARM Linux with hardware floating point (armhf: Raspberry Pi 2 and later
# under a 32-bit system) with Debian's g++-arm-linux-gnueabihf; the tests run under qemu-arm
# (see linux-cross.cmake). Files beyond 2 GiB and time stamps past January 2038 are handled as
# on 64-bit systems: 64-bit file offsets and a 64-bit time_t throughout (glibc 2.34 and later).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZWIRB_CROSS_TRIPLET arm-linux-gnueabihf)
set(ZWIRB_CROSS_QEMU qemu-arm)
set(ZWIRB_DEB_ARCH armhf)
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
