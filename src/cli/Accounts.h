#pragma once
// Whose identity a user's work runs with. Run as root on files that belong
// to another account, the tool does that account's work as that account,
// in a process of its own: the system then refuses whatever the owner
// could not do (a link planted to a file of the system, an origin only root
// may read), and whatever the work creates belongs to the owner. Only the
// trash step, on the shared originals, runs as the caller. Elsewhere (not
// root, or another system) the work runs in the tool's own process.

#include "cli/CliOptions.h"
#include "cli/RunEvents.h"
#include "cli/Worker.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct TAccount {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::optional<std::string> name;   // nothing when no account of the system has this id
    std::string home;                  // the account's home folder; "/" when it has none
    std::string Shown() const;         // "alice (uid 1001)", "uid 4242"
};

class IAccounts {
public:
    virtual ~IAccounts() = default;

    // The account whose work the folder at hostPath is, when that is not
    // this process's own and this process can take it on: the last account
    // but root that owns an entry on the way to it (a link counts as its
    // owner's, and so does what it leads to), so that whoever could have
    // put something there answers for what is done there. Nothing: the work
    // is this process's own.
    virtual std::optional<TAccount> WorkAccount(const std::string& hostPath) = 0;

    // The id of the account this process runs as.
    virtual std::uint32_t OwnUid() const = 0;

    // Whether accounts have ids at all (POSIX systems); where they have
    // none (Windows) the report names no uid.
    virtual bool HasIds() const { return true; }

    // A worker doing its users' work as account, in a process of its own;
    // its messages and progress come to events.
    virtual std::unique_ptr<IWorker> StartWorker(const TAccount& account, const TCliOptions& options,
                                                 IRunEvents& events) = 0;
};

// This system's accounts.
IAccounts& SystemAccounts();
