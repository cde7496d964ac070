#pragma once
// A setting changed for a while: the seams that tests and tools set (the
// clock, the dialogs, faults...) are set through one of these, so the old
// value comes back however the scope is left.

#include <utility>

template <typename T>
class TScopedOverride {
public:
    TScopedOverride(T& slot, T value) : slot_(slot), previous_(std::move(slot))
    {
        slot_ = std::move(value);
    }
    ~TScopedOverride() { slot_ = std::move(previous_); }
    TScopedOverride(const TScopedOverride&) = delete;
    TScopedOverride& operator=(const TScopedOverride&) = delete;

private:
    T& slot_;
    T previous_;
};
