# The render program's tests run the built program and read and write WAV files.
target_link_libraries(${exe} PRIVATE ${BVDSP_SNDFILE_LIBRARY})
target_include_directories(${exe} PRIVATE ${BVDSP_SNDFILE_INCLUDE})
target_compile_definitions(${exe} PRIVATE BVDSP_RENDER_PROGRAM="$<TARGET_FILE:bvdsp-render>")
add_dependencies(${exe} bvdsp-render)
