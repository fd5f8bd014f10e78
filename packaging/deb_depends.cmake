# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it builds the Debian package of a cross build:
# works out the package's Depends from the built program, where cpack's own dpkg-shlibdeps run
# stops at a binary of another architecture.
#
# dpkg-shlibdeps is pointed at the cross libraries (/usr/TRIPLET/lib, -l), whose packages
# (libc6-arm64-cross, libgcc-s1-armhf-cross, ...) say which libraries they hold. Their names are
# mapped to the packages that hold those libraries on the target system (libc6, libgcc-s1,
# libstdc++6), without the architecture a cross package's shlibs file adds (libc6:arm64). The
# cross libc6's shlibs file asks for its own version, not for what the program needs; libc6's
# version is taken from the highest GLIBC_ version among the program's symbol versions instead,
# as the native libc6's symbols file gives it.
#
# Set by packaging.cmake: CPACK_ZWIRB_PROGRAM (the built program), CPACK_ZWIRB_CROSS_LIBS (the
# cross libraries' folder, empty in a native build), CPACK_ZWIRB_READELF, CPACK_ZWIRB_WORK_DIR.

if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_ZWIRB_CROSS_LIBS)
  return()
endif()

# dpkg-shlibdeps wants a debian/control in the folder it runs in, as in a source package.
file(MAKE_DIRECTORY ${CPACK_ZWIRB_WORK_DIR}/debian)
file(WRITE ${CPACK_ZWIRB_WORK_DIR}/debian/control "")
execute_process(
  COMMAND dpkg-shlibdeps -O -l${CPACK_ZWIRB_CROSS_LIBS} ${CPACK_ZWIRB_PROGRAM}
  WORKING_DIRECTORY ${CPACK_ZWIRB_WORK_DIR}
  OUTPUT_VARIABLE shlibdeps ERROR_VARIABLE shlibdeps_errors RESULT_VARIABLE result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT shlibdeps MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${CPACK_ZWIRB_PROGRAM}:\n"
                      "${shlibdeps}\n${shlibdeps_errors}")
endif()

execute_process(COMMAND ${CPACK_ZWIRB_READELF} --version-info --wide ${CPACK_ZWIRB_PROGRAM}
                OUTPUT_VARIABLE versions RESULT_VARIABLE result)
string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)*" glibc_versions "${versions}")
set(glibc 0)
foreach(version ${glibc_versions})
  string(REPLACE "GLIBC_" "" version ${version})
  if(version VERSION_GREATER glibc)
    set(glibc ${version})
  endif()
endforeach()
if(NOT result EQUAL 0 OR glibc VERSION_EQUAL 0)
  message(FATAL_ERROR "${CPACK_ZWIRB_PROGRAM} names no GLIBC_ version")
endif()

string(REGEX REPLACE "^shlibs:Depends=" "" shlibdeps "${shlibdeps}")
string(REPLACE ", " ";" shlibdeps "${shlibdeps}")
set(depends "")
foreach(dependency ${shlibdeps})
  if(NOT dependency MATCHES "^([a-z0-9.+-]+)(:[a-z0-9]+)?( \\(.*\\))?$")
    message(FATAL_ERROR "a dependency dpkg-shlibdeps names cannot be read: ${dependency}")
  endif()
  set(version "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "-(${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})-cross$" "" package ${CMAKE_MATCH_1})
  if(package STREQUAL "libc6")
    set(version " (>= ${glibc})")
  elseif(NOT package MATCHES "^(libgcc-s1|libstdc\\+\\+6)$")
    message(FATAL_ERROR "the program needs ${dependency}, which has no package of the target system here")
  endif()
  list(APPEND depends "${package}${version}")
endforeach()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
