# The .tar.gz and .deb packages of the installed layout (cpack).
set(CPACK_PACKAGE_NAME mkbin)
set(CPACK_PACKAGE_VENDOR "mkbin developers")
set(CPACK_PACKAGE_CONTACT "${MKBIN_PACKAGE_CONTACT}")
if(NOT MKBIN_PACKAGE_CONTACT MATCHES "<[^<>@ ]+@[^<>@ ]+>$")
  message(STATUS "mkbin: the packages' maintainer is \"${MKBIN_PACKAGE_CONTACT}\", without an "
    "address, which lintian reports; set -DMKBIN_PACKAGE_CONTACT=\"Name <address>\"")
endif()
set(CPACK_STRIP_FILES ON)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" mkbin_system)
set(CPACK_PACKAGE_FILE_NAME "mkbin-${PROJECT_VERSION}-${mkbin_system}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "load files to flat binary images, and any file to a C array")
set(CPACK_PACKAGE_DESCRIPTION
  "mkbin turns a load file (two header bytes, then typed records) into the
flat binary image that its data and fill records describe. mkarr turns any
file, by default that image, into C source text: one static char array
holding its bytes, eight to a line, named after the output file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_LICENSE MIT)
find_program(DPKG_SHLIBDEPS_EXE dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_EXE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
# A .deb carries the news as a changelog in Debian's format as well.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/scripts/debian_changelog.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/scripts/debian_multi_arch.cmake)
set(CPACK_MKBIN_NEWS ${PROJECT_SOURCE_DIR}/NEWS.md)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
