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
  cmake/mkbinRun.cmake
  DESTINATION ${mkbin_config_dir})
