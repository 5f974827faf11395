// Work that keeps the catalog database open (grid loaders, product counts, the picture update) registers here, so
// that the catalog installation can stop it before it replaces "catalog.sqlite3".
#pragma once

#include <functional>

// One registered holder of the catalog. Create it before the work opens the catalog and destroy it once the work has
// closed every catalog connection. Stop is called, from the installing thread, to ask the work to end (set a flag,
// terminate a thread); it must not wait, nor register or unregister a holder (it runs
// while the registry is locked). While a catalog swap runs, creating a TCatalogUse waits until the swap has
// ended (on the main thread the wait keeps running the workers' calls into it).
class TCatalogUse
{
public:
    explicit TCatalogUse(std::function<void()> Stop);
    ~TCatalogUse();
    TCatalogUse(const TCatalogUse &) = delete;
    TCatalogUse &operator=(const TCatalogUse &) = delete;

private:
    int FId;
};

// Exclusive use of the catalog file for replacing it: asks every registered holder to stop and waits, at most
// TimeoutMs, until all of them are gone. While it is Acquired, no new holder can register; its destructor lets them
// in again. When the holders do not end in time the swap is not acquired (and holds nothing).
class TCatalogSwap
{
public:
    explicit TCatalogSwap(int TimeoutMs);
    ~TCatalogSwap();
    TCatalogSwap(const TCatalogSwap &) = delete;
    TCatalogSwap &operator=(const TCatalogSwap &) = delete;

    bool Acquired() const { return FAcquired; }

private:
    bool FAcquired = false;
};

// Number of registered holders of the catalog.
int CatalogUserCount();
