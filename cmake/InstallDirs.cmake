# Where `cmake --install` puts the game (see Install.cmake). Included before the sources,
# which compile in the assets folder's place relative to the binary.
include(GNUInstallDirs)

set(FLOODTOWER_APP_ID "com.kestrum.Floodtower")
set(FLOODTOWER_RELEASE_DATE "2026-12-25")
set(FLOODTOWER_ASSETS_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/floodtower/assets")

# The installed game finds its assets from its own folder: this path, relative to the
# folder of the binary, is compiled into it.
file(RELATIVE_PATH FLOODTOWER_ASSETS_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/floodtower/assets")

