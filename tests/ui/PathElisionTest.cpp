/*
 * Checks ElideWindowsPath against a table of paths and pixel widths. A case gives a function that
 * works out its width from the font metrics of UiFont(), and the one test body measures the result
 * with those same metrics, so apart from the fixed 215 pixels the widths follow the font in use.
 * The path goes in through Ansi() and the result is compared as Unicode text.
 */
#include "ui/PathElision.h"

#include "ui/ListViewBase.h"
#include "ui/Main.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

const QString kEllipsis(QChar(0x2026));

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct TElideCase {
    const char* name;
    const char* path;                                     // UTF-8
    // Called in the test body with the metrics used there, so no width has to be known when the
    // table is built.
    std::function<int(const QFontMetrics&)> width;
    const char* starts;                                   // what stays at either end
    const char* ends;
};

// Found by gtest through the argument's type; a failure then prints the case's name instead of the
// struct's bytes.
void PrintTo(const TElideCase& c, std::ostream* os)
{
    *os << c.name;
}

class ElidePath : public testing::TestWithParam<TElideCase> {};

// The result always fits; what it keeps depends on the room.
TEST_P(ElidePath, KeepsTheDriveAndTheFileNameAsLongAsTheyFit)
{
    const TElideCase& c = GetParam();
    const QFontMetrics metrics(UiFont());
    const int width = c.width(metrics);
    const QString whole = U(c.path);
    const QString shown = ElideWindowsPath(Ansi(c.path), metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(U(c.starts))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(U(c.ends))) << shown.toStdString();
    // An ellipsis appears exactly when the whole path is too wide. In FitsWhole the width equals
    // the path's own advance, so the comparison is false and no ellipsis may show.
    EXPECT_EQ(shown.contains(kEllipsis), metrics.horizontalAdvance(whole) > width) << shown.toStdString();
}

const char* const kTarget = "C:\\users\\someone\\AppData\\Roaming\\Pelmor\\経理データ.prj";

// The first five cases give one path different widths, the last three change the path.
// NotEvenTheName has empty ends, which match any text, so it checks just the width and the
// ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Widths, ElidePath,
    testing::Values(
        TElideCase {"FitsWhole", kTarget, [](const QFontMetrics& m) { return m.horizontalAdvance(U(kTarget)); },
                    kTarget, kTarget},
        TElideCase {"InHalfTheList", kTarget, [](const QFontMetrics&) { return 215; }, "C:\\users",
                    "\\Pelmor\\経理データ.prj"},
        TElideCase {"OnlyTheDriveAndName", kTarget,
                    [](const QFontMetrics& m) { return m.horizontalAdvance(U("C:\\…\\経理データ.prj")); }, "C:\\…\\",
                    "\\経理データ.prj"},
        TElideCase {"NameAfterAnEllipsis", kTarget,
                    [](const QFontMetrics& m) { return m.horizontalAdvance(U("…\\経理データ.prj")); }, "…\\",
                    "\\経理データ.prj"},
        TElideCase {"NotEvenTheName", kTarget, [](const QFontMetrics& m) { return m.horizontalAdvance(U("経理デ")); },
                    "", ""},
        // 表 ends in the byte of "\": no folder ends inside it.
        TElideCase {"ShiftJisNameWithA5CByte", "C:\\Program Files\\Pelmor\\Projects\\表.prj",
                    [](const QFontMetrics& m) { return m.horizontalAdvance(U("C:\\Program…\\表.prj")); }, "C:\\Pro",
                    "\\表.prj"},
        TElideCase {"UncPath", "\\\\server\\share\\backups\\old\\projects\\a.prj",
                    [](const QFontMetrics& m) { return m.horizontalAdvance(U("\\\\server\\share\\b…\\a.prj")); },
                    "\\\\server\\share\\", "\\a.prj"},
        TElideCase {"NoFoldersToDrop", "C:\\a-project-with-a-long-name.prj",
                    [](const QFontMetrics& m) { return m.horizontalAdvance(U("…a-project-with-a-long-name.prj")); },
                    "…", "a-project-with-a-long-name.prj"}),
    [](const auto& named) { return std::string(named.param.name); });

} // namespace
