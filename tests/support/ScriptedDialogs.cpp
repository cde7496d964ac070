/*
 * Stands in for the user in tests. Each question is recorded first and then takes the front of its
 * own answer queue, so a test fills the queues before it runs the code and reads the records
 * afterwards. An empty queue adds a test failure and gives a refusing answer, except in
 * InputQuery, which throws. The progress calls use no queue: they keep records, and one flag
 * decides whether the work goes on.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

// installed_ is the last member, so the queues and records exist before it is built from this
// object and are destroyed after it.
TScriptedDialogs::TScriptedDialogs() : installed_(*this) {}

TScriptedDialogs::~TScriptedDialogs() = default;

int TScriptedDialogs::MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption,
                                 unsigned style)
{
    messages.push_back({owner, text, caption, style});
    if (messageAnswers.empty()) {
        ADD_FAILURE() << "unexpected message box: " << AnsiToUtf8Lenient(text);
        // The low four bits of the style name the buttons. For example 0x34, Yes/No with a warning
        // icon, gives 4 and so IDNO. A box with OK alone has no other answer than IDOK.
        return (style & 0x0F) == MB_OK ? IDOK : ((style & 0x0F) == MB_YESNO ? IDNO : IDCANCEL);
    }
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

bool TScriptedDialogs::InputQuery(const AnsiString& caption, const AnsiString& prompt,
                                  AnsiString& value, std::size_t maxLength)
{
    // The value is recorded before an answer replaces it, so shownValue is the text the box would
    // open with.
    inputs.push_back({caption, prompt, value, maxLength});
    if (inputAnswers.empty()) {
        ADD_FAILURE() << "unexpected input box: " << AnsiToUtf8Lenient(caption);
        // Cancel could bring the same box back for ever; end the test here.
        throw std::runtime_error("unexpected input box");
    }
    auto answer = inputAnswers.front();
    inputAnswers.pop_front();
    if (!answer)
        return false;
    // The answer is cut to the limit the caller set, as an input box would do. On Cancel value
    // keeps its old content.
    value = answer->substr(0, maxLength);
    return true;
}

std::optional<AnsiString> TScriptedDialogs::OpenFile(const TOpenFileRequest& request)
{
    openFileRequests.push_back(request);
    if (openFileAnswers.empty()) {
        ADD_FAILURE() << "unexpected open-file dialog";
        return std::nullopt;
    }
    auto answer = openFileAnswers.front();
    openFileAnswers.pop_front();
    return answer;
}

TReplaceAnswer TScriptedDialogs::ConfirmReplace(HWND, const AnsiString& target,
                                                const AnsiString& source)
{
    replaceQuestions.push_back({target, source});
    if (replaceAnswers.empty()) {
        ADD_FAILURE() << "unexpected replace question: " << AnsiToUtf8Lenient(target);
        return TReplaceAnswer::Cancel;
    }
    const auto answer = replaceAnswers.front();
    replaceAnswers.pop_front();
    return answer;
}

bool TScriptedDialogs::ConfirmMakeDir(HWND, const AnsiString& folder)
{
    makeDirQuestions.push_back(folder);
    if (makeDirAnswers.empty()) {
        ADD_FAILURE() << "unexpected make-folder question: " << AnsiToUtf8Lenient(folder);
        return false;
    }
    const bool answer = makeDirAnswers.front();
    makeDirAnswers.pop_front();
    return answer;
}

bool TScriptedDialogs::ConfirmDeleteForGood(HWND, const AnsiString& file)
{
    deleteForGoodQuestions.push_back(file);
    if (deleteForGoodAnswers.empty()) {
        ADD_FAILURE() << "unexpected delete-for-good question: " << AnsiToUtf8Lenient(file);
        return false;
    }
    const bool answer = deleteForGoodAnswers.front();
    deleteForGoodAnswers.pop_front();
    return answer;
}

void TScriptedDialogs::ProgressBegin(HWND, const AnsiString& title, std::size_t)
{
    progressTitles.push_back(title);
    // A count rather than a flag: after matching begin and end calls it is 0 again, and a missing
    // end leaves it above 0.
    ++progressOpen;
}

bool TScriptedDialogs::ProgressStep(const AnsiString& file)
{
    progressSteps.push_back(file);
    // False asks the caller to stop. The file is recorded even then.
    return !cancelProgress;
}

void TScriptedDialogs::ProgressEnd()
{
    --progressOpen;
}
