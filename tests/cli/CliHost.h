#pragma once
// What the tool's tests look at on each system: the state of one entry, the
// trash, and the Windows path by which the tool, a process of its own, names
// a file of the test's drive C:.

#include <filesystem>
#include <string>

class TTempPrefix;

// Kind, rights, time and (for a link) target of an entry, but not its bytes.
std::string EntryState(const std::filesystem::directory_entry& entry);

// The home folder the tool is given, whose trash is the one it uses.
std::string ToolHome(const TTempPrefix& prefix);

// The Windows path (UTF-8) that names for the tool what windowsPath names
// on drive C: of the test's prefix.
std::string ToolPathOf(const TTempPrefix& prefix, const std::string& windowsPath);
