#include "platform/TextFile.h"

void SaveLinesToFile(const std::vector<AnsiString>& lines, const AnsiString& fileName)
{
    AnsiString text;
    for (const AnsiString& line : lines) {
        text += line;
        text += "\r\n";
    }
    SaveFileContents(fileName, text);
}
