# Packs the Windows programs for users: BUILD/NAME.zip with the three
# programs, the sample level, the README and the licence, the texts with
# CR LF line ends as Windows' editors expect.
# cmake -DBUILD=... -DSOURCE=... -DNAME=... -P WindowsZip.cmake
set(stage ${BUILD}/${NAME})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
foreach(program vurnmap vurnmap-lint vurnmap-render)
  file(COPY ${BUILD}/${program}.exe DESTINATION ${stage})
endforeach()
# The sample level is copied as it is (the game's format has CR LF
# already), where the editor looks for it: vurnmap\map.txt beside it.
file(COPY ${SOURCE}/examples/map.txt DESTINATION ${stage}/vurnmap)
foreach(text README.txt:data/windows/README.txt LICENSE.txt:LICENSE)
  string(REPLACE ":" ";" pair ${text})
  list(GET pair 0 name)
  list(GET pair 1 from)
  file(READ ${SOURCE}/${from} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${stage}/${name} "${content}")
endforeach()
file(REMOVE ${BUILD}/${NAME}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUILD}/${NAME}.zip --format=zip ${NAME}
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the zip could not be made")
endif()
message(STATUS "${BUILD}/${NAME}.zip")
