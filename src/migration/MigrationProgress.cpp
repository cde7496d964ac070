/*
 * Keeps one state for the run's current step and hands it to the view, no more often than the
 * interval unless a step begins. Within a step Begin sets the totals, File and Bytes advance them,
 * and End closes the last file. RequestStop only sets a flag, which File answers by returning
 * false.
 */
#include "migration/MigrationProgress.h"

#include "platform/Clock.h"

#include <algorithm>

TMigrationProgress::TMigrationProgress(IMigrationProgressView& view, std::uint32_t intervalMs)
    : view_(view), intervalMs_(intervalMs)
{
}

void TMigrationProgress::Enter(TMigrationStep step)
{
    // Worked out before the state is reset; relies on the enum's order. A stop asked for while
    // Preparing carries into Copying, but none carries into Registering.
    const bool stopping = state_.stopping && step <= TMigrationStep::Copying;
    state_ = TMigrationProgressState();
    state_.step = step;
    state_.stopping = stopping;
    bytesBeforeFile_ = 0;
    fileBytes_ = 0;
    inFile_ = false;
    Show(true);
}

bool TMigrationProgress::Stoppable() const
{
    return state_.step <= TMigrationStep::Copying;
}

bool TMigrationProgress::RequestStop()
{
    // Asked from inside a showing (the window's input is taken there), so
    // nothing is shown from here: the next file's look at the state stops.
    if (!Stoppable())
        return false;
    state_.stopping = true;
    return true;
}

std::function<void(std::size_t added)> TMigrationProgress::RegistrationStep(const MigrationPlan& rows)
{
    // With three rows, 0 opens the first, 1 counts it and opens the second, and 3 ends. No rows:
    // Begin, then End at once.
    return [this, &rows](std::size_t added) {
        if (added == 0)
            Begin(rows.size(), 0);
        if (added < rows.size())
            File(rows[added].target, 0);
        else
            End();
    };
}

void TMigrationProgress::Begin(std::size_t files, std::uint64_t bytes)
{
    state_.files = files;
    state_.filesDone = 0;
    state_.bytes = bytes;
    state_.bytesDone = 0;
    bytesBeforeFile_ = 0;
    inFile_ = false;
}

bool TMigrationProgress::File(const AnsiString& path, std::uint64_t bytes)
{
    // The previous file is done only now, and is credited with its full announced size.
    if (inFile_) {
        ++state_.filesDone;
        bytesBeforeFile_ += fileBytes_;
        state_.bytesDone = bytesBeforeFile_;
    }
    // Stays false if the file is refused, so End won't count it.
    inFile_ = false;
    state_.file = path;
    fileBytes_ = bytes;
    // The input that waits is taken before the file: a stop asked for
    // meanwhile leaves it undone.
    Show(false);
    if (state_.stopping && Stoppable()) {
        state_.file.clear();
        return false;
    }
    inFile_ = true;
    return true;
}

void TMigrationProgress::Bytes(std::uint64_t done)
{
    // Capped at the announced size: 100 before, a file of 50 and done 70 give 150.
    state_.bytesDone = bytesBeforeFile_ + std::min(done, fileBytes_);
    Show(false);
}

void TMigrationProgress::End() noexcept
{
    if (inFile_) {
        ++state_.filesDone;
        bytesBeforeFile_ += fileBytes_;
        state_.bytesDone = bytesBeforeFile_;
    }
    inFile_ = false;
    state_.file.clear();
}

void TMigrationProgress::Show(bool atOnce)
{
    const std::uint32_t now = CurrentClock().TickCount();
    // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (!atOnce && shown_ && now - lastShown_ < intervalMs_)
        return;
    shown_ = true;
    lastShown_ = now;
    view_.Show(state_);
}
