#pragma once
// A dialog seam for tests: records every call, answers from queues set up
// beforehand, and fails the test on a question it has no answer for
// (answering it the safe way: No, Cancel).

#include "platform/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

class TScriptedDialogs : public IDialogs {
public:
    TScriptedDialogs();
    ~TScriptedDialogs() override;

    struct TMessage {
        HWND owner;
        AnsiString text;
        AnsiString caption;
        unsigned style;
    };
    struct TInput {
        AnsiString caption;
        AnsiString prompt;
        AnsiString shownValue;
        std::size_t maxLength;
    };
    struct TReplace {
        AnsiString target;
        AnsiString source;
    };

    // Answers, taken front first. An input answer of nothing is Cancel.
    std::deque<int> messageAnswers;
    std::deque<std::optional<AnsiString>> inputAnswers;
    std::deque<std::optional<AnsiString>> openFileAnswers;
    std::deque<TReplaceAnswer> replaceAnswers;
    std::deque<bool> makeDirAnswers;
    std::deque<bool> deleteForGoodAnswers;
    bool cancelProgress = false;

    // What was asked.
    std::vector<TMessage> messages;
    std::vector<TInput> inputs;
    std::vector<TOpenFileRequest> openFileRequests;
    std::vector<TReplace> replaceQuestions;
    std::vector<AnsiString> makeDirQuestions;
    std::vector<AnsiString> deleteForGoodQuestions;
    std::vector<AnsiString> progressTitles;
    std::vector<AnsiString> progressSteps;
    int progressOpen = 0;

    int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption,
                   unsigned style) override;
    bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value,
                    std::size_t maxLength) override;
    std::optional<AnsiString> OpenFile(const TOpenFileRequest& request) override;
    TReplaceAnswer ConfirmReplace(HWND owner, const AnsiString& target,
                                  const AnsiString& source) override;
    bool ConfirmMakeDir(HWND owner, const AnsiString& folder) override;
    bool ConfirmDeleteForGood(HWND owner, const AnsiString& file) override;
    void ProgressBegin(HWND owner, const AnsiString& title, std::size_t total) override;
    bool ProgressStep(const AnsiString& file) override;
    void ProgressEnd() override;

private:
    TScopedDialogs installed_;
};
