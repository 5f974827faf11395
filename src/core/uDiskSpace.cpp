// Room on the disk and the stand-in disk of tests (see uDiskSpace.h).
#include "core/uDiskSpace.h"

#include "core/uResourceStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace
{

// Answers how much room and what block size a path's file system has, from Qt's storage
// information unless the path lies below the root given to SetTestDisk. The two queries first try
// OnTestDisk, which runs a small function on the shared test disk under its lock. TakeDiskRoom
// counts bytes off that same disk and grants any request for a path outside it.
const TResourceString snospace("udiskspace.snospace", "на диске нет места (папка %1)");

constexpr qint64 UsualBlockBytes = 4096;

struct TTestDisk {
    QString Root; // with a trailing "/"
    qint64 FreeBytes = 0;
    qint64 BlockBytes = UsualBlockBytes;
};

// Lets calls return without path work or locking while no test disk is set. TestDisk itself
// belongs to the mutex, so OnTestDisk tests the root again once it holds the lock.
std::atomic<bool> TestDiskSet{false};
std::mutex TestDiskLock;
TTestDisk TestDisk;

QString FolderPath(const QString &Path)
{
    // The closing slash makes the prefix test respect whole folder names: below the root "/t/a/"
    // lies "/t/a/x/", but not "/t/ab/".
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath()) + QLatin1Char('/');
}

// Runs Body on the test disk when Path lies on it; false when it does not (or there is none).
template <class TBody> bool OnTestDisk(const QString &Path, TBody Body)
{
    if (!TestDiskSet.load(std::memory_order_acquire))
        return false;
    const QString Folder = FolderPath(Path);
    std::lock_guard Lock(TestDiskLock);
    if (TestDisk.Root.isEmpty() || !Folder.startsWith(TestDisk.Root))
        return false;
    Body(TestDisk);
    return true;
}

} // namespace

qint64 DiskFreeBytes(const QString &Path)
{
    qint64 Free = -1;
    if (OnTestDisk(Path, [&Free](const TTestDisk &Disk) { Free = Disk.FreeBytes; }))
        return Free;
    const QStorageInfo Disk(Path);
    return Disk.isValid() ? Disk.bytesAvailable() : -1;
}

qint64 DiskBlockBytes(const QString &Path)
{
    qint64 Block = UsualBlockBytes;
    if (OnTestDisk(Path, [&Block](const TTestDisk &Disk) { Block = Disk.BlockBytes; }))
        return Block;
    const QStorageInfo Disk(Path);
    return Disk.isValid() && Disk.blockSize() > 0 ? Disk.blockSize() : UsualBlockBytes;
}

qint64 BlocksTaken(qint64 Size, qint64 BlockBytes)
{
    if (BlockBytes <= 0)
        BlockBytes = UsualBlockBytes;
    // With blocks of 4096, a Size of 4096 gives 1 block, 4097 gives 1 + 1 = 2 blocks (8192 bytes),
    // and 0 gives 1.
    const qint64 Blocks = Size <= 0 ? 1 : Size / BlockBytes + (Size % BlockBytes != 0 ? 1 : 0);
    return Blocks * BlockBytes;
}

bool IsNoSpaceError(int Errno)
{
    return Errno == ENOSPC || Errno == EDQUOT;
}

QString NoSpaceText(const QString &Path)
{
    const QFileInfo Info(Path);
    const QString Folder = Info.isDir() ? Info.absoluteFilePath() : Info.absolutePath();
    return snospace.arg(QDir::toNativeSeparators(QDir::cleanPath(Folder)));
}

bool TakeDiskRoom(const QString &Path, qint64 Bytes)
{
    bool Room = true;
    OnTestDisk(Path, [&](TTestDisk &Disk) {
        // Test and subtraction share one hold of the lock, so two writers cannot both take the
        // last bytes; a refused request takes nothing.
        Room = Bytes <= Disk.FreeBytes;
        if (Room)
            Disk.FreeBytes -= Bytes;
    });
    return Room;
}

void SetTestDisk(const QString &Root, qint64 FreeBytes, qint64 BlockBytes)
{
    std::lock_guard Lock(TestDiskLock);
    TestDisk = Root.isEmpty() ? TTestDisk{} : TTestDisk{FolderPath(Root), FreeBytes, BlockBytes};
    TestDiskSet.store(!Root.isEmpty(), std::memory_order_release);
}
