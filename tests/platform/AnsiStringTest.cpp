#include "platform/AnsiString.h"

#include <gtest/gtest.h>

namespace {

// 表 is 95 5C and ソ is 83 5C in Shift-JIS: their second byte is "\".
const AnsiString kHyo = "\x95\x5C";
const AnsiString kSo = "\x83\x5C";

TEST(ByteRole, SecondByteFollowsAnOddRunOfLeadValues)
{
    const AnsiString s = "a" + kHyo + "\\";
    EXPECT_FALSE(IsTrailByte(s, 0));
    EXPECT_FALSE(IsTrailByte(s, 1));   // the lead byte itself
    EXPECT_TRUE(IsTrailByte(s, 2));    // 5C inside 表
    EXPECT_FALSE(IsTrailByte(s, 3));   // a real "\"

    // Two lead values in a row form one character (81 81), so what follows
    // them starts afresh.
    const AnsiString run = "\x81\x81\\";
    EXPECT_TRUE(IsTrailByte(run, 1));
    EXPECT_FALSE(IsTrailByte(run, 2));
    const AnsiString odd = "\x81\x81\x81\\";
    EXPECT_TRUE(IsTrailByte(odd, 3));
}

TEST(ByteRole, LastDelimiterSkipsSecondBytes)
{
    EXPECT_EQ(LastDelimiter("C:\\" + kHyo, "\\"), 2u);
    EXPECT_EQ(LastDelimiter(kSo, "\\"), std::string_view::npos);
    EXPECT_EQ(LastDelimiter("abc", "\\:"), std::string_view::npos);
    EXPECT_EQ(LastDelimiter("C:a", "\\:"), 1u);
}

TEST(AnsiCase, FoldsAsciiLettersOnlyOutsideDoubleByteCharacters)
{
    EXPECT_TRUE(SameTextAnsi("Lists", "LISTS"));
    EXPECT_TRUE(SameTextAnsi("c:\\a.PRJ", "C:\\A.prj"));
    // ア (83 41) and ヂ (83 61) differ only as "A" and "a" would.
    EXPECT_FALSE(SameTextAnsi("\x83\x41", "\x83\x61"));
    EXPECT_TRUE(SameTextAnsi("\x83\x41x", "\x83\x41X"));
    EXPECT_FALSE(SameTextAnsi("ab", "abc"));
    EXPECT_EQ(FoldAnsiCase("AB\x83\x41" "C"), "ab\x83\x41" "c");
    EXPECT_NE(FoldAnsiCase("\x83\x41"), FoldAnsiCase("\x83\x61"));
}

TEST(Conversion, RoundTripsJapaneseAndRejectsWhatDoesNotConvert)
{
    const AnsiString hyo = Ansi("表");
    EXPECT_EQ(hyo, kHyo);
    EXPECT_EQ(AnsiToUtf8(hyo), "表");
    EXPECT_EQ(Ansi("移行の確認"), "\x88\xDA\x8D\x73\x82\xCC\x8A\x6D\x94\x46");
    EXPECT_FALSE(AnsiToUtf8("\x81").has_value());          // a lead byte alone
    EXPECT_FALSE(Utf8ToAnsi("\xF0\x9F\x98\x80").has_value()); // an emoji has no Shift-JIS form
    EXPECT_EQ(AnsiToUtf8Lenient("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_EQ(AnsiToUtf8Lenient(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_THROW(Ansi("\xF0\x9F\x98\x80"), std::invalid_argument);
}

} // namespace
