/*
 * Turns each reason that stops a migration into a TPlanProblem: a code, a caption, a finished
 * message and a box style. The plan check calls one builder when a test fails and returns its
 * result unchanged, so the wording, the path and the figures are all settled here. Most builders
 * go through Problem, which fixes the error style, while FromRefusal and NothingToMigrate fill the
 * struct themselves. CheckCodeName gives the text form of a code, apart from the Japanese wording.
 * The byte formatters at the end supply the amounts that NoSpace shows.
 */
#include "migration/PlanProblem.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

// Holds no closing full stop, because some builders end the message with it and others go on with
// "。" and a piece of advice.
const AnsiString kNothingDone = Ansi("何も移行していません");

AnsiString Quoted(const AnsiString& path)
{
    return "\"" + path + "\"";
}

// The caption is passed through Ansi here, so callers hand over the plain literal, whereas the
// message must be an AnsiString already.
TPlanProblem Problem(TCheckCode code, const char* caption, const AnsiString& message)
{
    return {code, Ansi(caption), message, MB_OK | MB_ICONERROR};
}

std::string Grouped(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right, so a comma put in never shifts the places still to come: 1234567
    // becomes 1234,567 at i = 7 and 1,234,567 at i = 4. The strict i > 3 keeps 123 from becoming
    // ",123".
    for (std::size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

} // namespace

const char* CheckCodeName(TCheckCode code)
{
    switch (code) {
    case TCheckCode::SharedTarget:
        return "shared-target";
    case TCheckCode::RunFileName:
        return "run-file-name";
    case TCheckCode::NotAFile:
        return "not-a-file";
    case TCheckCode::DanglingLink:
        return "dangling-link";
    case TCheckCode::OriginUnreadable:
        return "origin-unreadable";
    case TCheckCode::TargetFolderUncreatable:
        return "target-folder-uncreatable";
    case TCheckCode::TargetNotWritable:
        return "target-not-writable";
    case TCheckCode::ReadOnlyFileSystem:
        return "read-only-file-system";
    case TCheckCode::NoSpace:
        return "no-space";
    case TCheckCode::KeyNotStorable:
        return "key-not-storable";
    case TCheckCode::ListTooLong:
        return "list-too-long";
    case TCheckCode::NameClash:
        return "name-clash";
    case TCheckCode::TargetBusy:
        return "target-busy";
    case TCheckCode::TargetUnlockable:
        return "target-unlockable";
    case TCheckCode::NothingToMigrate:
        return "nothing-to-migrate";
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here. A new
    // code needs its own case, or it is reported as "unknown".
    return "unknown";
}

// Only the kind is translated; caption and message are the refusal's own. The plan check also
// builds a NotAFile refusal itself and sends it through here, so both routes give the same words.
TPlanProblem FromRefusal(const TPlanRefusal& refusal)
{
    TCheckCode code = TCheckCode::SharedTarget;
    switch (refusal.kind) {
    case TPlanRefusal::TKind::SharedTarget:
        code = TCheckCode::SharedTarget;
        break;
    case TPlanRefusal::TKind::RunFileName:
        code = TCheckCode::RunFileName;
        break;
    case TPlanRefusal::TKind::NotAFile:
        code = TCheckCode::NotAFile;
        break;
    }
    return {code, refusal.Caption(), refusal.Message(), MB_OK | MB_ICONERROR};
}

TPlanProblem OriginUnreadable(const AnsiString& origin, const AnsiString& reason)
{
    return Problem(TCheckCode::OriginUnreadable, "コピーエラー",
                   Ansi("移行元の次のファイルを読み取れないため，移行できません\r\n\r\n") + origin + "\r\n" + reason +
                       "\r\n\r\n" + kNothingDone + Ansi("。ファイルがあること，読み取りを許可されていることを確認して下さい"));
}

TPlanProblem TargetFolderUncreatable(const AnsiString& folder, const AnsiString& reason)
{
    return Problem(TCheckCode::TargetFolderUncreatable, "書き込みエラー",
                   Ansi("移行先フォルダ ") + Quoted(folder) + Ansi(" を作成できないため，移行できません\r\n") + reason +
                       "\r\n\r\n" + kNothingDone + Ansi("。移行先フォルダを確認して下さい"));
}

TPlanProblem TargetNotWritable(const AnsiString& path, const AnsiString& reason)
{
    return Problem(TCheckCode::TargetNotWritable, "書き込みエラー",
                   Ansi("移行先の ") + Quoted(path) + Ansi(" に書き込めないため，移行できません\r\n") + reason +
                       "\r\n\r\n" + kNothingDone + Ansi("。書き込みを許可されていることを確認して下さい"));
}

// Takes no reason, since the sentence names the cause itself. The plan check picks it on EROFS,
// ahead of the two general write problems.
TPlanProblem ReadOnlyFileSystem(const AnsiString& path)
{
    return Problem(TCheckCode::ReadOnlyFileSystem, "書き込みエラー",
                   Ansi("移行先の ") + Quoted(path) +
                       Ansi(" は読み取り専用のファイル システムにあるため，移行できません\r\n\r\n") + kNothingDone);
}

TPlanProblem DanglingLinkAtTarget(const AnsiString& path)
{
    return Problem(TCheckCode::DanglingLink, "コピーエラー",
                   Ansi("移行先の ") + path +
                       Ansi(" は行き先のないリンクのため，移行できません\r\nリンクを移動してから，もう一度実行して下さい\r\n\r\n") +
                       kNothingDone);
}

// The plan check's needed figure also counts what earlier plans took on the same file system and a
// fixed margin, so it can exceed the size of this plan's files.
TPlanProblem NoSpace(const AnsiString& folder, std::uint64_t needed, std::uint64_t available)
{
    return Problem(TCheckCode::NoSpace, "空き領域の不足",
                   Ansi("移行先のディスクの空き領域が足りないため，移行できません\r\n\r\n移行先フォルダ: ") + folder +
                       Ansi("\r\n必要な空き領域: ") + BytesText(needed) + Ansi("\r\n現在の空き領域: ") +
                       BytesText(available) + "\r\n\r\n" + kNothingDone +
                       Ansi("。空き領域を増やしてから，もう一度実行して下さい"));
}

TPlanProblem KeyNotStorable(const AnsiString& target)
{
    return Problem(TCheckCode::KeyNotStorable, "プロジェクトリストへの登録",
                   Ansi("次の移行先はプロジェクトリストに登録できない文字(\"=\" など)を含むため，移行できません\r\n\r\n") +
                       target + "\r\n\r\n" + kNothingDone + Ansi("。別の移行先フォルダを指定して下さい"));
}

// fit counts the new keys that still find room, not the length of the list: with 40 keys listed,
// 10 to add and 46 readable, the message says 10 and 6. When the present list is already too long,
// the check passes 0 for fit.
TPlanProblem ListTooLong(const AnsiString& listFile, std::size_t fit, std::size_t incoming)
{
    return Problem(TCheckCode::ListTooLong, "プロジェクトリストへの登録",
                   Ansi("移行後のプロジェクトリスト ") + listFile +
                       Ansi(" は Pelmor が全体を読み込めない長さになるため，移行できません\r\n\r\n"
                            "移行するプロジェクトは " + std::to_string(incoming) +
                            " 個ですが，この移行先フォルダに登録できるのは " + std::to_string(fit) +
                            " 個までです\r\n移行先フォルダのパスを短くすると，プロジェクトリストのキーも短くなり，"
                            "より多く登録できます\r\n\r\n") +
                       kNothingDone);
}

TPlanProblem TargetBusy(const AnsiString& folder)
{
    return Problem(TCheckCode::TargetBusy, "移行の実行中",
                   Ansi("移行先フォルダ ") + Quoted(folder) +
                       Ansi(" には別の移行が実行中のため，移行できません\r\nその移行が終わってから，もう一度実行して下さい\r\n\r\n") +
                       kNothingDone);
}

TPlanProblem TargetUnlockable(const AnsiString& folder, const AnsiString& reason)
{
    return Problem(TCheckCode::TargetUnlockable, "移行の実行中",
                   Ansi("移行先フォルダ ") + Quoted(folder) +
                       Ansi(" を他の移行から守れないため，移行できません\r\n") + reason + "\r\n\r\n" + kNothingDone);
}

// Carries the information icon, yet it still fills TPlanCheck::problem, so a caller that tests
// only that field treats it as a stop.
TPlanProblem NothingToMigrate()
{
    return {TCheckCode::NothingToMigrate, Ansi("移行の完了"),
            Ansi("移行するデータがありませんでした\r\n移行元のプロジェクトファイルも，その関連ファイルも見つかりません\r\n\r\n"
                 "何も変更していません"),
            MB_OK | MB_ICONINFORMATION};
}

// Puts all clashes into one box, a line for each. An empty vector still yields a problem, so the
// caller must test for clashes first.
TPlanProblem NameClashes(const std::vector<TNameClash>& clashes)
{
    AnsiString lines;
    for (const TNameClash& clash : clashes)
        lines += Ansi("プロジェクト名 ") + Quoted(clash.name) + ": " + clash.project + " / " + clash.other + "\r\n";
    return Problem(TCheckCode::NameClash, "プロジェクト名多重定義エラー",
                   Ansi("移行後のプロジェクトリストで，次のプロジェクト名が重なります\r\n\r\n") + lines + "\r\n" +
                       kNothingDone);
}

AnsiString ShortBytesText(std::uint64_t bytes)
{
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return Grouped(bytes) + " " + Ansi("バイト");
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // unit moves in step with value, which starts in KB: 1,610,612,736 bytes is 1,572,864 KB, then
    // 1536 MB, then 1.5 GB. The second condition stops at TB, so larger amounts stay in TB and the
    // index stays inside kUnits.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

AnsiString BytesText(std::uint64_t bytes)
{
    const AnsiString amount = Grouped(bytes) + " " + Ansi("バイト");
    // Below 1024 the short form is the same text, and would only be repeated in the brackets.
    if (bytes < 1024)
        return amount;
    return ShortBytesText(bytes) + " (" + amount + ")";
}
