// Room on the disk: the free space and block size of a folder's file system, the words for a write that failed for
// want of room, and a small stand-in disk for tests, so that a full disk can be tried without one.
#pragma once

#include "platform/uExceptions.h"

#include <QString>

// Bytes the user may still write on the file system of Path (an existing file or folder); -1 when unknown.
qint64 DiskFreeBytes(const QString &Path);
// The allocation unit of the file system of Path; 4096 when unknown.
qint64 DiskBlockBytes(const QString &Path);
// Bytes a file of Size bytes takes on a file system of BlockBytes blocks: whole blocks, and at least one, since an
// empty file takes its entry in the folder all the same.
qint64 BlocksTaken(qint64 Size, qint64 BlockBytes);

// True for the errno values of a write that failed for want of room (ENOSPC, EDQUOT).
bool IsNoSpaceError(int Errno);
// "на диске нет места (папка ...)" naming the folder of the file Path (or Path itself when it is a folder).
QString NoSpaceText(const QString &Path);

// A write that failed for want of room; the message says so and names the folder.
class ENoDiskSpace : public EFileError
{
public:
    using EFileError::EFileError;
};

// Asked before Bytes are written into the file Path: false when the disk has no room for them. Only the test disk
// below ever says no.
bool TakeDiskRoom(const QString &Path, qint64 Bytes);

// Tests: files below the folder Root lie on a small disk with FreeBytes of room and blocks of BlockBytes.
// DiskFreeBytes and DiskBlockBytes of such paths report it, and TakeDiskRoom takes from it until it is full. An empty
// Root ends it.
void SetTestDisk(const QString &Root, qint64 FreeBytes, qint64 BlockBytes = 4096);
