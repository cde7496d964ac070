#pragma once
// Our SHFileOperation: one copy or one delete of a whole set of files,
// named by Windows paths and done on the real files behind them.
//
// The lists come in the shell's joined form: each path followed by a NUL
// byte, and one more NUL after the last. Questions, error boxes and
// progress go through the dialog seam, owned by the given window.

#include "platform/ShellFileTypes.h"

namespace winapi {

// Runs the operation to its end. fAnyOperationsAborted is set whenever any
// part of it was not done: declined, cancelled or failed. Returns 0 when
// everything was done, nonzero otherwise.
int SHFileOperationA(SHFILEOPSTRUCTA* operation);

} // namespace winapi

using namespace winapi;
