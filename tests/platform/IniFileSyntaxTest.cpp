// The line syntax of settings files, on bytes alone. Every read case runs
// through both ways a file is read: the parsed document kept for reuse and
// the single pass used for large files; they must agree.

#include "platform/IniParse.h"
#include "support/DocumentDifference.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Katakana ゾ (83 5D) ends in the byte of "]"; ア (83 41) and ヂ (83 61)
// differ only in the case bit of their second byte.
const std::string kZo = "\x83\x5D";
const std::string kA = "\x83\x41";
const std::string kDi = "\x83\x61";

enum class Backend { Document, OnePass };

void PrintTo(Backend backend, std::ostream* os)
{
    *os << (backend == Backend::Document ? "Document" : "OnePass");
}

// Both branches copy the view into a string before returning: doc is destroyed at the end of its
// block, and a view taken from it must not outlive it. nullopt stands for a missing key, which the
// tests keep apart from an empty value.
std::optional<std::string> FindWith(Backend backend, const std::string& text, std::string_view section,
                                    std::string_view key)
{
    std::optional<std::string_view> found;
    if (backend == Backend::Document) {
        ini::TDocument doc(text);
        found = doc.Find(section, key);
        if (found)
            return std::string(*found);
        return std::nullopt;
    }
    found = ini::FindIn(text, section, key);
    if (found)
        return std::string(*found);
    return std::nullopt;
}

// Keys are passed on in the order the backend gives them, neither sorted nor freed of duplicates
// here, so comparing the list also checks order and uniqueness.
std::vector<std::string> ListWith(Backend backend, const std::string& text, std::string_view section)
{
    std::vector<std::string> out;
    if (backend == Backend::Document) {
        ini::TDocument doc(text);
        for (auto k : doc.ListKeys(section))
            out.emplace_back(k);
    } else {
        for (auto k : ini::ListKeysIn(text, section))
            out.emplace_back(k);
    }
    return out;
}

std::string BackendName(const testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Document ? "Document" : "OnePass";
}

// --- Reading one value -------------------------------------------------

struct TFindCase {
    const char* name;
    // Raw bytes of the whole file. A row with a zero byte needs the s suffix on its literal, or
    // the text would end at that byte.
    std::string text;
    std::string section;
    std::string key;
    // nullopt means the key must not be found; "" means it is found with an empty value, as in
    // BlankValueIsEmpty.
    std::optional<std::string> expected;
};

// The table is built once, on the first call, so an index names the same row in the test body, in
// the range of the instantiation and in the name generator. A new row runs through both backends
// without further edits.
const std::vector<TFindCase>& FindCases()
{
    // Some rows turn on kZo ending in the byte of "]". In DoubleByteBracketIsNoClose the line "[x"
    // + kZo has no real "]", so it is no header, section s stays open and k=1 is found there. In
    // DoubleByteBracketInsideName the real "]" comes after kZo, and the name is kZo whole.
    static const std::vector<TFindCase> cases = {
        {"CrLf", "[s]\r\na=1\r\n", "s", "a", "1"},
        {"LfOnly", "[s]\na=1\n", "s", "a", "1"},
        {"CrOnly", "[s]\ra=1\rb=2\r", "s", "b", "2"},
        {"MixedAndDoubledEnds", "[s]\r\r\n\n\ra=1\n\r", "s", "a", "1"},
        {"NoFinalLineEnd", "[s]\r\na=1", "s", "a", "1"},
        {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[s]\r\na=1", "s", "a", "1"},
        {"ByteOrderMarkOnlyAtStart", "[t]\r\n\xEF\xBB\xBF[s]\r\na=1", "s", "a", std::nullopt},
        {"LeadingBlanksSkipped", " \t[s]\r\n \t a=1", "s", "a", "1"},
        {"CommentLine", "[s]\r\n;a=1\r\n", "s", "a", std::nullopt},
        {"IndentedComment", "[s]\r\n  ;a=1\r\n", "s", "a", std::nullopt},
        {"SemicolonInsideKeyIsNoComment", "[s]\r\nx;a=1\r\n", "s", "x;a", "1"},
        {"SectionNameTrimmedTextAfterIgnored", "[ s\t] tail=x\r\na=1", "s", "a", "1"},
        {"SectionNameToLastBracket", "[a]b] x\r\nk=1", "a]b", "k", "1"},
        {"SectionNameNotToFirstBracket", "[a]b] x\r\nk=1", "a", "k", std::nullopt},
        {"DoubleByteBracketIsNoClose", "[s]\r\n[x" + kZo + "\r\nk=1", "s", "k", "1"},
        {"DoubleByteBracketInsideName", "[" + kZo + "]\r\nk=1", kZo, "k", "1"},
        {"BracketWithoutCloseIsAnEntry", "[t]\r\n[s=1", "t", "[s", "1"},
        {"EmptySectionName", "[ ]\r\nk=1", "", "k", "1"},
        {"SplitAtFirstEquals", "[s]\r\na=b=c", "s", "a", "b=c"},
        {"KeyAndValueTrimmed", "[s]\r\na \t= \t v w \t", "s", "a", "v w"},
        {"KeyInnerBlanksKept", "[s]\r\na b=1", "s", "a b", "1"},
        {"BlankValueIsEmpty", "[s]\r\na=  \t", "s", "a", ""},
        {"DoubleQuotesDropped", "[s]\r\na=\"x y\"", "s", "a", "x y"},
        {"SingleQuotesDropped", "[s]\r\na='x'", "s", "a", "x"},
        {"QuotesInsideBlanks", "[s]\r\na= \" x \" ", "s", "a", " x "},
        {"OnlyOnePairDropped", "[s]\r\na=\"\"x\"\"", "s", "a", "\"x\""},
        {"EmptyQuotedValue", "[s]\r\na=\"\"", "s", "a", ""},
        {"LoneQuoteKept", "[s]\r\na=\"", "s", "a", "\""},
        {"UnmatchedQuotesKept", "[s]\r\na=\"x'", "s", "a", "\"x'"},
        {"QuoteOnOneSideKept", "[s]\r\na=\"x", "s", "a", "\"x"},
        {"LineWithoutEqualsCarriesNothing", "[s]\r\ngarbage\r\na=1", "s", "a", "1"},
        {"EntryBeforeAnySectionIgnored", "a=1\r\n[s]\r\n", "s", "a", std::nullopt},
        {"EmptyKeyIgnored", "[s]\r\n =1\r\na=2", "s", "a", "2"},
        {"KeyCutAtNul", "[s]\r\na\0b=1"s, "s", "a", "1"},
        {"ValueCutAtNul", "[s]\r\na=x \0y"s, "s", "a", "x"},
        {"SectionCaseIgnored", "[LiStS]\r\nKEY=1", "lists", "key", "1"},
        {"SecondByteNeverFolded", "[s]\r\n" + kA + "=1", "s", kDi, std::nullopt},
        {"DoubleByteKeyMatches", "[s]\r\n" + kA + "=1\r\n" + kDi + "=2", "s", kDi, "2"},
        {"FirstOfDuplicateSections", "[s]\r\na=1\r\n[s]\r\na=2\r\nb=3", "s", "a", "1"},
        {"SecondDuplicateSectionUnseen", "[s]\r\na=1\r\n[S]\r\nb=3", "s", "b", std::nullopt},
        {"FirstOfDuplicateKeys", "[s]\r\na=1\r\nA=2", "s", "a", "1"},
        {"SectionEndsAtNextHeader", "[s]\r\n[t]\r\na=1", "s", "a", std::nullopt},
        {"MissingSection", "[t]\r\na=1", "s", "a", std::nullopt},
        {"EmptyFile", "", "s", "a", std::nullopt},
    };
    return cases;
}

// The parameter is an index and not the case itself. TFindCase has no PrintTo, so the trace in the
// test body and the generated test name tell which row failed.
class IniFileSyntaxFind : public testing::TestWithParam<std::tuple<Backend, std::size_t>> {};

TEST_P(IniFileSyntaxFind, ReadsTheValue)
{
    const auto [backend, index] = GetParam();
    const TFindCase& c = FindCases()[index];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindWith(backend, c.text, c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileSyntaxFind,
                         testing::Combine(testing::Values(Backend::Document, Backend::OnePass),
                                          testing::Range<std::size_t>(0, FindCases().size())),
                         [](const auto& test) {
                             // The row's name becomes part of the test name, so names in the table
                             // must be unique and made of letters, digits and underscores.
                             return std::string(std::get<0>(test.param) == Backend::Document ? "Document_"
                                                                                             : "OnePass_") +
                                    FindCases()[std::get<1>(test.param)].name;
                         });

// --- Listing keys -----------------------------------------------------------

class IniFileSyntaxList : public testing::TestWithParam<Backend> {};

TEST_P(IniFileSyntaxList, KeysInFileOrderEachOnceFirstSpelling)
{
    // For section s, line by line: x stands before any section, B repeats b, ;c is a comment, noeq
    // has no "=", " =5" has no key, "d\0z" is cut at the zero byte to d, and f stands under a
    // second [S], which is not looked at. That leaves b, a, d.
    const std::string text = "x=0\r\n[s]\r\nb=1\r\na=2\r\nB=3\r\n;c=4\r\nnoeq\r\n =5\r\nd\0z=6\r\n"
                             "[t]\r\ne=7\r\n[S]\r\nf=8\r\n"s;
    EXPECT_EQ(ListWith(GetParam(), text, "s"), (std::vector<std::string> {"b", "a", "d"}));
    EXPECT_EQ(ListWith(GetParam(), text, "t"), (std::vector<std::string> {"e"}));
    EXPECT_TRUE(ListWith(GetParam(), text, "u").empty());
    EXPECT_TRUE(ListWith(GetParam(), "[s]\r\n;only a comment\r\n", "s").empty());
}

// The buffer holds 16,384 bytes: each key with a zero byte, and one more
// zero. Sizes here count a key with its zero byte.
struct TBufferCase {
    const char* name;
    std::size_t fill;        // bytes of the keys before the one that matters
    std::size_t lastKey;     // length of that key
    bool another;            // a further short key after it
    std::size_t expectLast;  // how much of that key is listed (0: not at all)
    bool expectAnother;
};

void PrintTo(const TBufferCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives keys whose sizes, each with its zero byte, add up to exactly bytes. The number keeps them
// distinct, since a repeated key would be listed only once. bytes must leave the last key room for
// its number; 0 would make bytes - 1 wrap round to a huge length.
std::vector<std::string> FillerKeys(std::size_t bytes)
{
    // Keys of 100 bytes with their zero, then one to make up the rest.
    std::vector<std::string> keys;
    std::size_t n = 0;
    // Stopping below 200 leaves 100 to 199 bytes for the last key when the start is at least 100.
    // For 16,382 the loop makes 162 keys and leaves 182, so the last key has 181 characters; for
    // 16,000 it makes 159 and leaves 100.
    while (bytes >= 200) {
        std::string k = "k";
        k += std::to_string(n++);
        k.resize(99, 'x');
        keys.push_back(k);
        bytes -= 100;
    }
    std::string k = "k";
    k += std::to_string(n);
    k.resize(bytes - 1, 'y');
    keys.push_back(k);
    return keys;
}

class IniFileKeyBuffer : public testing::TestWithParam<std::tuple<Backend, TBufferCase>> {};

TEST_P(IniFileKeyBuffer, ListsOnlyWhatFits)
{
    const auto& [backend, c] = GetParam();
    std::vector<std::string> keys = FillerKeys(c.fill);
    std::string last(c.lastKey, 'z');
    last[0] = 'L';
    std::string text = "[Lists]\r\n";
    for (const auto& k : keys)
        text += k + "=1\r\n";
    text += last + "=1\r\n";
    if (c.another)
        text += "M=1\r\n";

    std::vector<std::string> expected = keys;
    // The piece follows from the sizes. OneByteOver needs 16,000 + 383 + 2 zeros = 16,385 bytes,
    // one too many, so 382 of the 383 remain. NoRoomLeft has 16,384 - 16,382 - 2 = 0 bytes left,
    // and a piece of no bytes is not listed as an empty key.
    if (c.expectLast > 0)
        expected.push_back(last.substr(0, c.expectLast));
    // Once a key has been cut or has reached the end of the buffer, nothing after it is listed, so
    // M is expected in SmallLists alone.
    if (c.expectAnother)
        expected.push_back("M");
    EXPECT_EQ(ListWith(backend, text, "Lists"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileKeyBuffer,
    testing::Combine(
        testing::Values(Backend::Document, Backend::OnePass),
        testing::Values(
            // keys + closing zero = 16,384 exactly: everything.
            TBufferCase {"ExactFit", 16000, 382, false, 382, false},
            // One byte more: the closing zeros take the key's last byte.
            TBufferCase {"OneByteOver", 16000, 383, false, 382, false},
            // The key's bytes reach byte 16,382: whole, but nothing after it.
            TBufferCase {"KeyEndsAtTheForcedZero", 16000, 382, true, 382, false},
            // The keys before fill 16,382 bytes exactly: the next is not listed at all.
            TBufferCase {"NoRoomLeft", 16382, 10, false, 0, false},
            // A key far too long for what is left: its first bytes only.
            TBufferCase {"LongKeyCut", 16000, 5000, true, 382, false},
            TBufferCase {"SmallLists", 1000, 10, true, 10, true})),
    [](const auto& test) {
        return std::string(std::get<0>(test.param) == Backend::Document ? "Document_" : "OnePass_") +
               std::get<1>(test.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Backends, IniFileSyntaxList, testing::Values(Backend::Document, Backend::OnePass),
                         BackendName);

// --- Writing ---------------------------------------------------------------

struct TWriteCase {
    const char* name;
    // before and after are whole files, byte for byte; value is what a caller passes in, while
    // after shows it in its encoded form.
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

void PrintTo(const TWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kHeader =
    ";Pelmor for Windows 9x/NT Initilization File\r\n;rights\r\n\r\n;line 4\r\n;line 5\r\n\r\n\r\n";

class IniFileSyntaxWrite : public testing::TestWithParam<TWriteCase> {};

TEST_P(IniFileSyntaxWrite, ChangesOnlyWhatItMust)
{
    const TWriteCase& c = GetParam();
    // PlanWrite answers with one edit: replace length bytes at pos by insert. For "[s]\n  K = old
    // \n" the edit pos 10, length 3, insert "v" gives the expected bytes; only the outcome is
    // compared. The value is encoded first, because outer blanks or a matching pair of outer
    // quotes would be lost when it is read back.
    const ini::TEdit edit = ini::PlanWrite(c.before, c.section, c.key, ini::EncodeValue(c.value));
    std::string after = c.before;
    after.replace(edit.pos, edit.length, edit.insert);
    EXPECT_EQ(after, c.after);
    // Whatever was written reads back, by both ways of reading.
    EXPECT_EQ(FindWith(Backend::Document, after, c.section, c.key), c.value);
    EXPECT_EQ(FindWith(Backend::OnePass, after, c.section, c.key), c.value);
}

// The same write made through a parsed document, then writes of a new key
// into the section and into a new section: each lands where a reading of
// the bytes puts it, and the document answers as one parsed afresh.
TEST_P(IniFileSyntaxWrite, AParsedDocumentWritesAsTheBytesSay)
{
    const TWriteCase& c = GetParam();
    ini::TDocument doc(c.before);
    // The order matters: the third write appends a section at the end of the file, and the fourth
    // goes back to the earlier section, so whatever the document knows about the bytes behind that
    // point has to move.
    const std::vector<std::array<std::string, 3>> writes = {
        {c.section, c.key, c.value}, {c.section, "later", "1"}, {"new", "n", "2"}, {c.section, "last", "3"}};
    for (const auto& [section, key, value] : writes) {
        const std::string bytes = doc.Bytes();
        const ini::TEdit edit = ini::PlanWrite(bytes, section, key, ini::EncodeValue(value));
        doc.Write(section, key, ini::EncodeValue(value));
        // The expected document comes from applying the planned edit by hand and parsing the
        // outcome, so nothing that doc carried over from earlier writes can get into it.
        const ini::TDocument parsed(bytes.substr(0, edit.pos) + edit.insert + bytes.substr(edit.pos + edit.length));
        EXPECT_EQ(DocumentDifference(doc, parsed), std::nullopt) << "after writing " << key;
        // Only the row's own write has an expected text. The keys later, n and last must therefore
        // stay unused in the table.
        if (key == c.key) {
            EXPECT_EQ(doc.Bytes(), c.after);
        }
    }
}

// Keys added one by one up to the key buffer and past it: the keys it
// delivers are those of the file parsed afresh, a key cut short among them.
TEST(IniFileKeyBufferWrite, KeysAddedPastTheBufferAreListedAsParsed)
{
    // fill counts each key with its zero byte. 16,383 leaves exactly the one byte for the closing
    // zero; 16,384 is one too many, so from there on the last key is cut.
    for (const std::size_t fill : {16383u, 16384u, 16385u, 16390u}) {
        // Keys of 99 bytes, then one that brings the keys to fill bytes.
        ini::TDocument doc("[Lists]\r\n");
        std::size_t used = 0;
        // Starting at 1000 keeps the number at four digits, so each key is 1 + 94 + 4 = 99 bytes
        // and takes 100. With fill 16,383 the loop stops at 16,300 after 163 keys, and the next
        // line adds one of 82 bytes.
        for (int i = 0; used + 100 <= fill - 1; ++i, used += 100)
            doc.Write("Lists", "k" + std::string(94, 'x') + std::to_string(1000 + i), "1");
        doc.Write("Lists", std::string(fill - used - 1, 'y'), "1");
        for (int more = 0; more < 3; ++more) {
            doc.Write("Lists", "z" + std::to_string(more), "1");
            EXPECT_EQ(DocumentDifference(doc, ini::TDocument(doc.Bytes())), std::nullopt) << fill << " " << more;
        }
    }
}

// An inserted line ends in CR LF while old lines keep their own ends: in NewKeyKeepsCrOnlyLines
// "a=1\r" stays and "k=v\r\n" follows. NewSectionNoFinalLineEnd gets two line ends before [s], one
// to close "a=1" and one for the blank line. A new key goes right behind the section's last entry,
// ahead of the comments and blank lines there.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileSyntaxWrite,
    testing::Values(
        TWriteCase {"NewFile", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        TWriteCase {"ByteOrderMarkOnly", "\xEF\xBB\xBF", "s", "k", "v", "\xEF\xBB\xBF[s]\r\nk=v\r\n"},
        TWriteCase {"NewSectionAfterBlankLine", "[t]\r\na=1\r\n", "s", "k", "v", "[t]\r\na=1\r\n\r\n[s]\r\nk=v\r\n"},
        TWriteCase {"NewSectionNoFinalLineEnd", "[t]\na=1", "s", "k", "v", "[t]\na=1\r\n\r\n[s]\r\nk=v\r\n"},
        TWriteCase {"NewSectionAfterExistingBlank", "[t]\r\na=1\r\n  \r\n", "s", "k", "v",
                    "[t]\r\na=1\r\n  \r\n[s]\r\nk=v\r\n"},
        TWriteCase {"NewSectionRightAfterHeader", kHeader, "Lists", "C:\\a.prj", "1",
                    kHeader + "[Lists]\r\nC:\\a.prj=1\r\n"},
        TWriteCase {"EntryBeforeSectionsDoesNotCount", "k=1\r\n", "s", "k", "v", "k=1\r\n\r\n[s]\r\nk=v\r\n"},
        TWriteCase {"NewKeyAfterLastEntry", "[s]\r\na=1\r\n;c\r\n\r\n[t]\r\nb=2\r\n", "s", "k", "v",
                    "[s]\r\na=1\r\nk=v\r\n;c\r\n\r\n[t]\r\nb=2\r\n"},
        TWriteCase {"NewKeyUnderBareHeader", "[s]\r\n\r\n[t]", "s", "k", "v", "[s]\r\nk=v\r\n\r\n[t]"},
        TWriteCase {"NewKeyHeaderWithoutLineEnd", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
        TWriteCase {"NewKeyLastLineWithoutLineEnd", "[s]\na=1", "s", "k", "v", "[s]\na=1\r\nk=v\r\n"},
        TWriteCase {"NewKeyKeepsCrOnlyLines", "[s]\ra=1\r[t]\r", "s", "k", "v", "[s]\ra=1\rk=v\r\n[t]\r"},
        TWriteCase {"NewKeyInFirstOfDuplicateSections", "[s]\na=1\n[t]\n[S]\nb=2\n", "s", "k", "v",
                    "[s]\na=1\nk=v\r\n[t]\n[S]\nb=2\n"},
        TWriteCase {"ReplaceKeepsSpacingAndLineEnd", "[s]\n  K = old  \n", "s", "k", "v", "[s]\n  K = v  \n"},
        TWriteCase {"ReplaceQuotedValue", "[s]\r\nk=\"old\"\r\n", "s", "k", "v", "[s]\r\nk=v\r\n"},
        TWriteCase {"ReplaceEmptyValue", "[s]\r\nk=\r\nz=1", "s", "k", "v", "[s]\r\nk=v\r\nz=1"},
        TWriteCase {"ReplaceValueHoldingNul", "[s]\nk=a\0b\n"s, "s", "k", "v", "[s]\nk=v\n"},
        TWriteCase {"ReplaceFirstOfDuplicateKeys", "[s]\nk=1\nK=2\n", "s", "k", "v", "[s]\nk=v\nK=2\n"},
        TWriteCase {"ReplaceWithoutLineEnd", "[LISTS]\r\nKey=0", "lists", "key", "1", "[LISTS]\r\nKey=1"},
        TWriteCase {"EmptyValue", "[s]\r\nk=old\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
        TWriteCase {"LeadingBlankQuoted", "", "s", "k", " v", "[s]\r\nk=\" v\"\r\n"},
        TWriteCase {"TrailingBlankQuoted", "", "s", "k", "v\t", "[s]\r\nk=\"v\t\"\r\n"},
        TWriteCase {"QuotedValueQuotedAgain", "", "s", "k", "'v'", "[s]\r\nk=\"'v'\"\r\n"},
        TWriteCase {"LoneQuoteAsIs", "", "s", "k", "\"", "[s]\r\nk=\"\r\n"},
        TWriteCase {"HalfQuotedAsIs", "", "s", "k", "\"v", "[s]\r\nk=\"v\r\n"},
        TWriteCase {"EqualsAndBracketsInValue", "", "s", "k", "=[x];", "[s]\r\nk==[x];\r\n"},
        TWriteCase {"DoubleByteSectionAndKey", "", kZo, kA, kDi, "[" + kZo + "]\r\n" + kA + "=" + kDi + "\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct TRefusalCase {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
};

void PrintTo(const TRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniFileSyntaxRefusal : public testing::TestWithParam<TRefusalCase> {};

// CrLfInValue would add a section x with an entry y to the file, and EqualsInKey would split at
// its first "=". In SectionEndingInLeadByte the 83 would join the closing "]" (5D) into one
// character and leave the header without its end. BracketInSection is stricter than reading: the
// reader takes "[a]b]" as a]b, yet that name may not be written.
TEST_P(IniFileSyntaxRefusal, CannotBeWritten)
{
    const TRefusalCase& c = GetParam();
    EXPECT_FALSE(ini::CanWriteEntry(c.section, c.key, c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileSyntaxRefusal,
    testing::Values(TRefusalCase {"CrLfInValue", "s", "k", "a\r\n[x]\r\ny=1"},
                    TRefusalCase {"LfInValue", "s", "k", "a\nb"},
                    TRefusalCase {"CrInValue", "s", "k", "a\rb"}, TRefusalCase {"NulInValue", "s", "k", "a\0b"s},
                    TRefusalCase {"LfInKey", "s", "k\nj", "v"}, TRefusalCase {"CrInSection", "s\r", "k", "v"},
                    TRefusalCase {"NulInKey", "s", "k\0j"s, "v"}, TRefusalCase {"EqualsInKey", "s", "C:\\a=b.prj", "v"},
                    TRefusalCase {"KeyLikeHeader", "s", "[k]", "v"}, TRefusalCase {"KeyLikeComment", "s", ";k", "v"},
                    TRefusalCase {"EmptyKey", "s", "", "v"}, TRefusalCase {"KeyWithOuterBlanks", "s", " k", "v"},
                    TRefusalCase {"BracketInSection", "a]b", "k", "v"},
                    TRefusalCase {"SectionEndingInLeadByte", "a\x83", "k", "v"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(IniFileSyntaxRefusal, OrdinaryEntriesCanBeWritten)
{
    EXPECT_TRUE(ini::CanWriteEntry("Lists", "C:\\Program Files\\Pelmor\\a.prj", "1"));
    // An empty section name and an empty value are allowed; an empty key is not, as EmptyKey above
    // shows.
    EXPECT_TRUE(ini::CanWriteEntry("", "k", ""));
    EXPECT_TRUE(ini::CanWriteEntry(kZo, kZo + "\x83", " \"'=;[] "));   // ends in a lead byte: still a key
    // The last byte of kZo is 5D but belongs to a double-byte character, so it does not count as
    // the bracket that BracketInSection refuses.
    EXPECT_TRUE(ini::CanWriteEntry("a" + kZo, "k", "v"));
}

TEST(IniFileSyntaxNames, NamesAsTheFileWouldHoldThem)
{
    EXPECT_EQ(ini::NormalizeName(" \tLists \t"), "Lists");
    // The cut at the zero byte has to come before the trimming: "Lists \0tail" first becomes
    // "Lists " and then "Lists". The other way round the blank would stay.
    EXPECT_EQ(ini::NormalizeName("Lists \0tail"s), "Lists");
    EXPECT_EQ(ini::NormalizeName("a b"), "a b");
}

} // namespace
