#pragma once
// Crossing between the program's ANSI texts (Shift-JIS bytes) and Qt's
// strings. Only the widgets' edges convert; everything behind them is ANSI.

#include "platform/AnsiString.h"

#include <QString>

#include <optional>

// ANSI bytes for display: bytes that do not decode show as U+FFFD.
inline QString ToQString(const AnsiString& ansi)
{
    return QString::fromStdString(AnsiToUtf8Lenient(ansi));
}

// A text with Windows line ends (CR LF), as Qt displays line breaks.
inline QString ToDisplayText(const AnsiString& ansi)
{
    return ToQString(ansi).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The ANSI form of what the user typed; nothing when a character has no
// Shift-JIS form.
inline std::optional<AnsiString> ToAnsi(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}
