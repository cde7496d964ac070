#pragma once
// What a run tells as it goes: messages (kept for the report), lines about
// where it is, and the progress of its file operations and registrations.
// The console renders them; a worker that does one account's users in a
// process of its own passes them on to the console of the run.
//
// Texts here are UTF-8: the tool's own texts are English, those of the
// migration are its Japanese texts, converted where they come in, and user
// names are shown as their folders spell them.

#include <cstdint>
#include <optional>
#include <string>

enum class TSeverity { Error, Warning, Note };

struct TCliMessage {
    std::string code;                  // stable, for scripts: "copy-error", "no-space", ...
    TSeverity severity = TSeverity::Error;
    std::optional<std::string> user;   // the user it concerns, if one
    std::string text;                  // as shown
    // Beside a text of the migration itself (Japanese): what it is about,
    // in English.
    std::optional<std::string> english;
};

// One file operation or registration, as the progress shows it.
struct TProgressPlan {
    std::string activity;      // "alice: copy"
    std::string unit;          // "files", "projects"
    std::size_t total = 0;
    std::uint64_t bytes = 0;   // of all items; 0 when they have no size
};

class IRunEvents {
public:
    virtual ~IRunEvents() = default;

    virtual void Tell(const TCliMessage& message) = 0;
    // Where the run is; verbose lines are shown with --verbose (and logged).
    virtual void Status(const std::string& text, bool verbose = false) = 0;

    virtual void ProgressBegin(const TProgressPlan& plan) = 0;
    // An item starts; the items before it are done.
    virtual void ProgressStep(const std::string& item, std::uint64_t bytes) = 0;
    virtual void ProgressEnd() = 0;
};

// A message of the tool's own (English).
TCliMessage Said(const char* code, TSeverity severity, const std::optional<std::string>& user, std::string text);
