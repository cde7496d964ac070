#include "ui/Main.h"

#include "migration/MigrationPlan.h"
#include "migration/MigrationRun.h"
#include "platform/WinPath.h"
#include "ui/Accessibility.h"
#include "ui/Anchors.h"
#include "ui/Application.h"
#include "ui/KWizard.h"
#include "ui/LabeledEdit.h"
#include "ui/PathElision.h"
#include "ui/ProgressPanel.h"
#include "ui/QtAnsi.h"
#include "ui/StdCtrls.h"
#include "ui/ZDnDListView.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSessionManager>
#include <QShowEvent>

#include <stdexcept>

namespace {

const char* const kTitle = "Pelmor v1.70 移行ツール";

// The notes on page 1: three sections, each a heading, an empty line and
// paragraphs separated by empty lines. The memo breaks the lines to fit.
const char* const kNotes =
    "【仕様変更による設定情報の保存場所】\n"
    "\n"
    "設定情報を保存する場所が変更になったため，今後の設定情報は次の場所に保存されます。\n"
    "・プロジェクトの設定やプロジェクトリストは Doc&Set 以下(各ユーザ別)\n"
    "・動作の設定はレジストリ(各ユーザ別)\n"
    "\n"
    "【全ユーザへの注意事項】\n"
    "\n"
    "このツールは，v1.70 で形式が変わったプロジェクトの設定ファイルと，ログファイルなど各プロジェクトに"
    "付随するその他のファイル，およびプロジェクトリストの設定ファイルを移動し，設定を調整します。"
    "v1.62 以前をご利用の方は必ず実行して下さい。手作業で移動することもできますが，お勧めしません。\n"
    "\n"
    "このツールで作業を進める前に，旧バージョンの Pelmor を終了して下さい。v1.70 をすでにインストール"
    "している場合でも，v1.70 で新しい設定をしていなければ移行できます。通常は，先にこのツールで移行を"
    "済ませてから v1.70 に更新して下さい。\n"
    "\n"
    "【複数ユーザで利用時の注意事項】\n"
    "\n"
    "複数のユーザでコンピュータを共有している場合は，ユーザごとにこのツールを実行する必要があります。"
    "v1.70 からはほとんどの設定ファイルが各ユーザのアプリケーションデータフォルダ"
    "(Documents and Settings\\ユーザ名\\Application Data\\Pelmor)に置かれ，プロジェクトの設定も"
    "ユーザごとに別々に変更できるためです。\n"
    "\n"
    "旧バージョンの設定ファイルは旧バージョンの共有フォルダに残しておけるので，必要なユーザごとにこの"
    "ツールを実行すれば，全員の設定を移行できます。途中で v1.70 に更新しても移行はできます(更新後に"
    "このツールを実行すれば設定が移ります)が，新しいバージョンですでに行った設定は失われます。通常は，"
    "すべての移行が終わってから新しいバージョンに更新して下さい。\n"
    "\n"
    "ユーザごとに実行するには，そのユーザでログインし直すか，(アクセス権が妨げになる場合は)そのユーザの"
    "権限でこのツールを起動する必要があるかもしれません。";

// A label that sizes itself to its text: all of it for a free label, or,
// in a fixed box with word wrap, any height beyond the box that the text
// needs. The box sizes suit "MS UI Gothic"; a substitute font may need one
// more line, and the label then grows downwards rather than cut its last
// line off (the layout leaves room below both boxed labels).
//
// Measured when first shown, not when made: laying out the text of the
// pages not yet shown would only slow the window's first appearance.
class TFittedLabel final : public QLabel {
public:
    TFittedLabel(const char* text, QWidget* page, QRect bounds, bool boxed) : QLabel(UiText(text), page), FBoxed(boxed)
    {
        setTextFormat(Qt::PlainText);
        if (boxed) {
            setWordWrap(true);
            setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        setGeometry(bounds);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        if (FFitted)
            return;
        FFitted = true;
        if (!FBoxed)
            adjustSize();
        else if (const int needed = heightForWidth(width()); needed > height())
            resize(width(), needed);
    }

private:
    bool FBoxed;
    bool FFitted = false;
};

QLabel* MakeLabel(QWidget* page, const char* text, int left, int top)
{
    return new TFittedLabel(text, page, QRect(left, top, 0, 0), false);
}

QLabel* MakeFixedLabel(QWidget* page, const char* text, QRect bounds)
{
    return new TFittedLabel(text, page, bounds, true);
}

// The ANSI text of an edit; a character without a Shift-JIS form cannot be
// part of a Windows path here, so the handler stops with a message naming
// the field.
AnsiString EditText(const QLineEdit* edit, const char* fieldName)
{
    if (auto text = ToAnsi(edit->text()))
        return *text;
    throw std::runtime_error(Ansi(std::string("「") + fieldName +
                                  "」にシフト JIS で表せない文字が含まれています\r\n"
                                  "この文字を使わずに指定して下さい"));
}

} // namespace

QFont UiFont()
{
    // The first of these that is installed, looked up once in the list of
    // installed families. Naming only that one spares every font the search
    // through the missing ones, and hasFamily would resolve a missing name
    // through fontconfig's aliases; either costs more than the rest of the
    // start-up together.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"MS UI Gothic", "IPAPGothic", "IPAGothic", "Noto Sans CJK JP"})
            if (installed.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        return QString();
    }();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(12);
    // Unhinted outlines: at this size the text looks all but the same, and
    // the first page's few hundred Japanese glyphs are drawn in a third of
    // the time, which is much of what the window needs to come up.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TfrmMain::TfrmMain(QWidget* AOwner)
    : QWidget(AOwner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      floOpe(std::make_unique<TFileOperation>())
{
    setWindowTitle(UiText(kTitle));
    // The window may be made larger, for long paths and long lists; never
    // smaller than the layout.
    resize(ClientWidth, ClientHeight);
    setMinimumSize(ClientWidth, ClientHeight);
    setFont(UiFont());

    KWizard1 = new TKWizard(this);
    KWizard1->setGeometry(0, 0, ClientWidth, ClientHeight);
    KWizard1->ButtonStart()->setText(UiText("最初のページへ(&S)"));
    KWizard1->ButtonLast()->setText(UiText("最後のページへ(&L)"));
    KWizard1->ButtonBack()->setText(UiText("< 戻る(&B)"));
    KWizard1->ButtonNext()->setText(UiText("次へ(&N) >"));
    KWizard1->ButtonFinish()->setText(UiText("完了(&F)"));
    KWizard1->ButtonCancel()->setText(UiText("キャンセル"));

    CreatePage1();
    CreatePage2();
    CreatePage3();

    // Tab order: the page's controls, then the buttons. "..." follows the
    // field it fills, as it stands beside it.
    QWidget* order[] = {Memo1,
                        edtOriginFile,
                        Button1,
                        chkChangeLocation,
                        edtTarget,
                        CheckBox2,
                        ZDnDListView1,
                        KWizard1->ButtonBack(),
                        KWizard1->ButtonNext(),
                        KWizard1->ButtonFinish(),
                        KWizard1->ButtonCancel()};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    opdProjectList.Title = Ansi("プロジェクトリスト設定ファイルの指定");
    opdProjectList.Filter = Ansi("プロジェクトリスト設定ファイル(*.prj)|*.prj|全てのファイル(*.*)|*.*");
    opdProjectList.Options = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;

    floOpe->SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
    floOpe->SetTitle(Ansi("プロジェクトファイルの移行"));

    KWizard1->SetOnNextPage([this](TObject* Sender, TKWizardCustomPage* FromPage, TKWizardCustomPage*& ToPage) {
        KWizard1NextPage(Sender, FromPage, ToPage);
    });
    KWizard1->SetOnFinishButtonClick([this](TObject* Sender) { KWizard1FinishButtonClick(Sender); });
    KWizard1->SetOnCancelButtonClick([this](TObject* Sender) { KWizard1CancelButtonClick(Sender); });
    connect(chkChangeLocation, &TCheckBox::toggled, this,
            [this] { Guarded([this] { chkChangeLocationClick(chkChangeLocation); }); });
    connect(Button1, &TButton::clicked, this, [this] { Guarded([this] { Button1Click(Button1); }); });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            CommitData(manager);
        });

    // For assistive technology: the window is a dialog, and its controls
    // are named for what they are, without accelerator marks.
    SetAccessibleRole(this, QAccessible::Dialog);
    Button1->setAccessibleName(UiText("参照"));
    Button1->setAccessibleDescription(UiText("移行元プロジェクトリストファイルを選びます"));
    Memo1->setAccessibleName(UiText("注意点"));
    Memo1->setAccessibleDescription(Label1->text());
    NameControlsByCaption(this);

    KWizard1->Loaded();
    SetApplicationHandle(Handle());
}

TfrmMain::~TfrmMain()
{
    if (ApplicationHandle() == Handle())
        SetApplicationHandle(nullptr);
}

HWND TfrmMain::Handle() const
{
    return static_cast<HWND>(const_cast<QWidget*>(static_cast<const QWidget*>(this)));
}

void TfrmMain::CreatePage1()
{
    KWizardInteriorPage1 = new TKWizardInteriorPage(KWizard1);
    KWizardInteriorPage1->SetHeaderTitle(UiText("Pelmor v1.70 移行ツール"));
    KWizardInteriorPage1->SetHeaderSubtitle(
        UiText("このツールは，v1.62 以前をご利用のユーザの方に v1.70 以降の仕様に適合するよう，"
             "設定ファイルを移動し再設定をサポートするソフトウエアです。"));

    Label1 = MakeLabel(KWizardInteriorPage1, "事前に以下の注意点をよくご確認願います！", 24, 88);

    Memo1 = new TMemo(KWizardInteriorPage1);
    Memo1->setGeometry(24, 112, 489, 193);
    Memo1->setPlainText(UiText(kNotes));
    Memo1->setReadOnly(true);
    // Read and scroll with mouse and keys, change nothing; Tab leaves.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setTabChangesFocus(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    SetAnchors(Memo1, akLeft | akTop | akRight | akBottom);
}

void TfrmMain::CreatePage2()
{
    KWizardInteriorPage2 = new TKWizardInteriorPage(KWizard1);
    KWizardInteriorPage2->SetHeaderTitle(UiText("移行の設定"));
    KWizardInteriorPage2->SetHeaderSubtitle(UiText("プロジェクトの移行の設定と実行を行います。"));

    Label3 = MakeFixedLabel(
        KWizardInteriorPage2,
        "移行元プロジェクトリストファイルには，Pelmor インストール先の _pelmor.prj ファイルを指定して下さい。"
        "ユーザ固有移行先フォルダはデフォルトで設定されています。通常変更する必要はありません(変更されると動作しません)"
        "が，異なるユーザのフォルダへ移行したい場合などでは，変更することもできます。",
        QRect(16, 80, 481, 41));

    edtOriginFile = new TLabeledEdit(KWizardInteriorPage2);
    edtOriginFile->EditLabel()->setText(UiText("移行元プロジェクトリストファイル(&F):"));
    edtOriginFile->SetBounds(40, 152, 393, 20);

    chkChangeLocation = new TCheckBox(UiText("移行先フォルダを変更する(&A)"), KWizardInteriorPage2);
    chkChangeLocation->setGeometry(232, 182, 201, 17);

    edtTarget = new TLabeledEdit(KWizardInteriorPage2);
    edtTarget->EditLabel()->setText(UiText("ユーザ固有移行先フォルダ(&U):"));
    edtTarget->SetBounds(40, 200, 393, 20);
    edtTarget->setEnabled(false);

    CheckBox2 = new TCheckBox(UiText("移行後，移行元の不要な設定ファイルを全て削除する(&D)"), KWizardInteriorPage2);
    CheckBox2->setGeometry(40, 240, 329, 17);

    Button1 = new TButton(QStringLiteral("..."), KWizardInteriorPage2);
    Button1->setGeometry(440, 152, 17, 17);
    Button1->setAutoDefault(true);

    Label2 = MakeFixedLabel(KWizardInteriorPage2,
                            "※万が一移行に失敗した時でも削除してしまいます。安全のため，移行が正常にできたことを確認"
                            "してから再度このツールを実行して削除することをお勧めします。\r\n"
                            "※複数ユーザでご利用頂いている環境では，各ユーザに移行作業が終わってから消すようにして下さい。",
                            QRect(64, 264, 433, 49));
}

void TfrmMain::CreatePage3()
{
    KWizardInteriorPage3 = new TKWizardInteriorPage(KWizard1);
    KWizardInteriorPage3->SetHeaderTitle(UiText("移行の確認と実行"));
    KWizardInteriorPage3->SetHeaderSubtitle(
        UiText("移行の内容を確認します。プロジェクトタブに表示される順番をドラッグアンドドロップで設定することも"
             "できます(旧バージョンでの順番は移行時に破棄されます)が，後で Pelmor 内で行うこともできます。"));

    Label4 = MakeLabel(KWizardInteriorPage3,
                       "プロジェクトファイルの移行詳細:  (* 以下の順番でプロジェクトタブに表示されます *)", 36, 84);

    ZDnDListView1 = new TZDnDListView(KWizardInteriorPage3);
    ZDnDListView1->setGeometry(32, 104, 465, 181);
    for (const char* caption : {"移行元プロジェクトファイル", "移行先プロジェクトファイル"}) {
        TListColumn* column = ZDnDListView1->Columns().Add();
        column->SetCaption(Ansi(caption));
        column->SetAutoSize(true);
    }
    // Both columns hold paths, each in half the list's width: cut in the
    // middle, they keep the drive and the file name in sight.
    ZDnDListView1->setItemDelegate(new TPathItemDelegate(ZDnDListView1));
    SetAnchors(ZDnDListView1, akLeft | akTop | akRight | akBottom);
    ZDnDListView1->SetTimerInterval(150);
    ZDnDListView1->SetAcceptDnD(true);
    ZDnDListView1->SetDnDThreshold(0);

    Label5 = MakeLabel(KWizardInteriorPage3,
                       "作業が完了しましたら，[完了] をクリックして下さい。移行作業を開始します。", 32, 296);
    SetAnchors(Label5, akLeft | akBottom);

    pnlProgress = new TProgressPanel(KWizardInteriorPage3);
    pnlProgress->setGeometry(32, 289, 465, 30);
    pnlProgress->hide();
    SetAnchors(pnlProgress, akLeft | akRight | akBottom);
}

// ---------------------------------------------------------------- the run

// What the window shows of the running migration; each showing also lets
// the window take the input that waits, Cancel among it.
class TfrmMain::TRunView final : public IMigrationProgressView {
public:
    explicit TRunView(TfrmMain& Form) : FForm(Form) {}
    void Show(const TMigrationProgressState& State) override { FForm.ShowRunProgress(State); }

private:
    TfrmMain& FForm;
};

// The window while Finish runs the migration on its thread: nothing that
// would start another run or change the plan under this one can be used,
// and however the run ends, the window is given back as it was.
class TfrmMain::TRunScope {
public:
    TRunScope(TfrmMain& Form, TMigrationProgress& Progress, const bool& Ended)
        : FForm(Form),
          FEnded(Ended),
          FBack(Form.KWizard1->ButtonBack()->isEnabled()),
          FFinish(Form.KWizard1->ButtonFinish()->isEnabled()),
          FCancel(Form.KWizard1->ButtonCancel()->isEnabled()),
          FAcceptDnD(Form.ZDnDListView1->AcceptDnD())
    {
        FForm.FRun = &Progress;
        FForm.FRunShown = false;
        FForm.FCloseAfterRun = false;
    }
    ~TRunScope()
    {
        TfrmMain& f = FForm;
        f.FRun = nullptr;
        if (f.FRunShown) {
            f.FRunShown = false;
            f.pnlProgress->hide();
            f.Label5->show();
            f.ZDnDListView1->unsetCursor();
            f.ZDnDListView1->SetAcceptDnD(FAcceptDnD);
            f.KWizard1->ButtonBack()->setEnabled(FBack);
            f.KWizard1->ButtonFinish()->setEnabled(FFinish);
            f.KWizard1->ButtonCancel()->setEnabled(FCancel);
        }
        // Asked to close while the run could not stop, and the run did not
        // end the program: the close question comes now, after whatever the
        // run had to show.
        if (f.FCloseAfterRun && !FEnded)
            QMetaObject::invokeMethod(&f, [form = &f] { form->close(); }, Qt::QueuedConnection);
        f.FCloseAfterRun = false;
    }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    TfrmMain& FForm;
    const bool& FEnded;
    bool FBack;
    bool FFinish;
    bool FCancel;
    bool FAcceptDnD;
};

void TfrmMain::ShowRunProgress(const TMigrationProgressState& State)
{
    if (!FRunShown) {
        FRunShown = true;
        KWizard1->ButtonBack()->setEnabled(false);
        KWizard1->ButtonFinish()->setEnabled(false);
        ZDnDListView1->SetAcceptDnD(false);
        ZDnDListView1->setCursor(Qt::BusyCursor);
        Label5->hide();
        pnlProgress->show();
    }
    // From the registration on the run goes to its end; Cancel waits.
    KWizard1->ButtonCancel()->setEnabled(State.step <= TMigrationStep::Copying && !State.stopping);
    pnlProgress->Show(State);
}

void TfrmMain::CloseDuringRun()
{
    if (!FRun->Stoppable()) {
        FCloseAfterRun = true;
        return;
    }
    bool CanClose = FEndSessionAgreed;
    if (!CanClose && !Guarded([&] { FormCloseQuery(this, CanClose); }))
        CanClose = false;
    // The copy is held below this question; it stops after the file it was
    // copying, and the run takes its copies back before the program ends.
    if (CanClose)
        FRun->RequestStop();
}

// ---------------------------------------------------------------- handlers

void TfrmMain::FormCloseQuery(TObject*, bool& CanClose)
{
    CanClose = Dialogs().MessageBox(Handle(), Ansi("移行は完了していません\r\n終了してよろしいですか？"),
                                    Ansi("終了の確認"), MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void TfrmMain::KWizard1NextPage(TObject*, TKWizardCustomPage*, TKWizardCustomPage*& ToPage)
{
    if (ToPage == KWizardInteriorPage2) {
        // Every time, whatever the field holds: the user's own folder.
        edtTarget->setText(ToQString(DefaultTargetFolder(winpath::AppDataFolder())));
    } else if (ToPage == KWizardInteriorPage3) {
        const AnsiString origin = EditText(edtOriginFile, "移行元プロジェクトリストファイル");
        const AnsiString targetFolder = EditText(edtTarget, "ユーザ固有移行先フォルダ");
        const auto reading = ReadMigrationPlan(origin, targetFolder);
        if (!reading) {
            Dialogs().MessageBox(Handle(),
                                 Ansi("プロジェクトリスト設定ファイルが見つかりません\r\n設定を確認して下さい"),
                                 Ansi("プロジェクトリスト設定ファイルの未検出"), MB_ICONERROR);
            ToPage = KWizardInteriorPage2;
            return;
        }
        // A list longer than can be read: the user learns how much of it
        // this tool can migrate before seeing the plan.
        if (const auto unread = UnreadProjectsMessage(*reading))
            Dialogs().MessageBox(Handle(), *unread, UnreadProjectsCaption(), MB_OK | MB_ICONINFORMATION);
        // Back and Next with the same list, the same folder and a plan of
        // the same rows: the order the user set stays. Anything else gives
        // a fresh plan in the origin list's order.
        const bool unchanged = FShownRows && FShownRows->origin == origin && FShownRows->target == targetFolder &&
                               SameRows(DisplayedRows(), reading->plan);
        TListItems& items = ZDnDListView1->Items();
        if (!unchanged) {
            items.Clear();
            for (const MigrationRow& row : reading->plan) {
                TListItem* item = items.Add();
                item->SetCaption(row.origin);
                item->SubItems().Add(row.target);
            }
            FShownRows = TShownRows {origin, targetFolder};
        }
        // The list shows its first rows, whatever an earlier visit scrolled
        // to, with the first row selected and focused, so that Alt+Up and
        // Alt+Down move a row at once.
        ZDnDListView1->scrollToTop();
        if (TListItem* first = items[0]) {
            ZDnDListView1->SetSelected(first);
            ZDnDListView1->SetItemFocused(first);
        }
    }
}

MigrationPlan TfrmMain::DisplayedRows() const
{
    MigrationPlan rows;
    const TListItems& items = ZDnDListView1->Items();
    for (int i = 0; i < items.Count(); ++i) {
        const TListItem* item = items[i];
        rows.push_back({item->Caption(), item->SubItems().Count() > 0 ? item->SubItems()[0] : AnsiString()});
    }
    return rows;
}

void TfrmMain::KWizard1FinishButtonClick(TObject*)
{
    if (FRun)
        return;   // one run at a time
    TMigrationRequest request;
    request.rows = DisplayedRows();
    request.targetFolder = EditText(edtTarget, "ユーザ固有移行先フォルダ");
    request.deleteOriginals = CheckBox2->isChecked();
    request.floOpe = floOpe.get();
    request.owner = Handle();
    bool ended = false;
    request.terminate = [&ended] {
        ended = true;
        Terminate();
    };
    TRunView view(*this);
    TMigrationProgress progress(view);
    {
        const TRunScope running(*this, progress, ended);
        RunMigration(request, &progress);
    }
    // Stopped on the user's yes to the close question: the program ends,
    // now that the run has taken its copies back.
    if (progress.StopRequested())
        Terminate();
}

void TfrmMain::KWizard1CancelButtonClick(TObject*)
{
    close();
}

void TfrmMain::chkChangeLocationClick(TObject*)
{
    edtTarget->setEnabled(chkChangeLocation->isChecked());
}

void TfrmMain::Button1Click(TObject*)
{
    // A name that cannot be a Windows path opens the dialog with no name.
    opdProjectList.FileName = ToAnsi(edtOriginFile->text()).value_or(AnsiString());
    if (opdProjectList.Execute(Handle()))
        edtOriginFile->setText(ToQString(opdProjectList.FileName));
}

bool TfrmMain::QueryEndSession()
{
    // Not in the middle of a run: it stops first (or, past its copy, ends),
    // and ends the program itself.
    if (FRun) {
        CloseDuringRun();
        return false;
    }
    bool CanClose = true;
    if (!Guarded([&] { FormCloseQuery(this, CanClose); }))
        CanClose = false;
    FEndSessionAgreed = CanClose;
    return CanClose;
}

void TfrmMain::CommitData(QSessionManager& manager)
{
    if (!manager.allowsInteraction()) {
        // The session ends without letting us ask; nothing here is worth
        // keeping it alive for, and a question during the ending would only
        // hold it up.
        FEndSessionAgreed = true;
        return;
    }
    const bool agreed = QueryEndSession();
    manager.release();
    if (!agreed)
        manager.cancel();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (FRun) {
        // The run goes on below this event, on this thread: the window
        // stays until it has ended.
        event->ignore();
        CloseDuringRun();
        return;
    }
    bool CanClose = true;
    if (!FEndSessionAgreed && !Guarded([&] { FormCloseQuery(this, CanClose); }))
        CanClose = false;
    event->setAccepted(CanClose);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    KWizard1->setGeometry(rect());
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FPlaced)
        return;
    FPlaced = true;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
