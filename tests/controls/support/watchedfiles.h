// A folder that reports each opening or read of the files in it (inotify), for tests that show outside texts and
// must not let Qt read local files named in them.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/inotify.h>
#include <unistd.h>

// Files a page names: the folder they lie in reports each opening of them.
class WatchedFiles
{
public:
    explicit WatchedFiles(const QString &Folder) : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (FFd >= 0)
            inotify_add_watch(FFd, QFile::encodeName(Folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~WatchedFiles()
    {
        if (FFd >= 0)
            close(FFd);
    }
    bool Valid() const { return FFd >= 0; }
    // The names opened or read since the last call.
    QStringList Touched()
    {
        QStringList Names;
        alignas(inotify_event) char Buffer[4096];
        for (ssize_t Got; (Got = read(FFd, Buffer, sizeof Buffer)) > 0;)
            for (char *At = Buffer; At < Buffer + Got;) {
                const auto *Event = reinterpret_cast<const inotify_event *>(At);
                Names << (Event->len ? QString::fromUtf8(Event->name) : QStringLiteral("."));
                At += sizeof(inotify_event) + Event->len;
            }
        Names.removeDuplicates();
        return Names;
    }

private:
    int FFd;
};
