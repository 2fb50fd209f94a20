# Extra dependencies of the benchmarks. liquid-dsp (Debian's libliquid-dev) is the
# comparison of bench_fir; without it the benchmark builds and runs our kernels alone.
if(TARGET bench_fir)
  find_path(BVDSP_LIQUID_INCLUDE_DIR liquid/liquid.h)
  find_library(BVDSP_LIQUID_LIBRARY liquid)
  if(BVDSP_LIQUID_INCLUDE_DIR AND BVDSP_LIQUID_LIBRARY)
    target_include_directories(bench_fir PRIVATE ${BVDSP_LIQUID_INCLUDE_DIR})
    target_link_libraries(bench_fir PRIVATE ${BVDSP_LIQUID_LIBRARY})
    target_compile_definitions(bench_fir PRIVATE BVDSP_HAVE_LIQUID=1)
  else()
    message(STATUS "liquid-dsp not found: bench_fir runs without its comparison")
  endif()
endif()

# The soak program runs the stress suite's workout, which lives beside the stress tests,
# with the test hosts' format and payload builders.
if(TARGET bench_soak)
  target_sources(bench_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests/stress/engine_workout.cpp
                                    ${PROJECT_SOURCE_DIR}/tests/support/host_payload.cpp)
  target_include_directories(bench_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()

# FFTW 3 (Debian's libfftw3-dev), single precision: the comparison of bench_analyser.
# Without it the benchmark builds and runs the engine's analysis alone.
if(TARGET bench_analyser)
  find_path(BVDSP_FFTW_INCLUDE_DIR fftw3.h)
  find_library(BVDSP_FFTW_FLOAT_LIBRARY fftw3f)
  if(BVDSP_FFTW_INCLUDE_DIR AND BVDSP_FFTW_FLOAT_LIBRARY)
    target_include_directories(bench_analyser PRIVATE ${BVDSP_FFTW_INCLUDE_DIR})
    target_link_libraries(bench_analyser PRIVATE ${BVDSP_FFTW_FLOAT_LIBRARY})
    target_compile_definitions(bench_analyser PRIVATE BVDSP_HAVE_FFTW=1)
  else()
    message(STATUS "FFTW 3 (fftw3f) not found: bench_analyser runs without its comparison")
  endif()
endif()

# OpenAL Soft (Debian's libopenal-dev) is the comparison of bench_virtualizer: its HRTF
# render of the same 7.1 stream on a loopback device. Without it the benchmark runs ours alone.
if(TARGET bench_virtualizer)
  find_path(BVDSP_OPENAL_INCLUDE_DIR AL/alext.h)
  find_library(BVDSP_OPENAL_LIBRARY openal)
  if(BVDSP_OPENAL_INCLUDE_DIR AND BVDSP_OPENAL_LIBRARY)
    target_include_directories(bench_virtualizer PRIVATE ${BVDSP_OPENAL_INCLUDE_DIR})
    target_link_libraries(bench_virtualizer PRIVATE ${BVDSP_OPENAL_LIBRARY})
    target_compile_definitions(bench_virtualizer PRIVATE BVDSP_HAVE_OPENAL=1)
  else()
    message(STATUS "OpenAL Soft not found: bench_virtualizer runs without its comparison")
  endif()
endif()
