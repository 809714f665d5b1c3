# Installed layout, the CMake package for consumers, and the packages.
include(GNUInstallDirs)

install(TARGETS mkbin mkarr mkhdr EXPORT mkbinTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Man pages and the changelog go in compressed, as distributions keep them,
# where gzip is at hand.
find_program(MKBIN_GZIP gzip)
set(mkbin_man_pages ${PROJECT_SOURCE_DIR}/docs/mkbin.1 ${PROJECT_SOURCE_DIR}/docs/mkarr.1
    ${PROJECT_SOURCE_DIR}/docs/mkhdr.1)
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
                      ${PROJECT_BINARY_DIR}/compressed/mkarr.1.gz
                      ${PROJECT_BINARY_DIR}/compressed/mkhdr.1.gz)
  set(mkbin_changelog ${PROJECT_BINARY_DIR}/compressed/NEWS.md.gz)
  set(mkbin_changelog_name NEWS.gz)
else()
  set(mkbin_changelog_name NEWS)
endif()
install(FILES ${mkbin_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The news as NEWS, which is what it is: a changelog would have to be in
# Debian's own format. The licence where Debian keeps it.
install(FILES ${mkbin_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME ${mkbin_changelog_name})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples the README links to, beside it.
install(FILES examples/prog.TLD examples/prog.hex examples/Makefile examples/program.c
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY examples/consumer examples/meson DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The headers that every array's own header and source include.
install(DIRECTORY include/mkbin DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# For pkg-config (and so Meson): the programs and the include folder. It
# names no library, so it stands where any architecture's build finds it.
configure_file(cmake/consumer/mkbin.pc.in ${PROJECT_BINARY_DIR}/install/mkbin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/install/mkbin.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)
# It finds its prefix from its own folder, so that an installed tree can
# move; under /usr it names /usr itself, whose include folder pkg-config
# then leaves out of --cflags, as it does for every system package.
install(CODE "
  set(mkbin_pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/pkgconfig/mkbin.pc\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(READ \"\${mkbin_pc}\" mkbin_pc_text)
    string(REPLACE \"prefix=\\\${pcfiledir}/../..\" \"prefix=/usr\" mkbin_pc_text \"\${mkbin_pc_text}\")
    file(WRITE \"\${mkbin_pc}\" \"\${mkbin_pc_text}\")
  endif()")
# The make rules, for a Makefile to include.
install(FILES cmake/consumer/mkbin.mk DESTINATION ${CMAKE_INSTALL_DATADIR}/mkbin)
# What lintian would say, and why it is so: a static-pie program is
# position-independent (ET_DYN, for ASLR) and needs no shared library,
# which lintian takes for a shared library without its prerequisites; the
# Meson example's arrays stand in a folder named mkbin, which gives their
# include line.
set(mkbin_overrides "# the Meson example: its folder's name mkbin is the arrays' include line\n"
    "mkbin: repeated-path-segment mkbin [usr/share/doc/mkbin/examples/meson/mkbin/]\n")
if(MKBIN_LINKAGE STREQUAL "static-pie")
  list(APPEND mkbin_overrides
    "# static-pie programs: position-independent for ASLR, and needing no shared library\n"
    "mkbin: shared-library-lacks-prerequisites [usr/bin/mkarr]\n"
    "mkbin: shared-library-lacks-prerequisites [usr/bin/mkbin]\n"
    "mkbin: shared-library-lacks-prerequisites [usr/bin/mkhdr]\n")
endif()
list(JOIN mkbin_overrides "" mkbin_overrides)
file(WRITE ${PROJECT_BINARY_DIR}/install/lintian-overrides "${mkbin_overrides}")
install(FILES ${PROJECT_BINARY_DIR}/install/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME mkbin)

set(mkbin_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mkbin)
install(EXPORT mkbinTargets NAMESPACE mkbin:: DESTINATION ${mkbin_config_dir})
set(mkbin_functions_dir ${mkbin_config_dir})
set(mkbin_include_dir ${CMAKE_INSTALL_INCLUDEDIR})
configure_package_config_file(cmake/consumer/mkbinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/install/mkbinConfig.cmake
  INSTALL_DESTINATION ${mkbin_config_dir} PATH_VARS mkbin_functions_dir mkbin_include_dir)
install(FILES
  ${PROJECT_BINARY_DIR}/install/mkbinConfig.cmake
  ${PROJECT_BINARY_DIR}/mkbinConfigVersion.cmake
  cmake/consumer/mkbin_functions.cmake
  cmake/consumer/mkbin_step.cmake
  cmake/consumer/mkbin_names.cmake
  cmake/consumer/mkbin_exports.cmake
  DESTINATION ${mkbin_config_dir})
