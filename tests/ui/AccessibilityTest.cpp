/*
 * Checks the words that AccessibleCaption makes of a dialog caption; each table row pairs a
 * caption with its expected words and runs as a test of its own.
 */
#include "ui/Accessibility.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TCaptionCase {
    const char* name;
    const char* caption;
    const char* spoken;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
void PrintTo(const TCaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccessibleCaptionTest : public testing::TestWithParam<TCaptionCase> {};

TEST_P(AccessibleCaptionTest, ReadsAsWords)
{
    EXPECT_EQ(AccessibleCaption(QString::fromUtf8(GetParam().caption)).toStdString(), GetParam().spoken);
}

// A bracketed mark such as (&N) goes together with its brackets, a mark within a word loses only
// its ampersand, and a doubled ampersand becomes a single one.
INSTANTIATE_TEST_SUITE_P(
    Captions, AccessibleCaptionTest,
    testing::Values(
        TCaptionCase {.name = "ArrowAfter", .caption = "次へ(&N) >", .spoken = "次へ"},
        TCaptionCase {.name = "ArrowBefore", .caption = "< 戻る(&B)", .spoken = "戻る"},
        TCaptionCase {.name = "FieldLabel", .caption = "移行元プロジェクトリストファイル(&F):", .spoken = "移行元プロジェクトリストファイル"},
        TCaptionCase {.name = "CheckBox", .caption = "移行先フォルダを変更する(&A)", .spoken = "移行先フォルダを変更する"},
        TCaptionCase {.name = "NoMark", .caption = "キャンセル", .spoken = "キャンセル"},
        TCaptionCase {.name = "MarkInAWord", .caption = "&Open", .spoken = "Open"},
        TCaptionCase {.name = "AnAmpersandItself", .caption = "Doc&&Set", .spoken = "Doc&Set"},
        TCaptionCase {.name = "FullWidthColon", .caption = "名前(&M)：", .spoken = "名前"}),
    [](const auto& named) { return std::string(named.param.name); });

} // namespace
