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
add_library(CLI11::CLI11 INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${PELMOR_HEADER_ONLY}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${PELMOR_HEADER_ONLY})

# <windows.h> without its min and max macros and its rarely used parts, in
# every file that includes it.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

add_subdirectory(src/host)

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
