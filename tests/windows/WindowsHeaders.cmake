# A Windows file of the program includes our headers and then <windows.h>:
# every header below the widgets is put in one translation unit, followed
# by <windows.h>, and compiled for Windows (syntax only) with the
# cross-compiler that scripts/install-deps.sh installs. The Windows
# spellings of our headers (MB_OK, HWND, SHFileOperationA...) live in a
# namespace, so the system's macros and types of the same names can follow.
#
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DOUTPUT=... -P WindowsHeaders.cmake

if(NOT COMPILER)
  message(FATAL_ERROR "no Windows cross-compiler (x86_64-w64-mingw32-g++); bash scripts/install-deps.sh installs it")
endif()

set(unit "// Made by tests/windows/WindowsHeaders.cmake.\n#include <type_traits>\n")
foreach(folder host platform store migration cli)
  file(GLOB headers RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/${folder}/*.h")
  list(SORT headers)
  foreach(header IN LISTS headers)
    string(APPEND unit "#include \"${header}\"\n")
  endforeach()
endforeach()
string(APPEND unit [=[
namespace ours {
constexpr unsigned kStyles[] = {MB_OK, MB_OKCANCEL, MB_YESNOCANCEL, MB_YESNO, MB_ICONERROR, MB_ICONQUESTION,
                                MB_ICONWARNING, MB_ICONINFORMATION, MB_DEFBUTTON2};
constexpr int kResults[] = {IDOK, IDCANCEL, IDYES, IDNO};
using Owner = HWND;
} // namespace ours

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The system's spellings take over, with the same values and types.
static_assert(ours::kStyles[0] == MB_OK && ours::kStyles[1] == MB_OKCANCEL && ours::kStyles[2] == MB_YESNOCANCEL &&
              ours::kStyles[3] == MB_YESNO && ours::kStyles[4] == MB_ICONERROR &&
              ours::kStyles[5] == MB_ICONQUESTION && ours::kStyles[6] == MB_ICONWARNING &&
              ours::kStyles[7] == MB_ICONINFORMATION && ours::kStyles[8] == MB_DEFBUTTON2);
static_assert(ours::kResults[0] == IDOK && ours::kResults[1] == IDCANCEL && ours::kResults[2] == IDYES &&
              ours::kResults[3] == IDNO);
static_assert(std::is_same_v<ours::Owner, HWND>);
]=])
file(WRITE "${OUTPUT}" "${unit}")

execute_process(
  COMMAND "${COMPILER}" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I "${SOURCE_DIR}/src" "${OUTPUT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "our headers followed by <windows.h> do not compile for Windows")
endif()
