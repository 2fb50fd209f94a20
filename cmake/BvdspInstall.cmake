# What `cmake --install` puts into a prefix: the shared library, its header, the render
# program, a CMake package (find_package(bvdsp CONFIG) -> bvdsp::bvdsp) and bvdsp.pc.
# Tests, benchmarks, fuzz targets, the static core and googletest install nothing.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BVDSP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/bvdsp)

target_include_directories(bvdsp INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# Linux: libbvdsp.so.1.x.y, its SONAME link libbvdsp.so.1 and the development link
# libbvdsp.so. Windows: bvdsp.dll into bin, its import library libbvdsp.dll.a into lib.
install(TARGETS bvdsp EXPORT bvdspTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/bvdsp.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

if(TARGET bvdsp-render)
  install(TARGETS bvdsp-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

install(EXPORT bvdspTargets NAMESPACE bvdsp:: FILE bvdspTargets.cmake
  DESTINATION ${BVDSP_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/bvdspConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/bvdspConfig.cmake INSTALL_DESTINATION ${BVDSP_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/bvdspConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/bvdspConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/bvdspConfigVersion.cmake
  DESTINATION ${BVDSP_CMAKE_DIR} COMPONENT development)

# bvdsp.pc names its directories relative to its own place, so an installed tree can be
# moved (or installed with --prefix or DESTDIR) and still be found.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(BVDSP_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(BVDSP_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(BVDSP_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH BVDSP_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" BVDSP_PC_UP "${BVDSP_PC_UP}")
  set(BVDSP_PC_PREFIX "\${pcfiledir}/${BVDSP_PC_UP}")
  set(BVDSP_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(BVDSP_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/bvdsp.pc.in ${CMAKE_CURRENT_BINARY_DIR}/bvdsp.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/bvdsp.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
