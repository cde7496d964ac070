#pragma once
// Acting on a real modal dialog from inside its own event loop, as Qt's own
// tests do: a zero timer posted before the dialog's exec() fires once the
// dialog is up, and looks again on the next round while it is not.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

class TModalAnswerer {
public:
    // Runs act on the next modal widget of type TDialog.
    template <class TDialog>
    void Next(std::function<void(TDialog*)> act)
    {
        QTimer::singleShot(0, &FContext, [this, act] {
            if (auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget())) {
                ++FAnswered;
                act(dialog);
            } else {
                Next<TDialog>(act);
            }
        });
    }

    // How many dialogs were answered.
    int Answered() const { return FAnswered; }

private:
    QObject FContext;   // takes pending looks with it when the test ends
    int FAnswered = 0;
};
