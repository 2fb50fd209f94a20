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
    if(PROJECT_VERSION)
      target_compile_definitions(bvdsp-render PRIVATE BVDSP_RENDER_VERSION="${PROJECT_VERSION}")
    endif()
  endif()
endif()

# libFuzzer targets over the exports (scripts/fuzz.sh builds them with clang, together
# with the address and undefined-behaviour sanitizers). Each tools/fuzz/fuzz_*.cpp is one
# target; they share tools/fuzz/fuzz_input.h and tools/fuzz/target_setup.cpp.
if(BVDSP_BUILD_FUZZERS)
  # The portable maths library is pure numeric range reduction: its branches say nothing
  # about the engine's paths, and tracing its comparisons made most of the cost of making
  # a virtualizer. It keeps the sanitizers, only loses the coverage feedback.
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/engine/portable_math.cpp APPEND PROPERTY COMPILE_OPTIONS
    -fno-sanitize=fuzzer-no-link)
  file(GLOB BVDSP_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/fuzz/fuzz_*.cpp)
  foreach(src ${BVDSP_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} ${PROJECT_SOURCE_DIR}/tools/fuzz/target_setup.cpp)
    target_link_libraries(${name} PRIVATE bvdsp_core)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
