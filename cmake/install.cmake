# Installed layout, the CMake package for consumers, and the packages.
include(GNUInstallDirs)

install(TARGETS mkbin mkarr EXPORT mkbinTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Man pages and the changelog go in compressed, as distributions keep them,
# where gzip is at hand.
find_program(MKBIN_GZIP gzip)
set(mkbin_man_pages ${PROJECT_SOURCE_DIR}/docs/mkbin.1 ${PROJECT_SOURCE_DIR}/docs/mkarr.1)
set(mkbin_changelog ${PROJECT_SOURCE_DIR}/NEWS.md)
if(MKBIN_GZIP)
  set(compressed)
  foreach(file ${mkbin_man_pages} ${mkbin_changelog})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/compressed/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed
      COMMAND ${MKBIN_GZIP} -9nc ${file} > ${PROJECT_BINARY_DIR}/compressed/${name}.gz
      DEPENDS ${file})
    list(APPEND compressed ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
  endforeach()
  add_custom_target(mkbin_compressed_docs ALL DEPENDS ${compressed})
  set(mkbin_man_pages ${PROJECT_BINARY_DIR}/compressed/mkbin.1.gz
                      ${PROJECT_BINARY_DIR}/compressed/mkarr.1.gz)
  set(mkbin_changelog ${PROJECT_BINARY_DIR}/compressed/NEWS.md.gz)
  set(mkbin_changelog_name changelog.gz)
else()
  set(mkbin_changelog_name changelog)
endif()
install(FILES ${mkbin_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${mkbin_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME ${mkbin_changelog_name})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(mkbin_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mkbin)
install(EXPORT mkbinTargets NAMESPACE mkbin:: DESTINATION ${mkbin_config_dir})
configure_package_config_file(cmake/mkbinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/install/mkbinConfig.cmake
  INSTALL_DESTINATION ${mkbin_config_dir})
install(FILES
  ${PROJECT_BINARY_DIR}/install/mkbinConfig.cmake
  ${PROJECT_BINARY_DIR}/mkbinConfigVersion.cmake
  cmake/mkbinImage.cmake
  cmake/mkbinRun.cmake
  cmake/mkbinHeader.cmake
  DESTINATION ${mkbin_config_dir})
