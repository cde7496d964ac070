/*
 * Runs a wizard whose pages register themselves: a page's constructor adds it to FPages and its
 * destructor takes it out. FPages gives the page order and FActivePage the page on show, and
 * SetActivePage is where a page becomes active. The buttons' state is derived from these two and
 * the pages' Enabled flags, so a change to any of them is followed by UpdateButtons. Clicks and
 * unclaimed keys end in the four click methods, which find the neighbouring page or raise the
 * events.
 */
#include "ui/KWizard.h"

#include "ui/Application.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

// ---------------------------------------------------------------- pages

TKWizardCustomPage::TKWizardCustomPage(TKWizard* AWizard) : QWidget(AWizard), FWizard(AWizard)
{
    // Only the active page is ever visible.
    hide();
    // The explicit hide() comes first so that showing the wizard does not show this page along
    // with its other children.
    FWizard->AddPage(this);
}

TKWizardCustomPage::~TKWizardCustomPage()
{
    // Reaches into the wizard's page list and buttons, so a page must be destroyed while those
    // still exist.
    FWizard->RemovePage(this);
}

int TKWizardCustomPage::PageIndex() const
{
    const auto& pages = FWizard->FPages;
    const auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TKWizardCustomPage::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    // Disabling a page can move the end of the wizard: with pages A, B and C and B active, turning
    // C off makes B the last page, and Finish replaces Next. The active page itself does not
    // change here.
    FWizard->UpdateButtons();
}

TKWizardInteriorPage::TKWizardInteriorPage(TKWizard* AWizard)
    : TKWizardCustomPage(AWizard),
      FHeader(new QWidget(this)),
      FTitle(new QLabel(FHeader)),
      FSubtitle(new QLabel(FHeader)),
      FHeaderLine(new QFrame(FHeader))
{
    // The band has the window colour (the colour behind edit fields); the
    // body below it keeps the page's button-face colour.
    QPalette band = FHeader->palette();
    band.setColor(QPalette::Window, band.color(QPalette::Base));
    FHeader->setPalette(band);
    // A child widget does not paint its own background by default; without this the band colour
    // would not show.
    FHeader->setAutoFillBackground(true);

    FTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps characters such as < from being taken as markup.
    FTitle->setTextFormat(Qt::PlainText);
    FSubtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FSubtitle->setTextFormat(Qt::PlainText);
    FSubtitle->setWordWrap(true);

    FHeaderLine->setFrameShape(QFrame::HLine);
    FHeaderLine->setFrameShadow(QFrame::Sunken);

    ApplyHeaderFonts();
    setGeometry(AWizard->PageRect());
    // The base constructor set the geometry before the header's parts existed, and a hidden widget
    // gets its resize event only when shown, so the first layout is done by hand.
    LayoutHeader();
}

QString TKWizardInteriorPage::HeaderTitle() const
{
    return FTitle->text();
}

void TKWizardInteriorPage::SetHeaderTitle(const QString& Value)
{
    FTitle->setText(Value);
}

QString TKWizardInteriorPage::HeaderSubtitle() const
{
    return FSubtitle->text();
}

void TKWizardInteriorPage::SetHeaderSubtitle(const QString& Value)
{
    FSubtitle->setText(Value);
}

void TKWizardInteriorPage::resizeEvent(QResizeEvent* event)
{
    TKWizardCustomPage::resizeEvent(event);
    LayoutHeader();
}

void TKWizardInteriorPage::changeEvent(QEvent* event)
{
    TKWizardCustomPage::changeEvent(event);
    // A new font can change the title's height, and the subtitle starts below the title, so the
    // layout follows the fonts.
    if (event->type() == QEvent::FontChange) {
        ApplyHeaderFonts();
        LayoutHeader();
    }
}

// The header takes the page's font family: the title bold and larger, the
// subtitle in the page's own size.
void TKWizardInteriorPage::ApplyHeaderFonts()
{
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(TitlePixelSize);
    FTitle->setFont(title);
    FSubtitle->setFont(font());
}

// Stacks the texts from the top and gives the subtitle what is left. With a title 20 pixels high,
// the subtitle starts at 12 + 20 + 4 = 36 and gets 70 - 4 - 36 = 30 pixels; the line takes the
// band's last two.
void TKWizardInteriorPage::LayoutHeader()
{
    const int w = width();
    const int textWidth = std::max(0, w - 2 * HeaderMargin);
    FHeader->setGeometry(0, 0, w, HeaderHeight);
    const int titleHeight = QFontMetrics(FTitle->font()).height();
    FTitle->setGeometry(HeaderMargin, HeaderMargin, textWidth, titleHeight);
    const int subtitleTop = HeaderMargin + titleHeight + SubtitleGap;
    FSubtitle->setGeometry(HeaderMargin, subtitleTop, textWidth,
                           std::max(0, HeaderHeight - SubtitleGap - subtitleTop));
    FHeaderLine->setGeometry(0, HeaderHeight - 2, w, 2);
}

// ---------------------------------------------------------------- wizard

namespace {

TButton* MakeButton(QWidget* parent, bool shown)
{
    auto* button = new TButton(parent);
    // Enter presses a button that has the focus, as in a dialog.
    button->setAutoDefault(true);
    button->setVisible(shown);
    return button;
}

} // namespace

TKWizard::TKWizard(QWidget* AOwner)
    : QWidget(AOwner),
      FButtonStart(MakeButton(this, false)),
      FButtonLast(MakeButton(this, false)),
      FButtonBack(MakeButton(this, true)),
      FButtonNext(MakeButton(this, true)),
      FButtonFinish(MakeButton(this, false)),
      FButtonCancel(MakeButton(this, true)),
      FLine(new QFrame(this))
{
    FLine->setFrameShape(QFrame::HLine);
    FLine->setFrameShadow(QFrame::Sunken);

    connect(FButtonBack, &TButton::clicked, this, [this] { BackButtonClick(); });
    connect(FButtonNext, &TButton::clicked, this, [this] { NextButtonClick(); });
    connect(FButtonFinish, &TButton::clicked, this, [this] { FinishButtonClick(); });
    connect(FButtonCancel, &TButton::clicked, this, [this] { CancelButtonClick(); });
    LayoutChildren();
    // With no page yet, this leaves Back disabled and Next as the default button.
    UpdateButtons();
}

// Deletes the pages while the list and the buttons are still alive, since each page's destructor
// calls RemovePage. The loop runs over a copy because those calls erase from FPages.
TKWizard::~TKWizard()
{
    // The pages go with the children; they must not reach back into a
    // wizard that is half gone.
    const std::vector<TKWizardCustomPage*> pages = FPages;
    FActivePage = nullptr;
    for (TKWizardCustomPage* page : pages)
        delete page;
}

TKWizardCustomPage* TKWizard::Pages(int Index) const
{
    if (Index < 0 || Index >= PageCount())
        return nullptr;
    return FPages[static_cast<std::size_t>(Index)];
}

// Called from the page's base constructor, so the derived part of Page does not exist yet. Adding
// a page activates nothing, but if the last page was active, Next takes Finish's place again.
void TKWizard::AddPage(TKWizardCustomPage* Page)
{
    FPages.push_back(Page);
    Page->setGeometry(PageRect());
    UpdateButtons();
}

// Page is being destroyed, so it leaves the list before UpdateButtons walks it. Removing the
// active page leaves none active; no neighbour steps in.
void TKWizard::RemovePage(TKWizardCustomPage* Page)
{
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    if (FActivePage == Page)
        FActivePage = nullptr;
    UpdateButtons();
}

TKWizardCustomPage* TKWizard::FirstEnabledPage() const
{
    for (TKWizardCustomPage* page : FPages)
        if (page->Enabled())
            return page;
    return nullptr;
}

TKWizardCustomPage* TKWizard::LastEnabledPage() const
{
    for (auto it = FPages.rbegin(); it != FPages.rend(); ++it)
        if ((*it)->Enabled())
            return *it;
    return nullptr;
}

// From need not be enabled itself. With A, B (disabled) and C, the page after A is C; a null or
// unknown From gives nullptr.
TKWizardCustomPage* TKWizard::FindNextPage(const TKWizardCustomPage* From) const
{
    auto it = std::find(FPages.begin(), FPages.end(), From);
    if (it == FPages.end())
        return nullptr;
    for (++it; it != FPages.end(); ++it)
        if ((*it)->Enabled())
            return *it;
    return nullptr;
}

TKWizardCustomPage* TKWizard::FindPriorPage(const TKWizardCustomPage* From) const
{
    // Searching in reverse makes each ++ below a step towards the first page.
    auto it = std::find(FPages.rbegin(), FPages.rend(), From);
    if (it == FPages.rend())
        return nullptr;
    for (++it; it != FPages.rend(); ++it)
        if ((*it)->Enabled())
            return *it;
    return nullptr;
}

void TKWizard::Loaded()
{
    // When every page is disabled this passes nullptr, which SetActivePage ignores.
    if (!FActivePage)
        SetActivePage(FirstEnabledPage());
}

void TKWizard::SetActivePage(TKWizardCustomPage* Page)
{
    // Enabled is not tested, so a caller or an OnNextPage handler can activate a page that Back
    // and Next would skip.
    if (!Page || Page == FActivePage || Page->Wizard() != this)
        return;
    TKWizardCustomPage* previous = FActivePage;
    FActivePage = Page;
    Page->setGeometry(PageRect());
    // The new page is up before the old one is hidden, so the page area is never left bare in
    // between.
    Page->show();
    Page->raise();
    if (previous)
        previous->hide();
    UpdateButtons();
    FocusFirstControl(Page);
}

// The first control of the page in the window's tab order that takes the
// focus from the keyboard.
void TKWizard::FocusFirstControl(TKWizardCustomPage* Page)
{
    // The focus chain is a ring through the whole window: widgets outside the page are passed
    // over, and the search ends on coming back to Page. If nothing fits, the focus stays where it
    // was.
    for (QWidget* w = Page->nextInFocusChain(); w && w != Page; w = w->nextInFocusChain()) {
        if (!Page->isAncestorOf(w))
            continue;
        // Enabled and visible are judged relative to the page, so the test also works before the
        // window is on screen.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabledTo(Page) && w->isVisibleTo(Page)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TKWizard::UpdateButtons()
{
    const TKWizardCustomPage* page = FActivePage;
    // The only enabled page is both first and last: it gets Finish at once and a disabled Back.
    const bool last = page && page == LastEnabledPage();
    FButtonBack->setEnabled(page && page != FirstEnabledPage());
    FButtonNext->setVisible(!last);
    FButtonFinish->setVisible(last);
    // The default button is the one in Next's place: Finish on the last page.
    FButtonNext->setDefault(!last);
    FButtonFinish->setDefault(last);
    FButtonCancel->setVisible(true);
    FButtonStart->setVisible(false);
    FButtonLast->setVisible(false);
}

QRect TKWizard::PageRect() const
{
    return QRect(0, 0, width(), std::max(0, height() - LineFromBottom));
}

// Places the row from the right edge leftwards. At 500 by 400, Cancel starts at 411, Next and
// Finish at 320 and Back at 239, all at height 367, with the line at 358.
void TKWizard::LayoutChildren()
{
    const int top = height() - ButtonTopFromBottom;
    const int cancelLeft = width() - CancelLeftFromRight;
    const int nextLeft = cancelLeft - NextLeftOfCancel;
    const int backLeft = nextLeft - BackLeftOfNext;
    FButtonCancel->setGeometry(cancelLeft, top, ButtonWidth, ButtonHeight);
    FButtonNext->setGeometry(nextLeft, top, ButtonWidth, ButtonHeight);
    FButtonFinish->setGeometry(nextLeft, top, ButtonWidth, ButtonHeight);
    FButtonBack->setGeometry(backLeft, top, ButtonWidth, ButtonHeight);
    FButtonLast->setGeometry(backLeft - BackLeftOfNext, top, ButtonWidth, ButtonHeight);
    FButtonStart->setGeometry(backLeft - 2 * BackLeftOfNext, top, ButtonWidth, ButtonHeight);
    FLine->setGeometry(0, height() - LineFromBottom, width(), 2);
    // Hidden pages are resized too, not just the active one.
    for (TKWizardCustomPage* page : FPages)
        page->setGeometry(PageRect());
}

void TKWizard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void TKWizard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on each showing, but Loaded acts only when no page is active, so a wizard shown again
    // keeps its page.
    Loaded();
}

// Keys that no control below wanted arrive here: Enter for the default
// button, Esc for the cancel button.
void TKWizard::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries the keypad modifier; dropping it lets both Enter keys count
    // as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    TButton* target = nullptr;
    if (mods == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            target = FButtonFinish->isDefault() ? FButtonFinish : FButtonNext;
        else if (event->key() == Qt::Key_Escape)
            target = FButtonCancel;
    }
    if (!target) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the button cannot be pressed, so the key does not travel on to the
    // parent. The visibility test is needed because click() also works on a hidden button.
    event->accept();
    if (target->isVisible() && target->isEnabled())
        target->click();
}

void TKWizard::NextButtonClick()
{
    TKWizardCustomPage* from = FActivePage;
    if (!from)
        return;
    TKWizardCustomPage* to = FindNextPage(from);
    // With no enabled page ahead, OnNextPage is not raised.
    if (!to)
        return;
    // The page changes only after the handler has returned normally.
    const bool handled = Guarded([&] {
        if (FOnNextPage)
            FOnNextPage(this, from, to);
    });
    // The handler received this variable by reference, so it may now name another page, or none.
    if (handled && to)
        SetActivePage(to);
}

void TKWizard::BackButtonClick()
{
    // On the first enabled page the search gives nullptr, and SetActivePage then does nothing.
    if (FActivePage)
        SetActivePage(FindPriorPage(FActivePage));
}

void TKWizard::FinishButtonClick()
{
    // The sender here is the button, as with Cancel, while OnNextPage gets the wizard.
    if (FOnFinishButtonClick)
        Guarded([&] { FOnFinishButtonClick(FButtonFinish); });
}

void TKWizard::CancelButtonClick()
{
    if (FOnCancelButtonClick)
        Guarded([&] { FOnCancelButtonClick(FButtonCancel); });
}
