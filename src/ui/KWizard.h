#pragma once
// TKWizard: a page container with a header band on each page and a row of
// Back / Next / Finish / Cancel buttons below the pages.
//
// - Pages stand in the order in which they were made; Back and Next skip
//   pages whose Enabled flag is off. One page is active at a time.
// - Next asks OnNextPage first, with the active page as FromPage and the next
//   enabled page as ToPage, and only then activates whatever page the handler
//   left in ToPage (none keeps the active page). So a handler may keep the
//   wizard where it is, and an exception from it changes no page.
// - Back goes to the previous enabled page and raises no event.
// - Finish and Cancel only raise their events; the wizard neither closes nor
//   changes pages on them.
// - Enter presses the focused push button, or else the default button: Next,
//   or Finish on the last page, where it stands in Next's place. Esc
//   presses Cancel.
//
// Not QWizard: QWizard lays out its own buttons, closes itself on Finish and
// changes pages before its hook runs.

#include "platform/Classes.h"
#include "ui/StdCtrls.h"

#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class TKWizard;

class TKWizardCustomPage : public QWidget, public TObject {
    Q_OBJECT
public:
    // The page joins the wizard as its last page.
    explicit TKWizardCustomPage(TKWizard* AWizard);
    ~TKWizardCustomPage() override;

    TKWizard* Wizard() const { return FWizard; }
    int PageIndex() const;

    // Whether Back and Next may stop on this page. Not the widget's own
    // enabled state: a disabled page is skipped, not greyed.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

private:
    TKWizard* FWizard;
    bool FEnabled = true;
};

// A page with a header band across its top: a bold title and a word-wrapped
// subtitle on the window colour, an etched line along the band's bottom edge.
class TKWizardInteriorPage : public TKWizardCustomPage {
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 70;
    static constexpr int HeaderMargin = 12;     // left, top and right of the texts
    static constexpr int SubtitleGap = 4;       // below the title, above the band's bottom
    static constexpr int TitlePixelSize = 16;   // 12 points at 96 pixels per inch

    explicit TKWizardInteriorPage(TKWizard* AWizard);

    QString HeaderTitle() const;
    void SetHeaderTitle(const QString& Value);
    QString HeaderSubtitle() const;
    void SetHeaderSubtitle(const QString& Value);

    // The header's parts, to look at.
    QWidget* HeaderBand() const { return FHeader; }
    QLabel* TitleLabel() const { return FTitle; }
    QLabel* SubtitleLabel() const { return FSubtitle; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyHeaderFonts();
    void LayoutHeader();

    QWidget* FHeader;
    QLabel* FTitle;
    QLabel* FSubtitle;
    QFrame* FHeaderLine;
};

// OnNextPage: FromPage is the active page; ToPage comes in as the next
// enabled page and goes out as the page to activate (nullptr: stay).
using TKWizardChangePageEvent =
    std::function<void(TObject* Sender, TKWizardCustomPage* FromPage, TKWizardCustomPage*& ToPage)>;

class TKWizard : public QWidget, public TObject {
    Q_OBJECT
public:
    // The button row's measures.
    static constexpr int ButtonWidth = 80;
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonTopFromBottom = 33;
    static constexpr int CancelLeftFromRight = 89;
    static constexpr int NextLeftOfCancel = 91;
    static constexpr int BackLeftOfNext = 81;
    static constexpr int LineFromBottom = 42;   // the etched line; the pages end there

    explicit TKWizard(QWidget* AOwner);
    ~TKWizard() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TKWizardCustomPage* Pages(int Index) const;

    TKWizardCustomPage* ActivePage() const { return FActivePage; }
    // Shows Page in place of the active one, sets the buttons for it and
    // gives its first control the focus. The active page again: nothing.
    void SetActivePage(TKWizardCustomPage* Page);

    // The wizard is complete: activates the first enabled page, if no page
    // is active yet. Showing the wizard does the same.
    void Loaded();

    // The neighbours that Back and Next go to; nullptr when there is none.
    TKWizardCustomPage* FindNextPage(const TKWizardCustomPage* From) const;
    TKWizardCustomPage* FindPriorPage(const TKWizardCustomPage* From) const;
    TKWizardCustomPage* FirstEnabledPage() const;
    TKWizardCustomPage* LastEnabledPage() const;

    // Start and Last are never shown; Finish stands in Next's place.
    TButton* ButtonStart() const { return FButtonStart; }
    TButton* ButtonLast() const { return FButtonLast; }
    TButton* ButtonBack() const { return FButtonBack; }
    TButton* ButtonNext() const { return FButtonNext; }
    TButton* ButtonFinish() const { return FButtonFinish; }
    TButton* ButtonCancel() const { return FButtonCancel; }

    void SetOnNextPage(TKWizardChangePageEvent Value) { FOnNextPage = std::move(Value); }
    void SetOnFinishButtonClick(TNotifyEvent Value) { FOnFinishButtonClick = std::move(Value); }
    void SetOnCancelButtonClick(TNotifyEvent Value) { FOnCancelButtonClick = std::move(Value); }

    // The area the pages fill: everything above the etched line.
    QRect PageRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TKWizardCustomPage;
    void AddPage(TKWizardCustomPage* Page);
    void RemovePage(TKWizardCustomPage* Page);
    void UpdateButtons();
    void LayoutChildren();
    void FocusFirstControl(TKWizardCustomPage* Page);

    void NextButtonClick();
    void BackButtonClick();
    void FinishButtonClick();
    void CancelButtonClick();

    std::vector<TKWizardCustomPage*> FPages;   // children, in order
    TKWizardCustomPage* FActivePage = nullptr;

    TButton* FButtonStart;
    TButton* FButtonLast;
    TButton* FButtonBack;
    TButton* FButtonNext;
    TButton* FButtonFinish;
    TButton* FButtonCancel;
    QFrame* FLine;

    TKWizardChangePageEvent FOnNextPage;
    TNotifyEvent FOnFinishButtonClick;
    TNotifyEvent FOnCancelButtonClick;
};
