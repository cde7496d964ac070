#pragma once
// How far a migration has come, for a window that shows it while the run
// goes on on the window's own thread, and the user's request to stop it.
//
// The copy is the long step: the shell's copy tells of each file, and of
// each piece of a large one, and the view is shown at most every interval
// (each showing also lets the window take its waiting input, Cancel
// among it). A stop asked for during the copy (or before it) takes effect
// after the file being copied; the run then takes its copies back. From
// the registration on, a stop is refused and the run goes on to its end:
// stopped there, it would leave a list naming projects of which some are
// registered and some not, or originals half gone.

#include "migration/MigrationPlan.h"
#include "platform/AnsiString.h"
#include "platform/OperationProgress.h"

#include <cstddef>
#include <cstdint>
#include <functional>

enum class TMigrationStep {
    Preparing,     // confirmed; the plan is being checked
    Copying,
    Registering,
    Deleting,      // the originals go to the trash
    Logging,       // the log is written
};

struct TMigrationProgressState {
    TMigrationStep step = TMigrationStep::Preparing;
    std::size_t files = 0;          // of the step's file operation
    std::size_t filesDone = 0;
    std::uint64_t bytes = 0;
    std::uint64_t bytesDone = 0;
    AnsiString file;                // the Windows path being copied or deleted
    bool stopping = false;          // a stop was asked for and will be made
};

class IMigrationProgressView {
public:
    virtual ~IMigrationProgressView() = default;
    // Shows the state, and lets the window handle the input that waits.
    virtual void Show(const TMigrationProgressState& state) = 0;
};

class TMigrationProgress final : public shellop::IOperationProgress {
public:
    static constexpr std::uint32_t kDefaultIntervalMs = 50;

    explicit TMigrationProgress(IMigrationProgressView& view, std::uint32_t intervalMs = kDefaultIntervalMs);

    // The run enters a step; the view shows it at once.
    void Enter(TMigrationStep step);

    // The user asks the run to stop. True when it will (the copy stops
    // after its current file, and nothing is registered or deleted); false
    // once the registration has begun: the run goes on to its end.
    bool RequestStop();
    bool StopRequested() const { return state_.stopping; }
    // Whether a stop asked for now would be made.
    bool Stoppable() const;

    const TMigrationProgressState& State() const { return state_; }

    // What the registration of rows tells (RegisterProjects' step): each
    // row as it is registered, as the files of an operation. rows must
    // outlive the registration.
    std::function<void(std::size_t added)> RegistrationStep(const MigrationPlan& rows);

    // What the shell's operation tells.
    void Begin(std::size_t files, std::uint64_t bytes) override;
    bool File(const AnsiString& path, std::uint64_t bytes) override;
    void Bytes(std::uint64_t done) override;
    void End() noexcept override;

private:
    // Shows the state when the interval has passed since the last showing,
    // or at once.
    void Show(bool atOnce);

    IMigrationProgressView& view_;
    std::uint32_t intervalMs_;
    TMigrationProgressState state_;
    std::uint64_t bytesBeforeFile_ = 0;   // of the files done before the current one
    std::uint64_t fileBytes_ = 0;         // the current file's
    bool inFile_ = false;
    bool shown_ = false;
    std::uint32_t lastShown_ = 0;
};
