# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which std::thread and std::mutex need), linked statically so
# that the executables need no DLL beside them. Tests run under Wine
# (scripts/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELMOR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELMOR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELMOR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PELMOR_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELMOR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

get_filename_component(PELMOR_TOOLCHAIN_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PELMOR_TOOLCHAIN_ROOT}/scripts/wine-run.sh")
