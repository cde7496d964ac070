#pragma once
// TOpenDialog: the settings of an open-file dialog kept on a form, shown
// through the dialog seam when Execute is called.

#include "platform/AnsiString.h"
#include "platform/Dialogs.h"

namespace winapi {

// Options, with the Windows open-file dialog's flag values.
constexpr unsigned OFN_HIDEREADONLY = 0x00000004;    // no read-only check box
constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;   // only an existing file can be chosen
constexpr unsigned OFN_ENABLESIZING = 0x00800000;    // the dialog can be resized

} // namespace winapi

using namespace winapi;

class TOpenDialog {
public:
    AnsiString Title;
    // "description|pattern|description|pattern"; the first pair is selected.
    AnsiString Filter;
    unsigned Options = 0;
    // The name filled in when the dialog opens; after Execute returned true,
    // the full path of the chosen file.
    AnsiString FileName;

    // Shows the dialog, modal over owner. True when a file was chosen.
    bool Execute(HWND owner)
    {
        TOpenFileRequest request;
        request.owner = owner;
        request.title = Title;
        request.filter = Filter;
        request.initialFile = FileName;
        request.options = Options;
        auto chosen = Dialogs().OpenFile(request);
        if (!chosen)
            return false;
        FileName = *chosen;
        return true;
    }
};
