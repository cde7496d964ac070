#include "ui/QtDialogs.h"

#include "platform/SysUtils.h"
#include "platform/WinPath.h"
#include "ui/OpenDialog.h"
#include "ui/QtAnsi.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// How wide a title bar must be to show a title whole. The window manager
// writes it in a font of its own, commonly bold and larger than the
// program's, with the window's icon and buttons beside it.
int TitleBarWidth(const QString& title, const QFont& font)
{
    constexpr int iconButtonsAndMargins = 150;
    QFont bar(font);
    bar.setBold(true);
    if (bar.pixelSize() > 0)
        bar.setPixelSize(bar.pixelSize() * 4 / 3);
    else
        bar.setPointSizeF(bar.pointSizeF() * 4 / 3);
    return QFontMetrics(bar).horizontalAdvance(title) + iconButtonsAndMargins;
}

// A message box as wide as its title and each line of its text. QMessageBox
// sizes itself on every layout request: it wraps a text wider than half the
// screen, and Japanese wraps between any two characters, so inside words;
// and it allows for the title in the program's own font only. This box
// sizes itself instead; only a line wider than the screen still wraps.
class TFittedMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::LayoutRequest)
            return QMessageBox::event(event);
        const bool handled = QDialog::event(event);
        Fit();
        return handled;
    }
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        Fit();
    }

private:
    void Fit()
    {
        // "qt_msgbox_label" is the text's label in Qt's message box.
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !layout())
            return;
        const int screenWidth = screen() ? screen()->availableGeometry().width() : 1024;
        const QFontMetrics metrics(label->font());
        int longest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            longest = std::max(longest, metrics.horizontalAdvance(line));
        // Changed only when they differ: each change asks for a new layout,
        // which comes back here.
        const int labelWidth = std::min(longest + 2, screenWidth * 3 / 4);
        if (!label->wordWrap())
            label->setWordWrap(true);
        if (label->minimumWidth() != labelWidth)
            label->setMinimumWidth(labelWidth);
        const int width = std::min(screenWidth, std::max(layout()->totalMinimumSize().width(),
                                                         TitleBarWidth(windowTitle(), font())));
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalMinimumSize().height();
        const QSize fitted(width, height);
        if (minimumSize() != fitted || maximumSize() != fitted)
            setFixedSize(fitted);
    }
};

struct TAnswerButton {
    QString text;
    QMessageBox::ButtonRole role;
    int result;
};

// A message box with our own button texts; the result of the button
// pressed, or closedResult when the box was closed without one.
int Ask(QWidget* owner, const QString& caption, const QString& text, QMessageBox::Icon icon,
        const std::vector<TAnswerButton>& buttons, std::size_t defaultIndex, int closedResult)
{
    TFittedMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(icon);
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const TAnswerButton& answer : buttons)
        made.emplace_back(box.addButton(answer.text, answer.role), answer.result);
    if (!made.empty())
        box.setDefaultButton(static_cast<QPushButton*>(made[std::min(defaultIndex, made.size() - 1)].first));
    box.exec();
    for (const auto& [button, result] : made)
        if (box.clickedButton() == button)
            return result;
    return closedResult;
}

const TAnswerButton kOk{QStringLiteral("OK"), QMessageBox::AcceptRole, IDOK};
const TAnswerButton kCancel{UiText("キャンセル"), QMessageBox::RejectRole, IDCANCEL};
const TAnswerButton kYes{UiText("はい(&Y)"), QMessageBox::YesRole, IDYES};
const TAnswerButton kNo{UiText("いいえ(&N)"), QMessageBox::NoRole, IDNO};

// ANSI text cut to at most maxLength bytes without splitting a character.
AnsiString CutAnsi(const AnsiString& text, std::size_t maxLength)
{
    if (text.size() <= maxLength)
        return text;
    std::size_t n = maxLength;
    if (n > 0 && IsTrailByte(text, n))
        --n;
    return text.substr(0, n);
}

// Lets through only what has a Shift-JIS form of at most maxLength bytes.
class TAnsiValidator : public QValidator {
public:
    TAnsiValidator(std::size_t maxLength, QObject* parent) : QValidator(parent), FMaxLength(maxLength) {}
    State validate(QString& input, int&) const override
    {
        const auto ansi = ToAnsi(input);
        return ansi && ansi->size() <= FMaxLength ? Acceptable : Invalid;
    }

private:
    std::size_t FMaxLength;
};

// The filter pairs "description|pattern;pattern|..." as Qt name filters.
// The description is shown as it is; Qt reads the patterns from the
// parenthesised tail, which the dialog hides. "*.*" means every file, as
// on Windows, also a file without a dot.
QStringList NameFilters(const AnsiString& filter)
{
    std::vector<AnsiString> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= filter.size(); ++i) {
        if (i == filter.size() || (filter[i] == '|' && !IsTrailByte(filter, i))) {
            parts.push_back(filter.substr(start, i - start));
            start = i + 1;
        }
    }
    QStringList filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString pattern : ToQString(parts[i + 1]).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        filters << ToQString(parts[i]) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// The host path that a Windows path names, if any.
std::optional<QString> HostPath(const AnsiString& windowsPath)
{
    if (windowsPath.empty())
        return std::nullopt;
    const auto host = winpath::HostPathOf(windowsPath);
    if (!host)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(host->Text()));
}

// The file list's details as a Japanese desktop writes them, whatever
// locale the program was started in (Qt writes them in that one, and names
// sizes and types in English even with its Japanese texts loaded): sizes
// in kilobytes ("12 KB"), types by the file's extension ("PRJ ファイル"),
// dates as 2024/03/05 9:07.
class TJapaneseDetails final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The file system model's columns.
    static constexpr int SizeColumn = 1;
    static constexpr int TypeColumn = 2;
    static constexpr int DateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(source) ? QString() : SizeText(files->size(source));
        case TypeColumn:
            return files->isDir(source) ? UiText("ファイル フォルダー") : TypeText(files->fileInfo(source));
        case DateColumn:
            return QLocale(QLocale::Japanese, QLocale::Japan).toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    // Whole kilobytes, rounded up as the desktop's file lists do.
    static QString SizeText(qint64 bytes)
    {
        const qint64 kilobytes = (std::max<qint64>(bytes, 0) + 1023) / 1024;
        return QLocale(QLocale::Japanese, QLocale::Japan).toString(kilobytes) + QStringLiteral(" KB");
    }

    static QString TypeText(const QFileInfo& file)
    {
        const QString extension = file.suffix();
        return extension.isEmpty() ? UiText("ファイル") : extension.toUpper() + UiText(" ファイル");
    }
};

// Qt's own file dialog, the same on every desktop, with the file list in
// detail (name, size, type, date, each column as wide as its texts) and a
// name field that takes a Windows path too: "C:\Program Files\Pelmor\_pelmor.prj"
// chooses that file, a Windows folder opens that folder.
class TWindowsFileDialog final : public QFileDialog {
public:
    TWindowsFileDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::HideNameFilterDetails);
        setAcceptMode(QFileDialog::AcceptOpen);
        setProxyModel(new TJapaneseDetails(this));
        setViewMode(QFileDialog::Detail);
        // "treeView" and "fileNameEdit" are the object names of the detail
        // list and the name field in Qt's dialog.
        if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* header = details->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        resize(720, 440);
    }

    // The file chosen: by a typed Windows path, or as Qt's dialog chose it.
    QString ChosenFile() const
    {
        if (!FTypedFile.isEmpty())
            return FTypedFile;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.constFirst();
    }

    void accept() override
    {
        if (const auto host = TypedWindowsPath()) {
            const QFileInfo typed(*host);
            if (typed.isDir()) {
                setDirectory(typed.absoluteFilePath());
                NameField()->clear();
                return;
            }
            if (typed.isFile()) {
                FTypedFile = typed.absoluteFilePath();
                QDialog::accept();
                return;
            }
        }
        // A name, a host path, or a Windows path that names nothing: Qt's
        // dialog takes it, or says that there is no such file.
        QFileDialog::accept();
    }

private:
    QLineEdit* NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    // The host path of what was typed, when it is a Windows path: a drive
    // letter and a colon, which no host path starts with.
    std::optional<QString> TypedWindowsPath() const
    {
        const QLineEdit* field = NameField();
        if (!field)
            return std::nullopt;
        const QString typed = field->text().trimmed();
        if (typed.size() < 2 || typed[1] != QLatin1Char(':') || !typed[0].isLetter() || typed[0].unicode() > 0x7F)
            return std::nullopt;
        const auto ansi = ToAnsi(typed);
        return ansi ? HostPath(*ansi) : std::nullopt;
    }

    QString FTypedFile;
};

} // namespace

HWND WidgetHandle(QWidget* widget)
{
    return static_cast<HWND>(widget);
}

QWidget* HandleWidget(HWND handle)
{
    if (!handle)
        return nullptr;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets)
        if (static_cast<HWND>(w) == handle)
            return w;
    return nullptr;
}

TQtDialogs::TQtDialogs() = default;

TQtDialogs::~TQtDialogs()
{
    delete FProgress.data();
}

int TQtDialogs::MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, unsigned style)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    std::vector<TAnswerButton> buttons;
    int closed = IDOK;
    switch (style & 0x0F) {
    case MB_OKCANCEL: buttons = {kOk, kCancel}; closed = IDCANCEL; break;
    case MB_YESNOCANCEL: buttons = {kYes, kNo, kCancel}; closed = IDCANCEL; break;
    case MB_YESNO: buttons = {kYes, kNo}; closed = IDNO; break;
    default: buttons = {kOk}; break;
    }
    const std::size_t defaultIndex = (style & 0xF00) >> 8;
    return Ask(HandleWidget(owner), ToQString(caption), ToDisplayText(text), icon, buttons, defaultIndex, closed);
}

bool TQtDialogs::InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value,
                            std::size_t maxLength)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQString(caption));
    dialog.setMinimumWidth(TitleBarWidth(dialog.windowTitle(), dialog.font()));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(ToDisplayText(prompt), &dialog);
    label->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(&dialog);
    edit->setMinimumWidth(300);
    edit->setValidator(new TAnsiValidator(maxLength, edit));
    const QString shown = ToQString(value);
    edit->setText(shown);
    edit->selectAll();
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(UiText("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The validator keeps out what has no Shift-JIS form; only a text left
    // as it came can still be one (its bytes did not decode), and then the
    // original bytes are the answer.
    if (edit->text() == shown) {
        value = CutAnsi(value, maxLength);
        return true;
    }
    const auto typed = ToAnsi(edit->text());
    if (!typed)
        return false;
    value = CutAnsi(*typed, maxLength);
    return true;
}

std::optional<AnsiString> TQtDialogs::OpenFile(const TOpenFileRequest& request)
{
    QWidget* owner = HandleWidget(request.owner);
    const QString title = ToQString(request.title);
    TWindowsFileDialog dialog(owner, title);
    dialog.setFileMode((request.options & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setSizeGripEnabled((request.options & OFN_ENABLESIZING) != 0);
    const QStringList filters = NameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    // Never the folder the program happened to be started in.
    const auto start = HostPath(OpenDialogStartFolder(request.initialFile));
    dialog.setDirectory(start ? *start : QDir::homePath());
    if (!request.initialFile.empty()) {
        const auto host = HostPath(request.initialFile);
        dialog.selectFile(host ? QFileInfo(*host).fileName() : ToQString(ExtractFileName(request.initialFile)));
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = dialog.ChosenFile();
    if (chosen.isEmpty())
        return std::nullopt;

    const std::string host = QFile::encodeName(chosen).toStdString();
    if (auto windowsPath = winpath::ToWindowsPath(hostfile::THostPath(host)))
        return windowsPath;
    // The program names files by Windows paths in Shift-JIS; a file that has
    // no such path could be shown but never opened, copied or registered.
    const QString reason = Utf8ToAnsi(host)
                               ? UiText("このファイルはどのドライブにも含まれていないため，指定できません。")
                               : UiText("このファイルのパスにはシフト JIS で表せない文字が含まれているため，指定できません。");
    Ask(owner, title, reason + QStringLiteral("\n\n") + chosen, QMessageBox::Critical, {kOk}, 0, IDOK);
    return std::nullopt;
}

TReplaceAnswer TQtDialogs::ConfirmReplace(HWND owner, const AnsiString& target, const AnsiString& source)
{
    const QString text = UiText("ファイル \"") + ToQString(target) + UiText("\" は既に存在します。\n\n") +
                         UiText("次のファイルで置き換えますか？\n") + ToQString(source);
    const int answer = Ask(HandleWidget(owner), UiText("ファイルの置き換えの確認"), text, QMessageBox::Question,
                           {kYes, {UiText("すべて上書き(&A)"), QMessageBox::YesRole, 100}, kNo, kCancel}, 0, IDCANCEL);
    switch (answer) {
    case IDYES: return TReplaceAnswer::Yes;
    case 100: return TReplaceAnswer::YesToAll;
    case IDNO: return TReplaceAnswer::No;
    default: return TReplaceAnswer::Cancel;
    }
}

bool TQtDialogs::ConfirmMakeDir(HWND owner, const AnsiString& folder)
{
    const QString text = UiText("フォルダ \"") + ToQString(folder) + UiText("\" は存在しません。\n\n作成しますか？");
    return Ask(HandleWidget(owner), UiText("フォルダの作成の確認"), text, QMessageBox::Question, {kYes, kNo}, 0, IDNO) ==
           IDYES;
}

bool TQtDialogs::ConfirmDeleteForGood(HWND owner, const AnsiString& file)
{
    // Losing a file for good needs a deliberate Yes: No is the default.
    const QString text = UiText("ファイル \"") + ToQString(file) +
                         UiText("\" はごみ箱に移せません。\n\n元に戻せないように完全に削除しますか？");
    return Ask(HandleWidget(owner), UiText("ファイルの削除の確認"), text, QMessageBox::Warning, {kYes, kNo}, 1, IDNO) ==
           IDYES;
}

void TQtDialogs::ProgressBegin(HWND owner, const AnsiString& title, std::size_t total)
{
    ProgressEnd();
    auto* progress = new QProgressDialog(HandleWidget(owner));
    progress->setWindowTitle(title.empty() ? UiText("ファイルの操作") : ToQString(title));
    progress->setCancelButtonText(UiText("キャンセル"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setRange(0, static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
    progress->setValue(0);
    progress->show();
    FProgress = progress;
    FProgressDone = 0;
}

bool TQtDialogs::ProgressStep(const AnsiString& file)
{
    if (!FProgress)
        return true;
    if (!file.empty())
        FProgress->setLabelText(ToDisplayText(file));
    // setValue lets the dialog paint and take the Cancel click.
    FProgress->setValue(std::min(FProgressDone, FProgress->maximum()));
    if (FProgressDone < INT_MAX)
        ++FProgressDone;
    return FProgress && !FProgress->wasCanceled();
}

void TQtDialogs::ProgressEnd()
{
    delete FProgress.data();
    FProgress = nullptr;
}
