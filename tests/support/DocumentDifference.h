#pragma once
// Whether a document that was written to answers as one parsed afresh from
// its bytes: the first answer in which they differ, or nothing.

#include "platform/IniParse.h"

#include <optional>
#include <string>

std::optional<std::string> DocumentDifference(ini::TDocument& written, const ini::TDocument& parsed);
