# 64-bit ARM Linux (Debian's arm64: a Raspberry Pi 3, 4 or 5 on a 64-bit
# system) with Debian's cross compiler (g++-aarch64-linux-gnu) and the
# :arm64 development packages, installed beside the build machine's:
#   cmake --preset arm64 && cmake --build --preset arm64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
# Libraries and CMake packages come from /usr/lib/${triplet}.
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
