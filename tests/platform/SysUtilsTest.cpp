/*
 * Checks the path, number and date helpers of SysUtils.h, mostly through tables of named rows. A
 * row's struct holds the input and the expected result, a parameterised suite runs its one body
 * for each row of its table, and RowName makes the row's name the end of the test's name. The
 * number tests first set the decimal separator through a scope object, since text and value depend
 * on it. The date test changes the time zone of the whole process and has to put it back before it
 * ends.
 */
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// In Shift-JIS this single character is the two bytes 95 5C, and 5C alone is the backslash. Rows
// built from it fail if a helper scans bytes instead of characters and takes the second half for a
// delimiter.
const AnsiString kHyo = "\x95\x5C";   // 表, second byte "\"

// Each table's rows are named: the name is the case's part of the test's
// name, and what the test prints of it.
template <typename T>
std::string RowName(const testing::TestParamInfo<T>& row)
{
    // GoogleTest rejects duplicate names and names with blanks or punctuation, so a new row needs
    // a name of its own made of letters and digits.
    return row.param.name;
}

struct TDelimiterCase {
    const char* name;
    friend void PrintTo(const TDelimiterCase& c, std::ostream* os) { *os << c.name; }
    AnsiString path;
    // True asks for a path that ends in the delimiter, false for one with a trailing delimiter
    // taken off.
    bool include;
    AnsiString expected;
};

class AdjustTrailingDelimiterTest : public testing::TestWithParam<TDelimiterCase> {};

TEST_P(AdjustTrailingDelimiterTest, FollowsTheRules)
{
    const auto& c = GetParam();
    EXPECT_EQ(AdjustTrailingDelimiter(c.path, c.include, '\\'), c.expected);
}

// At most one delimiter is added or removed, so a doubled ending stays as it is with include and
// keeps one of its two without. In the row SecondByteIsNoDelimiter the path is the bytes 43 3A 5C
// 95 5C: it already ends in 5C, but as half of a character, so a further 5C is expected after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustTrailingDelimiterTest,
    testing::Values(
        TDelimiterCase {.name = "Added", .path = "C:\\a", .include = true, .expected = "C:\\a\\"},
        TDelimiterCase {.name = "KeptOnce", .path = "C:\\a\\", .include = true, .expected = "C:\\a\\"},
        TDelimiterCase {.name = "Removed", .path = "C:\\a\\", .include = false, .expected = "C:\\a"},
        TDelimiterCase {.name = "NoneToRemove", .path = "C:\\a", .include = false, .expected = "C:\\a"},
        TDelimiterCase {.name = "EmptyGetsOne", .path = "", .include = true, .expected = "\\"},
        TDelimiterCase {.name = "EmptyStaysEmpty", .path = "", .include = false, .expected = ""},
        TDelimiterCase {.name = "DoubledKept", .path = "C:\\a\\\\", .include = true, .expected = "C:\\a\\\\"},
        TDelimiterCase {.name = "DoubledLosesOne", .path = "C:\\a\\\\", .include = false, .expected = "C:\\a\\"},
        TDelimiterCase {.name = "SecondByteIsNoDelimiter",
                        .path = "C:\\" + kHyo,
                        .include = true,
                        .expected = "C:\\" + kHyo + "\\"},
        TDelimiterCase {.name = "SecondByteNotRemoved", .path = "C:\\" + kHyo, .include = false, .expected = "C:\\" + kHyo},
        TDelimiterCase {.name = "RemovedAfterADoubleByteCharacter",
                        .path = "C:\\" + kHyo + "\\",
                        .include = false,
                        .expected = "C:\\" + kHyo}),
    RowName<TDelimiterCase>);

// Rows are filled by position and the five strings share one type, so a changed field order would
// still compile and compare the wrong values.
struct TNameCase {
    const char* name;
    friend void PrintTo(const TNameCase& c, std::ostream* os) { *os << c.name; }
    AnsiString path;
    AnsiString fileName;
    AnsiString withUpd;
    // Keeps its closing delimiter or colon, so that in each row folder followed by fileName gives
    // path again.
    AnsiString folder;
    // Either a letter with its colon or a server with its share; empty when the path has neither.
    AnsiString drive;
};

class PathPartsTest : public testing::TestWithParam<TNameCase> {};

TEST_P(PathPartsTest, DriveFolderFileNameAndExtension)
{
    const auto& c = GetParam();
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(ChangeFileExt(c.path, ".upd"), c.withUpd);
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileDrive(c.path), c.drive);
}

// The extension starts at the last dot of the file name, not of the path: a.b.prj becomes a.b.upd,
// while C:\Data.old\proj has its dot in the folder and gets .upd appended. A colon ends the folder
// too, so C:a.prj splits into C: and a.prj.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathPartsTest,
    testing::Values(TNameCase {"Plain", "C:\\Old\\a.prj", "a.prj", "C:\\Old\\a.upd", "C:\\Old\\", "C:"},
                    TNameCase {"TwoDots", "C:\\Old\\a.b.prj", "a.b.prj", "C:\\Old\\a.b.upd", "C:\\Old\\", "C:"},
                    TNameCase {"DotInTheFolder", "C:\\Data.old\\proj", "proj", "C:\\Data.old\\proj.upd",
                               "C:\\Data.old\\", "C:"},
                    TNameCase {"DriveRelative", "C:a.prj", "a.prj", "C:a.upd", "C:", "C:"},
                    TNameCase {"BareName", "a.prj", "a.prj", "a.upd", "", ""},
                    TNameCase {"NoExtension", "noext", "noext", "noext.upd", "", ""},
                    TNameCase {"FolderOnly", "C:\\x\\", "", "C:\\x\\.upd", "C:\\x\\", "C:"},
                    TNameCase {"Rooted", "\\Pelmor\\a.prj", "a.prj", "\\Pelmor\\a.upd", "\\Pelmor\\", ""},
                    TNameCase {"Unc", "\\\\server\\share\\a.prj", "a.prj", "\\\\server\\share\\a.upd",
                               "\\\\server\\share\\", "\\\\server\\share"},
                    TNameCase {"UncServerOnly", "\\\\server", "server", "\\\\server.upd", "\\\\", "\\\\server"},
                    // "/" separates too, so nothing reaches out of the folder.
                    TNameCase {"SlashesClimbNowhere", "C:\\x\\a/../../b.prj", "b.prj", "C:\\x\\a/../../b.upd",
                               "C:\\x\\a/../../", "C:"},
                    TNameCase {"SlashAfterADot", "C:\\x.d/proj", "proj", "C:\\x.d/proj.upd", "C:\\x.d/", "C:"},
                    // A second byte 5C is no folder end.
                    TNameCase {"SecondByteInTheName", "C:\\" + kHyo + ".prj", kHyo + ".prj", "C:\\" + kHyo + ".upd",
                               "C:\\", "C:"},
                    TNameCase {"SecondByteInTheServer", "\\\\" + kHyo + "\\s\\a", "a", "\\\\" + kHyo + "\\s\\a.upd",
                               "\\\\" + kHyo + "\\s\\", "\\\\" + kHyo + "\\s"},
                    TNameCase {"OneDoubleByteCharacter", kHyo, kHyo, kHyo + ".upd", "", ""}),
    RowName<TNameCase>);

using DecimalSeparatorScope = TScopedDecimalSeparator;

struct TFloatCase {
    const char* name;
    friend void PrintTo(const TFloatCase& c, std::ostream* os) { *os << c.name; }
    double value;
    const char* text;
};

class FloatToStrTest : public testing::TestWithParam<TFloatCase> {};

TEST_P(FloatToStrTest, GeneralFormatWithFifteenDigits)
{
    // Keeps the expected texts independent of the machine's locale. It has to be a named local, as
    // a temporary would be gone before the comparison.
    DecimalSeparatorScope dot('.');
    EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text);
}

// Plain notation is expected from 0.0001 up to fifteen digits before the separator; 9e-5 and the
// sixteen-digit 2e15 lie just outside and take the exponent form, without plus sign or padding
// zeros. Rounding counts significant digits: 45000.123456789012345 has five before the dot, which
// leaves ten after it, 1234567890, and the final zero is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, FloatToStrTest,
                         testing::Values(TFloatCase {"DateAndTime", 38353.5, "38353.5"},
                                         TFloatCase {"WholeDays", 38353, "38353"},
                                         TFloatCase {"Fraction", 0.25, "0.25"}, TFloatCase {"Zero", 0, "0"},
                                         TFloatCase {"NegativeZero", -0.0, "0"},
                                         TFloatCase {"SmallInExponentForm", 1.5e-5, "1.5E-5"},
                                         TFloatCase {"LargeInExponentForm", 2e15, "2E15"},
                                         TFloatCase {"SmallestPlain", 0.0001, "0.0001"},
                                         TFloatCase {"BelowThePlainForm", 9e-5, "9E-5"},
                                         TFloatCase {"Negative", -2.5, "-2.5"},
                                         TFloatCase {"FifteenDigits", 999999999999999.0, "999999999999999"},
                                         TFloatCase {"RoundedToFifteen", 1.0 / 3.0, "0.333333333333333"},
                                         TFloatCase {"LongFractionCut", 45000.123456789012345, "45000.123456789"},
                                         TFloatCase {"HugeExponent", 1e300, "1E300"},
                                         TFloatCase {"TinyNegative", -1.25e-100, "-1.25E-100"}),
                         RowName<TFloatCase>);

// The tolerance goes one way: with a comma set the dot is read as well, but with a dot set the row
// OtherSeparator expects "1,5" to be refused.
TEST(FloatText, UsesTheLocaleSeparatorAndReadsBoth)
{
    DecimalSeparatorScope comma(',');
    EXPECT_EQ(FloatToStr(38353.5), "38353,5");
    EXPECT_EQ(FloatToStr(1.5e-5), "1,5E-5");
    EXPECT_EQ(TextToFloat("38353,5"), 38353.5);
    // A file written where the separator is "." keeps its dates.
    EXPECT_EQ(TextToFloat("38353.5"), 38353.5);
}

TEST(FloatText, RoundTripsThroughTheTextForm)
{
    DecimalSeparatorScope dot('.');
    for (double v : {45000.5, 45123.987654321, 0.000123, 1e-7, 3e20, -12.75}) {
        const auto back = TextToFloat(FloatToStr(v));
        // Stops here on an empty result, because the next check dereferences it.
        ASSERT_TRUE(back.has_value()) << v;
        // Fifteen digits do not pin down every double, so exact equality would be too strict.
        // Rounding to them moves a value by at most 5e-15 of its size, which is within the 1e-14
        // allowed; for 45000.5 that allows about 4.5e-10. The absolute value keeps the tolerance
        // positive for -12.75.
        EXPECT_NEAR(*back, v, std::abs(v) * 1e-14) << v;
    }
}

struct TParseCase {
    const char* name;
    friend void PrintTo(const TParseCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    // No value means that the whole text is refused, which keeps bad input apart from a real 0.
    std::optional<double> value;
};

class TextToFloatTest : public testing::TestWithParam<TParseCase> {};

TEST_P(TextToFloatTest, Reads)
{
    DecimalSeparatorScope dot('.');
    // Compares the doubles exactly, so reading must give the same value as the compiler does for
    // the literal in the row.
    EXPECT_EQ(TextToFloat(GetParam().text), GetParam().value) << GetParam().text;
}

// Blanks around the number are skipped, but one inside it spoils the text. Digits may be absent on
// one side of the dot, not on both. The C function strtod would accept "0x10" and "inf" and read
// the 1 of "1e" or "1.5x", so a reader built on it needs checks of its own to pass these rows;
// "1e400" has to be refused and not turned into infinity.
INSTANTIATE_TEST_SUITE_P(Cases, TextToFloatTest,
                         testing::Values(TParseCase {"DateAndTime", "38353.5", 38353.5},
                                         TParseCase {"BlanksSignAndExponent", "  -1.5E-5 ", -1.5e-5},
                                         TParseCase {"PlusSign", "+2e15", 2e15}, TParseCase {"Integer", "7", 7.0},
                                         TParseCase {"NothingAfterTheDot", "5.", 5.0},
                                         TParseCase {"NothingBeforeTheDot", ".5", 0.5},
                                         TParseCase {"Empty", "", std::nullopt},
                                         TParseCase {"Letters", "abc", std::nullopt},
                                         TParseCase {"TrailingLetter", "1.5x", std::nullopt},
                                         TParseCase {"ExponentWithoutDigits", "1e", std::nullopt},
                                         TParseCase {"OutOfRange", "1e400", std::nullopt},
                                         TParseCase {"DotAlone", ".", std::nullopt},
                                         TParseCase {"OtherSeparator", "1,5", std::nullopt},
                                         TParseCase {"Hexadecimal", "0x10", std::nullopt},
                                         TParseCase {"BlankInside", "1 000", std::nullopt},
                                         TParseCase {"Infinity", "inf", std::nullopt}),
                         RowName<TParseCase>);

struct TIntCase {
    const char* name;
    friend void PrintTo(const TIntCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    std::optional<std::int32_t> value;
};

class TextToIntTest : public testing::TestWithParam<TIntCase> {};

TEST_P(TextToIntTest, Reads)
{
    EXPECT_EQ(TextToInt(GetParam().text), GetParam().value) << GetParam().text;
}

// Decimal text must fit the signed range, so 2147483648 is refused, while hexadecimal text fills
// the 32 bits as they are: $FFFFFFFF gives -1 and $100000000, needing a 33rd bit, is refused. A
// sign stands before the prefix, so -$10 is 16 negated. Unlike TextToFloat, blanks are skipped in
// front only, and "7 " has no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntTest,
    testing::Values(TIntCase {"Decimal", "31", 31}, TIntCase {"BlanksAndMinus", "  -7", -7},
                    TIntCase {"PlusSign", "+5", 5}, TIntCase {"HexadecimalAfter0x", "0x1F", 31},
                    TIntCase {"HexadecimalAfter0X", "0X1f", 31}, TIntCase {"HexadecimalAfterDollar", "$1F", 31},
                    TIntCase {"NegativeHexadecimal", "-$10", -16}, TIntCase {"Largest", "2147483647", 2147483647},
                    TIntCase {"Smallest", "-2147483648", INT32_MIN},
                    TIntCase {"BeyondTheLargest", "2147483648", std::nullopt},
                    TIntCase {"HexadecimalIsTheBitPattern", "$FFFFFFFF", -1},
                    TIntCase {"HexadecimalBeyond32Bits", "$100000000", std::nullopt},
                    TIntCase {"FarTooLarge", "99999999999999999999", std::nullopt},
                    TIntCase {"TrailingLetters", "12abc", std::nullopt}, TIntCase {"Empty", "", std::nullopt},
                    TIntCase {"SignAlone", "-", std::nullopt}, TIntCase {"PrefixAlone", "0x", std::nullopt},
                    TIntCase {"DollarAlone", "$", std::nullopt}, TIntCase {"Word", "yes", std::nullopt},
                    TIntCase {"Fraction", "1.5", std::nullopt}, TIntCase {"TrailingBlank", "7 ", std::nullopt}),
    RowName<TIntCase>);

TEST(DateTime, DayCountSince1899InLocalTime)
{
    const char* oldTz = std::getenv("TZ");
    // Copied at once, because setenv may overwrite or release the text that getenv points to. An
    // unset and an empty TZ both give "" here, so oldTz decides between them at the end.
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ; without it a conversion may go on using the old
    // zone.
    tzset();
    // 25569 is the number of days from 1899-12-30 to 1970-01-01. The checks do not stop the test
    // when they fail, so the zone is put back in that case too.
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(0), 25569.0);
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(86400 / 2), 25569.5);
    // 25569 days of 86400 seconds are 2209161600 seconds, so this moment is day 0.
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(-2209161600LL), 0.0);   // 1899-12-30 00:00
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    // Tokyo is nine hours ahead of UTC without summer time, so the same moment reads 09:00 there,
    // or 25569.375.
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(0), 25569.0 + 9.0 / 24.0);
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Needed after the restore as well, or later tests in this process could still convert in
    // Tokyo time.
    tzset();
}

} // namespace
