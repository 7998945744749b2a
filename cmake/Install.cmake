# What `cmake --install` (and `make install`) puts where, under
# CMAKE_INSTALL_PREFIX and DESTDIR: the programs, their manual pages, the
# desktop entry, the AppStream metadata and the icons.
include(GNUInstallDirs)
set(VURN_APP_ID org.vurn.vurnmap)

install(TARGETS vurnmap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, each into the folder of the section its file name ends in.
set(VURN_MAN_PAGES data/vurnmap.6)
foreach(page IN LISTS VURN_MAN_PAGES)
  cmake_path(GET page EXTENSION LAST_ONLY dotSection)
  string(SUBSTRING ${dotSection} 1 -1 section)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The sample level, which the level folder gets on first use (--desktop).
install(FILES examples/map.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/vurnmap)

install(FILES data/${VURN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${VURN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon, drawn by tests/tools/DrawIcons.cpp (`vurn_icons write data/icons`).
set(VURN_ICON_SIZES 16 32 48 64 128 256)
foreach(size IN LISTS VURN_ICON_SIZES)
  install(FILES data/icons/vurnmap-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vurnmap.png)
endforeach()
