# Programs built beside the engine (included from the top-level CMakeLists.txt).

# The demonstration host: loads the engine library at run time (it does not link it).
add_executable(bvdsp-demo-host ${PROJECT_SOURCE_DIR}/tools/demo_host.cpp)
target_include_directories(bvdsp-demo-host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(bvdsp-demo-host PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(bvdsp-demo-host bvdsp)
if(WIN32)
  target_link_options(bvdsp-demo-host PRIVATE -static -static-libgcc -static-libstdc++)
endif()
