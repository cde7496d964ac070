#pragma once
// Crossing between the program's texts and Qt's strings: the ANSI texts
// (Shift-JIS bytes) the core works with, and the widgets' own texts, written
// in the source as UTF-8. Only the widgets' edges convert; everything
// behind them is ANSI.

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

// A text of the widgets' own, written in the source as UTF-8, with Windows
// line ends (CR LF) as Qt's line breaks.
inline QString UiText(const char* utf8)
{
    return QString::fromUtf8(utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The ANSI form of what the user typed; nothing when a character has no
// Shift-JIS form.
inline std::optional<AnsiString> ToAnsi(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}
