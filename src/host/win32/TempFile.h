#pragma once
// A new file beside a target, filled, then put in the target's place; until
// then destroying it removes it. Its name is hidden and taken by creating
// it, so no other file is ever touched.

#include "host/win32/Win32.h"

#include <string_view>

namespace hostfile::win32 {

class TTempFile {
public:
    static TResult<TTempFile> Beside(const THostPath& target);

    TTempFile(TTempFile&& other) noexcept;
    TTempFile& operator=(TTempFile&&) = delete;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile();

    void* Handle() const { return file_.Get(); }
    const THostPath& Path() const { return path_; }

    TStatus Write(std::string_view bytes);
    // Gives the file the attributes of other that a replaced file keeps.
    TStatus TakeAttributesOf(const THostPath& other);

    // Puts the file under target. With replace false only while that name
    // is free (EEXIST). keepTarget: a file that is replaced keeps its own
    // attributes and access list. Closes the file.
    TStatus PutInPlace(const THostPath& target, bool replace, bool keepTarget);

private:
    TTempFile(THandle file, THostPath path) : file_(std::move(file)), path_(std::move(path)) {}

    THandle file_;
    THostPath path_;
};

} // namespace hostfile::win32
