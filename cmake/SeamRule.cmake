# A step of every build that refuses a system header or a file writer of its
# own outside src/os/ (cmake/SeamCheck.cmake), run again whenever a source
# changes.
# Files still being moved behind the seam; each comes off once it is clean.
set(VURN_SEAM_PENDING "")
file(GLOB_RECURSE VURN_SEAM_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.h ${CMAKE_SOURCE_DIR}/tools/*.cpp)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/seam-check.stamp
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${CMAKE_BINARY_DIR}/seam-check.stamp
          "-DPENDING=${VURN_SEAM_PENDING}" -P ${CMAKE_SOURCE_DIR}/cmake/SeamCheck.cmake
  DEPENDS ${VURN_SEAM_FILES} ${CMAKE_SOURCE_DIR}/cmake/SeamCheck.cmake
  COMMENT "Checking that the system's calls stay behind src/os/"
  VERBATIM)
add_custom_target(seam_check ALL DEPENDS ${CMAKE_BINARY_DIR}/seam-check.stamp)
