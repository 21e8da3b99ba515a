# The demo for 32-bit x86 Linux on a 64-bit Debian with the i386 architecture
# (the compiler's multilib package, g++-12-multilib on Debian 12, and the
# :i386 development packages), so that the benchmark can
# set the Windows build under Wine against a native build on the same 32-bit
# Mesa:
#   cmake --preset i386 && cmake --build --preset i386
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
