# 32-bit ARM Linux (Debian's armhf: ARMv7 with VFPv3-D16 and Thumb-2, a
# Raspberry Pi 2 or later on a 32-bit system, not a Pi 1 or Zero) with
# Debian's cross compiler (g++-arm-linux-gnueabihf) and the :armhf
# development packages, installed beside the build machine's:
#   cmake --preset armhf && cmake --build --preset armhf
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(triplet arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
# Libraries and CMake packages come from /usr/lib/${triplet}.
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
