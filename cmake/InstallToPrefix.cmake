# `make install`: installs a build under PREFIX (inside DESTDIR when that is
# set) and keeps under the prefix the list of the files it put there and of
# the folders it made, so that `make uninstall PREFIX=...` takes exactly
# those away again, whatever became of the build folder since.
#   DESTDIR=... cmake -DBUILD=build-install -DPREFIX=/usr/local -P cmake/InstallToPrefix.cmake
# The list is PREFIX/share/vurnmap/install_manifest.txt: one path a line,
# without the DESTDIR, folders with a slash at the end.
cmake_minimum_required(VERSION 3.20)
foreach(needed BUILD PREFIX)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "InstallToPrefix.cmake needs -D${needed}=...")
  endif()
endforeach()
if(NOT IS_ABSOLUTE "${PREFIX}")
  message(FATAL_ERROR "PREFIX must be an absolute path, not '${PREFIX}'")
endif()
cmake_path(ABSOLUTE_PATH BUILD NORMALIZE)
cmake_path(NORMAL_PATH PREFIX)
string(REGEX REPLACE "(.)/$" "\\1" PREFIX "${PREFIX}")
set(root "$ENV{DESTDIR}")
set(listFolder "${PREFIX}/share/vurnmap")
set(listFile "${listFolder}/install_manifest.txt")

# What the install will put where, from an install into a scratch folder
# outside the build (the build may belong to another user than the install).
execute_process(COMMAND mktemp -d /tmp/vurnmap-stage-XXXXXX OUTPUT_VARIABLE stage
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "no scratch folder for the install")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                        ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "the install of ${BUILD} failed")
endif()

# The files, and the folders that are not there yet: those the install makes.
# The list's own folder counts when it has to be made.
file(GLOB_RECURSE staged LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
set(entries "${listFile}")
foreach(path IN LISTS staged)
  if(NOT IS_DIRECTORY "${stage}/${path}")
    list(APPEND entries "/${path}")
  elseif(NOT IS_DIRECTORY "${root}/${path}")
    list(APPEND entries "/${path}/")
  endif()
endforeach()
file(REMOVE_RECURSE "${stage}")
if(NOT IS_DIRECTORY "${root}${listFolder}")
  list(APPEND entries "${listFolder}/")
endif()

# An earlier install under the same prefix made some folders that are there
# now, and may have put files there that this one no longer does.
if(EXISTS "${root}${listFile}")
  file(STRINGS "${root}${listFile}" earlier)
  list(APPEND entries ${earlier})
endif()
list(REMOVE_DUPLICATES entries)
list(SORT entries)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the install of ${BUILD} failed")
endif()
list(JOIN entries "\n" text)
file(WRITE "${root}${listFile}" "${text}\n")
message(STATUS "Installed the list of what was installed: ${root}${listFile}")
