#pragma once
// What assistive technology is told of the window and its controls: names
// that read as words (without the accelerator marks the captions carry),
// and the window's role.

#include <QAccessible>
#include <QString>

class QWidget;

// A caption as a name: without its accelerator mark, its arrows and its
// closing colon. "次へ(&N) >" gives "次へ", "移行元プロジェクトリストファイル(&F):"
// gives "移行元プロジェクトリストファイル", "&Open" gives "Open".
QString AccessibleCaption(const QString& caption);

// Names each button and check box below window by its caption, and each
// label with a buddy and the buddy by the label's; a control given a name
// of its own keeps it.
void NameControlsByCaption(QWidget* window);

// The role the window has for assistive technology (a plain widget window
// would be a mere "filler").
void SetAccessibleRole(QWidget* window, QAccessible::Role role);
