# One static library per source folder, its sources found by glob so that adding a file
# needs no edit here. A folder without sources yet becomes an interface library.
function(floodtower_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# One test program per folder under tests/, linked against everything.
function(floodtower_test_folder dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${sources})
  # Engine tests link only their own module, so each folder builds on its own.
  if(rel MATCHES "^engine/([a-z]+)" AND TARGET engine_${CMAKE_MATCH_1})
    set(under_test engine_${CMAKE_MATCH_1})
  else()
    set(under_test floodtower_all)
  endif()
  target_link_libraries(${name} PRIVATE ${under_test} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    FLOODTOWER_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FLOODTOWER_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
endfunction()
