// Making a file or folder unchangeable for the length of a test, even for the superuser where the file system
// allows it.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Sets or clears the immutable flag of a file or folder: nothing, not even the superuser, may then rename or remove
// it (or, for a folder, its entries). False when the file system or the rights do not allow the flag.
inline bool SetImmutable(const QString &Path, bool On)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A path made unchangeable for the test's duration: immutable where possible, else (for a folder, as an ordinary
// user) without write permission.
class TLockedPath
{
public:
    explicit TLockedPath(const QString &Path) : FPath(Path)
    {
        if (SetImmutable(Path, true))
            FImmutable = true;
        else if (::geteuid() != 0 && QFileInfo(Path).isDir())
            FModeChanged = QFile::setPermissions(Path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~TLockedPath()
    {
        if (FImmutable)
            SetImmutable(FPath, false);
        if (FModeChanged)
            QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool Locked() const { return FImmutable || FModeChanged; }

private:
    QString FPath;
    bool FImmutable = false;
    bool FModeChanged = false;
};
