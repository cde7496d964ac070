#pragma once
// Unit Main: the wizard's only window, TfrmMain. Three pages: the notes on
// the change of settings locations, the origin list file and target folder,
// and the plan, whose rows the user may reorder before Finish migrates.

#include "migration/MigrationPlan.h"
#include "migration/NewCtrls.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "ui/OpenDialog.h"

#include <QFont>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QSessionManager;
class TButton;
class TCheckBox;
class TKWizard;
class TKWizardCustomPage;
class TKWizardInteriorPage;
class TLabeledEdit;
class TMemo;
class TMigrationProgress;
class TProgressPanel;
class TZDnDListView;
struct TMigrationProgressState;

// The window's font: "MS UI Gothic" at 12 pixels (9 points at 96 pixels per
// inch), or a Japanese Gothic where that font is not installed.
QFont UiFont();

class TfrmMain : public QWidget, public TObject {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 533;
    static constexpr int ClientHeight = 364;

    explicit TfrmMain(QWidget* AOwner = nullptr);
    ~TfrmMain() override;

    // The window as owner of message boxes and dialogs.
    HWND Handle() const;

    // The components, owned by the window for its whole life.
    TKWizard* KWizard1;
    TKWizardInteriorPage* KWizardInteriorPage1;
    TKWizardInteriorPage* KWizardInteriorPage2;
    TKWizardInteriorPage* KWizardInteriorPage3;
    // Page 1: the notes.
    QLabel* Label1;
    TMemo* Memo1;
    // Page 2: what to migrate and where to.
    QLabel* Label3;
    TLabeledEdit* edtOriginFile;
    TCheckBox* chkChangeLocation;
    TLabeledEdit* edtTarget;
    TCheckBox* CheckBox2;
    TButton* Button1;
    QLabel* Label2;
    // Page 3: the plan.
    QLabel* Label4;
    TZDnDListView* ZDnDListView1;
    QLabel* Label5;
    // In Label5's place while Finish runs the migration.
    TProgressPanel* pnlProgress;
    TOpenDialog opdProjectList;
    std::unique_ptr<TFileOperation> floOpe;

    // The event handlers.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void KWizard1NextPage(TObject* Sender, TKWizardCustomPage* FromPage, TKWizardCustomPage*& ToPage);
    void KWizard1FinishButtonClick(TObject* Sender);
    void KWizard1CancelButtonClick(TObject* Sender);
    void chkChangeLocationClick(TObject* Sender);
    void Button1Click(TObject* Sender);

    // The desktop session is ending: the close question decides. True lets
    // the session end the program, which then closes without asking again.
    bool QueryEndSession();

    // Whether Finish is running the migration.
    bool Migrating() const { return FRun != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class TRunView;
    class TRunScope;
    friend class TRunView;
    friend class TRunScope;

    // The rows of ZDnDListView1, top to bottom.
    MigrationPlan DisplayedRows() const;

    void CreatePage1();
    void CreatePage2();
    void CreatePage3();
    void CommitData(QSessionManager& manager);

    // A close request while the run is under way: a stop during the copy,
    // or once the run can no longer stop, the close question after its end.
    void CloseDuringRun();
    void ShowRunProgress(const TMigrationProgressState& State);

    // The origin list and target folder texts that the rows were read with.
    struct TShownRows {
        AnsiString origin;
        AnsiString target;
    };
    std::optional<TShownRows> FShownRows;

    bool FEndSessionAgreed = false;
    bool FPlaced = false;
    TMigrationProgress* FRun = nullptr;   // the running migration's progress
    bool FRunShown = false;               // its progress is on page 3
    bool FCloseAfterRun = false;
};
