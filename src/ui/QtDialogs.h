#pragma once
// The dialog seam on Qt: message boxes, the input box, the open-file dialog,
// and the questions and progress of the shell's file operation, each modal
// over its owner window.

#include "platform/Dialogs.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

// An owner handle of a widget, and back. A handle that names no live widget
// gives nullptr, so a stale or made-up owner never reaches Qt.
HWND WidgetHandle(QWidget* widget);
QWidget* HandleWidget(HWND handle);

class TQtDialogs final : public IDialogs {
public:
    TQtDialogs();
    ~TQtDialogs() override;

    int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, unsigned style) override;
    bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value,
                    std::size_t maxLength) override;
    std::optional<AnsiString> OpenFile(const TOpenFileRequest& request) override;
    TReplaceAnswer ConfirmReplace(HWND owner, const AnsiString& target, const AnsiString& source) override;
    bool ConfirmMakeDir(HWND owner, const AnsiString& folder) override;
    bool ConfirmDeleteForGood(HWND owner, const AnsiString& file) override;
    void ProgressBegin(HWND owner, const AnsiString& title, std::size_t total) override;
    bool ProgressStep(const AnsiString& file) override;
    void ProgressEnd() override;

private:
    QPointer<QProgressDialog> FProgress;
    int FProgressDone = 0;
};
