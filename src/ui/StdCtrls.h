#pragma once
// Push buttons, check boxes and memos that can name themselves as the Sender
// of a notification hook.

#include "platform/Classes.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

class TButton : public QPushButton, public TObject {
    Q_OBJECT
public:
    explicit TButton(QWidget* AParent = nullptr) : QPushButton(AParent) {}
    TButton(const QString& ACaption, QWidget* AParent) : QPushButton(ACaption, AParent) {}
};

class TCheckBox : public QCheckBox, public TObject {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* AParent = nullptr) : QCheckBox(AParent) {}
    TCheckBox(const QString& ACaption, QWidget* AParent) : QCheckBox(ACaption, AParent) {}
};

// A multi-line text. Enter is its own, as in any multi-line edit, also while
// it is read-only: it never falls through to the window's default button.
// With the focus it shows a focus frame, as an edit field does.
class TMemo : public QPlainTextEdit, public TObject {
    Q_OBJECT
public:
    explicit TMemo(QWidget* AParent = nullptr) : QPlainTextEdit(AParent) {}

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
