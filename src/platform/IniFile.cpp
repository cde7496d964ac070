/*
 * Reads and writes settings by section and key. Each read on TIniFile loads a snapshot of the
 * file, wraps it in a TIniView and asks that view, so two reads in a row may answer from different
 * contents. The typed reads of a view convert what its ReadString returns. The typed writes turn
 * the value into text and go through WriteString, which plans its edit while the file is being
 * replaced and then hands the outcome to KeepWritten.
 */
#include "platform/IniFile.h"

#include "platform/IniParse.h"
#include "platform/IniStorage.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using namespace inistore;

// What a view holds: one look at the file.
struct TIniView::TContent {
    TSnapshot file;
};

// The snapshot moves into shared const content: copies of a view share it, and none can change it
// for the others.
TIniView inistore::ViewOf(TSnapshot snapshot)
{
    return TIniView(std::make_shared<const TIniView::TContent>(TIniView::TContent {std::move(snapshot)}));
}

// ---------------------------------------------------------------------------

TIniFile::TIniFile(const AnsiString& fileName) : fileName_(fileName) {}

TIniView TIniFile::View() const
{
    return ViewOf(Load(fileName_));
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const
{
    return View().ReadString(section, key, def);
}

int TIniFile::ReadInteger(const AnsiString& section, const AnsiString& key, int def) const
{
    return View().ReadInteger(section, key, def);
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& key, bool def) const
{
    return View().ReadBool(section, key, def);
}

TDateTime TIniFile::ReadDateTime(const AnsiString& section, const AnsiString& key, TDateTime def) const
{
    return View().ReadDateTime(section, key, def);
}

bool KeyStoresWhole(const AnsiString& section, const AnsiString& key)
{
    // The "1" merely completes an entry; the answer is about the two names.
    return section.find('\0') == AnsiString::npos && key.find('\0') == AnsiString::npos &&
           Normalized(section) == section && Normalized(key) == key && ini::CanWriteEntry(section, key, "1");
}

std::size_t KeysListedWhole(const std::vector<AnsiString>& keys)
{
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    return ini::KeysDeliveredWhole(views);
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value)
{
    // From here on the names and the value come from entry, not from the raw arguments.
    const TEntryWrite entry = CheckedWrite(fileName_, section, key, value);
    const auto path = winpath::HostPathOf(fileName_);
    if (!path)
        RaiseWriteError(fileName_);

    TReplaced written;
    // The edit is planned on the bytes passed in here, not on an earlier view, so its offsets fit
    // the text they cut. With no old content the plan starts from empty text.
    const auto replaced = ReplaceFile(*path, true, [&](std::optional<std::string_view> old) {
        const std::string_view text = old.value_or(std::string_view());
        ini::TEdit edit = ini::PlanWrite(text, entry.section, entry.key, entry.encoded);
        // The new content is what stands before the edit, the insert, and what follows the
        // replaced bytes. For "[a]\r\nk=1\r\n", an edit at 7 of length 1 with insert "25" gives
        // "[a]\r\nk=", "25" and "\r\n".
        return TNewContent {text.substr(0, edit.pos), std::move(edit.insert), text.substr(edit.pos + edit.length)};
    }, &written);
    if (!replaced)
        RaiseWriteError(fileName_);
    KeepWritten(*path, std::move(written));
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& key, int value)
{
    WriteString(section, key, IntegerText(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& key, bool value)
{
    WriteString(section, key, BoolText(value));
}

void TIniFile::WriteDateTime(const AnsiString& section, const AnsiString& key, TDateTime value)
{
    WriteString(section, key, DateTimeText(value));
}

void TIniFile::ReadSection(const AnsiString& section, std::vector<AnsiString>& keys) const
{
    View().ReadSection(section, keys);
}

void TIniFile::ReadSectionValues(const AnsiString& section, std::vector<AnsiString>& entries) const
{
    View().ReadSectionValues(section, entries);
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& key) const
{
    return View().ValueExists(section, key);
}

// ---------------------------------------------------------------------------

TIniView::TIniView(std::shared_ptr<const TContent> content) : content_(std::move(content)) {}

AnsiString TIniView::ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const
{
    const auto value = content_->file.Find(ini::NormalizeName(section), ini::NormalizeName(key));
    // Only a missing entry gives def; a key that is there with an empty value gives the empty
    // string.
    if (!value)
        return def;
    return AnsiString(value->substr(0, ini::kValueLimit));
}

int TIniView::ReadInteger(const AnsiString& section, const AnsiString& key, int def) const
{
    // A missing key arrives here as empty text; def is returned whenever the conversion yields no
    // number.
    return TextToInt(ReadString(section, key, AnsiString())).value_or(def);
}

bool TIniView::ReadBool(const AnsiString& section, const AnsiString& key, bool def) const
{
    const auto value = TextToInt(ReadString(section, key, AnsiString()));
    // Every number but 0 counts as true, so 2 and -1 do too.
    return value ? *value != 0 : def;
}

TDateTime TIniView::ReadDateTime(const AnsiString& section, const AnsiString& key, TDateTime def) const
{
    return TextToFloat(ReadString(section, key, AnsiString())).value_or(def);
}

void TIniView::ReadSection(const AnsiString& section, std::vector<AnsiString>& keys) const
{
    keys.clear();
    for (std::string_view k : content_->file.ListKeys(ini::NormalizeName(section)))
        keys.emplace_back(k);
}

void TIniView::ReadSectionValues(const AnsiString& section, std::vector<AnsiString>& entries) const
{
    entries.clear();
    for (const ini::TListedEntry& listed : content_->file.ListEntries(ini::NormalizeName(section))) {
        AnsiString entry(listed.key);
        entry += '=';
        // The limit applies to the value alone, not to the key and "=" before it. A listed key
        // without a value stays as "key=".
        if (listed.value)
            entry.append(listed.value->substr(0, ini::kValueLimit));
        entries.push_back(std::move(entry));
    }
}

TSectionKeys TIniView::ReadWholeKeys(const AnsiString& section) const
{
    const ini::TWholeKeys whole = content_->file.WholeKeys(ini::NormalizeName(section));
    TSectionKeys keys;
    // Copies the names, so the result does not depend on the view. With 3 of 5 keys whole, keys
    // holds 3 and total is 5.
    keys.keys.assign(whole.keys.begin(), whole.keys.end());
    keys.total = whole.total;
    return keys;
}

bool TIniView::FileExisted() const
{
    return content_->file.FileExisted();
}

bool TIniView::SameContent(const TIniView& other) const
{
    const ini::TDocument* doc = content_->file.Document();
    // Compares which parse is held, not the bytes: equal files parsed separately give false, and
    // so does a view without a document, even against itself.
    return doc != nullptr && doc == other.content_->file.Document();
}

bool TIniView::ValueExists(const AnsiString& section, const AnsiString& key) const
{
    // Asks the key list, not the lookup that ReadString uses. In TDocument a key beyond the listed
    // ones has a value but is not listed, while a name cut short at the list's end is.
    return content_->file.KeyListed(ini::NormalizeName(section), ini::NormalizeName(key));
}

TIniView ViewHostFile(const hostfile::THostPath& hostPath)
{
    return ViewOf(LoadHost(hostPath));
}

void SaveCommentHeader(const AnsiString& fileName, const AnsiString& header)
{
    SaveFileContents(fileName, header, "\r\n");
}

namespace inifile_testing {

// SettleTime reads the same setting, so it returns duration while this object is the latest
// override.
TScopedSettleTime::TScopedSettleTime(std::chrono::nanoseconds duration) : override_(SettleSetting(), duration) {}

std::chrono::nanoseconds SettleTime()
{
    return SettleSetting();
}

} // namespace inifile_testing
