/*
 * Turns two string lists and an option set into a single SHFileOperationA call. CopyFiles and
 * DeleteFiles flatten the lists into NUL-separated buffers and both go through the virtual
 * PerformOperation, which fills the shell's structure and returns its abort flag. Lists, options
 * and title are read at that moment, so they must be set beforehand.
 */
#include "migration/NewCtrls.h"

#include "platform/Dialogs.h"

#include <array>

namespace {

// The shell flag of each member, by ordinal.
constexpr std::array<FILEOP_FLAGS, kFileOpFlagCount> kShellFlagOf = {
    FOF_MULTIDESTFILES,     // fofMultiDestFiles
    FOF_CONFIRMMOUSE,       // fofConfirmMouse
    FOF_SILENT,             // fofSilent
    FOF_RENAMEONCOLLISION,  // fofRenameOnCollision
    FOF_NOCONFIRMATION,     // fofNoConfirmation
    0,                      // fofWantMappingHandle: we never take name mappings back
    FOF_ALLOWUNDO,          // fofAllowUndo
    FOF_FILESONLY,          // fofFilesOnly
    FOF_SIMPLEPROGRESS,     // fofSimpleProgress
    FOF_NOCONFIRMMKDIR,     // fofNoConfirmMkdir
    FOF_NOERRORUI,          // fofNoErrorUI
};

// Null selects the real SHFileOperationA; the pointer is shared by every TFileOperation, not held
// per object.
newctrls::TShellFileOperation shellFileOperation = nullptr;

} // namespace

namespace newctrls {

TScopedShellFileOperation::TScopedShellFileOperation(TShellFileOperation shell) : override_(shellFileOperation, shell)
{
}

} // namespace newctrls

FILEOP_FLAGS FileOpFlagWord(TFileOpFlags options)
{
    FILEOP_FLAGS word = 0;
    for (int ordinal = 0; ordinal < kFileOpFlagCount; ++ordinal) {
        // The default set, ordinals 6 and 7, gives 0x40 | 0x80 = 192.
        if (options.Contains(static_cast<TFileOpFlag>(ordinal)))
            word = static_cast<FILEOP_FLAGS>(word | kShellFlagOf[static_cast<std::size_t>(ordinal)]);
    }
    return word;
}

void JoinFileList(const TStrings& strings, AnsiString& joined)
{
    // Drops the caller's old content; "a" and "b" become a, NUL, b, NUL, NUL, and an empty list a
    // lone NUL.
    joined.clear();
    for (const AnsiString& s : strings) {
        joined += s;
        joined += '\0';
    }
    joined += '\0';
}

TFileOperation::TFileOperation()
    : FFromFiles(std::make_unique<TStrings>()),
      FOptions(kDefaultFileOpOptions),
      FToFiles(std::make_unique<TStrings>())
{
}

TFileOperation::~TFileOperation()
{
    FToFiles.reset();
    FFromFiles.reset();
}

int TFileOperation::CopyFiles()
{
    AnsiString to;
    AnsiString from;
    JoinFileList(*FToFiles, to);
    JoinFileList(*FFromFiles, from);
    return PerformOperation(FO_COPY, from, to);
}

int TFileOperation::DeleteFiles()
{
    AnsiString from;
    JoinFileList(*FFromFiles, from);
    // The lone NUL is what JoinFileList makes of an empty list.
    return PerformOperation(FO_DELETE, from, AnsiString(1, '\0'));
}

int TFileOperation::PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to)
{
    SHFILEOPSTRUCTA op;
    op.hwnd = ApplicationHandle();
    op.wFunc = func;
    // The structure only borrows these buffers, so both strings must outlive the shell call.
    op.pFrom = from.data();
    op.pTo = to.data();
    op.fFlags = FileOpFlagWord(FOptions);
    op.fAnyOperationsAborted = 0;
    op.hNameMappings = nullptr;
    op.lpszProgressTitle = FOptions.Contains(fofSimpleProgress) ? FTitle.c_str() : nullptr;
    // What the shell returns itself is not ours to read: only whether it
    // aborted any part.
    (shellFileOperation ? shellFileOperation : &SHFileOperationA)(&op);
    return op.fAnyOperationsAborted;
}
