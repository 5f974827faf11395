// Tests of the demo catalog builder: the catalog's consistency rules, its pictures, the package, the exchange
// server's settings and the client data folder.
#include "DemoCatalog.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "core/uZipHandle.h"
#include "platform/uExceptions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace
{

// Runs one query against File and flattens the result to text: one string per row, its columns
// joined with '|', so a row of _id 7, fparent 3 and flevel 2 comes back as "7|3|2". An empty list
// means that no row matched; the tests below read that as success where the query looks for broken
// rows and as failure where it looks for needed data. Picture lists contain '|' themselves, so
// they are selected as a single column and taken apart by the caller.
QStringList Rows(const QString &File, const QString &Sql)
{
    TNativeQuerySqlite3 query(File, TSqliteOpenMode::MustExist);
    query.SetSQL(Sql);
    QStringList rows;
    // Eof is asked before the first read, so a query without rows skips the loop and the function
    // returns an empty list.
    for (query.Open(); !query.Eof(); query.Next()) {
        QStringList columns;
        for (int i = 0; i < query.FieldCount(); ++i)
            columns << query.AsString(i);
        rows << columns.join('|');
    }
    return rows;
}

// The stored values of local constant Id in the local database File (one row at most).
QStringList LocalConst(const QString &File, TLocalConst Id)
{
    // The result stays a list so that a missing row (empty list) differs from a stored empty text
    // (a list holding one empty string). Callers check for a size of 1 before they read index 0.
    // The text is returned as stored, so encrypted values still have to go through
    // DecryptStoredText.
    return Rows(File, QString("select fvalue from const where _id=%1").arg(ConstId(Id)));
}

// Builds one small demo catalog for the whole suite and lets its tests read it through Dir and
// Info. The files are shared, so a test that changed them would alter what the later tests see;
// tests that rebuild or modify a catalog use a folder of their own.
class DemoCatalogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Held by pointer so that TearDownTestSuite decides when it goes: deleting a QTemporaryDir
        // removes the folder with its files.
        Dir = new QTemporaryDir;
        // The numbers expected below follow from these options, such as 60 products and 12
        // products with pictures. Changing the small preset means changing those expectations too.
        TDemoCatalogOptions options = TDemoCatalogOptions::Small();
        options.WritePackage = true;
        options.WriteClient = true;
        // This key must come back in two places: as plain "pass" in server.json and encrypted in
        // the client's orders.sqlite3.
        options.ServerKey = "test-key";
        Info = BuildDemoCatalog(Dir->path(), options);
    }
    static void TearDownTestSuite() { delete Dir; }

    static QTemporaryDir *Dir;
    static TDemoCatalogInfo Info;
};

QTemporaryDir *DemoCatalogTest::Dir = nullptr;
TDemoCatalogInfo DemoCatalogTest::Info;

TEST_F(DemoCatalogTest, CatalogKeepsItsConsistencyRules)
{
    // Each pair holds a rule's name and a query for the rows that break it, so a kept rule gives
    // an empty result. The counting rules are turned round to fit this: with two active currencies
    // the HAVING clause lets the row "2" through, while with exactly one it yields nothing.
    const std::pair<const char *, const char *> checks[] = {
        {"one description row per product",
         "SELECT p._id FROM products p WHERE (SELECT count(*) FROM products_descr d WHERE d.product_id=p._id AND "
         "d.language_id=0)<>1"},
        {"manufacturer exists",
         "SELECT p._id FROM products p LEFT JOIN manufacturer m ON m._id=p.fidmanufacturer WHERE m._id IS NULL"},
        {"product in a category",
         "SELECT _id FROM products p WHERE NOT EXISTS (SELECT 1 FROM product_to_category c JOIN category k ON "
         "k._id=c.category_id WHERE c.product_id=p._id)"},
        {"ids and numbers", "SELECT _id FROM products WHERE _id<1 OR fnumber='' OR fnumber IN (SELECT fnumber FROM "
                            "products GROUP BY fnumber HAVING count(*)>1)"},
        {"variant 0 covers every category",
         "SELECT _id FROM category WHERE _id NOT IN (SELECT category_id FROM variant_to_category WHERE variant_id=0)"},
        {"variants closed under ancestors",
         "SELECT v.category_id FROM variant_to_category v JOIN category c ON c._id=v.category_id WHERE c.fparent<>0 "
         "AND NOT EXISTS (SELECT 1 FROM variant_to_category w WHERE w.category_id=c.fparent AND "
         "w.variant_id=v.variant_id)"},
        {"levels consistent",
         "SELECT c._id FROM category c LEFT JOIN category p ON p._id=c.fparent WHERE (c.fparent=0 AND c.flevel<>1) OR "
         "(c.fparent<>0 AND (p._id IS NULL OR c.flevel<>p.flevel+1))"},
        {"category views exist",
         "SELECT fprodvidlist FROM category WHERE fprodvidlist<>-1 AND fprodvidlist NOT IN (SELECT FID FROM "
         "PRODVIDLIST)"},
        {"view columns owned",
         "SELECT FID FROM PRODVIDDATA WHERE FIDPRODVIDLIST NOT IN (SELECT FID FROM PRODVIDLIST) OR (FIDATTRSETUP<>0 "
         "AND FIDATTRSETUP NOT IN (SELECT _id FROM attrsetup))"},
        {"related in range", "SELECT * FROM related_products WHERE related_type<0 OR related_type>=2 OR related_id NOT "
                             "IN (SELECT _id FROM products) OR product_id=related_id"},
        {"combinations consistent",
         "SELECT r.option_id FROM product_options_related r LEFT JOIN product_options o ON o.option_id=r.option_id "
         "WHERE o.option_id IS NULL OR o.product_id<>r.product_id"},
        {"option prices", "SELECT option_id FROM product_options WHERE price<=0"},
        {"one active currency", "SELECT count(*) c FROM currency WHERE fstatus=1 AND fvalue=1 HAVING c<>1"},
        {"no full-text table shipped", "SELECT name FROM sqlite_master WHERE name LIKE 'products_fts5%'"},
        {"attribute columns exist",
         "SELECT ffieldname FROM attrsetup WHERE ffieldtype<>2 AND lower(ffieldname) NOT IN (SELECT name FROM "
         "pragma_table_info('products'))"},
        {"cart view has totals", "SELECT 1 WHERE (SELECT count(*) FROM PRODVIDDATA WHERE FIDPRODVIDLIST=2 AND "
                                 "FCALCTOTAL=1 AND ffieldname IN ('fqty','famount'))<>2"},
    };
    // EXPECT lets the loop go on after a broken rule, so one run names all the broken ones.
    for (const auto &[name, sql] : checks)
        EXPECT_TRUE(Rows(Info.CatalogFile, sql).isEmpty()) << name;
    // An empty products table would satisfy the per-product queries above, as they would find no
    // row to object to. The fixed count rules that out; it is compared as text because Rows
    // returns strings.
    EXPECT_EQ(Rows(Info.CatalogFile, "select count(*) from products"), QStringList({"60"}));
    EXPECT_GE(Info.Categories, 40);
    // Depth-first order: each category's parent is the nearest earlier category one level up.
    QList<int> path;
    // The variable path holds the ids from the top category down to the one read last. After
    // categories 1, 2 and 3 on levels 1, 2 and 3 it is [1, 2, 3]; a following category on level 2
    // cuts it to [1], so its fparent must be 1.
    for (const QString &row : Rows(Info.CatalogFile, "select _id, fparent, flevel from category order by forder")) {
        const QStringList f = row.split('|');
        const int level = f[2].toInt();
        // A category may lie at most one level below the one before it: with two ids in path,
        // level 3 fits and level 4 would skip a parent. The test stops here because the parent
        // comparison below needs a complete path.
        ASSERT_LE(level, path.size() + 1);
        path = path.mid(0, level - 1);
        // On level 1 the cut path is empty, and the expected parent is then 0, the value for a top
        // category.
        EXPECT_EQ(f[1].toInt(), path.isEmpty() ? 0 : path.last());
        path << f[0].toInt();
    }
}

TEST_F(DemoCatalogTest, EveryScreenFindsItsData)
{
    // The reverse of the consistency checks: each query must return at least one row. Those of the
    // form "SELECT 1 WHERE (count)=2" give a single row when the condition holds and none
    // otherwise.
    const std::pair<const char *, const char *> needs[] = {
        {"a pure directory and a section not added to its parents",
         "SELECT 1 WHERE (SELECT count(DISTINCT fdirtype) FROM category WHERE fdirtype IN (1, 2))=2"},
        {"a category with a view of its own", "SELECT 1 FROM category WHERE fprodvidlist<>-1"},
        {"products in and out of stock", "SELECT 1 WHERE EXISTS (SELECT 1 FROM products WHERE fstate=0) AND EXISTS "
                                         "(SELECT 1 FROM products WHERE fstate>0)"},
        {"products sold in packs", "SELECT 1 FROM products WHERE fpack LIKE '%/%'"},
        {"price information", "SELECT 1 FROM products WHERE fpricing LIKE '<G>%</G>%'"},
        {"both related lists", "SELECT 1 WHERE (SELECT count(DISTINCT related_type) FROM related_products)=2"},
        {"a choice of stock", "SELECT 1 WHERE (SELECT count(*) FROM attrsetup WHERE ffieldname IN ('fstate', "
                              "'fstate2'))=2"},
        {"a restricted catalog variant", "SELECT 1 FROM variant_to_category WHERE variant_id=1"},
        {"orders journal view", "SELECT 1 FROM PRODVIDDATA WHERE FIDPRODVIDLIST=-100"},
        {"tickets view", "SELECT 1 FROM PRODVIDDATA WHERE FIDPRODVIDLIST=-101"},
        {"descriptions", "SELECT 1 FROM products_descr WHERE fdescr<>''"},
    };
    for (const auto &[name, sql] : needs)
        EXPECT_FALSE(Rows(Info.CatalogFile, sql).isEmpty()) << name;

    // Every view that a constant names exists with columns; the cart and order line views carry the name column.
    for (const TDemoConstant &k : DemoCatalogConstants(TDemoCatalogOptions::Small()))
        if (k.Id >= TCatalogConst::ProductListViewId && k.Id <= TCatalogConst::ProductListViewIds)
            for (const QString &view : k.Value.split(',')) {
                // A constant's value may list several view ids separated by commas, and each is
                // checked alone. The trace adds the constant and the view to a failure message,
                // which would otherwise not tell them apart.
                SCOPED_TRACE(QString("%1: %2").arg(ConstId(k.Id)).arg(view).toStdString());
                // Field names are lowered in the query so that the search for "fname" doesn't
                // depend on how the catalog spells them.
                const QStringList fields =
                    Rows(Info.CatalogFile, "select lower(ffieldname) from PRODVIDDATA where FIDPRODVIDLIST=" + view);
                EXPECT_FALSE(fields.isEmpty());
                if (k.Id == TCatalogConst::CartViewId || k.Id == TCatalogConst::OrderViewId)
                    EXPECT_TRUE(fields.contains("fname"));
            }

    // Every entry of an attribute list names an attribute, and codes of numbered values name existing values.
    QMap<QString, QString> valuesType;
    // Maps an attribute's id to its kind of values; both stay text, as the ids cut out of the
    // attribute lists are text too.
    for (const QString &row : Rows(Info.CatalogFile, "select _id, fvaluestype from attrsetup"))
        valuesType[row.section('|', 0, 0)] = row.section('|', 1);
    // Joins attribute and value number into one key, so value 2 of attribute 5 is found as "5:2".
    // The same number under another attribute doesn't match.
    const QStringList values = Rows(Info.CatalogFile, "select fidattrsetup || ':' || fnumber from attrvalue");
    // An attribute list separates its entries with "~n" and the id from the value with "~t":
    // "5~t2;3~n8~tred" holds attribute 5 with codes 2 and 3, and attribute 8 with a text. Empty
    // parts are skipped, so a product without attributes passes.
    for (const QString &list : Rows(Info.CatalogFile, "select fattrlist from products_descr"))
        for (const QString &entry : list.split("~n", Qt::SkipEmptyParts)) {
            const QString id = entry.section("~t", 0, 0);
            // Must stop the test on an unknown id: operator[] in the next step would insert it
            // into the map with an empty kind, and the codes would go unchecked.
            ASSERT_TRUE(valuesType.contains(id)) << entry.toStdString();
            // Kind "3" stores codes instead of text, several of them separated by ';'. For
            // "5~t2;3" both "5:2" and "5:3" must be among the attribute values.
            if (valuesType[id] == "3")
                for (const QString &code : entry.section("~t", 1).split(';', Qt::SkipEmptyParts))
                    EXPECT_TRUE(values.contains(id + ":" + code)) << entry.toStdString();
        }
}

TEST_F(DemoCatalogTest, PicturesAreListedWithTheirDigests)
{
    const QStringList lists = Rows(Info.CatalogFile, "select fimages from products where fimages<>''");
    EXPECT_EQ(lists.size(), 12);
    // A product's list has the form "name|digest;name|digest". The digest is compared with one
    // computed from the file on disk, so a picture rewritten without updating the catalog fails
    // here.
    for (const QString &list : lists)
        for (const QString &entry : list.split(';')) {
            const QString name = entry.section('|', 0, 0);
            QFile file(Dir->path() + "/images/product/" + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray data = file.readAll();
            // These two bytes begin a JPEG file, so an empty file or one in another format is
            // noticed even if its digest is right.
            EXPECT_TRUE(data.startsWith("\xFF\xD8")) << name.toStdString();
            EXPECT_EQ(entry.section('|', 1), QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        }
    EXPECT_TRUE(QFile::exists(Dir->path() + "/images/product/no_image.jpg"));
}

TEST_F(DemoCatalogTest, PackageServerSettingsAndClientFolder)
{
    int error = 0;
    const TZipArchive zip(zip_open(QFile::encodeName(Info.PackageFile).constData(), ZIP_RDONLY, &error));
    // The libzip calls below need an open archive, so the test can't go on without one.
    ASSERT_NE(zip.get(), nullptr);
    // zip_name_locate returns the entry's index, or -1 when the name is absent. Index 0 is a hit,
    // hence the comparison with >= 0.
    EXPECT_GE(zip_name_locate(zip, "catalog.sqlite3", 0), 0);
    EXPECT_GE(zip_name_locate(zip, "images/product/KA-000001.jpg", 0), 0);
    EXPECT_GE(zip_name_locate(zip, "resources/logo.png", 0), 0);
    EXPECT_GE(zip_name_locate(zip, "resources/mainicon.ico", 0), 0);
    // The 3 stands for the entries beside the pictures: the catalog, the logo and the icon. An
    // extra file in the package fails here, which the lookups by name would not notice.
    EXPECT_EQ(zip_get_num_entries(zip, 0), Info.Pictures + 3);

    QFile package(Info.PackageFile);
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    // The digest is taken over the package as written. The same value must stand in server.json as
    // catalog_hash, checked below, so that the announced digest belongs to the package on disk.
    EXPECT_EQ(Info.PackageMd5, QCryptographicHash::hash(package.readAll(), QCryptographicHash::Md5).toHex());

    QFile settings(Dir->path() + "/server.json");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QJsonObject server = QJsonDocument::fromJson(settings.readAll()).object();
    EXPECT_EQ(server["pass"].toString(), "test-key");
    EXPECT_EQ(server["catalog_hash"].toString(), Info.PackageMd5);
    const QJsonArray banners = server["banners"].toArray();
    // Without a fixed size the loop below would pass on an empty or missing array.
    ASSERT_EQ(banners.size(), 3);
    for (const QJsonValue &banner : banners)
        EXPECT_TRUE(QFile::exists(Dir->path() + "/" + banner.toObject()["file_name"].toString()));
    EXPECT_EQ(server["news"].toArray().size(), 3);
    EXPECT_TRUE(QFile::exists(Dir->path() + "/customers.json"));

    const QString orders = Info.ClientDir + "/orders.sqlite3";
    // The schema version is stored as plain text, unlike the address, the key and the three order
    // settings below, which are compared after decryption.
    EXPECT_EQ(LocalConst(orders, TLocalConst::SchemaVersion), QStringList({"1"}));
    const QStringList address = LocalConst(orders, TLocalConst::SavedServerAddress);
    const QStringList key = LocalConst(orders, TLocalConst::SavedServerKey);
    ASSERT_EQ(address.size(), 1);
    ASSERT_EQ(key.size(), 1);
    EXPECT_EQ(DecryptStoredText(address[0]), "http://127.0.0.1:8765/");
    EXPECT_EQ(DecryptStoredText(key[0]), "test-key");
    // The installation's payment and shipping methods, each asked for in an order, as is a shipping date.
    EXPECT_EQ(Rows(orders, "select count(*) from payment_method where pm_name<>''"), QStringList({"3"}));
    EXPECT_EQ(Rows(orders, "select count(*) from shipping_method where sm_name<>''"), QStringList({"3"}));
    for (const TLocalConst required :
         {TLocalConst::PaymentRequired, TLocalConst::ShippingRequired, TLocalConst::ShippingDateRequired}) {
        const QStringList value = LocalConst(orders, required);
        ASSERT_EQ(value.size(), 1) << ConstId(required);
        EXPECT_EQ(DecryptStoredText(value[0]), "1");
    }
}

TEST(DemoCatalogRebuildTest, KeepsTheClientsLocalDataAndTakesTheNewServer)
{
    // Builds twice into one folder, changing the client's database in between. The second build
    // has to keep the order, the changed setting and the payment methods, and replace the stored
    // key.
    QTemporaryDir dir;
    TDemoCatalogOptions options = TDemoCatalogOptions::Small();
    options.WritePictures = false;
    options.WriteClient = true;
    const TDemoCatalogInfo first = BuildDemoCatalog(dir.path(), options);
    const QString orders = first.ClientDir + "/orders.sqlite3";
    {
        // The block ends the query object's life before the second build works on the same
        // database file.
        TNativeQuerySqlite3 query(orders, TSqliteOpenMode::MustExist);
        query.SetSQL("INSERT INTO customer_order (fnumber) VALUES ('keep me')");
        query.ExecSQL();
        // The text 'kept' differs from the encrypted "1" of a fresh client, so finding it again
        // shows that the rebuild left the row alone. It is stored unencrypted and is therefore
        // compared without DecryptStoredText.
        query.SetSQL(
            QString("UPDATE const SET fvalue='kept' WHERE _id=%1").arg(ConstId(TLocalConst::ShippingDateRequired)));
        query.ExecSQL();
    }
    options.ServerKey = "new-key";
    BuildDemoCatalog(dir.path(), options);
    EXPECT_EQ(Rows(orders, "select fnumber from customer_order"), QStringList({"keep me"}));
    const QStringList key = LocalConst(orders, TLocalConst::SavedServerKey);
    ASSERT_EQ(key.size(), 1);
    EXPECT_EQ(DecryptStoredText(key[0]), "new-key");
    EXPECT_EQ(LocalConst(orders, TLocalConst::ShippingDateRequired), QStringList({"kept"}));
    // Still three after two builds: the rebuild must not add the methods a second time.
    EXPECT_EQ(Rows(orders, "select count(*) from payment_method"), QStringList({"3"}));
}

TEST(DemoCatalogOptionsTest, RefusesAnEmptyCatalog)
{
    QTemporaryDir dir;
    TDemoCatalogOptions options = TDemoCatalogOptions::Small();
    // Zero products is the limit case: the builder has to throw an Exception instead of writing a
    // catalog without products.
    options.Products = 0;
    EXPECT_THROW(BuildDemoCatalog(dir.path(), options), Exception);
}

} // namespace
