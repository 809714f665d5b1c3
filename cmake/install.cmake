# Installed layout, the CMake package for consumers, and the packages.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS mkbin mkarr EXPORT mkbinTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/mkbin.1 docs/mkarr.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(mkbin_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mkbin)
install(EXPORT mkbinTargets NAMESPACE mkbin:: DESTINATION ${mkbin_config_dir})
configure_package_config_file(cmake/mkbinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/mkbinConfig.cmake
  INSTALL_DESTINATION ${mkbin_config_dir})
# The tools run on the build machine, so a cross build may use them whatever
# its own target's pointer size.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mkbinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/mkbinConfig.cmake
  ${PROJECT_BINARY_DIR}/mkbinConfigVersion.cmake
  cmake/mkbinImage.cmake
  cmake/mkbinRunImage.cmake
  DESTINATION ${mkbin_config_dir})

set(CPACK_PACKAGE_NAME mkbin)
set(CPACK_PACKAGE_VENDOR "mkbin developers")
set(CPACK_PACKAGE_CONTACT "mkbin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "load files to flat binary images, and any file to a C array")
set(CPACK_PACKAGE_DESCRIPTION
  "mkbin turns a load file (two header bytes, then typed records) into the flat binary image that its data and fill records describe. mkarr turns any file, by default that image, into C source text: one static char array holding its bytes, eight to a line, named after the output file.")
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
include(CPack)
