# Read by cpack for each generator it runs. Without dpkg-shlibdeps CPack
# would make a Debian package with no Depends, and without dpkg one for i386
# whatever the machine: stop instead.
if(POLICY CMP0109)
  cmake_policy(SET CMP0109 NEW) # a tool must be executable to count
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg dpkg-shlibdeps)
    find_program(ORVANDEL_${tool} ${tool})
    if(NOT ORVANDEL_${tool})
      message(FATAL_ERROR "${tool} is needed to make the Debian package "
                          "(apt-get install dpkg-dev)")
    endif()
  endforeach()
endif()
# CPack's own message on a missing makensis names no package.
if(CPACK_GENERATOR STREQUAL "NSIS")
  find_program(ORVANDEL_makensis makensis)
  if(NOT ORVANDEL_makensis)
    message(FATAL_ERROR "makensis is needed to make the setup program (apt-get install nsis)")
  endif()
endif()
# strip stamps a Windows program with the time it runs, so that the zip's
# program and the setup program's would differ: both get the time the
# program was linked.
if(CPACK_SYSTEM_NAME STREQUAL "win32" AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  file(TIMESTAMP "${build_dir}/orvandel.exe" linked "%s" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${linked}")
endif()
