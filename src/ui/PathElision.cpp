#include "ui/PathElision.h"

#include "platform/SysUtils.h"
#include "ui/ListViewBase.h"
#include "ui/QtAnsi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QString kEllipsis(QChar(0x2026));

// Widths of pieces do not quite add up to the width of their sum (kerning,
// rounding), and a text a pixel too wide would be cut at its end again
// when drawn, file name first. So the sum is measured, and the room for the
// folders given up a pixel at a time until it fits.
QString FitFolders(const QString& head, const QString& folders, const QString& tail, const QFontMetrics& metrics,
                   int width)
{
    const int least = metrics.horizontalAdvance(kEllipsis);
    for (int room = width - metrics.horizontalAdvance(head + tail); room >= least; --room) {
        const QString shown = head + metrics.elidedText(folders, Qt::ElideMiddle, room) + tail;
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    return QString();
}

} // namespace

QString ElideWindowsPath(const AnsiString& path, const QFontMetrics& metrics, int width)
{
    const QString whole = ToQString(path);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;

    // "C:\" + "users\u\AppData\Roaming\Pelmor" + "\a.prj"
    const AnsiString folder = ExtractFilePath(path);
    AnsiString head = ExtractFileDrive(path);
    if (folder.size() > head.size() && (folder[head.size()] == '\\' || folder[head.size()] == '/'))
        head += folder[head.size()];
    const std::size_t folderEnd = folder.empty() ? 0 : folder.size() - 1;   // at the delimiter before the name
    const QString tail = ToQString(path.substr(std::max(folderEnd, head.size())));

    if (folderEnd > head.size()) {
        const QString shown = FitFolders(ToQString(head), ToQString(path.substr(head.size(), folderEnd - head.size())),
                                         tail, metrics, width);
        if (!shown.isEmpty())
            return shown;
    }
    if (metrics.horizontalAdvance(kEllipsis + tail) <= width)
        return kEllipsis + tail;
    return metrics.elidedText(whole, Qt::ElideMiddle, width);
}

QString TPathItemDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    return Fit(cell, index);
}

QString TPathItemDelegate::Fit(const QStyleOptionViewItem& cell, const QModelIndex& index) const
{
    const QVariant bytes = index.data(TListItem::AnsiTextRole);
    if (!bytes.isValid())
        return cell.text;
    // The room the style leaves for the text: the text rectangle less the
    // margins it keeps on either side.
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).width() - 2 * margin;
    return ElideWindowsPath(bytes.toByteArray().toStdString(), cell.fontMetrics, width);
}

void TPathItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.text = Fit(cell, index);
    const QWidget* widget = cell.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}
