// Demo catalog builder: constants, pictures, the catalog database, the package "cpcatalog.zip", the exchange
// server's settings and a ready client data folder.
#include "DemoCatalog.h"

#include "BuildConstants.h"
#include "DemoCatalogDb.h"
#include "DemoCatalogUpdate.h"
#include "DemoCustomers.h"
#include "DemoPictures.h"
#include "DemoSqlite.h"
#include "DemoSupport.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uDigest.h"
#include "core/uLocalSchema.h"
#include "core/uZipHandle.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <zip.h>

namespace
{

// The regions and frames at the designed window size (913 x 604): the categories with the banners below them on the
// left, the product list with the cart below it in the middle, the pictures over the product details on the right;
// the regions and frames with a splitter keep their share of a larger window.
const char *const DemoLayout =
    "FRAME_TOP^^^top^0|FRAME_LEFT^^^left^1^1^0^200^0|~FRAME_CATEGORY^Категории товаров^^client^1~|"
    "FRAME_BANNERS^Баннеры^^bottom^%1^1^0^0^60|FRAME_CENTER^^^client^1|"
    "~FRAME_STOCKSELECTION^Выбор склада^^top^1^0^0^0^25~|~FRAME_PRODUCTS^Список товаров^^client^1~|"
    "FRAME_CART^Корзина^^bottom^1^1^0^0^200|FRAME_RIGHT^^^right^1^1^0^230^0|"
    "~FRAME_IMAGES^Изображение товара^^top^1^1^0^0^180~|FRAME_ATTR^Характеристики^^^1|FRAME_DESCR^Описание^^^1|"
    "FRAME_PRODUCTS_RELATED1^Сопутствующие^^^1|FRAME_PRODUCTS_RELATED2^Похожие^^^1|FRAME_BOTTOM^^^bottom^0";

// The position in this array is part of the data: DemoCatalogConstants stores entry i under the id
// CompanyDetailFirst + i. Inserting or moving a string shifts the meaning of those after it, so an
// unused detail needs a placeholder rather than removal. Entry 0 is also the text drawn on the
// package's logo.
const char *const CompanyDetails[] = {"ООО «Демо-Поставка»",
                                      "г. Москва, ул. Примерная, д. 1",
                                      "+7 (495) 000-00-00",
                                      "sales@example.com",
                                      "http://www.example.com",
                                      "Общество с ограниченной ответственностью «Демо-Поставка»",
                                      "123456, г. Москва, ул. Примерная, д. 1",
                                      "7700000000",
                                      "770001001",
                                      "1027700000000",
                                      "00000000",
                                      "ПАО «Демобанк»",
                                      "044500000",
                                      "30101810000000000000",
                                      "40702810000000000000",
                                      "Иванов И. И.",
                                      "Генеральный директор",
                                      "Петрова А. А.",
                                      "Главный бухгалтер"};

// Turns the false result of WriteFileAtomically into EFileError, so callers check nothing and a
// build stops at the first file that cannot be written.
void WriteFile(const QString &FileName, const QByteArray &Data)
{
    if (!WriteFileAtomically(FileName, Data))
        throw EFileError(QString("Не удалось записать файл %1").arg(FileName));
}

// QDir::mkpath creates missing parent folders too and succeeds when the folder already exists, so
// building again into the same Dir passes here.
void MakePath(const QString &Path)
{
    if (!QDir().mkpath(Path))
        throw EFileError(QString("Не удалось создать папку %1").arg(Path));
}

// Decides by id alone whether a product gets pictures. WritePictures off overrides everything,
// then an explicit PictureProducts takes the ids from 1 up to that number (0 gives none), and only
// a negative value falls through to the default rule.
bool HasPictures(const TDemoCatalogOptions &Options, int Id)
{
    if (!Options.WritePictures)
        return false;
    if (Options.PictureProducts >= 0)
        return Id <= Options.PictureProducts;
    // The default leaves gaps so that products without a picture occur as well: ids 7, 14, 21 and
    // so on get none. Of the first 1500 products 214 are multiples of 7, which leaves 1286 with
    // pictures.
    return Id <= 1500 && Id % 7 != 0;
}

} // namespace

// The package: the files of Dir named by their relative paths (catalog.sqlite3 at the root, pictures under
// images/product/, logo and icon under resources/).
void WriteDemoPackage(const QString &Dir, const QString &PackageFile, const QStringList &Entries)
{
    // A package from an earlier run goes first, so after a failure below no old archive is left to
    // be taken for the new one. The result is ignored because on a first run there is nothing to
    // delete.
    QFile::remove(PackageFile);
    int error = 0;
    TZipArchive zip(zip_open(QFile::encodeName(PackageFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip)
        throw EFileError(QString("Не удалось создать архив %1").arg(PackageFile));
    // Each entry serves twice: joined to Dir it is the file to read, and unchanged it is the name
    // inside the archive. It therefore has to be relative and use forward slashes.
    for (const QString &entry : Entries) {
        const QString file = Dir + "/" + entry;
        // Offset 0 with length -1 takes the whole file. libzip only reads it during zip_close, so
        // the files must stay in place and unchanged until then.
        TZipSource source(zip_source_file(zip, QFile::encodeName(file).constData(), 0, -1));
        // zip_file_add returns the index of the entry, or -1 on failure, and then the source still
        // belongs to the caller. That is why release() comes only after this check. With
        // ZIP_FL_OVERWRITE a name listed twice ends as one entry instead of an error.
        if (!source || zip_file_add(zip, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0)
            throw EFileError(QString("Не удалось добавить в архив файл %1").arg(file));
        source.release(); // the archive owns it now
    }
    // The real work of reading, compressing and writing happens here, so an unreadable input or a
    // full disk may show up only now. A failed zip_close leaves the handle open, which is what
    // lets zip_strerror still ask it for the reason.
    if (zip_close(zip) != 0)
        throw EFileError(
            QString("Не удалось записать архив %1: %2").arg(PackageFile, QString::fromUtf8(zip_strerror(zip))));
    zip.release(); // closed and freed
}

namespace
{

// A local database at the base schema that knows the server, as an installation would ship it; the program
// upgrades it at its first start. The installation also brings its payment and shipping methods and asks for them,
// and for a shipping date, in every order. A local database that is already there keeps its carts, orders and
// settings: only the saved server address and key are replaced, and what the installation brings is added when
// missing.
void WriteClientFolder(const QString &ClientDir, const TDemoCatalogOptions &Options)
{
    MakePath(ClientDir);
    const QString file = ClientDir + "/orders.sqlite3";
    // Has to be tested before the database is opened, because SQLite can create the file on
    // opening. Asked later, a new database would pass for an existing one and get no schema.
    const bool existing = QFile::exists(file);
    TDemoDatabase db(file, false);
    // Everything up to COMMIT is one transaction, so an exception on the way does not leave an
    // existing database with its saved address deleted and no new one stored.
    db.Exec("BEGIN");
    if (!existing)
        for (const QString &statement : LocalSchema::BaseSchemaStatements())
            db.Exec(statement);
    // The fixed ids work together with OR IGNORE: a row already stored under an id stays as it is,
    // including a changed name or order, and a repeated run adds nothing.
    db.Exec("INSERT OR IGNORE INTO payment_method (_id, pm_name, pm_need_shipping, pm_order) VALUES "
            "(1, 'Наличными при получении', 1, 1), (2, 'Безналичный расчёт', 0, 2), (3, 'Банковской картой', 0, 3)");
    db.Exec("INSERT OR IGNORE INTO shipping_method (_id, sm_name, sm_need_addr, sm_order) VALUES "
            "(1, 'Самовывоз со склада', 0, 1), (2, 'Доставка курьером', 1, 2), (3, 'Транспортная компания', 1, 3)");
    // Address and key must be deleted first, since the shared insert below is OR IGNORE and would
    // otherwise keep the old values.
    TDemoStatement forget(db.Handle(), "DELETE FROM const WHERE _id=?");
    for (const TLocalConst saved : {TLocalConst::SavedServerAddress, TLocalConst::SavedServerKey})
        forget.Run({ConstId(saved)});
    // One prepared statement serves the constants below; each Run binds a new id and value.
    // Because of OR IGNORE a setting changed in an existing database survives.
    TDemoStatement value(db.Handle(), "INSERT OR IGNORE INTO const (_id, fvalue) VALUES (?,?)");
    for (const TLocalConst required :
         {TLocalConst::PaymentRequired, TLocalConst::ShippingRequired, TLocalConst::ShippingDateRequired})
        value.Run({ConstId(required), EncryptStoredText("1")});
    // The demo offers registration and the customer's own discount; registration asks for the company and phone.
    value.Run({ConstId(TLocalConst::ClientDiscountAllowed), EncryptStoredText("1")});
    // The constant switches registration off, so the stored "0" is what keeps it on offer.
    value.Run({ConstId(TLocalConst::RegistrationOff), EncryptStoredText("0")});
    // These two rows hold a plain "1", while the other constants written here pass through
    // EncryptStoredText. Keep the two forms apart when adding a row.
    for (const TLocalConst row : {TLocalConst::RequiredCompany, TLocalConst::RequiredPhone})
        value.Run({ConstId(row), QStringLiteral("1")});
    // These inserts take effect even in an existing database, because the rows with these ids were
    // deleted above.
    value.Run({ConstId(TLocalConst::SavedServerAddress), EncryptStoredText(Options.ServerAddress)});
    value.Run({ConstId(TLocalConst::SavedServerKey), EncryptStoredText(Options.ServerKey)});
    // The question the demo customer asked before; the server's first synchronisation brings its answer.
    const QString asked = QDate::currentDate().addDays(-1).toString("dd.MM.yyyy") + " 17:30:00";
    // The row is guarded by a lookup of fsync_id, not by OR IGNORE, so a second run adds no second
    // question even though its date would differ. TicketId is therefore bound twice, as the first
    // value and in the lookup, and the same time fills both date columns.
    TDemoStatement ticket(
        db.Handle(), "INSERT INTO ticket_post (fsync_id, fparent_id, freceiver_id, freceiver_name, fticket_number, "
                     "fticket_theme, fticket_text, fdate_added, fmodify_added) SELECT ?,0,1,?,?,?,?,?,? WHERE NOT "
                     "EXISTS (SELECT 1 FROM ticket_post WHERE fsync_id=?)");
    ticket.Run({DemoTicket::TicketId, QString::fromUtf8(DemoTicket::Receiver), QString::fromUtf8(DemoTicket::Number),
                QString::fromUtf8(DemoTicket::Theme), QString::fromUtf8(DemoTicket::Text), asked, asked,
                DemoTicket::TicketId});
    db.Exec("COMMIT");
}

// Banners and news the exchange server can hand out for the demo, as rows of its table answers.
nlohmann::ordered_json WriteBanners(const QString &Dir)
{
    // Each headline yields one banner, so adding a string here is enough to get another picture
    // and another row.
    const char *const headlines[] = {"Скидки на канцелярию до 20%", "Новая коллекция посуды",
                                     "Бесплатная доставка от 5000 р."};
    MakePath(Dir + "/banners");
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    const QString date = QDate::currentDate().toString("dd.MM.yyyy");
    for (int i = 0; i < int(std::size(headlines)); ++i) {
        // Numbering starts at 1 in the file name, the id and the link alike: index 0 gives
        // banners/banner1.jpg, _id 1 and promo/1. The row stores this path relative to Dir.
        const QString name = QString("banners/banner%1.jpg").arg(i + 1);
        const QString headline = QString::fromUtf8(headlines[i]);
        WriteFile(Dir + "/" + name, MakeBannerPicture(headline, i));
        // Each inner pair begins with a string, so nlohmann::json builds an object from the list
        // rather than an array, and ordered_json keeps the fields in the order written.
        rows.push_back({{"_id", i + 1},
                        {"file_name", name.toStdString()},
                        {"file_title", headline.toStdString()},
                        {"picture_href", QString("http://www.example.com/promo/%1").arg(i + 1).toStdString()},
                        {"date_added", date.toStdString()}});
    }
    return rows;
}

// Ids follow the position in the list, from 1 to 3, so new items belong at the end if the existing
// ids are to stay. The texts are UTF-8 literals, which is the encoding the JSON library expects.
nlohmann::ordered_json DemoNews()
{
    struct TNews {
        const char *Title;
        const char *Short;
        const char *Text;
    };
    const TNews news[] = {
        {"Обновлён каталог товаров", "<p>В каталог добавлено более 100 новых позиций.</p>",
         "<p>В каталог добавлено более 100 новых позиций: канцелярия, бытовая химия и текстиль. Новинки собраны в "
         "разделе «Новинки».</p>"},
        {"График работы в праздничные дни", "<p>Склад работает без выходных.</p>",
         "<p>Склад в Москве работает без выходных, склады в Санкт-Петербурге и Екатеринбурге — по будням с 9:00 до "
         "18:00.</p>"},
        {"Бонусная программа", "<p>Оплачивайте заказы бонусами.</p>",
         "<p>За каждый заказ начисляются бонусы, которыми можно оплатить следующий заказ целиком.</p>"},
    };
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    // Read once before the loop, so the rows share one time and date_added equals date_modify in
    // each of them.
    const QString stamp = QDateTime::currentDateTime().toString("dd.MM.yyyy HH:mm:ss");
    for (int i = 0; i < int(std::size(news)); ++i)
        rows.push_back({{"_id", i + 1},
                        {"_recstate", 0},
                        {"category_id", 1},
                        {"title", news[i].Title},
                        {"date_added", stamp.toStdString()},
                        {"date_modify", stamp.toStdString()},
                        {"description", news[i].Text},
                        {"short_description", news[i].Short}});
    return rows;
}

// Needs the hash of the finished package, so it can run only after WriteDemoPackage. The key and
// address come from the same Options that feed the catalog constants and the client database,
// which keeps the three in agreement.
void WriteServerSettings(const QString &Dir, const TDemoCatalogOptions &Options, const QString &PackageMd5)
{
    nlohmann::ordered_json settings;
    settings["pass"] = Options.ServerKey.toStdString();
    settings["server_address"] = Options.ServerAddress.toStdString();
    // Must equal the file name BuildDemoCatalog gives the package; the name is written out in both
    // places.
    settings["catalog_package"] = "cpcatalog.zip";
    settings["catalog_hash"] = PackageMd5.toStdString();
    settings["images_dir"] = "images/product";
    // This call also writes the banner pictures, besides returning their rows.
    settings["banners"] = WriteBanners(Dir);
    settings["news"] = DemoNews();
    settings["sync_events"] = DemoSyncEvents();
    WriteDemoSupport(Dir);
    // Written last, when the banner pictures its rows refer to are already there.
    WriteFile(Dir + "/server.json", QByteArray::fromStdString(settings.dump(2)));
}

} // namespace

// With PictureProducts at 12 the ids 1 to 12 get pictures, 7 included, since the skipping of
// multiples of 7 belongs to the default rule. They have 24 pictures between them, and with
// no_image.jpg the build reports 25.
TDemoCatalogOptions TDemoCatalogOptions::Small()
{
    TDemoCatalogOptions options;
    options.Products = 60;
    options.PictureProducts = 12;
    options.WritePackage = false;
    options.WriteClient = false;
    options.WriteUpdate = false;
    return options;
}

// WriteUpdate keeps its default here without effect, because BuildDemoCatalog looks at it only
// when a package is written.
TDemoCatalogOptions TDemoCatalogOptions::DatabaseOnly(int Products)
{
    TDemoCatalogOptions options;
    options.Products = Products;
    options.WritePictures = false;
    options.WritePackage = false;
    options.WriteClient = false;
    return options;
}

// The list is assembled in three runs, the first constants, the company details and the rest, to
// keep the ids ascending. A new constant has to be put at the place of its id, not simply at the
// end.
std::vector<TDemoConstant> DemoCatalogConstants(const TDemoCatalogOptions &Options)
{
    // The third field tells whether the value is stored enciphered; the catalog date and the two
    // Detail switches for frames are plain text. The layout's only %1 sits in the banner frame and
    // becomes 1 or 0 from BannersEnabled, the same option that sets the constant BannersEnabled
    // further down.
    std::vector<TDemoConstant> c = {
        {TCatalogConst::Marker, QString::fromUtf8(BuildConstants::MarkerText), true},
        {TCatalogConst::ServerAddress, Options.ServerAddress, true},
        {TCatalogConst::ServerKey, Options.ServerKey, true},
        {TCatalogConst::FavoritesEnabled, "1", true},
        {TCatalogConst::ContactTabEnabled, "1", true},
        {TCatalogConst::RelatedListCount, "2", true},
        {TCatalogConst::DocumentsTabEnabled, "1", true},
        {TCatalogConst::CatalogSearchSetting, QString::number(Options.SearchSetting), true},
        {TCatalogConst::CatalogDate, QDate::currentDate().toString("dd.MM.yyyy"), false},
        {TCatalogConst::FavoritesTitle, "Избранное", true},
        {TCatalogConst::GeneralListTitle, "Общий список товаров", true},
        {TCatalogConst::DetailUsesPictureFrame, "1", false},
        {TCatalogConst::DetailUsesDescriptionFrame, "1", false},
        {TCatalogConst::DetailCaptionTemplate, "[@FNAME] ([@FNUMBER])", true},
        {TCatalogConst::ProductOptionsEnabled, "1", true},
        {TCatalogConst::PackFieldFirst, "0", true},
        {TCatalogConst::PicturesPerProduct, "3", true},
        {TCatalogConst::StartTab, "0", true},
        {TCatalogConst::ProductListViewId, "1", true},
        {TCatalogConst::CartViewId, "2", true},
        {TCatalogConst::OrderViewId, "3", true},
        {TCatalogConst::RelatedListViewId, "4", true},
        {TCatalogConst::ProductListViewIds, "1,5", true},
        {TCatalogConst::WindowLayout, QString::fromUtf8(DemoLayout).arg(Options.BannersEnabled ? 1 : 0), true},
        {TCatalogConst::HideOutOfStock, "0", true},
        {TCatalogConst::CatalogTitle, "Демо каталог товаров", true},
    };
    // The 19 strings take consecutive ids, from CompanyDetailFirst to CompanyDetailFirst + 18.
    for (int i = 0; i < int(std::size(CompanyDetails)); ++i)
        c.push_back({TCatalogConst(ConstId(TCatalogConst::CompanyDetailFirst) + i),
                     QString::fromUtf8(CompanyDetails[i]), true});
    const std::vector<TDemoConstant> rest = {
        {TCatalogConst::AddressRequired, "1", true},
        {TCatalogConst::ContractRequired, "1", true},
        {TCatalogConst::RelatedListTitles, "\"Сопутствующие товары\"~\"Похожие товары\"", true},
        {TCatalogConst::BannersEnabled, Options.BannersEnabled ? "1" : "0", true},
        {TCatalogConst::BannerInterval, "8000", true},
        {TCatalogConst::StartWithOnePack, "1", true},
        {TCatalogConst::KeepLoadedRows, "0", true},
        {TCatalogConst::InStockOnly, "0", true},
        {TCatalogConst::CategoriesIncludeSubcategories, "1", true},
        {TCatalogConst::BonusesEnabled, "1", true},
        {TCatalogConst::MinOrderAmount, "500", true},
        {TCatalogConst::GreyOutOfStock, "1", true},
        {TCatalogConst::AskIfInCart, "1", true},
        {TCatalogConst::MultipleCarts, "1", true},
        {TCatalogConst::QuickFilterSplitMode, "0", true},
    };
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

// The order of steps matters: pictures are made while the database is written, the package needs
// both, its hash needs the closed archive, and the server settings need the hash.
TDemoCatalogInfo BuildDemoCatalog(const QString &Dir, const TDemoCatalogOptions &Options)
{
    // Checked before anything touches the disk, so a wrong count leaves Dir unchanged.
    if (Options.Products < 1)
        throw EConvertError("Число товаров должно быть не меньше 1");
    TDemoCatalogInfo info;
    const QString pictureDir = Dir + "/images/product";
    MakePath(pictureDir);

    QStringList pictures;
    // Handed to the database writer, which gets back the picture field of a product while the
    // files are written on the way. Product 5 has 1 + 5 % 3 = 3 pictures, KA-000005.jpg,
    // KA-000005.1.jpg and KA-000005.2.jpg, joined as name|md5 with semicolons. A product without
    // pictures gives an empty string.
    auto pictureList = [&](const TDemoProduct &p) {
        if (!HasPictures(Options, p.Id))
            return QString();
        QStringList entries;
        for (int i = 0; i < 1 + p.Id % 3; ++i) {
            const QString name = i == 0 ? p.Number + ".jpg" : QString("%1.%2.jpg").arg(p.Number).arg(i);
            const QByteArray jpeg = MakeDemoPicture(p, i);
            WriteFile(pictureDir + "/" + name, jpeg);
            pictures << name;
            // The hash is taken from the bytes just written, so the file need not be read again.
            entries << name + "|" + Md5Hex(jpeg);
        }
        return entries.join(";");
    };
    if (Options.WritePictures) {
        // The placeholder depends only on WritePictures, and it joins the list so that it is
        // packed and counted like the others.
        WriteFile(pictureDir + "/no_image.jpg", MakeNoImagePicture());
        pictures << "no_image.jpg";
    }

    info.CatalogFile = Dir + "/catalog.sqlite3";
    // The callback fills the list of pictures during this call, so anything that reads the list,
    // such as the count and the package entries below, has to come after it.
    info.Categories = WriteDemoCatalogDatabase(info.CatalogFile, Options, DemoCatalogConstants(Options), pictureList);
    info.Products = Options.Products;
    info.Pictures = int(pictures.size());

    if (Options.WritePackage) {
        MakePath(Dir + "/resources");
        WriteFile(Dir + "/resources/logo.png", MakeLogoPicture(QString::fromUtf8(CompanyDetails[0])));
        WriteFile(Dir + "/resources/mainicon.ico", MakeIconPicture());
        QStringList entries = {"catalog.sqlite3", "resources/logo.png", "resources/mainicon.ico"};
        for (const QString &name : pictures)
            entries << "images/product/" + name;
        info.PackageFile = Dir + "/cpcatalog.zip";
        WriteDemoPackage(Dir, info.PackageFile, entries);
        // Only possible now that the archive is closed. An empty result means the file could not
        // be read, and an empty hash must not reach server.json.
        info.PackageMd5 = FileMd5(info.PackageFile);
        if (info.PackageMd5.isEmpty())
            throw EFileError(QString("Не удалось прочитать архив %1").arg(info.PackageFile));
        if (Options.WriteUpdate)
            info.UpdatePackageFile = WriteDemoUpdate(Dir).PackageFile;
        WriteServerSettings(Dir, Options, info.PackageMd5);
        WriteDemoCustomers(Dir);
    }
    // Independent of the package: the client folder needs only the address and key from Options.
    if (Options.WriteClient) {
        info.ClientDir = Dir + "/client";
        WriteClientFolder(info.ClientDir, Options);
    }
    return info;
}
