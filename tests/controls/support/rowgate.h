// Holds a grid load's thread before it builds row HoldAt until the gate is opened, so that a test sees the grid while
// the rest of the list is still being read.
#pragma once

#include "controls/uVTGrid.h"

#include <condition_variable>
#include <memory>
#include <mutex>

struct TRowGate {
    explicit TRowGate(int HoldAt) : HoldAt(HoldAt) {}
    void Open()
    {
        std::lock_guard guard(Lock);
        Opened = true;
        Changed.notify_all();
    }
    bool Holding()
    {
        std::lock_guard guard(Lock);
        return Built >= HoldAt && !Opened;
    }
    // The grid's row factory that waits at the gate.
    static TVTGridRowFactory Factory(const std::shared_ptr<TRowGate> &Gate)
    {
        return [Gate](std::shared_ptr<TVTGridDataDefs> Defs) {
            {
                std::unique_lock guard(Gate->Lock);
                if (++Gate->Built == Gate->HoldAt)
                    Gate->Changed.wait(guard, [&] { return Gate->Opened; });
            }
            return std::make_unique<TVTGridDataClass>(std::move(Defs));
        };
    }

    const int HoldAt;
    std::mutex Lock;
    std::condition_variable Changed;
    int Built = 0;
    bool Opened = false;
};
