#pragma once
// Helpers shared by the list tests: showing a list where the pointer can
// find it, points on rows, and mouse gestures sent to the row area.

#include "ui/ListViewBase.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace listtest {

// Shows a top-level list at a fixed place, so that the global points the
// drag uses fall on it.
inline void ShowAt(QWidget& widget, QRect geometry)
{
    widget.setGeometry(geometry);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// The centre of a row, in the list's client (row area) coordinates.
inline QPoint RowPoint(TListView& list, int row)
{
    return list.visualItemRect(list.Items()[row]).center();
}

// A client point below the last row, inside the row area.
inline QPoint BelowLastRow(TListView& list)
{
    const QRect last = list.visualItemRect(list.Items()[list.Items().Count() - 1]);
    return QPoint(last.center().x(), last.bottom() + 6);
}

inline void Press(TListView& list, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(list.viewport(), button, {}, at);
}

inline void Move(TListView& list, QPoint to)
{
    QTest::mouseMove(list.viewport(), to);
}

inline void Release(TListView& list, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(list.viewport(), button, {}, at);
}

// Releases whatever button a failed test left held, so the next test starts
// from a clean mouse.
inline void ReleaseAllButtons(TListView& list)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & button)
            QTest::mouseRelease(list.viewport(), button);
}

// The rows' captions in order, one letter each ("ABCD").
inline std::string Captions(const TListView& list)
{
    std::string order;
    for (int i = 0; i < list.Items().Count(); ++i)
        order += list.Items()[i]->Caption();
    return order;
}

} // namespace listtest
