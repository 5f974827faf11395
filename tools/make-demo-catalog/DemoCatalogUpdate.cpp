// The demo's newer catalog and its events (see DemoCatalogUpdate.h).
#include "DemoCatalogUpdate.h"

#include "DemoPictures.h"
#include "DemoSqlite.h"
#include "core/uDigest.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <unistd.h>

namespace
{

// Id 0 means that no product has been found yet, which works because product ids start at 1.
struct TPictured {
    int Id = 0;
    QString Images; // "name|md5;..."
};

// Products in id order: the first two with pictures (the second with at least two) and the first without.
void FindProducts(sqlite3 *Db, TPictured &First, TPictured &Second, int &Bare)
{
    sqlite3_stmt *Stmt = nullptr;
    sqlite3_prepare_v2(Db, "SELECT _id, fimages FROM products ORDER BY _id", -1, &Stmt, nullptr);
    // If the statement could not be prepared, Stmt stays null and the loop is skipped; the check
    // at the end then reports the failure.
    while (Stmt && sqlite3_step(Stmt) == SQLITE_ROW) {
        const int Id = sqlite3_column_int(Stmt, 0);
        const QString Images = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Stmt, 1)));
        if (Images.isEmpty()) {
            if (Bare == 0)
                Bare = Id;
        } else if (First.Id == 0) {
            First = {Id, Images};
        } else if (Second.Id == 0 && Images.count(';') >= 1) {
            // One separator means two entries, so the product still has a picture after
            // WriteDemoUpdate takes one away. The else chain keeps Second different from First.
            Second = {Id, Images};
        }
    }
    // Finalized before the check, so the statement is released when the exception is thrown too.
    sqlite3_finalize(Stmt);
    if (First.Id == 0 || Second.Id == 0 || Bare == 0)
        throw Exception("Демо-каталог слишком мал для обновления: нужны товары с картинками и без них");
}

// A hard link when the file system allows one, a copy otherwise.
void LinkOrCopy(const QString &From, const QString &To)
{
    // The target must not exist yet, because neither link nor QFile::copy overwrites a file. A
    // hard link shares its data with the source, so writing into the new file in place would
    // change the original catalog as well.
    if (::link(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) != 0 && !QFile::copy(From, To))
        throw EFileError(QString("Не удалось скопировать файл %1").arg(From));
}

// Replaces the whole picture list of a product, so callers pass the entries they keep along with
// the changed ones.
void SetImages(TDemoDatabase &Db, int Id, const QStringList &Entries)
{
    TDemoStatement(Db.Handle(), "UPDATE products SET fimages=? WHERE _id=?").Run({Entries.join(';'), Id});
}

void WritePicture(const QString &File, const QByteArray &Data)
{
    if (!WriteFileAtomically(File, Data))
        throw EFileError(QString("Не удалось записать файл %1").arg(File));
}

} // namespace

// Derives a newer catalog from the finished one in Dir, which must already hold the database,
// pictures and resources. Three products get one picture change each (changed, removed, added),
// and Info names the files concerned.
TDemoUpdateInfo WriteDemoUpdate(const QString &Dir)
{
    const QString Update = Dir + "/update";
    const QString Pictures = Update + "/images/product/";
    // Leftovers of an earlier run would make the copies below fail and could end up in the
    // package.
    QDir(Update).removeRecursively();
    if (!QDir().mkpath(Pictures) || !QDir().mkpath(Update + "/resources"))
        throw EFileError(QString("Не удалось создать папку %1").arg(Update));
    if (!QFile::copy(Dir + "/catalog.sqlite3", Update + "/catalog.sqlite3"))
        throw EFileError(QString("Не удалось скопировать каталог в %1").arg(Update));

    TDemoUpdateInfo Info;
    {
        // The enclosing block ends the life of Db before the catalog file is packed.
        TDemoDatabase Db(Update + "/catalog.sqlite3", false);
        TPictured First, Second;
        int Bare = 0;
        FindProducts(Db.Handle(), First, Second, Bare);
        Db.Exec("BEGIN");
        // Rounding keeps prices at two decimals: 33.33 becomes 34.9965 and is stored as 35.
        Db.Exec("UPDATE products SET fprice=round(fprice*1.05, 2), fprice2=round(fprice2*1.05, 2), "
                "fprice3=round(fprice3*1.05, 2)");
        Db.Exec("UPDATE products SET fstate=fstate+3 WHERE _id % 5 = 0");

        QStringList FirstEntries = First.Images.split(';');
        Info.ChangedPicture = FirstEntries[0].section('|', 0, 0);
        const QByteArray Changed = MakeDemoPicture(MakeDemoProduct(First.Id), 3);
        // The file name stays the same and only the digest differs, so the digest alone tells the
        // new picture from the old one.
        FirstEntries[0] = Info.ChangedPicture + "|" + Md5Hex(Changed);
        SetImages(Db, First.Id, FirstEntries);

        QStringList SecondEntries = Second.Images.split(';');
        // Only the name is kept; the copy loop below uses it to leave this file out.
        Info.RemovedPicture = SecondEntries.takeLast().section('|', 0, 0);
        SetImages(Db, Second.Id, SecondEntries);

        const TDemoProduct Product = MakeDemoProduct(Bare);
        Info.AddedPicture = Product.Number + ".jpg";
        const QByteArray Added = MakeDemoPicture(Product, 0);
        SetImages(Db, Bare, {Info.AddedPicture + "|" + Md5Hex(Added)});
        Db.Exec("COMMIT");

        for (const QString &Name : QDir(Dir + "/images/product").entryList(QDir::Files))
            if (Name != Info.RemovedPicture)
                LinkOrCopy(Dir + "/images/product/" + Name, Pictures + Name);
        // Written after the copy loop, since the changed picture replaces the old one just placed
        // there under the same name.
        WritePicture(Pictures + Info.ChangedPicture, Changed);
        WritePicture(Pictures + Info.AddedPicture, Added);
    }

    QStringList Entries = {"catalog.sqlite3", "resources/logo.png", "resources/mainicon.ico"};
    for (const QString &Resource : {QString("resources/logo.png"), QString("resources/mainicon.ico")})
        LinkOrCopy(Dir + "/" + Resource, Update + "/" + Resource);
    // Read from the folder after all picture changes, so the list has the added file and lacks the
    // removed one. Paths are relative to Update.
    for (const QString &Name : QDir(Pictures).entryList(QDir::Files))
        Entries << "images/product/" + Name;
    Info.PackageFile = Update + "/cpcatalog.zip";
    WriteDemoPackage(Update, Info.PackageFile, Entries);
    // The digest is taken from the finished package, so nothing may write to it afterwards.
    Info.PackageMd5 = FileMd5(Info.PackageFile);
    return Info;
}

nlohmann::ordered_json DemoSyncEvents()
{
    // The supplier answers the question the demo customer asked before (the ticket the demo's client folder holds):
    // a reply names its ticket by the server's id, so the client files it under that ticket.
    const std::string Today = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
    // Gives an array with a single event; the inner list of key and value pairs becomes an object
    // whose keys keep this order.
    return nlohmann::ordered_json::array(
        {{{"sync_type", "101"},
          {"sync_date", Today},
          {"sync_time", "09:00:00"},
          {"ticket_id", DemoTicket::ReplyId},
          {"parent_id", DemoTicket::TicketId},
          {"status", 1},
          {"receiver_id", 1},
          {"receiver_name", "Отдел продаж"},
          {"ticket_text", "Здравствуйте! Это демонстрационный каталог. Вопросы о заказах задавайте здесь, на вкладке "
                          "«Связь»."}}});
}
