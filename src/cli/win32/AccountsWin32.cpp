// Accounts on Windows: there is no switching of identity in a process of
// its own. An elevated run for every user does each user's work itself;
// what keeps it to the user's own files is the host's refusal of every
// reparse point inside a profile, and what it creates takes the access
// list of the profile's folders.

#include "cli/Accounts.h"

#include <stdexcept>

namespace {

class TWin32Accounts final : public IAccounts {
public:
    std::optional<TAccount> WorkAccount(const std::string&) override { return std::nullopt; }

    // Windows accounts have security identifiers, no numbers: the report
    // gives none (HasIds).
    std::uint32_t OwnUid() const override { return 0; }
    bool HasIds() const override { return false; }

    std::unique_ptr<IWorker> StartWorker(const TAccount& account, const TCliOptions&, IRunEvents&) override
    {
        throw std::runtime_error("no worker process can take on " + account.Shown() + " on Windows");
    }
};

} // namespace

IAccounts& SystemAccounts()
{
    static TWin32Accounts accounts;
    return accounts;
}
