#include "ui/KWizard.h"

#include "support/ScriptedDialogs.h"
#include "ui/Application.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// A window with a wizard of four pages (each with a label and two edits),
// and a record of every event the wizard raises.
class Wizard : public testing::Test {
protected:
    Wizard()
    {
        window.resize(533, 364);
        wizard = new TKWizard(&window);
        wizard->setGeometry(0, 0, 533, 364);
        for (int i = 0; i < 4; ++i) {
            auto* page = new TKWizardInteriorPage(wizard);
            page->SetHeaderTitle(QStringLiteral("Page %1").arg(i));
            new QLabel(QStringLiteral("label"), page);
            firstEdit.push_back(new QLineEdit(page));
            new QLineEdit(page);
            pages.push_back(page);
        }
        wizard->SetOnNextPage([this](TObject* Sender, TKWizardCustomPage* FromPage, TKWizardCustomPage*& ToPage) {
            calls.push_back({Sender, FromPage, ToPage, wizard->ActivePage()});
            if (onNext)
                onNext(ToPage);
        });
        wizard->SetOnFinishButtonClick([this](TObject* Sender) { finishes.push_back(Sender); });
        wizard->SetOnCancelButtonClick([this](TObject* Sender) { cancels.push_back(Sender); });
    }

    void Show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    struct TCall {
        TObject* sender;
        TKWizardCustomPage* from;
        TKWizardCustomPage* to;
        TKWizardCustomPage* activeDuringHandler;
    };

    void Next() { QTest::mouseClick(wizard->ButtonNext(), Qt::LeftButton); }
    void Back() { QTest::mouseClick(wizard->ButtonBack(), Qt::LeftButton); }

    QWidget window;
    TKWizard* wizard;
    std::vector<TKWizardInteriorPage*> pages;
    std::vector<QLineEdit*> firstEdit;
    std::vector<TCall> calls;
    std::vector<TObject*> finishes;
    std::vector<TObject*> cancels;
    std::function<void(TKWizardCustomPage*&)> onNext;
    TScriptedDialogs dialogs;
};

TEST_F(Wizard, ComesUpOnTheFirstEnabledPageWhenShown)
{
    pages[0]->SetEnabled(false);
    EXPECT_EQ(wizard->ActivePage(), nullptr);
    Show();
    EXPECT_EQ(wizard->ActivePage(), pages[1]);
    EXPECT_TRUE(pages[1]->isVisible());
    for (int i : {0, 2, 3})
        EXPECT_FALSE(pages[static_cast<std::size_t>(i)]->isVisible()) << i;
    // The first enabled page has nothing before it.
    EXPECT_FALSE(wizard->ButtonBack()->isEnabled());
}

// Next goes to the next enabled page after the handler has run; the handler
// sees the page it comes from still active.
TEST_F(Wizard, NextAsksTheHandlerFirstAndSkipsDisabledPages)
{
    pages[2]->SetEnabled(false);
    Show();
    Next();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sender, static_cast<TObject*>(wizard));
    EXPECT_EQ(calls[0].from, pages[0]);
    EXPECT_EQ(calls[0].to, pages[1]);
    EXPECT_EQ(calls[0].activeDuringHandler, pages[0]);
    EXPECT_EQ(wizard->ActivePage(), pages[1]);

    Next();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].to, pages[3]);
    EXPECT_EQ(wizard->ActivePage(), pages[3]);

    Back();
    EXPECT_EQ(wizard->ActivePage(), pages[1]) << "Back skips the disabled page too";
    EXPECT_EQ(calls.size(), 2u) << "Back raises no OnNextPage";
}

TEST_F(Wizard, TheHandlerDecidesWhereNextGoes)
{
    Show();
    // Kept: a null ToPage.
    onNext = [](TKWizardCustomPage*& to) { to = nullptr; };
    Next();
    EXPECT_EQ(wizard->ActivePage(), pages[0]);

    // Kept: the active page itself, and activating it does nothing at all,
    // not even moving the focus back to the page's first control.
    QLineEdit* second = pages[0]->findChildren<QLineEdit*>()[1];
    onNext = [this, second](TKWizardCustomPage*& to) {
        to = pages[0];
        second->setFocus();
    };
    Next();
    EXPECT_EQ(wizard->ActivePage(), pages[0]);
    EXPECT_EQ(window.focusWidget(), second);

    // Elsewhere: any page the handler names.
    onNext = [this](TKWizardCustomPage*& to) { to = pages[3]; };
    Next();
    EXPECT_EQ(wizard->ActivePage(), pages[3]);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Wizard, AnExceptionFromTheHandlerIsShownAndNoPageChanges)
{
    SetApplicationTitle("Title");
    Show();
    onNext = [](TKWizardCustomPage*&) { throw std::runtime_error(Ansi("読めません")); };
    dialogs.messageAnswers = {IDOK};
    Next();
    EXPECT_EQ(wizard->ActivePage(), pages[0]);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, Ansi("読めません"));
    EXPECT_EQ(dialogs.messages[0].caption, "Title");
    EXPECT_EQ(dialogs.messages[0].style, MB_OK | MB_ICONERROR);

    // The wizard goes on working.
    onNext = nullptr;
    Next();
    EXPECT_EQ(wizard->ActivePage(), pages[1]);
    SetApplicationTitle("");
}

// The button row follows the active page: Back off on the first enabled
// page, Finish in Next's place on the last one, Cancel always; Start and
// Last never.
TEST_F(Wizard, ButtonsFollowTheActivePage)
{
    pages[3]->SetEnabled(false);
    Show();
    struct TExpect {
        bool backEnabled, nextShown, finishShown;
    };
    const TExpect expected[] = {{false, true, false}, {true, true, false}, {true, false, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wizard->ActivePage(), pages[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(wizard->ButtonBack()->isVisible());
        EXPECT_EQ(wizard->ButtonBack()->isEnabled(), expected[i].backEnabled);
        EXPECT_EQ(wizard->ButtonNext()->isVisible(), expected[i].nextShown);
        EXPECT_EQ(wizard->ButtonFinish()->isVisible(), expected[i].finishShown);
        EXPECT_TRUE(wizard->ButtonNext()->isEnabled());
        EXPECT_TRUE(wizard->ButtonFinish()->isEnabled());
        EXPECT_TRUE(wizard->ButtonCancel()->isVisible());
        EXPECT_TRUE(wizard->ButtonCancel()->isEnabled());
        EXPECT_FALSE(wizard->ButtonStart()->isVisible());
        EXPECT_FALSE(wizard->ButtonLast()->isVisible());
        // The active page's first control has the focus.
        EXPECT_EQ(window.focusWidget(), firstEdit[static_cast<std::size_t>(i)]);
        Next();
    }
    // No enabled page after the last one: Next (even clicked while hidden)
    // raises nothing and changes nothing.
    const std::size_t before = calls.size();
    wizard->ButtonNext()->click();
    EXPECT_EQ(calls.size(), before);
    EXPECT_EQ(wizard->ActivePage(), pages[2]);
    EXPECT_EQ(wizard->ButtonFinish()->geometry(), wizard->ButtonNext()->geometry());
}

TEST_F(Wizard, FinishAndCancelOnlyRaiseTheirEvents)
{
    Show();
    Next();
    Next();
    Next();
    ASSERT_EQ(wizard->ActivePage(), pages[3]);
    QTest::mouseClick(wizard->ButtonFinish(), Qt::LeftButton);
    QTest::mouseClick(wizard->ButtonCancel(), Qt::LeftButton);
    EXPECT_EQ(finishes, std::vector<TObject*>{wizard->ButtonFinish()});
    EXPECT_EQ(cancels, std::vector<TObject*>{wizard->ButtonCancel()});
    EXPECT_EQ(wizard->ActivePage(), pages[3]);
    EXPECT_TRUE(window.isVisible());
}

// Enter reaches the default button (or the focused button) and Esc reaches
// Cancel from controls that do not want those keys.
TEST_F(Wizard, EnterAndEscReachTheDefaultAndCancelButtons)
{
    Show();
    QTest::keyClick(firstEdit[0], Qt::Key_Return);
    EXPECT_EQ(wizard->ActivePage(), pages[1]);
    QTest::keyClick(firstEdit[1], Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(wizard->ActivePage(), pages[2]);
    QTest::keyClick(firstEdit[2], Qt::Key_Escape);
    EXPECT_EQ(cancels.size(), 1u);
    // A focused button takes Enter itself.
    wizard->ButtonBack()->setFocus();
    QTest::keyClick(wizard->ButtonBack(), Qt::Key_Return);
    EXPECT_EQ(wizard->ActivePage(), pages[1]);
    EXPECT_EQ(calls.size(), 2u);
    // On the last page Finish stands in Next's place, and is the default
    // button there; back on an earlier page Next is again.
    Next();
    Next();
    ASSERT_EQ(wizard->ActivePage(), pages[3]);
    EXPECT_TRUE(wizard->ButtonFinish()->isDefault());
    EXPECT_FALSE(wizard->ButtonNext()->isDefault());
    QTest::keyClick(firstEdit[3], Qt::Key_Return);
    EXPECT_EQ(finishes, std::vector<TObject*> {wizard->ButtonFinish()});
    EXPECT_EQ(wizard->ActivePage(), pages[3]);
    // Not while Finish is off.
    wizard->ButtonFinish()->setEnabled(false);
    QTest::keyClick(firstEdit[3], Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(finishes.size(), 1u);
    Back();
    EXPECT_TRUE(wizard->ButtonNext()->isDefault());
    EXPECT_FALSE(wizard->ButtonFinish()->isDefault());
}

TEST_F(Wizard, TheHeaderBandHasItsMeasures)
{
    TKWizardInteriorPage* page = pages[0];
    page->SetHeaderSubtitle(QStringLiteral("a subtitle long enough to wrap onto a second line of the band, and more"));
    Show();
    EXPECT_EQ(page->geometry(), QRect(0, 0, 533, 322));
    EXPECT_EQ(page->HeaderBand()->geometry(), QRect(0, 0, 533, 70));
    const QRect title = page->TitleLabel()->geometry();
    EXPECT_EQ(title.topLeft(), QPoint(12, 12));
    EXPECT_EQ(title.width(), 533 - 24);
    EXPECT_TRUE(page->TitleLabel()->font().bold());
    EXPECT_EQ(page->TitleLabel()->font().pixelSize(), 16);
    const QRect subtitle = page->SubtitleLabel()->geometry();
    EXPECT_EQ(subtitle.left(), 12);
    EXPECT_EQ(subtitle.top(), title.bottom() + 1 + 4);
    EXPECT_EQ(subtitle.width(), 533 - 24);
    EXPECT_EQ(subtitle.bottom() + 1, 70 - 4);
    EXPECT_TRUE(page->SubtitleLabel()->wordWrap());
    EXPECT_FALSE(page->SubtitleLabel()->font().bold());
    // The band has the window colour; the body keeps the button face.
    EXPECT_EQ(page->HeaderBand()->palette().color(QPalette::Window), page->palette().color(QPalette::Base));
    EXPECT_TRUE(page->HeaderBand()->autoFillBackground());
    EXPECT_FALSE(page->autoFillBackground());
}

} // namespace
