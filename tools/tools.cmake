# Programs built beside the engine (included from the top-level CMakeLists.txt).

# The demonstration host: loads the engine library at run time (it does not link it).
add_executable(bvdsp-demo-host ${PROJECT_SOURCE_DIR}/tools/demo_host.cpp)
target_include_directories(bvdsp-demo-host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(bvdsp-demo-host PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(bvdsp-demo-host bvdsp)
if(WIN32)
  target_link_options(bvdsp-demo-host PRIVATE -static -static-libgcc -static-libstdc++)
endif()

# bvdsp-render: a host program that renders WAV files through the shared library.
# It needs libsndfile, which the Windows cross build does not have.
if(NOT WIN32)
  find_library(BVDSP_SNDFILE_LIBRARY sndfile)
  find_path(BVDSP_SNDFILE_INCLUDE sndfile.h)
  if(BVDSP_SNDFILE_LIBRARY AND BVDSP_SNDFILE_INCLUDE)
    file(GLOB BVDSP_RENDER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/render/*.cpp)
    add_executable(bvdsp-render ${BVDSP_RENDER_SOURCES})
    target_include_directories(bvdsp-render PRIVATE ${PROJECT_SOURCE_DIR}/include ${BVDSP_SNDFILE_INCLUDE})
    target_link_libraries(bvdsp-render PRIVATE ${BVDSP_SNDFILE_LIBRARY} ${CMAKE_DL_LIBS})
    add_dependencies(bvdsp-render bvdsp)
  endif()
endif()

# A libFuzzer target over the exports (scripts/fuzz.sh builds it with clang).
if(BVDSP_BUILD_FUZZERS)
  add_executable(fuzz_exports ${PROJECT_SOURCE_DIR}/tools/fuzz/fuzz_exports.cpp)
  target_link_libraries(fuzz_exports PRIVATE bvdsp_core)
  target_link_options(fuzz_exports PRIVATE -fsanitize=fuzzer)
endif()
