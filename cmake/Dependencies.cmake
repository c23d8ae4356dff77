# Every third-party library comes from a Debian package; this file turns them into targets.
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)  # libsdl2-mixer-dev: mixes the sound effects
# The game loads SDL itself on its first call (engine/core/SdlLibrary), so programs link only
# its headers: a headless run never loads SDL and the display and sound libraries under it.
add_library(sdl2_headers INTERFACE)
target_include_directories(sdl2_headers INTERFACE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(sdl2_headers INTERFACE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_COMPILE_OPTIONS>)
target_link_libraries(sdl2_headers INTERFACE ${CMAKE_DL_LIBS})
# The game loads SDL_mixer itself when a sound device opens (engine/audio/MixerLibrary), so
# programs link only its headers: runs that never play a sound do not load its codecs.
add_library(sdl2_mixer_headers INTERFACE)
target_include_directories(sdl2_mixer_headers INTERFACE
  $<TARGET_PROPERTY:SDL2_mixer::SDL2_mixer,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(sdl2_mixer_headers INTERFACE ${CMAKE_DL_LIBS})
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Bullet's own CMake config is broken on Debian; its pkg-config file is not.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ships neither a CMake config nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  add_library(recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(recast::${lib} PROPERTIES
    IMPORTED_LOCATION ${${lib}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endforeach()
set_property(TARGET recast::DetourCrowd PROPERTY INTERFACE_LINK_LIBRARIES recast::Detour)

find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
add_library(stb INTERFACE)
target_include_directories(stb INTERFACE ${STB_INCLUDE_DIR})

if(FLOODTOWER_TESTS)
  find_package(GTest REQUIRED)
endif()
if(FLOODTOWER_BENCH)
  find_package(benchmark REQUIRED)
endif()
