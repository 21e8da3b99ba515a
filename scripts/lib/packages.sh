# The Debian packages the commands install (with need, apt.sh), by what they
# are for. Sourced; it sets these lists and nothing else.

. "$(dirname "${BASH_SOURCE[0]}")/targets.sh" # program_libraries

# The program's libraries (targets.sh), and what else the default preset
# builds, its tests and the benchmark's variants: libosmesa6-dev, as the web
# page's GL is tested against Mesa's own matrices; valgrind, whose
# <valgrind/callgrind.h> the benchmark's frame counter includes.
build_packages=(g++ cmake make pkg-config "${program_libraries[@]}" libgtest-dev libosmesa6-dev
                valgrind)
# Xvfb, Mesa's software renderer and the tools the display tests observe with.
display_packages=(xvfb xauth libgl1-mesa-dri x11-utils mesa-utils xdotool apitrace imagemagick)
# python3 runs the program on a pseudo-terminal; strace watches its system calls.
display_packages+=(python3 strace)
# gdb sets the running program's angle for the test of frames late in a run.
display_packages+=(gdb)
# mount gives each display test, and each Wine test, its private /tmp
# (Debian 13 no longer has it in every system).
display_packages+=(mount)
# CPack's Debian package: dpkg-shlibdeps (dpkg-dev) works out its Depends
# and file tells it which files are programs; man-db, groff and mandoc check
# the manual page; mount hides tools from cpack (Debian 13 no longer has
# it in every system).
package_packages=(dpkg-dev file man-db groff-base mandoc mount)
# The desktop files' checks: their validators, pyxdg's icon lookup in the
# hicolor theme, gdk-pixbuf with librsvg's loader to draw the SVG, gio launch
# with a terminal to start the menu entry in, python-xlib to close that
# terminal as a window manager does; PIL for scripts/icons.
desktop_packages=(desktop-file-utils appstream hicolor-icon-theme python3-xdg python3-gi
                  gir1.2-gdkpixbuf-2.0 librsvg2-common libglib2.0-bin xterm python3-xlib
                  python3-pil)
# The GL drivers beside llvmpipe and softpipe (drivers.sh): zink's Vulkan
# driver, lavapipe, and virgl's server.
driver_packages=(mesa-vulkan-drivers virgl-server)
# A Wayland desktop's compositor, weston, and its XWayland.
compositor_packages=(weston xwayland)
# wine32 runs 32-bit programs (wine64 alone cannot), and Wine draws through
# the i386 builds of Mesa's libGL and llvmpipe; wine64 makes the 64-bit
# prefixes, 64-bit Windows on which the program runs through WoW64 (with it
# installed, every prefix has the 64-bit wineserver); dpkg-dev unpacks
# freeglut's source package; nsis makes the setup program (makensis).
windows_packages=(g++-mingw-w64-i686 wine wine32:i386 wine64 libgl1:i386 libgl1-mesa-dri:i386
                  dpkg-dev nsis)
# gnupg: scripts/release signs SHA256SUMS with the maintainer's key, and its
# test signs and verifies with a key of its own.
signing_packages=(gnupg)
