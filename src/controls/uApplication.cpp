// The programs' application object (see uApplication.h).
#include "controls/uApplication.h"

#include "controls/uFormTranslation.h"
#include "controls/uVTGridDataThread.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

// Every list a grid shows is read on a new loading thread, which first frees the rows of the list before it. glibc
// hands freed memory at the top of a thread's heap back to the system as soon as it passes a small threshold, so the
// next list pays again for page faults on memory the program held a moment ago (about a fifth of the time of showing
// a category of a few thousand products). The heaps keep up to 64 MiB of freed memory (the rows of a large list) for
// the next load instead; memory beyond that still goes back to the system.
// Setting the threshold stops glibc from raising by itself the size from which blocks are mapped on their own, which it
// otherwise does up to 32 MiB as such blocks are freed. Blocks up to that size (a product photo decoded, about 8 MiB)
// come from the heaps as well: mapping and unmapping one for every picture shown stalls every thread of the program,
// the main thread too, while the memory system updates them all.
void KeepFreedHeapForNextLoad()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace

TCatalogApplication::TCatalogApplication(int &argc, char **argv) : TGuardedApplication<QApplication>(argc, argv)
{
    KeepFreedHeapForNextLoad();
    InstallFormTranslation(this);
}

TCatalogApplication::~TCatalogApplication()
{
    TVTGridDataThread::StopAll();
}
