/*
 * Runs tables of literal inputs through the path-splitting, number and date helpers and compares
 * the exact results. Paths are ANSI bytes, so several rows use a character whose second byte
 * equals a backslash. The float tests first set the decimal separator for their own scope, because
 * both directions of the conversion depend on it. The date test changes the process's TZ variable
 * and puts it back at the end.
 */
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// In Shift-JIS these two bytes form one character. Code that looks for 5C byte by byte would see a
// folder end in the middle of it, so the rows built on this constant fail if a helper stops
// stepping by whole characters.
const AnsiString kHyo = "\x95\x5C";   // 表, second byte "\"

struct TDelimiterCase {
    AnsiString path;
    bool include;
    AnsiString expected;
};

class AdjustTrailingDelimiterTest : public testing::TestWithParam<TDelimiterCase> {};

TEST_P(AdjustTrailingDelimiterTest, FollowsTheRules)
{
    const auto& c = GetParam();
    EXPECT_EQ(AdjustTrailingDelimiter(c.path, c.include, '\\'), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustTrailingDelimiterTest,
    testing::Values(TDelimiterCase {"C:\\a", true, "C:\\a\\"}, TDelimiterCase {"C:\\a\\", true, "C:\\a\\"},
                    TDelimiterCase {"C:\\a\\", false, "C:\\a"}, TDelimiterCase {"C:\\a", false, "C:\\a"},
                    TDelimiterCase {"", true, "\\"}, TDelimiterCase {"", false, ""},
                    TDelimiterCase {"C:\\a\\\\", true, "C:\\a\\\\"},
                    TDelimiterCase {"C:\\a\\\\", false, "C:\\a\\"},
                    TDelimiterCase {"C:\\" + kHyo, true, "C:\\" + kHyo + "\\"},
                    TDelimiterCase {"C:\\" + kHyo, false, "C:\\" + kHyo},
                    TDelimiterCase {"C:\\" + kHyo + "\\", false, "C:\\" + kHyo}));

// folder keeps its closing delimiter, so folder followed by fileName gives back path in each row;
// drive has no closing delimiter.
struct TNameCase {
    AnsiString path;
    AnsiString fileName;
    AnsiString withUpd;
    AnsiString folder;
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

// The extension starts at the last dot of the file name: a.b.prj turns into a.b.upd, while the dot
// in C:\Data.old\proj belongs to a folder, so .upd is appended. A colon ends the folder part too,
// which gives C:a.prj the folder C:. For a network path the drive is server and share together.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathPartsTest,
    testing::Values(TNameCase {"C:\\Old\\a.prj", "a.prj", "C:\\Old\\a.upd", "C:\\Old\\", "C:"},
                    TNameCase {"C:\\Old\\a.b.prj", "a.b.prj", "C:\\Old\\a.b.upd", "C:\\Old\\", "C:"},
                    TNameCase {"C:\\Data.old\\proj", "proj", "C:\\Data.old\\proj.upd", "C:\\Data.old\\", "C:"},
                    TNameCase {"C:a.prj", "a.prj", "C:a.upd", "C:", "C:"},
                    TNameCase {"a.prj", "a.prj", "a.upd", "", ""},
                    TNameCase {"noext", "noext", "noext.upd", "", ""},
                    TNameCase {"C:\\x\\", "", "C:\\x\\.upd", "C:\\x\\", "C:"},
                    TNameCase {"\\Pelmor\\a.prj", "a.prj", "\\Pelmor\\a.upd", "\\Pelmor\\", ""},
                    TNameCase {"\\\\server\\share\\a.prj", "a.prj", "\\\\server\\share\\a.upd",
                               "\\\\server\\share\\", "\\\\server\\share"},
                    TNameCase {"\\\\server", "server", "\\\\server.upd", "\\\\", "\\\\server"},
                    // "/" separates too, so nothing reaches out of the folder.
                    TNameCase {"C:\\x\\a/../../b.prj", "b.prj", "C:\\x\\a/../../b.upd", "C:\\x\\a/../../", "C:"},
                    TNameCase {"C:\\x.d/proj", "proj", "C:\\x.d/proj.upd", "C:\\x.d/", "C:"},
                    // A second byte 5C is no folder end.
                    TNameCase {"C:\\" + kHyo + ".prj", kHyo + ".prj", "C:\\" + kHyo + ".upd", "C:\\", "C:"},
                    TNameCase {"\\\\" + kHyo + "\\s\\a", "a", "\\\\" + kHyo + "\\s\\a.upd", "\\\\" + kHyo + "\\s\\",
                               "\\\\" + kHyo + "\\s"},
                    TNameCase {kHyo, kHyo, kHyo + ".upd", "", ""}));

using DecimalSeparatorScope = TScopedDecimalSeparator;

struct TFloatCase {
    double value;
    const char* text;
};

class FloatToStrTest : public testing::TestWithParam<TFloatCase> {};

TEST_P(FloatToStrTest, GeneralFormatWithFifteenDigits)
{
    // Without a fixed separator the expected texts would depend on the one in force when the test
    // starts.
    DecimalSeparatorScope dot('.');
    EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text);
}

// Fifteen significant digits are kept and trailing zeros dropped: 45000.123456789012345 rounds to
// 45000.1234567890 and prints as 45000.123456789. Plain notation holds for 999999999999999 and for
// 0.0001, while 2e15 and 9e-5 switch to an exponent, written without a plus sign or padding.
// Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Cases, FloatToStrTest,
                         testing::Values(TFloatCase {38353.5, "38353.5"}, TFloatCase {38353, "38353"},
                                         TFloatCase {0.25, "0.25"}, TFloatCase {0, "0"},
                                         TFloatCase {-0.0, "0"}, TFloatCase {1.5e-5, "1.5E-5"},
                                         TFloatCase {2e15, "2E15"}, TFloatCase {0.0001, "0.0001"},
                                         TFloatCase {9e-5, "9E-5"}, TFloatCase {-2.5, "-2.5"},
                                         TFloatCase {999999999999999.0, "999999999999999"},
                                         TFloatCase {1.0 / 3.0, "0.333333333333333"},
                                         TFloatCase {45000.123456789012345, "45000.123456789"},
                                         TFloatCase {1e300, "1E300"}, TFloatCase {-1.25e-100, "-1.25E-100"}));

// Reading is more lenient than writing here: under a comma both 38353,5 and 38353.5 are read. The
// reverse does not hold, as TextToFloatTest refuses 1,5 when the separator is a dot.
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
        // The loop body must stop here on a failed read, because the next line dereferences the
        // optional.
        ASSERT_TRUE(back.has_value()) << v;
        // The text form keeps fifteen digits, not the full precision of a double, so the
        // comparison allows a relative error of 1e-14 instead of asking for equality.
        EXPECT_NEAR(*back, v, std::abs(v) * 1e-14) << v;
    }
}

struct TParseCase {
    const char* text;
    std::optional<double> value;
};

class TextToFloatTest : public testing::TestWithParam<TParseCase> {};

TEST_P(TextToFloatTest, Reads)
{
    DecimalSeparatorScope dot('.');
    EXPECT_EQ(TextToFloat(GetParam().text), GetParam().value) << GetParam().text;
}

// The whole text has to be a number, apart from spaces around it. Hex and inf are refused although
// C's strtod would accept them, and 1e400 is refused because it overflows a double.
INSTANTIATE_TEST_SUITE_P(Cases, TextToFloatTest,
                         testing::Values(TParseCase {"38353.5", 38353.5}, TParseCase {"  -1.5E-5 ", -1.5e-5},
                                         TParseCase {"+2e15", 2e15}, TParseCase {"7", 7.0},
                                         TParseCase {"5.", 5.0}, TParseCase {".5", 0.5},
                                         TParseCase {"", std::nullopt}, TParseCase {"abc", std::nullopt},
                                         TParseCase {"1.5x", std::nullopt}, TParseCase {"1e", std::nullopt},
                                         TParseCase {"1e400", std::nullopt}, TParseCase {".", std::nullopt},
                                         TParseCase {"1,5", std::nullopt}, TParseCase {"0x10", std::nullopt},
                                         TParseCase {"1 000", std::nullopt}, TParseCase {"inf", std::nullopt}));

struct TIntCase {
    const char* text;
    std::optional<std::int32_t> value;
};

class TextToIntTest : public testing::TestWithParam<TIntCase> {};

TEST_P(TextToIntTest, Reads)
{
    EXPECT_EQ(TextToInt(GetParam().text), GetParam().value) << GetParam().text;
}

// Hex may fill all 32 bits, so $FFFFFFFF is -1, but decimal must fit the signed range, so
// 2147483648 is refused. Leading spaces are skipped, yet a trailing one makes the text invalid,
// unlike in TextToFloat.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntTest,
    testing::Values(TIntCase {"31", 31}, TIntCase {"  -7", -7}, TIntCase {"+5", 5}, TIntCase {"0x1F", 31},
                    TIntCase {"0X1f", 31}, TIntCase {"$1F", 31}, TIntCase {"-$10", -16},
                    TIntCase {"2147483647", 2147483647}, TIntCase {"-2147483648", INT32_MIN},
                    TIntCase {"2147483648", std::nullopt}, TIntCase {"$FFFFFFFF", -1},
                    TIntCase {"$100000000", std::nullopt}, TIntCase {"99999999999999999999", std::nullopt},
                    TIntCase {"12abc", std::nullopt}, TIntCase {"", std::nullopt}, TIntCase {"-", std::nullopt},
                    TIntCase {"0x", std::nullopt}, TIntCase {"$", std::nullopt}, TIntCase {"yes", std::nullopt},
                    TIntCase {"1.5", std::nullopt}, TIntCase {"7 ", std::nullopt}));

TEST(DateTime, DayCountSince1899InLocalTime)
{
    const char* oldTz = std::getenv("TZ");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ value before local time is worked out.
    tzset();
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(0), 25569.0);
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(86400 / 2), 25569.5);
    // 2209161600 seconds are 25569 days of 86400 seconds, so this moment is day zero of the count.
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(-2209161600LL), 0.0);   // 1899-12-30 00:00
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    // Tokyo is nine hours ahead of UTC, so the same instant reads 25569.375 there.
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(0), 25569.0 + 9.0 / 24.0);
    // The pointer only tells whether TZ was set at all; a variable that was unset has to be
    // removed again, not left empty.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
