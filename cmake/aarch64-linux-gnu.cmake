# Cross build for 64-bit ARM Linux (arm64: Raspberry Pi 3 and later under a 64-bit system) with
# Debian's g++-aarch64-linux-gnu; the tests run under qemu-aarch64 (see linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZWIRB_CROSS_TRIPLET aarch64-linux-gnu)
set(ZWIRB_CROSS_QEMU qemu-aarch64)
set(ZWIRB_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
