# The Windows build (cmake/mingw-w64-x86_64.cmake): the layers without
# widgets and the command-line tool, on the Win32 host layer, and their
# tests, which run under Wine (scripts/wine-run.sh is the emulator). No Qt:
# Debian has none for this compiler.

# Header-only libraries from the build machine, seen through a folder of
# their own: /usr/include itself would put the machine's C library in
# front of the Windows one.
set(PELMOR_HEADER_ONLY ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${PELMOR_HEADER_ONLY})
foreach(dir CLI nlohmann)
  if(NOT EXISTS ${PELMOR_HEADER_ONLY}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${PELMOR_HEADER_ONLY}/${dir} SYMBOLIC)
  endif()
endforeach()
# find_package finds them through configurations of our own.
foreach(package CLI11 nlohmann_json)
  set(target ${package}::${package})
  file(WRITE ${PELMOR_HEADER_ONLY}/cmake/${package}/${package}Config.cmake
"if(NOT TARGET ${target})
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PELMOR_HEADER_ONLY})
endif()
")
  set(${package}_DIR ${PELMOR_HEADER_ONLY}/cmake/${package} CACHE PATH "" FORCE)
endforeach()

# <windows.h> without its min and max macros and its rarely used parts, in
# every file that includes it.
# localtime_r and gmtime_r, as the C library of POSIX has them.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _POSIX_THREAD_SAFE_FUNCTIONS)

add_subdirectory(src/host)
add_subdirectory(src/platform)
add_subdirectory(src/store)
add_subdirectory(src/migration)
add_library(pelmor_core INTERFACE)
target_link_libraries(pelmor_core INTERFACE pelmor_migration pelmor_store pelmor_platform pelmor_host)
add_subdirectory(src/cli)

if(PELMOR_BUILD_TESTS)
  enable_testing()
  # GoogleTest from the sources of Debian's googletest package, built with
  # this compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/windows)
endif()
