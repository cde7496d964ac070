#pragma once
// Windows paths in a space narrower than they are: folders go from the
// middle, so the drive, where a path starts, and the file name, which is
// what tells one row from the next, stay in sight.

#include "platform/AnsiString.h"

#include <QStyledItemDelegate>

class QFontMetrics;

// The path as it fits into width pixels: whole when it fits; else the drive
// and file name whole with as much of the folders between them as fits
// around an ellipsis ("C:\users\…\Pelmor\a.prj"); else the file name with an
// ellipsis before it; and only when not even that fits, the path cut in its
// middle.
QString ElideWindowsPath(const AnsiString& path, const QFontMetrics& metrics, int width);

// Draws a TListView's cells as Windows paths, cut as above to their column.
// The cells keep their full texts for tooltips and assistive technology.
class TPathItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text drawn for a cell, given the view's option for it.
    QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    QString Fit(const QStyleOptionViewItem& cell, const QModelIndex& index) const;
};
