# `cmake --build BUILD --target deb` (`make deb`): the Debian package of the
# editor and its tools, built by debhelper from debian/ in a copy of the
# sources (scripts/build-deb), into BUILD/deb/. Only on Debian and its kin.
find_program(VURN_DPKG dpkg)
if(NOT VURN_DPKG)
  return()
endif()
execute_process(COMMAND ${VURN_DPKG} --print-architecture OUTPUT_VARIABLE VURN_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(VURN_DEB ${PROJECT_BINARY_DIR}/deb/vurnmap_${PROJECT_VERSION}_${VURN_DEB_ARCH}.deb)

# What the package is made of; a change to any of these builds it again.
file(GLOB_RECURSE VURN_DEB_INPUTS CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/* ${PROJECT_SOURCE_DIR}/tools/* ${PROJECT_SOURCE_DIR}/data/*
     ${PROJECT_SOURCE_DIR}/cmake/* ${PROJECT_SOURCE_DIR}/debian/* ${PROJECT_SOURCE_DIR}/examples/*)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR halfTheCores "(${cores} + 1) / 2")
set(VURN_DEB_JOBS ${halfTheCores} CACHE STRING "Parallel jobs of the Debian package's build")
add_custom_command(
  OUTPUT ${VURN_DEB}
  COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/build-deb ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/deb
          ${PROJECT_VERSION} ${VURN_RELEASE_DATE} ${VURN_DEB_JOBS}
  DEPENDS ${VURN_DEB_INPUTS} ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/scripts/build-deb
  COMMENT "Building the Debian package (log: ${PROJECT_BINARY_DIR}/deb/build.log)"
  VERBATIM)
# The package's path, said every time, also when it was up to date.
add_custom_target(deb DEPENDS ${VURN_DEB} COMMAND ${CMAKE_COMMAND} -E echo
                                              "Debian package: ${VURN_DEB}" VERBATIM)
