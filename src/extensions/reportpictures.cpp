// Report pictures: checked file names, registered names and decoded, size-bounded pictures.
#include "extensions/reportpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

// Turns picture names from a report into canonical file paths inside a list of folders, gives
// those files short names and decodes them on request. The constructor fixes the folders, Resolve
// tests a name against them, Register maps a file to its name, and Image looks that name up, so a
// file has to be registered before its picture can be had. Names and decoded pictures are kept for
// the object's lifetime.
TReportPictures::TReportPictures(const QStringList &Folders)
{
    for (int i = 0; i < Folders.size(); ++i) {
        QString canonical = QFileInfo(Folders[i]).canonicalFilePath();
        if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
            continue;
        // The closing slash makes the prefix test in Resolve stop at a folder boundary:
        // "/data/pic/" does not match "/data/pictures/a.png".
        if (!canonical.endsWith(u'/'))
            canonical += u'/';
        if (i == 0)
            FBaseFolder = canonical;
        FFolders << canonical;
    }
}

QString TReportPictures::Resolve(const QString &Source) const
{
    QString name = Source.trimmed();
    if (name.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive))
        name = name.mid(7);
    if (name.isEmpty())
        return QString();
    if (QDir::isRelativePath(name)) {
        if (FBaseFolder.isEmpty())
            return QString();
        name = FBaseFolder + name;
    }
    const QFileInfo info(name);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return QString();
    for (const QString &folder : FFolders)
        if (canonical.startsWith(folder))
            return canonical;
    return QString();
}

QString TReportPictures::Register(const QString &FileName)
{
    const auto found = FNames.constFind(FileName);
    if (found != FNames.cend())
        return found.value();
    const QString name = QStringLiteral("report-picture-%1").arg(FNames.size() + 1);
    FNames.insert(FileName, name);
    FFiles.insert(name, FileName);
    return name;
}

QImage TReportPictures::Image(const QString &Name)
{
    const auto cached = FImages.constFind(Name);
    if (cached != FImages.cend())
        return cached.value();
    const auto file = FFiles.constFind(Name);
    if (file == FFiles.cend())
        return QImage();
    QImageReader reader(file.value());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Larger pictures are scaled while being read, keeping their proportions: 1600 x 1200 becomes
    // 800 x 600.
    if (size.isValid() && std::max(size.width(), size.height()) > LargestSide)
        reader.setScaledSize(size.scaled(LargestSide, LargestSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    // A null image from a failed read is cached too, so the file is not tried again.
    FImages.insert(Name, image);
    return image;
}
