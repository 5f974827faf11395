// Pictures of reports: only existing files inside the report's own folder and the folders the caller allows are
// read; the report documents ask for them by registered names and never read files by themselves.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

class TReportPictures
{
public:
    // Folders: the report's own folder first (relative picture names are read from it), then further folders
    // pictures may come from (the product pictures). Missing folders are left out.
    explicit TReportPictures(const QStringList &Folders = {});

    // The full name of an existing regular file named by Source (relative to the first folder, or absolute; a
    // "file://" prefix is allowed) that lies inside one of the folders after links are followed; empty otherwise.
    QString Resolve(const QString &Source) const;
    // The name under which a report document asks for the file (one name per file).
    QString Register(const QString &FileName);
    // The decoded picture of a registered name, at most LargestSide pixels on its longer side; a null image for
    // unknown names and undecodable files.
    QImage Image(const QString &Name);

    static constexpr int LargestSide = 800;

private:
    QString FBaseFolder;            // canonical first folder, ending with "/"; empty when it does not exist
    QStringList FFolders;           // canonical, each ending with "/"
    QHash<QString, QString> FNames; // file name -> registered name
    QHash<QString, QString> FFiles; // registered name -> file name
    QHash<QString, QImage> FImages; // registered name -> decoded picture
};
