// Linux implementation of the operating-system services: folders, process start, links, debug output, machine id
// and the updater file names.
#include "platform/uPlatform.h"

#include "platform/uFileSave.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <cstdio>

// Joins paths, finds the program's own files, opens links and documents, and derives a device id.
// The program name and folder both come from ProgramFilePath, and folders are returned with a
// trailing delimiter so that names can be appended. Links and files are checked before they reach
// the desktop services. MachineId is computed once per process from a system file, with a random
// id kept in the user's data folder as the fallback.
QString PathJoin(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    QString tail = name;
    // Leading delimiters are dropped so the result has one at the joint: "data/" and "//x" give
    // "data/x".
    while (tail.startsWith(PathDelim))
        tail.remove(0, 1);
    return IncludeTrailingPathDelimiter(folder) + tail;
}

QString IncludeTrailingPathDelimiter(const QString &folder)
{
    // An empty folder stays empty, because a lone delimiter would name the root folder.
    if (folder.isEmpty() || folder.endsWith(PathDelim))
        return folder;
    return folder + PathDelim;
}

QString ProgramFilePath()
{
    // Qt knows the path only while an application object exists; before that the link to the
    // running executable is resolved.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ProgramFileName()
{
    return QFileInfo(ProgramFilePath()).fileName();
}

QString ProgramBaseName()
{
    // Only the last suffix is cut, so "tool.v2.exe" gives "tool.v2".
    return QFileInfo(ProgramFilePath()).completeBaseName();
}

QString ProgramDir()
{
    return IncludeTrailingPathDelimiter(QFileInfo(ProgramFilePath()).absolutePath());
}

bool IsFolderWritable(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // Creating a real file tests what permission bits alone may not show, such as a read-only
    // mount; the probe is deleted when it goes out of scope.
    QTemporaryFile probe(PathJoin(folder, QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

QString UserDataDir(const QString &baseName)
{
    QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        home = PathJoin(QDir::homePath(), QStringLiteral(".local/share"));
    return IncludeTrailingPathDelimiter(PathJoin(home, baseName));
}

bool StartDetachedProcess(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    return QProcess::startDetached(program, arguments, workingDir);
}

bool OpenUrl(const QString &url)
{
    // Tolerant like a browser's address bar (a blank or "|" in a page's link is encoded, not refused); what keeps
    // this safe is the scheme check, and no shell ever sees the address.
    const QUrl target(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    // A text without a scheme, such as "page.html", is refused here too.
    if (!target.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto"))
        return false;
    return QDesktopServices::openUrl(scheme == u"mailto" ? PlainMailAddress(target) : target);
}

QUrl PlainMailAddress(const QUrl &Mail)
{
    // Some mail programs attach a local file named by "attach=" or "attachment=", or take other headers from the
    // link: only the addresses, the subject and the body pass. An encoded "?" never starts a second query.
    QString addresses = Mail.path(QUrl::FullyDecoded);
    // The path is already decoded, so "name%3Fcc=x" has become "name?cc=x" and is cut to "name".
    if (const qsizetype question = addresses.indexOf(u'?'); question >= 0)
        addresses.truncate(question);
    QUrl result;
    result.setScheme(QStringLiteral("mailto"));
    result.setPath(addresses, QUrl::DecodedMode);
    QUrlQuery kept;
    bool subject = false, body = false;
    for (const auto &[key, value] : QUrlQuery(Mail).queryItems(QUrl::FullyEncoded)) {
        // The key is decoded for the comparison only, so "%73ubject" counts as a subject; the
        // encoded pair is what gets added, which keeps a "%26" inside a value from splitting it.
        const QString name = QUrl::fromPercentEncoding(key.toUtf8()).toLower();
        // Any other name also lands on body here, but the next test skips it before the flag is
        // changed. The first of each wins: "subject=A&cc=B&subject=C" keeps "subject=A".
        bool &seen = name == u"subject" ? subject : body;
        if ((name != u"subject" && name != u"body") || seen)
            continue;
        seen = true;
        kept.addQueryItem(key, value);
    }
    if (!kept.isEmpty())
        result.setQuery(kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return result;
}

bool OpenDocument(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Folders and missing files are refused.
    if (fileName.isEmpty() || !info.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void DebugOutput(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

namespace
{

bool IsIdText(const QString &text)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    return hex32.match(text).hasMatch();
}

QString ReadFirstLine(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The read is capped at 256 bytes. A blank first line and an unreadable file both give an
    // empty text, which callers treat as no id.
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

// The raw machine id never leaves this function: only a salted digest of it is used.
QString DigestOfMachineId(const QString &rawId)
{
    // The first 32 of the 64 hex digits are kept, the same shape as a generated id.
    const QByteArray digest =
        QCryptographicHash::hash("catalog-device:" + rawId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(32));
}

QString StoredOrNewId(const QString &fallbackFile)
{
    const QString stored = ReadFirstLine(fallbackFile).toLower();
    // A missing or damaged file fails this check and is replaced by a new id.
    if (IsIdText(stored))
        return stored;
    // Id128 gives 32 lower-case hex digits without braces or dashes, so IsIdText accepts the id
    // when it is read back.
    const QString generated = QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(QFileInfo(fallbackFile).absolutePath());
    // The id is returned whether or not the write succeeds; it carries over to later runs only
    // through this file.
    WriteFileAtomically(fallbackFile, generated.toLatin1() + '\n');
    return generated;
}

} // namespace

QString MachineIdFromFiles(const QStringList &machineIdFiles, const QString &fallbackFile)
{
    // Order matters: the first file with a non-blank first line decides the id.
    for (const QString &fileName : machineIdFiles) {
        const QString rawId = ReadFirstLine(fileName);
        if (!rawId.isEmpty())
            return DigestOfMachineId(rawId);
    }
    return StoredOrNewId(fallbackFile);
}

QString MachineId()
{
    static const QString id =
        MachineIdFromFiles({QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")},
                           PathJoin(UserDataDir(), QStringLiteral("machine-id")));
    return id;
}

QString PlatformExecutableName(const QString &windowsName)
{
#ifdef Q_OS_WIN
    return windowsName;
#else
    // The suffix is matched in any letter case: "Tool.EXE" becomes "Tool".
    if (windowsName.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return windowsName.chopped(4);
    return windowsName;
#endif
}

QString FreshenHelperFileName()
{
    return PlatformExecutableName(QStringLiteral("libfreshen.exe"));
}

QString UpdaterFileName(const QString &baseName)
{
    // A base name "tool" gives "toolupdate.exe" on Windows and "toolupdate" elsewhere.
    return PlatformExecutableName(baseName + QStringLiteral("update.exe"));
}
