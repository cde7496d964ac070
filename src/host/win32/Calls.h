#pragma once
// The Win32 calls that change files, each failed first when a test aims a
// fault at it (host/HostCalls.h), and each answering in the host layer's
// form: done, or the <cerrno> value of what the system said.

#include "host/HostCalls.h"
#include "host/HostResult.h"
#include "host/win32/Win32.h"

#include <cstdint>
#include <string_view>

namespace hostfile::win32::calls {

// A new file that no other has the name of (EEXIST), open for writing.
TResult<THandle> CreateNew(const THostPath& path);
TStatus WriteAll(void* file, std::string_view bytes, const THostPath& path);
// Renames from to to; with replace false only while to is free (EEXIST).
TStatus Move(const THostPath& from, const THostPath& to, bool replace);
// Puts replacement in the place of replaced, which keeps its attributes and
// access list.
TStatus Replace(const THostPath& replaced, const THostPath& replacement);
TStatus MakeFolder(const THostPath& path);
TStatus DeleteOne(const THostPath& path);
TStatus RemoveFolder(const THostPath& path);
// Sets or clears the read-only attribute.
TStatus SetReadOnly(const THostPath& path, bool readOnly);
TStatus SetModified(void* file, std::int64_t modifiedNs, const THostPath& path);
TStatus FlushFile(void* file, const THostPath& path);

} // namespace hostfile::win32::calls
