# `cmake --install` (and `make install PREFIX=... DESTDIR=...`): the game, its assets, a
# desktop entry, the icon, AppStream metadata and the manual page. The icon and the manual
# page are made at build time by tools of ours (floodtower-icon, floodtower-manpage).
set(dist_out ${CMAKE_BINARY_DIR}/dist)
configure_file(${CMAKE_SOURCE_DIR}/dist/floodtower.desktop.in ${dist_out}/${FLOODTOWER_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/floodtower.metainfo.xml.in ${dist_out}/${FLOODTOWER_APP_ID}.metainfo.xml @ONLY)

set(icon_sizes 64 128 256)
set(icon_files "")
foreach(n ${icon_sizes})
  list(APPEND icon_files ${dist_out}/icons/floodtower-${n}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND floodtower-icon ${dist_out}/icons
  DEPENDS floodtower-icon
  COMMENT "Drawing the icon")
add_custom_command(OUTPUT ${dist_out}/floodtower.6
  COMMAND floodtower-manpage ${dist_out}/floodtower.6
  DEPENDS floodtower-manpage
  COMMENT "Writing the manual page")
add_custom_target(floodtower-dist ALL DEPENDS ${icon_files} ${dist_out}/floodtower.6)

install(TARGETS floodtower RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${FLOODTOWER_ASSETS_INSTALL_DIR})
install(FILES ${dist_out}/${FLOODTOWER_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist_out}/${FLOODTOWER_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist_out}/floodtower.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(n ${icon_sizes})
  install(FILES ${dist_out}/icons/floodtower-${n}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${n}x${n}/apps
          RENAME ${FLOODTOWER_APP_ID}.png)
endforeach()
