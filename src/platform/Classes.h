#pragma once
// The root object class, the notification hook form and the errors of
// file creation and of settings files.

#include <functional>
#include <stdexcept>

// The root of the product's own classes, so a hook can name its sender.
class TObject {
public:
    virtual ~TObject() = default;
};

// A notification hook: a callback bound to an object (a lambda that
// captures it), called with the sender. An empty hook is skipped.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Calls the hook when it is set.
inline void Notify(const TNotifyEvent& hook, TObject* sender)
{
    if (hook)
        hook(sender);
}

// A file that could not be created or replaced; what() is the message in
// ANSI bytes: ファイル "<path>". <reason> を作成できません.
class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A settings file that could not be written; what() is the message in ANSI
// bytes: <file> に書き込めません.
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
