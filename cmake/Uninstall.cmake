# `make uninstall`: removes what `make install` put under PREFIX (inside the
# same DESTDIR), as the list it left there names it, and then the folders
# that install made, when they are empty.
#   DESTDIR=... cmake -DPREFIX=/usr/local -P cmake/Uninstall.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED PREFIX)
  message(FATAL_ERROR "Uninstall.cmake needs -DPREFIX=...")
endif()
cmake_path(NORMAL_PATH PREFIX)
string(REGEX REPLACE "(.)/$" "\\1" PREFIX "${PREFIX}")
set(root "$ENV{DESTDIR}")
set(listFile "${root}${PREFIX}/share/vurnmap/install_manifest.txt")
if(NOT EXISTS "${listFile}")
  message(FATAL_ERROR "nothing to uninstall: no ${listFile}, which make install leaves")
endif()
file(STRINGS "${listFile}" entries)

set(folders "")
foreach(listed IN LISTS entries)
  if(listed MATCHES "/$")
    string(REGEX REPLACE "/$" "" listed "${listed}")
    list(APPEND folders "${listed}")
  elseif(EXISTS "${root}${listed}" OR IS_SYMLINK "${root}${listed}")
    message(STATUS "Removing: ${root}${listed}")
    file(REMOVE "${root}${listed}")
  endif()
endforeach()

# Deepest first, so that a folder is empty when the ones inside it went.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${root}${folder}" AND NOT IS_SYMLINK "${root}${folder}")
    execute_process(COMMAND rmdir "${root}${folder}" RESULT_VARIABLE kept ERROR_QUIET)
    if(NOT kept)
      message(STATUS "Removing: ${root}${folder}/")
    endif()
  endif()
endforeach()
