# Extra dependencies of the benchmarks.

# Links an optional comparison library into one benchmark and defines `define`=1 when
# both its header and its library are found; without them the benchmark runs ours alone.
function(bvdsp_bench_comparison target what header library define)
  if(NOT TARGET ${target})
    return()
  endif()
  find_path(BVDSP_${define}_INCLUDE_DIR ${header})
  find_library(BVDSP_${define}_LIBRARY ${library})
  if(BVDSP_${define}_INCLUDE_DIR AND BVDSP_${define}_LIBRARY)
    target_include_directories(${target} PRIVATE ${BVDSP_${define}_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${BVDSP_${define}_LIBRARY})
    target_compile_definitions(${target} PRIVATE ${define}=1)
  else()
    message(STATUS "${what} not found: ${target} runs without its comparison")
  endif()
endfunction()

# liquid-dsp (Debian's libliquid-dev): the comparison of bench_fir.
bvdsp_bench_comparison(bench_fir "liquid-dsp" liquid/liquid.h liquid BVDSP_HAVE_LIQUID)
# FFTW 3 (Debian's libfftw3-dev), single precision: the comparison of bench_analyser.
bvdsp_bench_comparison(bench_analyser "FFTW 3 (fftw3f)" fftw3.h fftw3f BVDSP_HAVE_FFTW)
# OpenAL Soft (Debian's libopenal-dev): its HRTF render of the same 7.1 stream on a
# loopback device is the comparison of bench_virtualizer.
bvdsp_bench_comparison(bench_virtualizer "OpenAL Soft" AL/alext.h openal BVDSP_HAVE_OPENAL)

# The soak program runs the stress suite's workout, which lives beside the stress tests,
# with the test hosts' format and payload builders.
if(TARGET bench_soak)
  target_sources(bench_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests/stress/engine_workout.cpp
                                    ${PROJECT_SOURCE_DIR}/tests/support/host_payload.cpp)
  target_include_directories(bench_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
