#include "ui/Main.h"

#include "support/ManualClock.h"
#include "host/HostCalls.h"
#include "platform/WinPath.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"
#include "ui/Application.h"
#include "ui/KWizard.h"
#include "ui/LabeledEdit.h"
#include "ui/PathElision.h"
#include "ui/ProgressPanel.h"
#include "ui/QtDialogs.h"
#include "ui/StdCtrls.h"
#include "ui/ZDnDListView.h"

#include "DialogTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <tuple>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the same namespace
// as the case types. The constraint limits it to types with a name member; other types keep
// GoogleTest's own printing.
template <typename TCase>
    requires requires(const TCase& c) { c.name; }
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.name;
}

// The trailing backslash is part of the value, because project names are appended to it directly.
const std::string kOld = "C:\\Program Files\\Pelmor\\";
const std::string kList = kOld + "_pelmor.prj";
const std::string kHeader = ";Pelmor for Windows 9x/NT Initilization File\r\n\r\n";

// The form's captions and messages are ANSI strings while the literals in this file are UTF-8.
// Comparing after this conversion also keeps failure output readable.
std::string U8(const AnsiString& ansi)
{
    return AnsiToUtf8Lenient(ansi);
}

// The default target folder contains the account name, so the expected path is built from the
// account running the tests and not from a fixed name. The fallback applies when the user id has
// no entry in the password database. The name is copied at once, as the record belongs to the C
// library.
std::string UserName()
{
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "user";
}

// The run ends the event loop with exit(0). Run the action inside the
// application's loop: the loop returns 0 when the action ended it, and
// kNotEnded when it did not.
constexpr int kNotEnded = 42;
int RunUntilExit(const std::function<void()>& action)
{
    // Both callbacks are bound to this object. When it is destroyed on return, a callback that has
    // not run yet is dropped, so it cannot end the event loop of a later call.
    QObject context;
    // The fallback exit is scheduled after action() has returned, not beside it. An action that
    // runs a nested loop of its own, as a modal box does, is therefore not cut off by kNotEnded.
    QTimer::singleShot(0, &context, [&] {
        action();
        QTimer::singleShot(0, &context, [] { QCoreApplication::exit(kNotEnded); });
    });
    return QApplication::exec();
}

// The window on a throwaway Wine prefix holding an old installation:
// three projects (one with a Shift-JIS name whose second byte is "\"),
// some sibling files, and the user's application-data folder.
class MainWindow : public testing::Test {
protected:
    // Builds the files first and the form last. Quitting on the last closed window is turned off
    // because that quit would also end the event loop with 0, the code RunUntilExit takes as a
    // finished run.
    MainWindow()
    {
        FreshThrowawayHome();
        QApplication::setQuitOnLastWindowClosed(false);
        // Ends with a backslash like kOld, so that target + "a.prj" is a full path both here and
        // in Plan.
        target = "C:\\users\\" + UserName() + "\\AppData\\Roaming\\Pelmor\\";
        PutList(kList, {"a.prj", "表.prj", "c.prj"});
        Put(kOld + "a.prj", "[Project]\r\nName=Alpha\r\n");
        Put(kOld + "a.log", "log of a");
        // The path is handed over in UTF-8, but the file's contents are written as bytes, so the
        // Japanese name inside has to be converted to Shift-JIS with Ansi.
        Put(kOld + "表.prj", "[Project]\r\nName=" + Ansi("表") + "\r\n");
        Put(kOld + "c.prj", "[Project]\r\nName=Gamma\r\n");
        // With the default target already there, runs into it need no entry in makeDirAnswers. The
        // test that aims at C:\Failing has to supply one.
        MakeHostDirs(prefix.HostOfC(target));
        form = std::make_unique<TfrmMain>();
    }
    ~MainWindow() override
    {
        // The form goes while quitting on the last closed window is still off. In the other order,
        // destroying a visible window could ask the application to quit and disturb the next test.
        form.reset();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // Writes the bytes unchanged, with no conversion of encoding or line ends. Callers give the
    // path in UTF-8 and contents in the form the program reads, with Ansi around Japanese text and
    // \r\n ends.
    void Put(const std::string& utf8WindowsPath, const std::string& bytes) const
    {
        WriteHostFile(prefix.HostOfC(utf8WindowsPath), bytes);
    }
    // A list file naming projects of the old folder, in this order.
    void PutList(const std::string& utf8WindowsPath, const std::vector<std::string>& names) const
    {
        // Each project is a key holding its full path, so "a.prj" gives the line C:\Program
        // Files\Pelmor\a.prj=1. The order of these lines is the order the tests expect on page 3.
        // The keys point into the old folder even when the list file itself is written elsewhere.
        std::string text = kHeader + "[Lists]\r\n";
        for (const std::string& name : names)
            text += Ansi(kOld + name) + "=1\r\n";
        Put(utf8WindowsPath, text);
    }
    // Returns the raw bytes, so text to be searched for in them must be converted with Ansi first.
    std::string Read(const std::string& utf8WindowsPath) const
    {
        return ReadHostFile(prefix.HostOfC(utf8WindowsPath));
    }

    // Waits until the window is active, because QApplication::focusWidget() gives nothing useful
    // before that and many tests check it or send keys to it. A failing ASSERT in a helper like
    // this one returns from the helper alone; the test body carries on.
    void Show()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The press and release are delivered before this returns, so a test can check the new page on
    // the next line. An accelerator needs a wait instead, since the button is held down for a
    // moment.
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void Next() { Click(form->KWizard1->ButtonNext()); }
    void Back() { Click(form->KWizard1->ButtonBack()); }
    TKWizardCustomPage* Active() const { return form->KWizard1->ActivePage(); }

    // Expects the window to be on page 1. Entering page 2 refills the target field, so a test that
    // wants another target must walk the pages itself and set the field after arriving there. The
    // origin must name a readable list file, otherwise Next stays on page 2 and the assertion
    // fails.
    void ToPage3(const std::string& origin = kList)
    {
        Next();
        form->edtOriginFile->setText(QString::fromStdString(origin));
        Next();
        ASSERT_EQ(Active(), form->KWizardInteriorPage3);
    }

    // The rows as the list shows them, in UTF-8.
    std::vector<std::pair<std::string, std::string>> Rows() const
    {
        // Reads the items of the list control itself, so a row moved by the user shows up here in
        // its new place. The first column is the item's caption and the second its first subitem,
        // which each row must have.
        std::vector<std::pair<std::string, std::string>> rows;
        const TListItems& items = form->ZDnDListView1->Items();
        for (int i = 0; i < items.Count(); ++i)
            rows.emplace_back(U8(items[i]->Caption()), U8(items[i]->SubItems()[0]));
        return rows;
    }
    // Gives the rows expected for these projects of the old folder. The folder is joined to the
    // name as it is, so it must end with a backslash: Plan("C:\\New\\", {"a.prj"}) holds the
    // single pair of kOld + "a.prj" and C:\New\a.prj.
    std::vector<std::pair<std::string, std::string>> Plan(const std::string& folder,
                                                          const std::vector<std::string>& names) const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const std::string& name : names)
            rows.emplace_back(kOld + name, folder + name);
        return rows;
    }

    // Checks one recorded message box, counted from 0 since the messages were last cleared. The
    // index is asserted first, so too few messages give a failure and not a read past the end.
    void ExpectMessage(std::size_t i, const char* text, const char* caption, unsigned style) const
    {
        ASSERT_LT(i, dialogs.messages.size());
        EXPECT_EQ(dialogs.messages[i].owner, form->Handle());
        EXPECT_EQ(U8(dialogs.messages[i].text), text);
        EXPECT_EQ(U8(dialogs.messages[i].caption), caption);
        EXPECT_EQ(dialogs.messages[i].style, style);
    }

    // The form is declared after the prefix and the dialogs it works with. Members are destroyed
    // in reverse order, so this order also keeps both alive for as long as the form.
    TTempPrefix prefix;
    // Answers are used in the order they are queued, one for each box. The list of messages keeps
    // growing until a test clears it, which is why loops over cases clear it at the start of each
    // round.
    TScriptedDialogs dialogs;
    std::string target;   // the default target folder, as the field shows it
    std::unique_ptr<TfrmMain> form;
};

// Message texts are compared in full, including the \r\n between their lines.
constexpr const char* kCloseText = "移行は完了していません\r\n終了してよろしいですか？";
constexpr const char* kMissingText = "プロジェクトリスト設定ファイルが見つかりません\r\n設定を確認して下さい";

// ------------------------------------------------------------ the window

TEST_F(MainWindow, StartsOnTheNotesWithItsSettings)
{
    Show();
    EXPECT_EQ(form->windowTitle().toStdString(), "Pelmor v1.70 移行ツール");
    EXPECT_EQ(form->size(), QSize(533, 364));
    EXPECT_EQ(form->minimumSize(), QSize(533, 364)) << "never smaller";
    EXPECT_GT(form->maximumWidth(), 533) << "but it may grow";
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    // A Japanese Gothic at 12 pixels, for every control.
    const QFontInfo info(form->font());
    EXPECT_TRUE(QStringList({"MS UI Gothic", "IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}).contains(info.family()))
        << info.family().toStdString();
    EXPECT_EQ(form->font().pixelSize(), 12);
    EXPECT_EQ(form->edtOriginFile->font(), form->font());
    EXPECT_EQ(QFontInfo(form->KWizardInteriorPage1->TitleLabel()->font()).family(), info.family());

    EXPECT_EQ(Active(), form->KWizardInteriorPage1);
    EXPECT_EQ(QApplication::focusWidget(), form->Memo1);
    EXPECT_FALSE(form->KWizard1->ButtonBack()->isEnabled());
    EXPECT_TRUE(form->edtOriginFile->text().isEmpty());
    EXPECT_TRUE(form->edtTarget->text().isEmpty());
    EXPECT_FALSE(form->edtTarget->isEnabled());
    EXPECT_FALSE(form->edtTarget->EditLabel()->isEnabled()) << "the label is dimmed with its edit";
    EXPECT_FALSE(form->chkChangeLocation->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());

    // The notes can be read, not changed.
    EXPECT_TRUE(form->Memo1->isReadOnly());
    QTest::keyClicks(form->Memo1, "x");
    const QString notes = form->Memo1->toPlainText();
    EXPECT_TRUE(notes.startsWith(QString::fromUtf8("【仕様変更による設定情報の保存場所】\n\n")));
    for (const char* line : {"\n・プロジェクトの設定やプロジェクトリストは Doc&Set 以下(各ユーザ別)\n・動作の設定はレジストリ(各ユーザ別)\n",
                             "\n\n【全ユーザへの注意事項】\n\n", "\n\n【複数ユーザで利用時の注意事項】\n\n"})
        EXPECT_TRUE(notes.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    EXPECT_EQ(U8(form->opdProjectList.Title), "プロジェクトリスト設定ファイルの指定");
    EXPECT_EQ(U8(form->opdProjectList.Filter), "プロジェクトリスト設定ファイル(*.prj)|*.prj|全てのファイル(*.*)|*.*");
    EXPECT_EQ(form->opdProjectList.Options, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING);
    EXPECT_EQ(FileOpFlagWord(form->floOpe->Options()), 0x00C5);
    EXPECT_EQ(U8(form->floOpe->Title()), "プロジェクトファイルの移行");

    TZDnDListView* list = form->ZDnDListView1;
    EXPECT_EQ(list->TimerInterval(), 150);
    EXPECT_TRUE(list->AcceptDnD());
    EXPECT_EQ(list->DnDThreshold(), 0);
    EXPECT_FALSE(list->OnDnDSuccess());
    ASSERT_EQ(list->Columns().Count(), 2);
    EXPECT_EQ(U8(list->Columns()[0]->Caption()), "移行元プロジェクトファイル");
    EXPECT_EQ(U8(list->Columns()[1]->Caption()), "移行先プロジェクトファイル");
    EXPECT_TRUE(list->Columns()[0]->AutoSize());
    EXPECT_TRUE(list->Columns()[1]->AutoSize());
}

// Every control on its page at its place; labels that size themselves to
// their text start at their place and show all of it.
TEST_F(MainWindow, ControlsStandWhereTheLayoutPutsThem)
{
    Show();
    // Page 3 is in front from here on, yet the controls of all three pages are measured.
    // Coordinates are relative to each control's own page, so it does not matter which page is
    // visible.
    ToPage3();   // labels take their text's size when first shown
    TfrmMain& f = *form;
    struct TPlace {
        const char* name;
        QWidget* widget;
        QWidget* page;
        QRect bounds;   // an empty size: the label sizes itself
        const char* text;
    };
    // A width and height of 0 mark a label that sizes itself, and a top of 0 on such a label means
    // that its height on the page is checked further down. For edtOriginFile at y 152, the label's
    // bottom() must then be 148, as 148 + 1 + 3 = 152. Next and Finish have the same rectangle
    // because they take each other's place: on page 3 Finish is visible and Next is not.
    const TPlace places[] = {
        {"Label1", f.Label1, f.KWizardInteriorPage1, {24, 88, 0, 0}, "事前に以下の注意点をよくご確認願います！"},
        {"Memo1", f.Memo1, f.KWizardInteriorPage1, {24, 112, 489, 193}, nullptr},

        {"edtOriginFile", f.edtOriginFile, f.KWizardInteriorPage2, {40, 152, 393, 20}, nullptr},
        {"edtOriginFile.label", f.edtOriginFile->EditLabel(), f.KWizardInteriorPage2, {40, 0, 0, 0},
         "移行元プロジェクトリストファイル(&F):"},
        {"chkChangeLocation", f.chkChangeLocation, f.KWizardInteriorPage2, {232, 182, 201, 17},
         "移行先フォルダを変更する(&A)"},
        {"edtTarget", f.edtTarget, f.KWizardInteriorPage2, {40, 200, 393, 20}, nullptr},
        {"edtTarget.label", f.edtTarget->EditLabel(), f.KWizardInteriorPage2, {40, 0, 0, 0},
         "ユーザ固有移行先フォルダ(&U):"},
        {"CheckBox2", f.CheckBox2, f.KWizardInteriorPage2, {40, 240, 329, 17},
         "移行後，移行元の不要な設定ファイルを全て削除する(&D)"},
        {"Button1", f.Button1, f.KWizardInteriorPage2, {440, 152, 17, 17}, "..."},

        {"Label4", f.Label4, f.KWizardInteriorPage3, {36, 84, 0, 0},
         "プロジェクトファイルの移行詳細:  (* 以下の順番でプロジェクトタブに表示されます *)"},
        {"ZDnDListView1", f.ZDnDListView1, f.KWizardInteriorPage3, {32, 104, 465, 181}, nullptr},
        {"Label5", f.Label5, f.KWizardInteriorPage3, {32, 296, 0, 0},
         "作業が完了しましたら，[完了] をクリックして下さい。移行作業を開始します。"},
        {"Back", f.KWizard1->ButtonBack(), f.KWizard1, {272, 331, 80, 25}, "< 戻る(&B)"},
        {"Next", f.KWizard1->ButtonNext(), f.KWizard1, {353, 331, 80, 25}, "次へ(&N) >"},
        {"Finish", f.KWizard1->ButtonFinish(), f.KWizard1, {353, 331, 80, 25}, "完了(&F)"},
        {"Cancel", f.KWizard1->ButtonCancel(), f.KWizard1, {444, 331, 80, 25}, "キャンセル"},
    };
    for (const TPlace& p : places) {
        SCOPED_TRACE(p.name);
        // Checked before the geometry, because the expected coordinates mean something only inside
        // the right parent.
        EXPECT_EQ(p.widget->parentWidget(), p.page);
        const QRect g = p.widget->geometry();
        // QRect::isEmpty() is true when the width or height is 0 or less, so the entries with {x,
        // y, 0, 0} take this branch.
        if (p.bounds.isEmpty()) {
            EXPECT_EQ(g.left(), p.bounds.left());
            if (p.bounds.top() != 0) {
                EXPECT_EQ(g.top(), p.bounds.top());
            }
            // Compared with at least the size hint, since the real width depends on the font at
            // hand.
            EXPECT_GE(g.width(), p.widget->sizeHint().width()) << "the whole text shows";
        } else {
            EXPECT_EQ(g, p.bounds);
        }
        if (p.text) {
            QString text;
            // Labels and buttons share no base class with text(), so the type is found at run
            // time. A widget of another kind given an expected text would compare as empty and
            // fail.
            if (auto* label = qobject_cast<QLabel*>(p.widget))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(p.widget))
                text = button->text();
            EXPECT_EQ(text.toStdString(), p.text);
        }
    }
    // The labelled edits' labels stand 3 pixels above them.
    for (TLabeledEdit* edit : {f.edtOriginFile, f.edtTarget})
        EXPECT_EQ(edit->EditLabel()->geometry().bottom() + 1 + 3, edit->y());
    // The two fixed labels wrap their text; where the font at hand needs
    // more lines than the given height holds, they grow downwards to show
    // all of it, clear of the controls below.
    for (auto [label, bounds, below] : {std::tuple{f.Label3, QRect(16, 80, 481, 41), f.edtOriginFile->EditLabel()->y()},
                                        std::tuple{f.Label2, QRect(64, 264, 433, 49), 322}}) {
        SCOPED_TRACE(label->text().left(10).toStdString());
        EXPECT_TRUE(label->wordWrap());
        const QRect g = label->geometry();
        EXPECT_EQ(g.topLeft(), bounds.topLeft());
        EXPECT_EQ(g.width(), bounds.width());
        // At the given width the label takes the larger of its designed height and the height its
        // wrapped text needs. If the text of Label3 fits in 41 pixels, the height stays 41; if it
        // needs 48, the label must be 48 high.
        EXPECT_EQ(g.height(), std::max(bounds.height(), label->heightForWidth(bounds.width())));
        // QRect::bottom() is the last row inside the rectangle. Label2 at its designed height ends
        // at 264 + 49 - 1 = 312, below the limit of 322, which is the height of the page.
        EXPECT_LT(g.bottom(), below);
    }
    EXPECT_EQ(f.Label2->text().toStdString(),
              "※万が一移行に失敗した時でも削除してしまいます。安全のため，移行が正常にできたことを確認してから再度このツールを"
              "実行して削除することをお勧めします。\n"
              "※複数ユーザでご利用頂いている環境では，各ユーザに移行作業が終わってから消すようにして下さい。");

    // The pages fill the wizard above the button row.
    EXPECT_EQ(f.KWizard1->geometry(), QRect(0, 0, 533, 364));
    // The pages are 322 pixels high in a window of 364, which leaves 42 for the row of buttons
    // that starts at y 331.
    for (TKWizardInteriorPage* page : {f.KWizardInteriorPage1, f.KWizardInteriorPage2, f.KWizardInteriorPage3})
        EXPECT_EQ(page->geometry(), QRect(0, 0, 533, 322));
    const struct {
        TKWizardInteriorPage* page;
        const char* title;
        const char* subtitle;
    } headers[] = {
        {f.KWizardInteriorPage1, "Pelmor v1.70 移行ツール",
         "このツールは，v1.62 以前をご利用のユーザの方に v1.70 以降の仕様に適合するよう，設定ファイルを移動し再設定を"
         "サポートするソフトウエアです。"},
        {f.KWizardInteriorPage2, "移行の設定", "プロジェクトの移行の設定と実行を行います。"},
        {f.KWizardInteriorPage3, "移行の確認と実行",
         "移行の内容を確認します。プロジェクトタブに表示される順番をドラッグアンドドロップで設定することもできます(旧バージョ"
         "ンでの順番は移行時に破棄されます)が，後で Pelmor 内で行うこともできます。"},
    };
    for (const auto& h : headers) {
        EXPECT_EQ(h.page->HeaderTitle().toStdString(), h.title);
        EXPECT_EQ(h.page->HeaderSubtitle().toStdString(), h.subtitle);
    }
}

// Made larger, the window gives the room to the notes and the list; the
// buttons stay at the bottom right, the line below the list under it, and
// the columns keep their parts of the list's width. Back at its smallest,
// everything stands where it stood.
TEST_F(MainWindow, TheWindowGrowsAndTheListWithIt)
{
    Show();
    ToPage3();
    TfrmMain& f = *form;
    TZDnDListView* list = f.ZDnDListView1;
    QHeaderView* header = list->header();
    header->resizeSection(0, header->sectionSize(0) + 60);
    const double firstPart = double(header->sectionSize(0)) / list->viewport()->width();

    f.resize(833, 564);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.KWizard1->width() == 833; }));
    EXPECT_EQ(f.KWizard1->geometry(), QRect(0, 0, 833, 564));
    EXPECT_EQ(f.KWizardInteriorPage3->geometry(), QRect(0, 0, 833, 522));
    EXPECT_EQ(list->geometry(), QRect(32, 104, 765, 381));
    EXPECT_EQ(f.Label5->pos(), QPoint(32, 496));
    EXPECT_EQ(f.pnlProgress->geometry(), QRect(32, 489, 765, 30));
    EXPECT_EQ(f.KWizard1->ButtonFinish()->geometry(), QRect(653, 531, 80, 25));
    EXPECT_EQ(f.KWizard1->ButtonCancel()->geometry(), QRect(744, 531, 80, 25));
    EXPECT_EQ(f.KWizardInteriorPage3->HeaderBand()->width(), 833);
    EXPECT_NEAR(double(header->sectionSize(0)) / list->viewport()->width(), firstPart, 0.01);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), list->viewport()->width());
    Back();
    EXPECT_EQ(f.edtOriginFile->geometry(), QRect(40, 152, 393, 20)) << "page 2 keeps its layout";
    Back();
    EXPECT_EQ(f.Memo1->geometry(), QRect(24, 112, 789, 393));

    f.resize(300, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.KWizard1->width() == 533; }));
    EXPECT_EQ(f.size(), QSize(533, 364)) << "never smaller than the layout";
    EXPECT_EQ(f.KWizard1->ButtonNext()->geometry(), QRect(353, 331, 80, 25));
    EXPECT_EQ(f.Memo1->geometry(), QRect(24, 112, 489, 193));
    Next();
    Next();
    EXPECT_EQ(list->geometry(), QRect(32, 104, 465, 181));
    EXPECT_EQ(f.Label5->pos(), QPoint(32, 296));
}

// Tab walks each page's controls in their order, then the buttons; the
// accelerators reach the fields and buttons.
TEST_F(MainWindow, TheKeyboardReachesEveryControl)
{
    Show();
    TfrmMain& f = *form;
    const std::vector<QWidget*> order = {f.Memo1,
                                         f.edtOriginFile,
                                         f.Button1,
                                         f.chkChangeLocation,
                                         f.edtTarget,
                                         f.CheckBox2,
                                         f.ZDnDListView1,
                                         f.KWizard1->ButtonBack(),
                                         f.KWizard1->ButtonNext(),
                                         f.KWizard1->ButtonFinish(),
                                         f.KWizard1->ButtonCancel()};
    std::vector<QWidget*> seen;
    for (QWidget* w = f.Memo1; seen.size() < order.size(); w = w->nextInFocusChain())
        if (std::find(order.begin(), order.end(), w) != order.end())
            seen.push_back(w);
    EXPECT_EQ(seen, order);

    QTest::keyClick(f.Memo1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.KWizard1->ButtonNext()) << "Back is disabled on page 1";

    // A button's accelerator presses it the way a click would, shown
    // pressed for a moment first; the page changes when it comes up.
    const auto alt = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); };
    alt(Qt::Key_N);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Active() == f.KWizardInteriorPage2; }));
    EXPECT_EQ(QApplication::focusWidget(), f.edtOriginFile);
    QTest::keyClick(f.edtOriginFile, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.Button1) << "\"...\" right after the field it fills";
    QTest::keyClick(f.Button1, Qt::Key_Backtab);
    alt(Qt::Key_A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.chkChangeLocation->isChecked(); }));
    EXPECT_TRUE(f.edtTarget->isEnabled());
    alt(Qt::Key_U);
    EXPECT_EQ(QApplication::focusWidget(), f.edtTarget);
    alt(Qt::Key_F);
    EXPECT_EQ(QApplication::focusWidget(), f.edtOriginFile);
    alt(Qt::Key_D);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.CheckBox2->isChecked(); }));
    alt(Qt::Key_B);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Active() == f.KWizardInteriorPage1; }));
}

// Enter in the notes stays there, as in any multi-line text; Next is
// reached by its key, by Tab and Enter, or by a click.
TEST_F(MainWindow, EnterInTheNotesDoesNotTurnThePage)
{
    Show();
    ASSERT_EQ(QApplication::focusWidget(), form->Memo1);
    // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter, so
    // both are tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(form->Memo1, key);
        EXPECT_EQ(Active(), form->KWizardInteriorPage1);
        EXPECT_EQ(QApplication::focusWidget(), form->Memo1);
    }
    QTest::keyClick(form->Memo1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->KWizard1->ButtonNext());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Active(), form->KWizardInteriorPage2);
}

// On page 3 Enter presses Finish, the default button there, from the list
// as from anywhere that does not take Enter itself.
TEST_F(MainWindow, EnterOnPageThreePressesFinish)
{
    Show();
    ToPage3();
    ASSERT_EQ(QApplication::focusWidget(), form->ZDnDListView1);
    EXPECT_TRUE(form->KWizard1->ButtonFinish()->isDefault());
    dialogs.messageAnswers = {IDNO};
    EXPECT_EQ(RunUntilExit([&] { QTest::keyClick(form->ZDnDListView1, Qt::Key_Return); }), kNotEnded);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    ExpectMessage(0, "以上の設定で移行してよろしいですか？", "移行の確認", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(Active(), form->KWizardInteriorPage3);
}

// With the focus, the notes show a focus frame, as the fields do.
TEST_F(MainWindow, TheFocusedNotesShowAFocusFrame)
{
    Show();
    ASSERT_EQ(QApplication::focusWidget(), form->Memo1);
    const QImage focused = form->Memo1->grab().toImage();
    QTest::keyClick(form->Memo1, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), form->Memo1);
    const QImage unfocused = form->Memo1->grab().toImage();
    ASSERT_EQ(focused.size(), unfocused.size());
    // The frame: the memo's outer two pixels, all the way round (inside,
    // the text cursor comes and goes with the focus).
    int ring = 0;
    int changed = 0;
    const int w = focused.width();
    const int h = focused.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
                ++ring;
                changed += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
            }
    EXPECT_GT(changed, ring / 3);
}

// A screen reader finds a dialog named by the title, and controls named in
// words: "..." for what it does, the notes, and no accelerator marks.
TEST_F(MainWindow, AssistiveTechnologyReadsNamesWithoutMarks)
{
    Show();
    TfrmMain& f = *form;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&f);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Pelmor v1.70 移行ツール");

    const struct {
        const char* name;
        QWidget* control;
        const char* spoken;
    } named[] = {
        {"Button1", f.Button1, "参照"},
        {"Memo1", f.Memo1, "注意点"},
        {"edtOriginFile", f.edtOriginFile, "移行元プロジェクトリストファイル"},
        {"edtTarget", f.edtTarget, "ユーザ固有移行先フォルダ"},
        {"chkChangeLocation", f.chkChangeLocation, "移行先フォルダを変更する"},
        {"CheckBox2", f.CheckBox2, "移行後，移行元の不要な設定ファイルを全て削除する"},
        {"Back", f.KWizard1->ButtonBack(), "戻る"},
        {"Next", f.KWizard1->ButtonNext(), "次へ"},
        {"Finish", f.KWizard1->ButtonFinish(), "完了"},
        {"Cancel", f.KWizard1->ButtonCancel(), "キャンセル"},
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n.name);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(n.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text(QAccessible::Name).toStdString(), n.spoken);
    }
    // Nowhere an accelerator mark.
    static const QRegularExpression mark(QStringLiteral("\\([A-Za-z]\\)|&"));
    for (QWidget* w : f.findChildren<QWidget*>()) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(w);
        if (!control)
            continue;
        const QString name = control->text(QAccessible::Name);
        EXPECT_FALSE(name.contains(mark)) << w->metaObject()->className() << ": " << name.toStdString();
    }
}

// ------------------------------------------------------------ page 2

TEST_F(MainWindow, EnteringPageTwoPutsTheDefaultFolderThereEveryTime)
{
    Show();
    Next();
    ASSERT_EQ(Active(), form->KWizardInteriorPage2);
    // The field was empty on page 1, so this text comes from entering the page.
    EXPECT_EQ(form->edtTarget->text().toStdString(), target);
    EXPECT_EQ(QApplication::focusWidget(), form->edtOriginFile);

    // Changed by the user, then Back and Next: the default again, and the
    // field stays enabled while the switch stays ticked.
    Click(form->chkChangeLocation);
    // Differs from the default in drive and folder and has no final backslash, so a field that was
    // refilled cannot be mistaken for one that was left alone.
    form->edtTarget->setText(QStringLiteral("D:\\elsewhere"));
    Back();
    EXPECT_EQ(form->edtTarget->text().toStdString(), "D:\\elsewhere") << "Back changes no field";
    Next();
    EXPECT_EQ(form->edtTarget->text().toStdString(), target);
    EXPECT_TRUE(form->chkChangeLocation->isChecked());
    EXPECT_TRUE(form->edtTarget->isEnabled());
}

// Follows the switch through on and off and then into the plan. The text of the field survives
// both changes and is what page 3 uses, even though the switch is off by then.
TEST_F(MainWindow, TheSwitchEnablesTheTargetAndLeavesItsText)
{
    Show();
    Next();
    Click(form->chkChangeLocation);
    EXPECT_TRUE(form->edtTarget->isEnabled());
    EXPECT_TRUE(form->edtTarget->EditLabel()->isEnabled());
    EXPECT_EQ(form->edtTarget->text().toStdString(), target) << "enabling changes no text";
    form->edtTarget->setText(QStringLiteral("C:\\New\\"));
    Click(form->chkChangeLocation);
    EXPECT_FALSE(form->edtTarget->isEnabled());
    EXPECT_FALSE(form->edtTarget->EditLabel()->isEnabled());
    EXPECT_EQ(form->edtTarget->text().toStdString(), "C:\\New\\");

    // Page 3 plans into the edited folder.
    form->edtOriginFile->setText(QString::fromStdString(kList));
    // The switch was turned off again above, yet the plan goes to C:\New\. The page reads the text
    // of the field, whether or not the field is enabled.
    Next();
    EXPECT_EQ(Rows(), Plan("C:\\New\\", {"a.prj", "表.prj", "c.prj"}));
}

// ------------------------------------------------------------ page 3

TEST_F(MainWindow, PageThreeShowsThePlanInTheListsOrder)
{
    Show();
    ToPage3();
    EXPECT_EQ(Rows(), Plan(target, {"a.prj", "表.prj", "c.prj"}));
    EXPECT_EQ(QApplication::focusWidget(), form->ZDnDListView1);
    EXPECT_TRUE(form->KWizard1->ButtonFinish()->isVisible());
    EXPECT_FALSE(form->KWizard1->ButtonNext()->isVisible());
    // The list could be read completely, so no box came up; the next test covers the case where
    // one does.
    EXPECT_TRUE(dialogs.messages.empty());
}

// A list longer than its keys can be read: one box says how many of its
// projects can be migrated, and the page shows those, none cut short.
TEST_F(MainWindow, PageThreeTellsOfProjectsTheListCannotGive)
{
    std::vector<std::string> names;
    // Counting from 1000 to 1599 gives names of equal length, so the number of keys that fit
    // follows from a simple division.
    for (int i = 0; i < 600; ++i)
        names.push_back("a-long-project-name-" + std::to_string(1000 + i) + ".prj");
    PutList(kList, names);
    // The box comes up during Next, so its answer has to be queued before the walk to page 3.
    dialogs.messageAnswers = {IDOK};
    Show();
    ToPage3();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(U8(dialogs.messages[0].caption), "プロジェクトリストの読み込み");
    const std::string text = U8(dialogs.messages[0].text);
    // The spaces around the number keep it from matching as part of a longer one.
    EXPECT_NE(text.find(" 600 "), std::string::npos) << text;
    // Each key is followed by a zero byte; the 16,384 bytes keep two for the end.
    const std::size_t whole = (16384 - 2) / (kOld.size() + names[0].size() + 1);
    // The folder has 24 characters and each name 28, so with the zero byte a key takes 53 bytes.
    // 16382 / 53 gives 309 whole keys, which fill 16377 bytes; the next would need 16430. The
    // message must therefore name both 600 and 309.
    EXPECT_NE(text.find(" " + std::to_string(whole) + " "), std::string::npos) << text;
    // Cuts the expected names to those 309. Rows must then match exactly, so a shortened last path
    // would also fail the test.
    names.resize(whole);
    EXPECT_EQ(Rows(), Plan(target, names));
}

// Every time page 3 comes up, the list shows its first rows with the first
// one selected and focused, so Alt+Down moves it at once; also after Back and
// Next left it scrolled down with another row selected.
TEST_F(MainWindow, PageThreeOpensOnItsFirstRowSelected)
{
    std::vector<std::string> names;
    // Thirty rows, named p100.prj to p129.prj, are enough for the list to scroll; with a few rows
    // the check of the top position would prove nothing.
    for (int i = 0; i < 30; ++i)
        names.push_back("p" + std::to_string(100 + i) + ".prj");
    PutList(kList, names);
    Show();
    TZDnDListView* list = form->ZDnDListView1;
    const auto expectFirstRowUp = [&] {
        ASSERT_EQ(Active(), form->KWizardInteriorPage3);
        ASSERT_EQ(list->Items().Count(), 30);
        // The item under a point close to the upper left corner is the topmost visible one, so
        // this holds only when the list is scrolled right up.
        EXPECT_EQ(list->GetItemAt(2, 2), list->Items()[0]) << "scrolled to the top";
        EXPECT_EQ(list->Selected(), list->Items()[0]);
        EXPECT_EQ(list->ItemFocused(), list->Items()[0]);
        EXPECT_EQ(QApplication::focusWidget(), list);
    };
    ToPage3();
    expectFirstRowUp();

    list->scrollToBottom();
    // The selected and the focused row are two separate states of the list, and both are moved
    // away from the first row so that page 3 has to reset both.
    list->SetSelected(list->Items()[25]);
    list->SetItemFocused(list->Items()[25]);
    Back();
    Next();
    expectFirstRowUp();

    // The key moves the selected row, p100.prj, one place down without any click before it, so
    // p101.prj comes first.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Rows()[0].first, kOld + "p101.prj");
    EXPECT_EQ(Rows()[1].first, kOld + "p100.prj");
}

// Paths wider than their column keep the drive and the file name in sight;
// the full texts stay in the tooltips, and assistive technology reads a row
// as both full paths.
TEST_F(MainWindow, PageThreeShowsEachPathsDriveAndFileName)
{
    const std::string name = "経理データのバックアップ.prj";
    // Long enough, with the folder names and the Japanese file name, to be wider than half the
    // list.
    const std::string origin = "C:\\Program Files\\Old Versions\\Pelmor 1.62\\Projects\\" + name;
    // The key is written by hand, since PutList would put the old folder in front of the name.
    Put("C:\\Lists\\_pelmor.prj", kHeader + "[Lists]\r\n" + Ansi(origin) + "=1\r\n");
    Show();
    ToPage3("C:\\Lists\\_pelmor.prj");
    TZDnDListView* list = form->ZDnDListView1;
    // The items hold the full paths. Shortening happens when a cell is drawn, so it does not
    // change what a migration would use.
    ASSERT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>> {{origin, target + name}}));
    auto* delegate = qobject_cast<TPathItemDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    TListItem* row = list->Items()[0];
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        const QModelIndex index = list->model()->index(0, column);
        // Sets up the cell's rectangle and font the way the view does for painting, so that
        // ShownText shortens for the real column width.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(index);
        option.font = list->font();
        option.fontMetrics = QFontMetrics(option.font);
        const QString shown = delegate->ShownText(option, index);
        EXPECT_NE(shown, row->text(column)) << "too long for half the list";
        EXPECT_TRUE(shown.startsWith(QStringLiteral("C:\\"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromStdString("\\" + name))) << shown.toStdString();
        // Measured with the same font metrics that the option carries, so the shortened text has
        // to fit the cell as drawn.
        EXPECT_LE(option.fontMetrics.horizontalAdvance(shown), option.rect.width());
        EXPECT_EQ(row->toolTip(column).toStdString(), column == 0 ? origin : target + name);
    }
    // One sentence covers both columns, each path introduced by the caption of its column.
    const QString expected = QString::fromStdString("移行元プロジェクトファイル: " + origin + "、移行先プロジェクトファイル: " +
                                                    target + name);
    EXPECT_EQ(row->data(0, Qt::AccessibleTextRole).toString(), expected);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    // Asks for the second column's cell on purpose: it must read out the whole row, just as the
    // first one does.
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), expected);
}

// Without a list file to read, Next on page 2 says so and stays; the rows
// of an earlier visit stay as they are.
TEST_F(MainWindow, NextWithoutAListFileStaysOnPageTwo)
{
    // Writing a file into it makes C:\Folder a real folder, so the two folder cases test a path
    // that exists but is no list file.
    Put("C:\\Folder\\x.txt", "");
    struct TCase {
        const char* name;
        QString origin;
        const char* text;
        const char* caption;
    };
    const TCase cases[] = {
        {"empty", QString(), kMissingText, "プロジェクトリスト設定ファイルの未検出"},
        {"missing file", QStringLiteral("C:\\Program Files\\Pelmor\\gone.prj"), kMissingText,
         "プロジェクトリスト設定ファイルの未検出"},
        {"folder", QStringLiteral("C:\\Folder"), kMissingText, "プロジェクトリスト設定ファイルの未検出"},
        {"folder with delimiter", QStringLiteral("C:\\Folder\\"), kMissingText,
         "プロジェクトリスト設定ファイルの未検出"},
        // No Shift-JIS form: refused before anything is looked up.
        {"no Shift-JIS form", QString::fromUtf8("C:\\\xF0\x9F\x98\x80.prj"),
         "「移行元プロジェクトリストファイル」にシフト JIS で表せない文字が含まれています\r\n"
         "この文字を使わずに指定して下さい",
         ""},
    };
    Show();
    ToPage3();
    // The plan of a successful visit, kept to show that a refused Next does not clear or rebuild
    // the rows.
    const auto rows = Rows();
    Back();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.messageAnswers = {IDOK};
        form->edtOriginFile->setText(c.origin);
        Next();
        EXPECT_EQ(Active(), form->KWizardInteriorPage2);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(U8(dialogs.messages[0].text), c.text);
        // A case with an empty caption expects the application title, asked for at this point and
        // not written into the table.
        EXPECT_EQ(U8(dialogs.messages[0].caption), *c.caption ? c.caption : U8(ApplicationTitle()));
        EXPECT_EQ(dialogs.messages[0].style, MB_OK | MB_ICONERROR);
        EXPECT_EQ(Rows(), rows);
        // The rejected text stays in the field, so the user can correct it.
        EXPECT_EQ(form->edtOriginFile->text(), c.origin);
    }
}

// Back and Next with nothing changed keep the order the user set; a list
// that now names other projects, another list file or another target
// folder give a fresh plan in the list's order.
TEST_F(MainWindow, BackAndNextKeepTheOrderUntilThePlanChanges)
{
    Show();
    ToPage3();
    form->ZDnDListView1->SetSelected(form->ZDnDListView1->Items()[2]);
    QTest::keyClick(form->ZDnDListView1, Qt::Key_Up, Qt::AltModifier);
    const auto reordered = Plan(target, {"a.prj", "c.prj", "表.prj"});
    ASSERT_EQ(Rows(), reordered);
    Back();
    EXPECT_EQ(Rows(), reordered) << "Back leaves the rows";
    Next();
    EXPECT_EQ(Rows(), reordered) << "nothing changed: the order stays";
    EXPECT_EQ(form->ZDnDListView1->Selected(), form->ZDnDListView1->Items()[0]);

    // The target folder typed again as it was: still the same plan.
    Back();
    Click(form->chkChangeLocation);
    form->edtTarget->setText(QStringLiteral("D:\\Mine"));
    form->edtTarget->setText(QString::fromStdString(target));
    Next();
    EXPECT_EQ(Rows(), reordered);

    // The list file now names one more project: a fresh plan.
    PutList(kList, {"a.prj", "表.prj", "c.prj", "d.prj"});
    Back();
    Next();
    EXPECT_EQ(Rows(), Plan(target, {"a.prj", "表.prj", "c.prj", "d.prj"}));

    // Another list file and another target, changed in between, take effect.
    form->ZDnDListView1->SetSelected(form->ZDnDListView1->Items()[1]);
    QTest::keyClick(form->ZDnDListView1, Qt::Key_Up, Qt::AltModifier);
    PutList("C:\\Other\\_pelmor.prj", {"c.prj", "a.prj"});
    Back();
    form->edtOriginFile->setText(QStringLiteral("C:\\Other\\_pelmor.prj"));
    form->edtTarget->setText(QStringLiteral("D:\\Mine"));
    Next();
    EXPECT_EQ(Rows(), Plan("D:\\Mine\\", {"c.prj", "a.prj"}));

    // The same rows under another folder text ("D:\Mine\" for "D:\Mine")
    // are another plan too.
    form->ZDnDListView1->SetSelected(form->ZDnDListView1->Items()[1]);
    QTest::keyClick(form->ZDnDListView1, Qt::Key_Up, Qt::AltModifier);
    Back();
    form->edtTarget->setText(QStringLiteral("D:\\Mine\\"));
    Next();
    EXPECT_EQ(Rows(), Plan("D:\\Mine\\", {"c.prj", "a.prj"}));

    // A list whose section is empty: page 3 with no rows at all.
    Put("C:\\Empty\\_pelmor.prj", kHeader + "[Lists]\r\n");
    Back();
    form->edtOriginFile->setText(QStringLiteral("C:\\Empty\\_pelmor.prj"));
    Next();
    EXPECT_EQ(Active(), form->KWizardInteriorPage3);
    EXPECT_TRUE(Rows().empty());
}

// ------------------------------------------------------------ closing

// Every way of asking the window to close asks the question; No keeps the
// page, fields and rows, Yes closes.
TEST_F(MainWindow, EveryCloseRequestAsksFirst)
{
    // The requests are functions because each one takes another path into the form: a button, a
    // key sent to the focused widget, and a close of the window.
    struct TCase {
        const char* name;
        std::function<void(TfrmMain&)> request;
    };
    const TCase cases[] = {
        {"Cancel", [](TfrmMain& f) { QTest::mouseClick(f.KWizard1->ButtonCancel(), Qt::LeftButton); }},
        {"Esc", [](TfrmMain&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"title bar or Alt+F4", [](TfrmMain& f) { f.close(); }},
    };
    Show();
    ToPage3();
    // Changed from its initial state, so that a page reset after the answer No would be noticed.
    form->CheckBox2->setChecked(true);
    const auto rows = Rows();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.messageAnswers = {IDNO};
        c.request(*form);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        ExpectMessage(0, kCloseText, "終了の確認", MB_ICONQUESTION | MB_YESNO);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Active(), form->KWizardInteriorPage3);
        EXPECT_EQ(Rows(), rows);
        EXPECT_TRUE(form->CheckBox2->isChecked());
        EXPECT_EQ(form->edtOriginFile->text().toStdString(), kList);
    }
    // The loop left the window open on page 3, so the answer Yes can be tried on the same window.
    dialogs.messageAnswers = {IDYES};
    Click(form->KWizard1->ButtonCancel());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, AnEndingSessionAsksTheSameQuestion)
{
    Show();
    dialogs.messageAnswers = {IDNO};
    // False tells the session that the window refuses to end.
    EXPECT_FALSE(form->QueryEndSession());
    ExpectMessage(0, kCloseText, "終了の確認", MB_ICONQUESTION | MB_YESNO);

    // The first message is not cleared, so the count at the end covers both questions.
    dialogs.messageAnswers = {IDYES};
    EXPECT_TRUE(form->QueryEndSession());
    // The session then closes the window; it is not asked twice.
    form->close();
    EXPECT_FALSE(form->isVisible());
    // Two messages are the two calls of QueryEndSession. A third would mean that close() had asked
    // again, and no answer is queued for it.
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

// A question that comes up while a row is being dragged (Finish by its key,
// a close request) ends the drag and takes the keyboard: "N" answers No.
TEST_F(MainWindow, AQuestionDuringADragTakesTheKeyboard)
{
    struct TCase {
        const char* name;
        std::function<void(TfrmMain&)> ask;
        const char* caption;
    };
    const TCase cases[] = {
        {"Finish by Alt+F",
         [](TfrmMain&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier); },
         "移行の確認"},
        {"close request", [](TfrmMain& f) { f.close(); }, "終了の確認"},
    };
    // Real message boxes replace the scripted answers in this test, because the fight over mouse
    // and keyboard arises only with a real modal window. qtDialogs is declared before the scoped
    // object that installs it, and so outlives it.
    TQtDialogs qtDialogs;
    const TScopedDialogs installed(qtDialogs);
    TManualClock clock;   // each press well after the last: no double-click
    const TScopedClock scopedClock(clock);
    Show();
    ToPage3();
    TZDnDListView* list = form->ZDnDListView1;
    const auto rows = Rows();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TModalAnswerer answerer;
        QString caption;
        // The answer is prepared before the box exists and runs while the box is open, so the
        // checks inside see whether the drag had ended by then.
        answerer.Next<QMessageBox>([&](QMessageBox* box) {
            caption = box->windowTitle();
            EXPECT_FALSE(list->Dragging());
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
            QTest::keyClick(box, Qt::Key_N);
            if (!QTest::qWaitFor([&] { return !box->isVisible(); }, 3000)) {
                ADD_FAILURE() << "the box took no key";
                // Closes the box by force after the key had no effect for 3 seconds. Otherwise the
                // modal loop would not return and the test would hang.
                box->done(QMessageBox::Cancel);
            }
        });
        // Moves the clock on by 10,000 ticks, so that the press of the second case is not paired
        // with the first one's.
        clock.ticks += 10'000;
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->Items()[0]).center());
        QTest::mouseMove(list->viewport(), list->visualItemRect(list->Items()[2]).center());
        // Confirms that the drag is really under way; without it the checks in the handler would
        // pass for no reason.
        ASSERT_TRUE(list->Dragging());
        c.ask(*form);
        // Finish by its key acts a moment later, so the box may not have come up when ask returns.
        // The wait needs both the answer and the box gone before the mouse is used again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Answered() == 1 && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(caption.toStdString(), c.caption);
        // The button comes up over the third row. As the drag was ended by the box, this release
        // must not drop the first row there.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->Items()[2]).center());
        EXPECT_FALSE(list->Dragging());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Active(), form->KWizardInteriorPage3);
        EXPECT_EQ(Rows(), rows);
        // The target list would be written by a migration, so its absence shows that N was taken
        // as No.
        EXPECT_FALSE(HostExists(prefix.HostOfC(target + "_pelmor.prj")));
    }
}

// ------------------------------------------------------------ Finish

// The whole road: the rows as displayed, the target field and the delete
// switch go to the run, which ends the program without the close question.
TEST_F(MainWindow, FinishMigratesTheDisplayedRowsAndEndsWithoutAsking)
{
    Show();
    Next();
    form->edtOriginFile->setText(QString::fromStdString(kList));
    Click(form->CheckBox2);
    Next();
    // Moves a.prj below 表.prj, so that the displayed order differs from the list file's and the
    // result shows which of the two was used.
    form->ZDnDListView1->SetSelected(form->ZDnDListView1->Items()[0]);
    QTest::keyClick(form->ZDnDListView1, Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(Rows(), Plan(target, {"表.prj", "a.prj", "c.prj"}));

    // The first answer confirms the migration and the second closes the box that reports its end.
    // A close question would need a third.
    dialogs.messageAnswers = {IDYES, IDOK};
    const int result = RunUntilExit([&] { Click(form->KWizard1->ButtonFinish()); });
    EXPECT_EQ(result, 0) << "the run ended the event loop";
    ASSERT_EQ(dialogs.messages.size(), 2u) << "no close question";
    ExpectMessage(0, "以上の設定で移行してよろしいですか？", "移行の確認", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(U8(dialogs.messages[1].caption), "移行の完了");
    EXPECT_EQ(U8(dialogs.messages[1].text),
              "移行が完了しました\r\n移行内容がログ " + target + "tarvex.txt に保存されています");

    // Registered in the displayed order, copied with the sibling file.
    const std::string list = Read(target + "_pelmor.prj");
    const auto first = list.find(Ansi(target + "表.prj"));
    const auto second = list.find(Ansi(target + "a.prj"));
    const auto third = list.find(Ansi(target + "c.prj"));
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Only the .prj files are named in the list; a.log is carried along because it belongs to
    // a.prj.
    EXPECT_EQ(Read(target + "a.log"), "log of a");
    EXPECT_TRUE(HostExists(prefix.HostOfC(target + "tarvex.txt")));
    EXPECT_FALSE(HostExists(prefix.HostOfC(kOld + "a.prj"))) << "the delete switch was on";
}

// A clock whose every look is 100 milliseconds after the last: the run
// shows its progress (and takes the window's input) at every file.
class TRunningClock : public IClock {
public:
    TDateTime Now() override { return 46100.5; }
    std::uint32_t TickCount() override { return ticks += 100; }
    std::uint32_t ticks = 0;
};

// An installation of 40 projects with a log each, and a target folder
// holding a file of the user's own and one of the targets already. While
// Finish runs, watch is called again and again from the window's event
// loop, as a person's clicks would be handled.
class LongMigration : public MainWindow {
protected:
    static constexpr int kProjects = 40;
    LongMigration()
    {
        std::vector<std::string> names;
        for (int i = 0; i < kProjects; ++i) {
            const std::string name = "p" + std::to_string(100 + i);
            names.push_back(name + ".prj");
            Put(kOld + name + ".prj", "[Project]\r\nName=" + name + "\r\n");
            Put(kOld + name + ".log", "log of " + name);
        }
        PutList(kList, names);
        Put(target + "notes.txt", "the user's notes");
        Put(target + "p101.log", "there before the run");
        before = Listing();
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            if (form->Migrating() && watch)
                watch();
        });
    }
    std::set<std::string> Listing() const
    {
        std::set<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(prefix.HostOfC(target))).entryList(QDir::Files))
            names.insert(name.toStdString());
        return names;
    }
    int Finish()
    {
        watcher.start();
        const int result = RunUntilExit([&] { Click(form->KWizard1->ButtonFinish()); });
        watcher.stop();
        return result;
    }

    TRunningClock clock;
    TScopedClock scopedClock {clock};
    QTimer watcher;
    std::function<void()> watch;
    std::set<std::string> before;
};

// Cancel in the middle of the copy asks the close question. Yes: the copy
// stops after its current file, the files this run made go again (the one
// it replaced stood there before and stays), nothing is registered or
// deleted, the user hears so and the program ends. No: the run goes on.
TEST_F(LongMigration, CancelDuringTheCopyStopsItAndTakesBackItsFiles)
{
    struct TCase {
        const char* name;
        int answer;
    };
    for (const TCase& c : {TCase {"yes", IDYES}, TCase {"no", IDNO}}) {
        SCOPED_TRACE(c.name);
        Put(target + "p101.log", "there before the run");
        Show();
        ToPage3();
        Click(form->CheckBox2);
        form->ZDnDListView1->SetSelected(form->ZDnDListView1->Items()[0]);
        QTest::keyClick(form->ZDnDListView1, Qt::Key_Down, Qt::AltModifier);

        std::size_t copiedAtCancel = 0;
        QString fileShown;
        QString barShown;
        bool busy = false;
        bool backAndFinishOff = false;
        watch = [&] {
            const std::size_t copied = Listing().size() - before.size();
            if (copied < 6 || copiedAtCancel > 0)
                return;
            copiedAtCancel = copied;
            fileShown = form->pnlProgress->StepLabel()->text();
            barShown = form->pnlProgress->Bar()->format();
            busy = form->ZDnDListView1->cursor().shape() == Qt::BusyCursor && form->pnlProgress->isVisible() &&
                   !form->Label5->isVisible();
            backAndFinishOff = !form->KWizard1->ButtonBack()->isEnabled() && !form->KWizard1->ButtonFinish()->isEnabled();
            Click(form->KWizard1->ButtonCancel());
        };
        dialogs.messages.clear();
        dialogs.messageAnswers = {IDYES, c.answer, IDOK};
        dialogs.replaceAnswers = {TReplaceAnswer::Yes};
        const int result = Finish();

        ASSERT_GT(copiedAtCancel, 0u) << "the window took the click during the copy";
        EXPECT_LT(copiedAtCancel, 2u * kProjects);
        EXPECT_TRUE(fileShown.startsWith(QString::fromUtf8("コピーしています: C:\\"))) << fileShown.toStdString();
        EXPECT_TRUE(barShown.contains(QString::fromUtf8(" / 80 ファイル"))) << barShown.toStdString();
        EXPECT_TRUE(busy);
        EXPECT_TRUE(backAndFinishOff);
        EXPECT_EQ(result, 0) << "the program ends either way";
        ASSERT_GE(dialogs.messages.size(), 3u);
        EXPECT_EQ(U8(dialogs.messages[1].text), kCloseText);
        if (c.answer == IDYES) {
            EXPECT_EQ(U8(dialogs.messages[2].caption), "移行の中止");
            EXPECT_EQ(U8(dialogs.messages[2].text).rfind("移行を中止しました\r\n何も移行していません", 0), 0u);
            EXPECT_EQ(Listing(), before);
            EXPECT_EQ(Read(target + "notes.txt"), "the user's notes");
            EXPECT_EQ(Read(target + "p101.log"), "log of p101") << "replaced on the user's yes, and kept";
            for (int i = 0; i < kProjects; ++i)
                EXPECT_TRUE(HostExists(prefix.HostOfC(kOld + "p" + std::to_string(100 + i) + ".prj")));
        } else {
            EXPECT_EQ(U8(dialogs.messages[2].caption), "移行の完了");
            EXPECT_TRUE(HostExists(prefix.HostOfC(target + "_pelmor.prj")));
            EXPECT_FALSE(HostExists(prefix.HostOfC(kOld + "p100.prj"))) << "deleted as asked";
        }
        // However it ended, the window is as it was before Finish.
        EXPECT_FALSE(form->Migrating());
        EXPECT_FALSE(form->pnlProgress->isVisible());
        EXPECT_TRUE(form->Label5->isVisible());
        EXPECT_TRUE(form->KWizard1->ButtonFinish()->isEnabled());
        EXPECT_TRUE(form->KWizard1->ButtonCancel()->isEnabled());
        EXPECT_NE(form->ZDnDListView1->cursor().shape(), Qt::BusyCursor);

        // The next round starts from the old installation again.
        form = std::make_unique<TfrmMain>();
        for (int i = 0; i < kProjects; ++i) {
            const std::string name = "p" + std::to_string(100 + i);
            Put(kOld + name + ".prj", "[Project]\r\nName=" + name + "\r\n");
            Put(kOld + name + ".log", "log of " + name);
        }
    }
}

// Once the registration has begun, Cancel is off and a close request
// waits: the run goes to its end, which ends the program without asking.
TEST_F(LongMigration, OnceRegisteringACloseRequestWaitsForTheEnd)
{
    Show();
    ToPage3();
    bool cancelOff = false;
    bool asked = false;
    watch = [&] {
        if (asked || !form->pnlProgress->StepLabel()->text().startsWith(QString::fromUtf8("プロジェクトリストに登録")))
            return;
        asked = true;
        cancelOff = !form->KWizard1->ButtonCancel()->isEnabled();
        form->close();
        QTest::keyClick(form->ZDnDListView1, Qt::Key_Escape);
    };
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.replaceAnswers = {TReplaceAnswer::Yes};
    EXPECT_EQ(Finish(), 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(cancelOff);
    ASSERT_EQ(dialogs.messages.size(), 2u) << "no close question";
    EXPECT_EQ(U8(dialogs.messages[1].caption), "移行の完了");
    EXPECT_TRUE(HostExists(prefix.HostOfC(target + "_pelmor.prj")));
}

TEST_F(MainWindow, DecliningTheConfirmationKeepsPageThreeAsItWas)
{
    Show();
    ToPage3();
    const auto rows = Rows();
    dialogs.messageAnswers = {IDNO};
    // The action returns without ending the loop, so the fallback exit supplies kNotEnded.
    EXPECT_EQ(RunUntilExit([&] { Click(form->KWizard1->ButtonFinish()); }), kNotEnded);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(Active(), form->KWizardInteriorPage3);
    EXPECT_EQ(Rows(), rows);
    EXPECT_FALSE(HostExists(prefix.HostOfC(target + "_pelmor.prj")));
}

// The target lies on a drive Q:, which the prefix does not provide. The user confirms, the plan is
// refused with an error box, and the window must then behave as if Finish had not been clicked.
TEST_F(MainWindow, ARefusedFinishKeepsPageThreeAndCancelStillAsks)
{
    Show();
    Next();
    Click(form->chkChangeLocation);
    // Set after entering page 2, as that fills in the default folder.
    form->edtTarget->setText(QStringLiteral("Q:\\no drive"));
    form->edtOriginFile->setText(QString::fromStdString(kList));
    Next();
    const auto rows = Rows();

    // The check of the plan finds the folder unmakeable before any copy.
    dialogs.messageAnswers = {IDYES, IDOK};
    const int result = RunUntilExit([&] { Click(form->KWizard1->ButtonFinish()); });
    EXPECT_EQ(result, kNotEnded);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(U8(dialogs.messages.back().caption), "書き込みエラー");
    EXPECT_NE(U8(dialogs.messages.back().text).find("Q:\\no drive"), std::string::npos);
    EXPECT_EQ(Active(), form->KWizardInteriorPage3);
    EXPECT_EQ(Rows(), rows);

    // Cleared so that index 0 below means the close question and not the confirmation from before.
    dialogs.messages.clear();
    dialogs.messageAnswers = {IDNO};
    Click(form->KWizard1->ButtonCancel());
    ExpectMessage(0, kCloseText, "終了の確認", MB_ICONQUESTION | MB_YESNO);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Active(), form->KWizardInteriorPage3);
    EXPECT_EQ(Rows(), rows);
}

// An error raised inside the run (here: the disk fails the target list's
// first write, after the copies) is shown, and the wizard goes on.
TEST_F(MainWindow, AnErrorInsideTheRunIsShownAndTheWizardGoesOn)
{
    // The error box takes its caption from the application title, so a known title is set for the
    // comparison below.
    SetApplicationTitle(Ansi("Pelmor v1.70 移行ツール"));
    Show();
    Next();
    Click(form->chkChangeLocation);
    form->edtTarget->setText(QStringLiteral("C:\\Failing"));
    form->edtOriginFile->setText(QString::fromStdString(kList));
    Next();
    ASSERT_EQ(Active(), form->KWizardInteriorPage3);

    dialogs.messageAnswers = {IDYES, IDOK};
    // C:\Failing does not exist yet, so the run asks whether to create it and gets a yes.
    dialogs.makeDirAnswers = {true};
    {
        // Makes link and rename calls fail with EIO when the path contains _pelmor.prj; the 0 for
        // all other calls injects no error. The project copies thus go through while putting the
        // list file in place fails. The object's scope ends with this block, so the second Finish
        // below meets a working disk.
        const hostfile_testing::TScopedFaults failing([](hostfile::sys::TCall call, const char* path) {
            const bool places = call == hostfile::sys::TCall::Link || call == hostfile::sys::TCall::Rename;
            return places && std::string(path).find("_pelmor.prj") != std::string::npos ? EIO : 0;
        });
        const int result = RunUntilExit([&] { Click(form->KWizard1->ButtonFinish()); });
        EXPECT_EQ(result, kNotEnded) << "an error is no reason to end";
    }
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].owner, form->Handle());
    EXPECT_EQ(dialogs.messages[1].style, MB_OK | MB_ICONERROR);
    EXPECT_EQ(U8(dialogs.messages[1].caption), "Pelmor v1.70 移行ツール");
    EXPECT_NE(U8(dialogs.messages[1].text).find("C:\\Failing\\_pelmor.prj"), std::string::npos)
        << U8(dialogs.messages[1].text);
    EXPECT_EQ(Active(), form->KWizardInteriorPage3);

    // Still working: Back, and Finish once more after fixing the folder.
    Back();
    // The delete switch was left off in this test, so the old files are still there and the same
    // projects can be migrated again, now into the default folder.
    form->edtTarget->setText(QString::fromStdString(target));
    Next();
    dialogs.messageAnswers = {IDYES, IDOK};
    EXPECT_EQ(RunUntilExit([&] { Click(form->KWizard1->ButtonFinish()); }), 0);
    SetApplicationTitle("");
}

// ------------------------------------------------------------ browse

TEST_F(MainWindow, BrowsePutsTheChosenFileIntoTheField)
{
    Show();
    Next();
    // This folder is not created anywhere, which shows that the field's text is passed to the
    // dialog as it stands.
    form->edtOriginFile->setText(QString::fromUtf8("C:\\旧\\_pelmor.prj"));
    dialogs.openFileAnswers = {Ansi("C:\\Program Files\\Pelmor\\_pelmor.prj")};
    Click(form->Button1);
    ASSERT_EQ(dialogs.openFileRequests.size(), 1u);
    const TOpenFileRequest& request = dialogs.openFileRequests[0];
    EXPECT_EQ(request.owner, form->Handle());
    EXPECT_EQ(U8(request.initialFile), "C:\\旧\\_pelmor.prj") << "the field's text is filled in";
    EXPECT_EQ(U8(request.title), "プロジェクトリスト設定ファイルの指定");
    EXPECT_EQ(U8(request.filter), "プロジェクトリスト設定ファイル(*.prj)|*.prj|全てのファイル(*.*)|*.*");
    EXPECT_EQ(request.options, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING);
    EXPECT_EQ(form->edtOriginFile->text().toStdString(), kList);

    // Cancelled: nothing changes.
    dialogs.openFileAnswers = {std::nullopt};
    Click(form->Button1);
    EXPECT_EQ(form->edtOriginFile->text().toStdString(), kList);
    EXPECT_EQ(Active(), form->KWizardInteriorPage2);
}

// ------------------------------------------------------------ pictures

// The icon is built into the program: one 32 x 32 picture in 16 colours.
TEST(ApplicationIcon, Is32By32In16Colours)
{
    // The path starting with ":/" can be opened only after the resources are registered, so this
    // call has to come first.
    InitResources();
    const QImage icon(QStringLiteral(":/pelmor/pelmor.xpm"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // A set keeps each colour once, so its size after all 1024 pixels is the number of different
    // colours.
    std::set<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            colours.insert(icon.pixel(x, y));
    EXPECT_LE(colours.size(), 16u);
}

// Each page rendered into the build folder, for a person to look at.
TEST_F(MainWindow, RendersEachPageForAPersonToLookAt)
{
    Show();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/ui-pages");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(form->grab().save(folder + QStringLiteral("/page1.png")));
    Next();
    form->edtOriginFile->setText(QString::fromStdString(kList));
    ASSERT_TRUE(form->grab().save(folder + QStringLiteral("/page2.png")));
    Next();
    form->ZDnDListView1->SetSelected(form->ZDnDListView1->Items()[1]);
    ASSERT_TRUE(form->grab().save(folder + QStringLiteral("/page3.png")));
    // Page 3 while Finish copies, as its progress shows there.
    TMigrationProgressState copying;
    copying.step = TMigrationStep::Copying;
    copying.files = 80;
    copying.filesDone = 23;
    copying.bytes = 1'470'000'000;
    copying.bytesDone = 420'000'000;
    copying.file = Ansi(kOld + "表.prj");
    form->Label5->hide();
    form->pnlProgress->show();
    form->pnlProgress->Display(copying);
    ASSERT_TRUE(form->grab().save(folder + QStringLiteral("/page3-copying.png")));
}

} // namespace
