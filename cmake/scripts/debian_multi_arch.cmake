# Run by cpack after it packed (CPACK_POST_BUILD_SCRIPTS): gives each .deb
# the field Multi-Arch: foreign, which CPack can't write. The programs run
# on the build host whatever the architecture of what a build makes, so a
# build for any architecture may use them.
cmake_policy(VERSION 3.20)
find_program(dpkg_deb dpkg-deb)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  if(NOT dpkg_deb)
    message(WARNING "debianMultiArch: no dpkg-deb, so ${package} has no Multi-Arch field")
    return()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${dpkg_deb}" -R "${package}" "${tree}" RESULT_VARIABLE status)
  if(status EQUAL 0)
    file(READ "${tree}/DEBIAN/control" control)
    string(STRIP "${control}" control)
    file(WRITE "${tree}/DEBIAN/control" "${control}\nMulti-Arch: foreign\n")
    execute_process(COMMAND "${dpkg_deb}" --root-owner-group -Zxz -b "${tree}" "${package}"
                    OUTPUT_QUIET RESULT_VARIABLE status)
  endif()
  file(REMOVE_RECURSE "${tree}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "debianMultiArch: could not repack ${package}")
  endif()
endforeach()
