// A folder that reports each opening or read of the files in it (inotify), for tests that show outside texts and
// must not let Qt read local files named in them; and a watched picture for markup in such texts to name.
#pragma once

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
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

// A green picture in a folder of its own that reports every opening: outside texts carry Markup(), which names it.
class TProbePicture
{
public:
    TProbePicture() : FWatch(FDir.path())
    {
        QImage Image(40, 40, QImage::Format_RGB32);
        Image.fill(Qt::green);
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        Image.save(&Buffer, "PNG");
        QFile File(Path());
        FValid = FDir.isValid() && FWatch.Valid() && File.open(QIODevice::WriteOnly) &&
                 File.write(Buffer.data()) == Buffer.data().size();
        File.close();
        FWatch.Touched(); // the writing above
    }
    bool Valid() const { return FValid; }
    QString Path() const { return FDir.filePath("probe.png"); }
    // Markup that makes rich text show the picture.
    QString Markup() const { return "<img src=\"" + Path() + "\">"; }
    // True when something opened or read the picture since the last call.
    bool Opened() { return !FWatch.Touched().isEmpty(); }

private:
    QTemporaryDir FDir;
    WatchedFiles FWatch;
    bool FValid = false;
};

// The text the tool tip shown now reads as, rich text or plain.
inline QString ShownToolTipText()
{
    QTextDocument Shown;
    if (Qt::mightBeRichText(QToolTip::text()))
        Shown.setHtml(QToolTip::text());
    else
        Shown.setPlainText(QToolTip::text());
    return Shown.toPlainText();
}
