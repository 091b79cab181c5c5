# One library per source folder: every .cpp/.h in the folder belongs to it.
function(korvel_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _sources)
    set(_sources ${CMAKE_CURRENT_SOURCE_DIR}/../cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# One test program per tests/<folder>/*_test.cpp; each is a CTest test of its own,
# so each suite gets its own process and its own fresh database.
function(korvel_tests folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_target ${folder}_${_n})
    add_executable(${_target} ${_t} ${_support})
    target_link_libraries(${_target} PRIVATE korvel_testsupport ${ARG_LINKS} GTest::gtest GTest::gmock Qt6::Test)
    add_test(NAME ${folder}.${_n} COMMAND ${_target})
    set_tests_properties(${folder}.${_n} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};KORVEL_BINARY_DIR=${CMAKE_BINARY_DIR}"
      TIMEOUT 600)
  endforeach()
endfunction()

# Runs the named test programs of this folder a second time through the
# Firebird server given by KORVEL_TEST_SERVER (CI starts one on 127.0.0.1).
option(KORVEL_SERVER_TESTS "Also run the end-to-end tests through a local Firebird server" OFF)
function(korvel_server_tests folder)
  if(NOT KORVEL_SERVER_TESTS)
    return()
  endif()
  foreach(_n ${ARGN})
    add_test(NAME ${folder}.${_n}.server COMMAND ${folder}_${_n})
    set_tests_properties(${folder}.${_n}.server PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_TEST_SERVER=localhost;KORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};KORVEL_BINARY_DIR=${CMAKE_BINARY_DIR}"
      LABELS server TIMEOUT 600)
  endforeach()
endfunction()
