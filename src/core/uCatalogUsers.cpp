// The registry of catalog holders and the exclusive catalog swap (see uCatalogUsers.h).
#include "core/uCatalogUsers.h"

#include "platform/uThread.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace
{

constexpr int WaitStepMs = 10;

struct TRegistry {
    std::mutex Lock;
    std::map<int, std::function<void()>> Users;
    int NextId = 1;
    bool Swapping = false;
};

TRegistry &Registry()
{
    static auto *Instance = new TRegistry; // never freed: holders may unregister while the program exits
    return *Instance;
}

bool Swapping()
{
    std::lock_guard Lock(Registry().Lock);
    return Registry().Swapping;
}

} // namespace

TCatalogUse::TCatalogUse(std::function<void()> Stop)
{
    TRegistry &R = Registry();
    for (;;) {
        {
            std::lock_guard Lock(R.Lock);
            if (!R.Swapping) {
                FId = R.NextId++;
                R.Users.emplace(FId, std::move(Stop));
                return;
            }
        }
        WaitWhile(Swapping, WaitStepMs);
    }
}

TCatalogUse::~TCatalogUse()
{
    TRegistry &R = Registry();
    std::lock_guard Lock(R.Lock);
    R.Users.erase(FId);
}

TCatalogSwap::TCatalogSwap(int TimeoutMs)
{
    TRegistry &R = Registry();
    {
        // The stop functions run under the lock: a holder cannot unregister meanwhile, so the work a stop function
        // reaches (a self-freeing thread) still exists while it runs.
        std::lock_guard Lock(R.Lock);
        if (R.Swapping)
            return;
        R.Swapping = true;
        for (const auto &[Id, Stop] : R.Users)
            if (Stop)
                Stop();
    }
    FAcquired = WaitWhile([] { return CatalogUserCount() > 0; }, WaitStepMs, std::max(TimeoutMs, 0) / WaitStepMs);
    if (!FAcquired) {
        std::lock_guard Lock(R.Lock);
        R.Swapping = false;
    }
}

TCatalogSwap::~TCatalogSwap()
{
    if (!FAcquired)
        return;
    std::lock_guard Lock(Registry().Lock);
    Registry().Swapping = false;
}

int CatalogUserCount()
{
    std::lock_guard Lock(Registry().Lock);
    return static_cast<int>(Registry().Users.size());
}
