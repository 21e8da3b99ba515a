# 64-bit ARM Linux (Debian's arm64: a Raspberry Pi 3, 4 or 5 on a 64-bit
# system) with Debian's cross compiler (g++-aarch64-linux-gnu) and the
# :arm64 development packages, installed beside the build machine's:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
# Libraries and CMake packages come from /usr/lib/${triplet}.
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})

# QEMU's user-mode emulation (qemu-user), called by name: binfmt_misc may
# not be there to start ARM programs by itself.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
