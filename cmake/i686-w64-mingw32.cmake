# 32-bit Windows with Debian's MinGW-w64 cross compiler (g++-mingw-w64-i686):
#   cmake --preset windows && cmake --build --preset windows
# (the preset finds freeglut for this toolchain, which scripts/windows builds,
# in build/freeglut-windows/install; CMAKE_PREFIX_PATH names another)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(triplet i686-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_RC_COMPILER ${triplet}-windres)

# Libraries, headers and packages come from the toolchain's own tree and the
# prefixes named in CMAKE_PREFIX_PATH, which hold builds for this target too;
# programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Hardened as Debian's own programs are, as far as MinGW-w64 can: the stack
# protector, and _FORTIFY_SOURCE's checked calls where its headers have them
# (mingw-w64 11 and later; older ones ignore it). Here rather than on the
# command line, where CMAKE_*_FLAGS would replace these.
set(hardening "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_C_FLAGS_INIT "${hardening}")
set(CMAKE_CXX_FLAGS_INIT "${hardening}")
# The GCC runtime (libgcc, libstdc++, libssp) linked in, so that the program
# needs no DLL that Windows does not ship. Windows loads it anywhere (ASLR,
# with its relocations), never runs its data (DEP), and in a Remote Desktop
# session spares it the shims of programs older than Terminal Server
# (TERMINAL_SERVER_AWARE).
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--tsaware")
