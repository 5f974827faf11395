// Product picture names, the verified-picture list and the comparison with the server's list (see uPictureList.h).
#include "core/uPictureList.h"

#include "core/FilesUpdatePro.h"
#include "core/uAppEnv.h"
#include "core/uDigest.h"
#include "core/uFreshen.h"
#include "core/uNativeSQL.h"
#include "platform/uFileSave.h"
#include "platform/uPlatform.h"

#include <QFile>
#include <QFileInfo>

namespace
{

const QString ListFileName = QStringLiteral("fileslist.crc");

} // namespace

QString FilesListCrcFile()
{
    // No separator is added, so ProductImagesDir has to end with one.
    return ProductImagesDir + ListFileName;
}

bool IsUpdatablePictureName(const QString &Name)
{
    return IsPlainPictureName(Name) && !Name.contains(QChar(0)) && Name != ListFileName;
}

TCrcMap LoadCrcMap(const QString &FileName)
{
    TCrcMap Map;
    QFile File(FileName);
    // A file that exists but cannot be opened gives an empty map as well; PicturesToFetch then
    // hashes the pictures again.
    if (!File.open(QIODevice::ReadOnly))
        return Map;
    const QByteArray Data = File.readAll();
    for (const QByteArray &RawLine : Data.split('\n')) {
        // Trimming also removes the "\r" of Windows line ends, which would otherwise become part
        // of the MD5.
        const QString Line = QString::fromUtf8(RawLine).trimmed();
        const qsizetype Equals = Line.indexOf(QLatin1Char('='));
        // Zero means an empty name before "=", which is dropped like a line without "=".
        if (Equals <= 0)
            continue;
        const QString Name = Line.left(Equals);
        if (IsUpdatablePictureName(Name))
            Map.insert(Name, Line.mid(Equals + 1).left(MaxCrcValueLength));
    }
    return Map;
}

bool SaveCrcMap(const QString &FileName, const TCrcMap &Map)
{
    QByteArray Data;
    // QMap iterates in key order, so the same content gives the same file bytes.
    for (auto It = Map.cbegin(); It != Map.cend(); ++It)
        Data += It.key().toUtf8() + '=' + It.value().toUtf8() + '\n';
    return WriteFileAtomically(FileName, Data);
}

QStringList ProductPictureNames(TNativeQuery &Query)
{
    QStringList Names;
    Query.SetSQL(QStringLiteral("  select  p.fimages as fnumber, '' as fimagefolder  from products p where "
                                "p.fimages<>'' "));
    for (Query.Open(); !Query.Eof(); Query.Next()) {
        const QString Images = Query.AsString(0);
        // "a.jpg|md5;;b.jpg" gives "a.jpg" and "b.jpg". A picture used by several products is
        // listed repeatedly; PicturesToFetch copes with that.
        for (const QString &Entry : Images.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString Name = Entry.section(QLatin1Char('|'), 0, 0).trimmed();
            if (IsUpdatablePictureName(Name))
                Names << Name;
        }
    }
    return Names;
}

TServerPictureList ServerPictureList(const nlohmann::ordered_json &Answer)
{
    TServerPictureList List;
    const auto Files = Answer.find("fileslist");
    if (Files == Answer.end() || !Files->is_object())
        return List;
    List.reserve(static_cast<qsizetype>(Files->size()));
    for (auto It = Files->begin(); It != Files->end(); ++It) {
        // The type is tested first because get<std::string>() throws on any other JSON type.
        const QString Md5 = It->is_string() ? QString::fromStdString(It->get<std::string>()) : QString();
        // Names are not checked here: PicturesToFetch only looks up the names it is given, so a
        // server name alone never becomes a file path.
        List.insert(QString::fromStdString(It.key()), Md5.left(MaxCrcValueLength));
    }
    return List;
}

QStringList PicturesToFetch(const QStringList &Names, TServerPictureList &Server, TCrcMap &CrcMap,
                            const QString &Folder, bool &Changed, const std::function<bool()> &Terminated)
{
    QStringList Pending;
    for (const QString &Name : Names) {
        // Stopping early returns what was collected so far; names not reached stay in Server.
        if (Terminated && Terminated())
            break;
        const auto Listed = Server.find(Name);
        if (Listed == Server.end())
            continue;
        // The MD5 is copied before the erase, which invalidates the iterator.
        const QString ServerMd5 = Listed.value();
        Server.erase(Listed); // a picture named by several products is handled once
        const QString File = PathJoin(Folder, Name);
        bool Fetch = true;
        const auto Known = CrcMap.constFind(Name);
        if (Known != CrcMap.constEnd()) {
            // A known picture is compared by its listed MD5 alone, without reading the file, so an
            // entry has to be kept in step with the file's content.
            Fetch = !QFileInfo::exists(File) || !SameHash(Known.value(), ServerMd5);
        } else {
            // Only pictures the list does not know yet are hashed; an unreadable file counts as missing.
            const QString Md5 = FileMd5(File);
            if (!Md5.isEmpty()) {
                // The file's own MD5 is stored even when it differs from the server's, so the next
                // run sees the difference without hashing again.
                CrcMap.insert(Name, Md5);
                Changed = true;
                Fetch = !SameHash(Md5, ServerMd5);
            }
        }
        if (Fetch)
            Pending << Name + QLatin1Char('=') + ServerMd5;
    }
    return Pending;
}
