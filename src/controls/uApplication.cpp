// The programs' application object (see uApplication.h).
#include "controls/uApplication.h"

#include "controls/uFormTranslation.h"
#include "controls/uVTGridDataThread.h"
#include "controls/uVTGridJob.h"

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
// All threads allocate from one heap. With glibc's heap per thread, each new loading thread got whichever heap an ended
// thread had let go, so a list's rows were often built in another heap than the one the rows before them were freed
// into, and every heap kept its freed rows: switching ten times between the general list and a category of a
// 100 000-product catalog nearly doubled the program's memory. With one heap a load builds its rows in the memory the
// rows before them freed, which is what the thresholds above are for. The threads seldom allocate at the same moment
// (a load, a picture), so they hardly wait for one another. This must be set before a thread other than the main one
// allocates: a heap made before stays in use.
void KeepFreedHeapForNextLoad()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

// Passes argc on once the heap is set up, so that this happens before the application object starts threads.
int &HeapSetUpFirst(int &argc)
{
    KeepFreedHeapForNextLoad();
    return argc;
}

} // namespace

TCatalogApplication::TCatalogApplication(int &argc, char **argv)
    : TGuardedApplication<QApplication>(HeapSetUpFirst(argc), argv)
{
    InstallFormTranslation(this);
}

TCatalogApplication::~TCatalogApplication()
{
    TVTGridDataThread::StopAll();
    TVTGridRowJob::StopAll();
}
