#pragma once
// Push buttons and check boxes that can name themselves as the Sender of a
// notification hook.

#include "platform/Classes.h"

#include <QCheckBox>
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
