# What `cmake --install` (and `make install`) puts where, under
# CMAKE_INSTALL_PREFIX and DESTDIR: the programs, their manual pages, the
# desktop entry, the AppStream metadata, the icons and the licence.
include(GNUInstallDirs)
set(VURN_APP_ID org.vurn.vurnmap)

# A file made from its template in data/ into the build's data/ folder, with
# the version and the release date of the project() call filled in.
function(vurn_configure_data name)
  configure_file(${PROJECT_SOURCE_DIR}/data/${name}.in ${PROJECT_BINARY_DIR}/data/${name} @ONLY)
endfunction()

# A manual page, into the folder of the section its file name ends in.
function(vurn_install_man_page name)
  vurn_configure_data(${name})
  cmake_path(GET name EXTENSION LAST_ONLY dotSection)
  string(SUBSTRING ${dotSection} 1 -1 section)
  install(FILES ${PROJECT_BINARY_DIR}/data/${name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

install(TARGETS vurnmap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
vurn_install_man_page(vurnmap.1)

# The sample level, which the level folder gets on first use (--desktop).
install(FILES examples/map.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/vurnmap)

install(FILES data/${VURN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
vurn_configure_data(${VURN_APP_ID}.metainfo.xml)
install(FILES ${PROJECT_BINARY_DIR}/data/${VURN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon, drawn by tests/tools/DrawIcons.cpp (`vurn_icons write data/icons`).
set(VURN_ICON_SIZES 16 32 48 64 128 256)
foreach(size IN LISTS VURN_ICON_SIZES)
  install(FILES data/icons/vurnmap-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vurnmap.png)
endforeach()

# The MIT licence asks that its notice go with every copy. (The Debian
# package has it as /usr/share/doc/vurnmap/copyright instead.)
option(VURN_INSTALL_LICENSE "Install LICENSE into the documentation folder" ON)
if(VURN_INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
