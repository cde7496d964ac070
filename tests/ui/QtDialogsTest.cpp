/*
 * Drives real Qt dialogs raised through TQtDialogs and checks both what they show and what the
 * call gives back. The dialog calls block until the user is done, so a test first hands
 * TModalAnswerer a handler for the dialog type it expects, and only then makes the call. The
 * handler runs while the dialog is up, copies what it sees into the test's locals and closes the
 * dialog by click, key or reject; the assertions afterwards compare those copies. The open-file
 * tests build a temporary drive C: and compare Windows paths with the host paths behind them.
 */
#include "ui/QtDialogs.h"

#include "DialogTestSupport.h"
#include "support/TempPrefix.h"
#include "ui/Application.h"
#include "ui/OpenDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace {

// googletest finds PrintTo through the namespace of the value's type, so it has to stand in this
// unnamed namespace beside the case types. With it a failing TMessageCase is reported by its name;
// without it googletest would dump the object's bytes. The constraint keeps the overload away from
// types without a name member, such as TSeen.
template <typename TCase>
    requires requires(const TCase& c) { c.name; }
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sorting by x() gives the order the user sees, which QMessageBox::buttons() does not promise. The
// positions are meaningful once the box has been laid out, so call this from a handler, while the
// box is up. The texts keep their accelerator mark, as in はい(&Y).
QStringList ButtonTexts(const QMessageBox* box)
{
    // In the order they stand in the box, left to right.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QAbstractButton* b : buttons)
        texts << b->text();
    return texts;
}

// Compares the whole text, accelerator included, and gives null when no button matches. The
// callers pass the result straight on to a click, so the text asked for has to be one the box
// carries.
QAbstractButton* ButtonNamed(const QMessageBox* box, const char* text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

// What one dialog looked like, taken while it was up.
struct TSeen {
    QWidget* parent = nullptr;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Copies the values out, because the box is there for the handler and may be gone once the call
// returns. The initialiser fills TSeen by position, so a field added to the struct must be added
// here at the same place.
TSeen Look(QMessageBox* box)
{
    return {box->parentWidget(), box->windowTitle(), box->text(), box->icon(), ButtonTexts(box),
            box->defaultButton() ? box->defaultButton()->text() : QString()};
}

// Shared ground for the dialog tests: a visible owner window, the dialogs under test and the
// answerer that reacts to them. googletest builds a new fixture for each test, so handlers and
// counts do not carry over. Members are destroyed in reverse order, so the owner outlives the
// other two.
class QtDialogBoxes : public testing::Test {
protected:
    QtDialogBoxes()
    {
        owner.resize(300, 200);
        owner.show();
    }
    HWND Owner() { return WidgetHandle(&owner); }

    QWidget owner;
    TQtDialogs dialogs;
    TModalAnswerer answerer;
};

// ------------------------------------------------------------ message boxes

struct TMessageCase {
    const char* name;
    unsigned style;
    QMessageBox::Icon icon;
    QStringList buttons;
    const char* defaultButton;
    // How the box is answered: a button's text, or a key.
    const char* click;
    // Read only when click is null; rows that click put Qt::Key_unknown here to fill the place.
    Qt::Key key;
    int result;
};

class MessageBoxStyles : public QtDialogBoxes, public testing::WithParamInterface<TMessageCase> {};

// Traced for SecondIsDefault: MB_YESNO with MB_DEFBUTTON2 must show はい and いいえ in that order, with
// いいえ as the default. click is null, so Enter goes to the box, which presses its default button,
// and the call returns IDNO.
TEST_P(MessageBoxStyles, ShowTheStylesButtonsIconAndDefaultAndGiveTheAnswer)
{
    const TMessageCase& c = GetParam();
    TSeen seen;
    answerer.Next<QMessageBox>([&](QMessageBox* box) {
        seen = Look(box);
        if (c.click)
            QTest::mouseClick(ButtonNamed(box, c.click), Qt::LeftButton);
        else
            QTest::keyClick(box, c.key);
    });
    const int result = dialogs.MessageBox(Owner(), Ansi("一行目\r\n二行目"), Ansi("見出し"), c.style);
    // Stops here if no box came up: seen would still hold its initial values, and the comparisons
    // below would say nothing about a box.
    ASSERT_EQ(answerer.Answered(), 1);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(seen.parent, &owner);
    EXPECT_EQ(seen.title.toStdString(), "見出し");
    // The Windows line break CR LF in the argument arrives as a single LF in the Qt text.
    EXPECT_EQ(seen.text.toStdString(), "一行目\n二行目");
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.defaultButton.toStdString(), c.defaultButton);
}

// Compared character for character, here and in later tests. The table below repeats the texts as
// plain literals for click and defaultButton, so a change of wording has to reach both places.
const QString kYes = QString::fromUtf8("はい(&Y)");
const QString kNo = QString::fromUtf8("いいえ(&N)");
const QString kCancel = QString::fromUtf8("キャンセル");
const QString kOk = QStringLiteral("OK");

// What Esc means depends on the button set: with OK alone it gives IDOK, as in InformationEsc,
// while with a Cancel button beside it, as in WarningOkCancelEsc, it gives IDCANCEL. YesNoCancel
// carries no icon flag, so NoIcon is expected.
INSTANTIATE_TEST_SUITE_P(
    QtDialogBoxes, MessageBoxStyles,
    testing::Values(
        TMessageCase{"QuestionYes", MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, {kYes, kNo}, "はい(&Y)",
                     "はい(&Y)", Qt::Key_unknown, IDYES},
        TMessageCase{"QuestionNo", MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, {kYes, kNo}, "はい(&Y)",
                     "いいえ(&N)", Qt::Key_unknown, IDNO},
        TMessageCase{"SecondIsDefault", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question,
                     {kYes, kNo}, "いいえ(&N)", nullptr, Qt::Key_Return, IDNO},
        TMessageCase{"ErrorOk", MB_OK | MB_ICONERROR, QMessageBox::Critical, {kOk}, "OK", nullptr, Qt::Key_Return,
                     IDOK},
        TMessageCase{"InformationEsc", MB_OK | MB_ICONINFORMATION, QMessageBox::Information, {kOk}, "OK", nullptr,
                     Qt::Key_Escape, IDOK},
        TMessageCase{"WarningOkCancelEsc", MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Warning, {kOk, kCancel}, "OK",
                     nullptr, Qt::Key_Escape, IDCANCEL},
        TMessageCase{"YesNoCancel", MB_YESNOCANCEL, QMessageBox::NoIcon, {kYes, kNo, kCancel}, "はい(&Y)",
                     "キャンセル", Qt::Key_unknown, IDCANCEL}),
    [](const auto& named) { return std::string(named.param.name); });

// A box is as wide as its title (which the window manager writes larger,
// in bold, beside its buttons) and as each line of its text: no line wraps
// inside a word, as "保存 / されています" did.
TEST_F(QtDialogBoxes, ABoxShowsItsTitleAndEachLineWhole)
{
    struct TCase {
        const char* name;
        const char* caption;
        const char* text;
    };
    const TCase cases[] = {
        {"long title", "プロジェクトリスト設定ファイルの未検出", "プロジェクトリスト設定ファイルが見つかりません\r\n設定を確認して下さい"},
        {"long line", "移行の完了",
         "移行が完了しました\r\n移行内容がログ C:\\users\\someone\\AppData\\Roaming\\Pelmor\\tarvex.txt に保存されています"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        int boxWidth = 0;
        int labelWidth = 0;
        int labelHeight = 0;
        QFont font;
        // A fresh answerer for this row, so the count of 1 asserted below belongs to this row's
        // box and not to an earlier one.
        TModalAnswerer answer;
        answer.Next<QMessageBox>([&](QMessageBox* box) {
            QTest::qWait(20);   // layout requests come after the box is shown
            boxWidth = box->width();
            // Qt gives the text label of a message box this object name. Searching by it avoids
            // picking up the label that holds the icon.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            labelWidth = label->width();
            labelHeight = label->height();
            font = label->font();
            QTest::keyClick(box, Qt::Key_Return);
        });
        dialogs.MessageBox(Owner(), Ansi(c.text), Ansi(c.caption), MB_OK | MB_ICONERROR);
        ASSERT_EQ(answer.Answered(), 1);
        const QFontMetrics metrics(font);
        const QStringList lines = QString::fromUtf8(c.text).split(QStringLiteral("\r\n"));
        for (const QString& line : lines)
            EXPECT_GE(labelWidth, metrics.horizontalAdvance(line)) << line.toStdString();
        // Both rows have two lines, so the label must stay below three line spacings. A single
        // wrapped line would add a third and reach that limit.
        EXPECT_LT(labelHeight, (static_cast<int>(lines.size()) + 1) * metrics.lineSpacing()) << "no line wrapped";
        // The title is not drawn inside the box, so its width has to be estimated: bold type of 16
        // pixels, and 100 pixels more for what stands beside it.
        QFont titleFont(font);
        titleFont.setBold(true);
        titleFont.setPixelSize(16);
        EXPECT_GE(boxWidth, QFontMetrics(titleFont).horizontalAdvance(QString::fromUtf8(c.caption)) + 100);
    }
}

// An owner that is no live widget is never handed to Qt.
TEST_F(QtDialogBoxes, AMadeUpOwnerOwnsNothing)
{
    TSeen seen;
    answerer.Next<QMessageBox>([&](QMessageBox* box) {
        seen = Look(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The handle is a bare number that belongs to no widget. The box must come up without a parent
    // and still return its answer.
    EXPECT_EQ(dialogs.MessageBox(reinterpret_cast<HWND>(0x3A1), "text", "caption", MB_OK), IDOK);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(HandleWidget(reinterpret_cast<HWND>(0x3A1)), nullptr);
    EXPECT_EQ(HandleWidget(Owner()), &owner);
}

// ------------------------------------------------------------ input box

void Type(QWidget* widget, const char* utf8)
{
    // A QChar is one UTF-16 unit, so a character beyond U+FFFF, such as the emoji typed below,
    // arrives as two key events with half a surrogate pair in each. The key code stays unknown;
    // the event's text carries the character.
    for (QChar c : QString::fromUtf8(utf8))
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The limit counts Shift-JIS bytes, not characters. With a limit of 6, ab表c takes 1+1+2+1 = 5
// bytes; the emoji has no Shift-JIS form and is dropped; the next 表 would make 7 and is refused; d
// still fits and makes 6. The result is ab表cd.
TEST_F(QtDialogBoxes, TheInputBoxTakesWhatFitsInShiftJisAndItsLength)
{
    QString title, prompt, shown;
    QString afterTyping;
    answerer.Next<QDialog>([&](QDialog* dialog) {
        title = dialog->windowTitle();
        prompt = dialog->findChild<QLabel*>()->text();
        auto* edit = dialog->findChild<QLineEdit*>();
        shown = edit->text();
        // Typed over the selected old name: a double-byte character that
        // would pass the limit, and one without a Shift-JIS form, are refused.
        Type(edit, "ab表c\xF0\x9F\x98\x80表d");
        afterTyping = edit->text();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    AnsiString value = Ansi("旧名");
    ASSERT_TRUE(dialogs.InputQuery(Ansi("見出し"), Ansi("名前を指定してください"), value, 6));
    EXPECT_EQ(title.toStdString(), "見出し");
    EXPECT_EQ(prompt.toStdString(), "名前を指定してください");
    EXPECT_EQ(shown.toStdString(), "旧名");
    EXPECT_EQ(afterTyping.toStdString(), "ab表cd");
    EXPECT_EQ(value, Ansi("ab表cd"));

    // Cancel: false, the value as it was.
    answerer.Next<QDialog>([&](QDialog* dialog) {
        // Something is typed before Esc, so an input box that wrote keystrokes straight through to
        // value would be caught.
        Type(dialog->findChild<QLineEdit*>(), "x");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogs.InputQuery("c", "p", value, 255));
    EXPECT_EQ(value, Ansi("ab表cd"));

    // Left as it came, longer than the limit: cut without splitting a character.
    answerer.Next<QDialog>([&](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    // 表 takes two bytes in Shift-JIS, so the value has 6 bytes against a limit of 5. A cut after
    // byte 5 would leave half of the third character; the result keeps the two whole ones, 4
    // bytes.
    value = Ansi("表表表");
    ASSERT_TRUE(dialogs.InputQuery("c", "p", value, 5));
    EXPECT_EQ(value, Ansi("表表"));
}

// ------------------------------------------------------------ open-file dialog

class OpenFileDialog : public QtDialogBoxes {
protected:
    OpenFileDialog()
    {
        WriteHostFile(prefix.HostOfC("C:\\Pelmor\\_pelmor.prj"), "");
        WriteHostFile(prefix.HostOfC("C:\\Pelmor\\notes.txt"), "");
    }
    // The request the tests start from; a test that needs another start changes initialFile in its
    // own copy. The filter is in the Windows style, description and pattern in turn, parted by
    // bars, so it holds two filters here.
    TOpenFileRequest Request() const
    {
        TOpenFileRequest request;
        request.owner = WidgetHandle(const_cast<QWidget*>(&owner));
        request.title = Ansi("ファイルの指定");
        request.filter = Ansi("リスト(*.prj)|*.prj|全て(*.*)|*.*");
        request.initialFile = "C:\\Pelmor\\_pelmor.prj";
        request.options = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
        return request;
    }
    // Puts a name or path into the dialog's name field in place of the
    // file selected at the start, and presses Enter.
    static void Choose(QFileDialog* dialog, const QString& name)
    {
        // These are object names inside Qt's own file dialog, so the helper depends on that dialog
        // being used and not a native one of the platform. The ASSERTs below leave just this
        // helper, not the handler that called it.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(files, nullptr);
        // The dialog opens with a file selected; that selection is dropped so that the typed name
        // alone decides.
        files->clearSelection();
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TTempPrefix prefix;
};

TEST_F(OpenFileDialog, OpensOnTheGivenFileAndGivesTheChosenFilesWindowsPath)
{
    QString title, directory, name, filter;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QWidget* parent = nullptr;
    answerer.Next<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        filters = dialog->nameFilters();
        filter = dialog->selectedNameFilter();
        mode = dialog->fileMode();
        parent = dialog->parentWidget();
        Choose(dialog, QStringLiteral("notes.txt"));
    });
    const auto chosen = dialogs.OpenFile(Request());
    ASSERT_EQ(answerer.Answered(), 1);
    EXPECT_EQ(chosen, std::optional<AnsiString>("C:\\Pelmor\\notes.txt"));
    EXPECT_EQ(title.toStdString(), "ファイルの指定");
    EXPECT_EQ(directory.toStdString(), prefix.HostOfC("C:\\Pelmor"));
    EXPECT_EQ(name.toStdString(), "_pelmor.prj");
    // The descriptions as given; "*.*" stands for every file, dot or not.
    EXPECT_EQ(filters, QStringList({QString::fromUtf8("リスト(*.prj) (*.prj)"), QString::fromUtf8("全て(*.*) (*)")}));
    EXPECT_EQ(filter.toStdString(), "リスト(*.prj)") << "the first, shown without the patterns' tail";
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(parent, &owner);

    // Cancelled: nothing.
    answerer.Next<QFileDialog>([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.OpenFile(Request()), std::nullopt);
}

// Without a folder of the field's path to start in, the dialog starts in
// the program's folder on drive C:, or else in C:'s root; never in the
// folder the program was started from.
TEST_F(OpenFileDialog, StartsInTheProgramFolderOrDriveC)
{
    struct TCase {
        const char* name;
        const char* initialFile;
        bool programFolder;   // C:\Program Files\Pelmor exists
        const char* expected;
    };
    // The order of the rows matters: the program folder made for the third row stays in the
    // prefix, so the rows that need it absent come first.
    const TCase cases[] = {
        {"no field text, no program folder", "", false, "C:\\"},
        {"missing folder, no program folder", "C:\\Gone\\_pelmor.prj", false, "C:\\"},
        {"missing folder", "C:\\Gone\\_pelmor.prj", true, "C:\\Program Files\\Pelmor"},
        {"no field text", "", true, "C:\\Program Files\\Pelmor"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.programFolder)
            MakeHostDirs(prefix.HostOfC("C:\\Program Files\\Pelmor"));
        QString directory;
        answerer.Next<QFileDialog>([&](QFileDialog* dialog) {
            directory = dialog->directory().absolutePath();
            dialog->reject();
        });
        TOpenFileRequest request = Request();
        request.initialFile = c.initialFile;
        EXPECT_EQ(dialogs.OpenFile(request), std::nullopt);
        // Canonical paths have their links resolved, so two spellings of one folder compare equal.
        EXPECT_EQ(QDir(directory).canonicalPath(), QDir(QString::fromStdString(prefix.HostOfC(c.expected))).canonicalPath());
    }
}

// A Windows path typed into the name field chooses that file (matched
// without regard to case, as on Windows); a Windows folder opens there.
TEST_F(OpenFileDialog, TakesAWindowsPathTypedIntoTheNameField)
{
    struct TCase {
        const char* name;
        const char* typed;
        const char* chosen;
    };
    // The second row has blanks around the path and other capitals; the result comes back without
    // the blanks and in the spelling of the file on disk. In the third row the typed folder does
    // not finish the dialog but opens there, and a second name chooses the file.
    const TCase cases[] = {
        {"file", "C:\\Pelmor\\_pelmor.prj", "C:\\Pelmor\\_pelmor.prj"},
        {"other case, blanks around", "  c:\\PELMOR\\Notes.TXT ", "C:\\Pelmor\\notes.txt"},
        {"folder, then a name in it", "C:\\Pelmor", "C:\\Pelmor\\notes.txt"},
    };
    // Qt's dialog would take the text for a name in its folder and say there
    // is no such file.
    TModalAnswerer refusal;
    // Turns an unexpected message box into a test failure and closes it, so the run does not hang
    // on it. The handler registers itself again for a further box, which is why it is a named
    // std::function: a lambda held in an auto variable could not name itself.
    std::function<void(QMessageBox*)> refused = [&](QMessageBox* box) {
        ADD_FAILURE() << box->text().toStdString();
        box->reject();
        refusal.Next<QMessageBox>(refused);
    };
    refusal.Next<QMessageBox>(refused);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        answerer.Next<QFileDialog>([&](QFileDialog* dialog) {
            Choose(dialog, QString::fromUtf8(c.typed));
            if (dialog->isVisible()) {
                EXPECT_EQ(dialog->directory().absolutePath().toStdString(), prefix.HostOfC("C:\\Pelmor"));
                Choose(dialog, QStringLiteral("notes.txt"));
            }
        });
        TOpenFileRequest request = Request();
        // Without a start file the dialog does not begin in C:\Pelmor, so arriving there is due to
        // the typed path.
        request.initialFile.clear();
        EXPECT_EQ(dialogs.OpenFile(request), std::optional<AnsiString>(c.chosen));
    }
}

// The file list shows its details, each column as wide as its texts, and
// its sizes, types and dates the Japanese way.
TEST_F(OpenFileDialog, ListsTheFilesDetailsTheJapaneseWay)
{
    // 1500 bytes are about one and a half KB and must show as 2 KB: sizes are rounded up.
    WriteHostFile(prefix.HostOfC("C:\\Pelmor\\a.log"), std::string(1500, 'x'));
    WriteHostFile(prefix.HostOfC("C:\\Pelmor\\README"), "");
    MakeHostDirs(prefix.HostOfC("C:\\Pelmor\\Backup"));
    std::map<QString, QStringList> rows;   // name -> size, type, date
    bool wideEnough = false;
    answerer.Next<QFileDialog>([&](QFileDialog* dialog) {
        // The last filter takes in all files; the first, *.prj, would hide notes.txt, a.log and
        // README.
        dialog->selectNameFilter(dialog->nameFilters().last());
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(details->isVisible());
        const QAbstractItemModel* model = details->model();
        // Qt's file system model reads the folder in the background, so the rows are waited for:
        // two files from the fixture, two more and a folder from this test make 5.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(details->rootIndex()) == 5; }));
        for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
            const auto cell = [&](int column) { return model->index(row, column, details->rootIndex()).data().toString(); };
            rows[cell(0)] = {cell(1), cell(2), cell(3)};
        }
        wideEnough = true;
        // Column 0, the name, is left out. The cast is needed because QTreeView makes
        // sizeHintForColumn protected, while it is public in QAbstractItemView.
        for (int column = 1; column < 4; ++column)
            wideEnough = wideEnough && details->header()->sectionSize(column) >=
                                        static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column);
        dialog->reject();
    });
    dialogs.OpenFile(Request());
    ASSERT_EQ(answerer.Answered(), 1);
    EXPECT_TRUE(wideEnough);
    const std::map<QString, std::pair<const char*, const char*>> expected = {
        {QStringLiteral("_pelmor.prj"), {"0 KB", "PRJ ファイル"}},
        {QStringLiteral("notes.txt"), {"0 KB", "TXT ファイル"}},
        {QStringLiteral("a.log"), {"2 KB", "LOG ファイル"}},
        {QStringLiteral("README"), {"0 KB", "ファイル"}},
        {QStringLiteral("Backup"), {"", "ファイル フォルダー"}},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (const auto& [name, details] : expected) {
        SCOPED_TRACE(name.toStdString());
        // Checked before the lookups below, since operator[] would add an empty entry for a
        // missing name.
        ASSERT_EQ(rows.count(name), 1u);
        EXPECT_EQ(rows[name][0].toStdString(), details.first);
        EXPECT_EQ(rows[name][1].toStdString(), details.second);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$")).match(rows[name][2]).hasMatch())
            << rows[name][2].toStdString();
    }
}

// With Qt's Japanese texts, as the program starts, every word the dialog
// shows of its own is Japanese: labels, buttons and their tips, the
// column headers, the places beside the list.
TEST_F(OpenFileDialog, ShowsOnlyJapaneseWords)
{
    ASSERT_TRUE(InstallJapaneseQtTexts()) << "Qt's translations (qt6-translations-l10n) are not installed";
    QStringList words;
    answerer.Next<QFileDialog>([&](QFileDialog* dialog) {
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                words << label->text();
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible())
                words << button->text() << button->toolTip();
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        for (int column = 0; column < details->model()->columnCount(details->rootIndex()); ++column)
            words << details->model()->headerData(column, Qt::Horizontal).toString();
        if (auto* places = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar")))
            words << places->model()->index(0, 0).data().toString();   // the computer; the rest are folders
        dialog->reject();
    });
    dialogs.OpenFile(Request());
    ASSERT_EQ(answerer.Answered(), 1);
    ASSERT_FALSE(words.isEmpty());
    // An accelerator's letter is not a word.
    static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)|&"));
    // Two Latin letters in a row count as a word, so a lone letter passes. A button text such as
    // はい(&Y) first loses the whole (&Y) and leaves はい.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    for (QString word : words) {
        word.remove(accelerator);
        EXPECT_FALSE(word.contains(english)) << word.toStdString();
    }
}

// A file the program could not name by a Windows path is refused with a
// message saying why, and nothing is returned.
TEST_F(OpenFileDialog, RefusesAFileWithoutAWindowsPath)
{
    namespace fs = std::filesystem;
    const std::string emoji = prefix.HostOfC("C:\\Pelmor\\") + "\xF0\x9F\x98\x80.prj";
    WriteHostFile(emoji, "");
    // Beside the prefix and not inside it: the path is the root's own with a suffix. The test
    // therefore deletes this file itself at the end.
    const std::string outside = prefix.Root() + "-outside.prj";
    WriteHostFile(outside, "");
    struct TCase {
        const char* name;
        std::string hostPath;
        bool dropZ;
        const char* reason;
    };
    const TCase cases[] = {
        {"no Shift-JIS form", emoji, false, "シフト JIS で表せない文字"},
        {"on no drive", outside, true, "どのドライブにも含まれていない"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row takes away drive Z:, after which no drive leads to the outside file. The
        // drive stays gone, so a row that needs it would have to come earlier.
        if (c.dropZ)
            fs::remove(prefix.Root() + "/dosdevices/z:");
        QString refusal;
        answerer.Next<QFileDialog>([&](QFileDialog* dialog) {
            // The message box is a consequence of the name entered below, so its handler has to be
            // in place before Choose runs.
            answerer.Next<QMessageBox>([&](QMessageBox* box) {
                refusal = box->text();
                EXPECT_EQ(box->icon(), QMessageBox::Critical);
                QTest::keyClick(box, Qt::Key_Return);
            });
            Choose(dialog, QString::fromStdString(c.hostPath));
        });
        EXPECT_EQ(dialogs.OpenFile(Request()), std::nullopt);
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.reason))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QString::fromStdString(c.hostPath))) << refusal.toStdString();
    }
    std::error_code ec;
    fs::remove(outside, ec);
}

// ------------------------------------------------------------ the file operation's questions

TEST_F(QtDialogBoxes, TheReplaceQuestionOffersYesToAll)
{
    TSeen seen;
    answerer.Next<QMessageBox>([&](QMessageBox* box) {
        seen = Look(box);
        QTest::mouseClick(ButtonNamed(box, "すべて上書き(&A)"), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.ConfirmReplace(Owner(), Ansi("C:\\新\\a.prj"), Ansi("C:\\旧\\a.prj")), TReplaceAnswer::YesToAll);
    // A fourth button joins the usual three, between Yes and No, and has an answer of its own. Esc
    // stands for Cancel and not for No, which the second call checks.
    EXPECT_EQ(seen.buttons, QStringList({kYes, QString::fromUtf8("すべて上書き(&A)"), kNo, kCancel}));
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8("C:\\新\\a.prj")));
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8("C:\\旧\\a.prj")));
    EXPECT_EQ(seen.parent, &owner);

    answerer.Next<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.ConfirmReplace(Owner(), "t", "s"), TReplaceAnswer::Cancel);
}

// Enter alone agrees here, the opposite of the question about deleting for good.
TEST_F(QtDialogBoxes, TheMakeFolderQuestionNamesTheFolder)
{
    TSeen seen;
    answerer.Next<QMessageBox>([&](QMessageBox* box) {
        seen = Look(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_TRUE(dialogs.ConfirmMakeDir(Owner(), Ansi("C:\\新しいフォルダ")));
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8("C:\\新しいフォルダ")));
    EXPECT_EQ(seen.buttons, QStringList({kYes, kNo}));
}

// Deleting for good takes a deliberate Yes: Enter alone answers No.
TEST_F(QtDialogBoxes, DeletingForGoodDefaultsToNo)
{
    TSeen seen;
    answerer.Next<QMessageBox>([&](QMessageBox* box) {
        seen = Look(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(dialogs.ConfirmDeleteForGood(Owner(), Ansi("C:\\旧\\a.prj")));
    EXPECT_EQ(seen.defaultButton, kNo);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8("C:\\旧\\a.prj")));

    answerer.Next<QMessageBox>([](QMessageBox* box) { QTest::mouseClick(ButtonNamed(box, "はい(&Y)"), Qt::LeftButton); });
    EXPECT_TRUE(dialogs.ConfirmDeleteForGood(Owner(), "x"));
}

// The progress window does not block, so the test drives it directly, without the answerer.
// ProgressStep shows the file's name and returns whether to go on: true at first, false once the
// button has been clicked, so the caller learns of a cancel at its next step.
TEST_F(QtDialogBoxes, ProgressShowsTheFileAndTakesCancel)
{
    dialogs.ProgressBegin(Owner(), Ansi("コピー中"), 3);
    auto* progress = owner.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(dialogs.ProgressStep(Ansi("C:\\旧\\a.prj")));
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle().toStdString(), "コピー中");
    EXPECT_EQ(progress->labelText().toStdString(), "C:\\旧\\a.prj");
    EXPECT_EQ(progress->maximum(), 3);

    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(dialogs.ProgressStep(Ansi("C:\\旧\\b.prj")));
    dialogs.ProgressEnd();
    // The window is gone as soon as ProgressEnd returns; a deletion left to the event loop would
    // still be found here.
    EXPECT_EQ(owner.findChild<QProgressDialog*>(), nullptr);
}

} // namespace
