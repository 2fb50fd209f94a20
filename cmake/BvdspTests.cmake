# Test suites: every folder below tests/ is one GoogleTest executable named after it
# (tests/support holds shared helpers, tests/windows runs only in the Windows build).
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  message(FATAL_ERROR "GoogleTest sources not found: install Debian's googletest package")
endif()
include(GoogleTest)

file(GLOB BVDSP_TEST_SUPPORT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(bvdsp_test_support STATIC ${BVDSP_TEST_SUPPORT} ${PROJECT_SOURCE_DIR}/tests/support/empty.cpp)
target_link_libraries(bvdsp_test_support PUBLIC bvdsp_core GTest::gtest GTest::gmock)
target_include_directories(bvdsp_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bvdsp_test_support PUBLIC
  BVDSP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  BVDSP_SHARED_LIBRARY="$<TARGET_FILE:bvdsp>")

function(bvdsp_add_suite dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${dir}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE bvdsp_test_support GTest::gtest_main)
  add_dependencies(${exe} bvdsp)
  # A suite's own extra settings (libraries, definitions), with ${exe} set.
  include(${PROJECT_SOURCE_DIR}/tests/${dir}/suite.cmake OPTIONAL)
  if(CMAKE_CROSSCOMPILING)
    # One wine start per suite: discovering every case would start wine hundreds of times.
    add_test(NAME ${dir} COMMAND ${exe} --gtest_color=no)
    set_tests_properties(${dir} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all"
      TIMEOUT 1800)
  else()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${dir}." PROPERTIES TIMEOUT 600)
  endif()
endfunction()

file(GLOB BVDSP_TEST_DIRS LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/*)
foreach(dir ${BVDSP_TEST_DIRS})
  if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${dir} OR dir STREQUAL "support")
    continue()
  endif()
  if(dir STREQUAL "windows" AND NOT WIN32)
    continue()
  endif()
  if(dir STREQUAL "render" AND NOT TARGET bvdsp-render)
    continue()
  endif()
  bvdsp_add_suite(${dir})
endforeach()
