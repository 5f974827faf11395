// Tests of the application constants: local database creation and upgrade, catalog and local constant reading,
// write-through setters and the device request token.
#include "BuildConstants.h"
#include "DemoCatalog.h"
#include "TestFiles.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uLocalSchema.h"
#include "support/localdb_fixture.h"

#include <QCryptographicHash>

namespace
{

// A local database at Version: the base tables, then the upgrade statements of every earlier step.
void MakeLocalDatabaseAt(int Version)
{
    QStringList statements = LocalSchema::BaseSchemaStatements();
    for (const LocalSchema::TUpgradeStep &step : LocalSchema::UpgradeSteps())
        if (step.To <= Version)
            statements += step.Statements;
    statements << QString("UPDATE const SET fvalue='%1' WHERE _id=0").arg(Version);
    TLocalDbTest::RawExec(OrdersDBFile, QStringList{"BEGIN"} + statements + QStringList{"COMMIT"});
}

class AppConstTest : public TLocalDbTest
{
protected:
    // Every table of the local database with its columns, for comparing two schemas.
    QStringList SchemaOf(const QString &File)
    {
        QStringList schema;
        for (const QString &table : RawRows(File, "select name from sqlite_master where type='table' order by name"))
            schema << table + ": " + Columns(File, table).join(',');
        return schema;
    }

    QString Version() { return RawValue(OrdersDBFile, "select fvalue from const where _id=0"); }

    void WriteCatalogConst(const QList<std::pair<int, QString>> &Rows)
    {
        RawExec(CatalogDBFile, {"CREATE TABLE IF NOT EXISTS const (_id INTEGER PRIMARY KEY, fvalue TEXT)",
                                "CREATE TABLE IF NOT EXISTS currency (_id INTEGER, fname TEXT, fcode TEXT, "
                                "fsymbol_righ TEXT, fdecimal_place INTEGER, fstatus INTEGER, fvalue REAL)"});
        TNativeQuerySqlite3 query(CatalogDBFile);
        for (const auto &[id, value] : Rows) {
            query.SetSQL("INSERT OR REPLACE INTO const (_id, fvalue) VALUES (?, ?)");
            query.BindInteger(0, id);
            query.BindString(1, value);
            query.ExecSQL();
        }
    }
};

TEST_F(AppConstTest, NewDatabaseIsCreatedAndUpgradedToNewestVersion)
{
    TAppConst c;
    EXPECT_TRUE(c.LoadLocalConst());
    EXPECT_EQ(Version(), "15");
    EXPECT_TRUE(Columns(OrdersDBFile, "customer_contract").contains("fcontract_uid"));
    EXPECT_TRUE(Columns(OrdersDBFile, "banners").contains("fpicture_href"));
    EXPECT_TRUE(Columns(OrdersDBFile, "customer_address").contains("fpricing"));
    // The seed rows received the columns added later through their defaults.
    EXPECT_EQ(RawValue(OrdersDBFile, "select forder_id, fstate_type from customer_cart"), "-1|FSTATE");
    // A second start finds nothing to do.
    TAppConst again;
    EXPECT_FALSE(again.LoadLocalConst());
}

TEST_F(AppConstTest, EveryOlderVersionUpgradesToTheSameSchema)
{
    TAppConst fresh;
    fresh.LoadLocalConst();
    const QStringList expected = SchemaOf(OrdersDBFile);
    for (int version = 1; version < LocalSchema::NewestVersion; ++version) {
        SCOPED_TRACE(version);
        QFile::remove(OrdersDBFile);
        MakeLocalDatabaseAt(version);
        RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fnumber, femail) VALUES (7, 'K-7', 'a@b.c')"});
        TAppConst c;
        EXPECT_TRUE(c.LoadLocalConst());
        EXPECT_EQ(Version(), "15");
        EXPECT_EQ(SchemaOf(OrdersDBFile), expected);
        EXPECT_EQ(RawValue(OrdersDBFile, "select fnumber, femail, fbonuses=0 from customer where _id=7"),
                  "K-7|a@b.c|1");
    }
}

TEST_F(AppConstTest, NewestVersionAndMissingVersionAreLeftAlone)
{
    MakeLocalDatabaseAt(15);
    TAppConst c;
    EXPECT_FALSE(c.LoadLocalConst());
    EXPECT_EQ(Version(), "15");

    QFile::remove(OrdersDBFile);
    MakeLocalDatabaseAt(3);
    RawExec(OrdersDBFile, {"DELETE FROM const WHERE _id=0"});
    EXPECT_FALSE(c.LoadLocalConst());
    EXPECT_EQ(Version(), "");
    EXPECT_FALSE(Columns(OrdersDBFile, "customer_order_product").contains("foptions_id"));
}

TEST_F(AppConstTest, StepMetAgainOnAnUpgradedTableKeepsDataAndAdvances)
{
    MakeLocalDatabaseAt(10);
    RawExec(OrdersDBFile, {"INSERT INTO customer_contract (_id, fcustomer_id, fcontract_uid) VALUES (1, 2, 'U1')",
                           "UPDATE const SET fvalue='9' WHERE _id=0"});
    TAppConst c;
    EXPECT_TRUE(c.LoadLocalConst());
    EXPECT_EQ(Version(), "15");
    EXPECT_EQ(RawValue(OrdersDBFile, "select fcustomer_id, fcontract_uid from customer_contract"), "2|U1");
}

TEST_F(AppConstTest, FailedStepStopsAtTheLastGoodVersion)
{
    MakeLocalDatabaseAt(5);
    // Step 6 -> 7 adds a column to "customer", which is made impossible here.
    RawExec(OrdersDBFile, {"DROP TABLE customer", "CREATE VIEW customer AS SELECT 1 AS _id"});
    TAppConst c;
    EXPECT_THROW(c.LoadLocalConst(), EDatabaseError);
    EXPECT_EQ(Version(), "6");
    EXPECT_TRUE(Columns(OrdersDBFile, "content").contains("fmodifydate"));
    EXPECT_FALSE(Columns(OrdersDBFile, "content").contains("fcontent_category_id"));
}

TEST_F(AppConstTest, LocalConstantsReadWithTheirStoredForms)
{
    TAppConst c;
    c.LoadLocalConst();
    TAppConst writer;
    writer.SetLocalValue(2, EncryptStoredText("3"));
    writer.SetLocalValue(4, EncryptStoredText("1"));
    writer.SetLocalValue(5, "12");
    writer.SetLocalValue(19, EncryptStoredText("fprice2"));
    writer.SetLocalValue(24, "1");
    writer.SetLocalValue(201, "77");
    writer.SetLocalValue(202, EncryptStoredText("uid-1"));
    writer.SetLocalValue(212, "not enciphered");
    writer.SetLocalValue(250, EncryptStoredText("http://example.com/"));
    TAppConst r;
    r.LoadLocalConst();
    EXPECT_EQ(r.LoginMode(), 3);
    EXPECT_EQ(r.ShippingRequired(), 1);
    EXPECT_EQ(r.AddressRequired(), 1);
    EXPECT_EQ(r.FixedCustomerId(), 12);
    EXPECT_EQ(r.PriceField(), "fprice2");
    EXPECT_EQ(r.CustomerFieldRequired(24), 1);
    EXPECT_EQ(r.CustomerFieldRequired(23), 0);
    EXPECT_EQ(r.DeviceId(), 77);
    EXPECT_EQ(r.DeviceUid(), "uid-1");
    EXPECT_EQ(r.SearchMode(), -1); // unreadable: the catalog search setting, still -1
    EXPECT_EQ(r.SavedServerAddress(), "http://example.com/");
    EXPECT_EQ(r.RegistrationOff(), 1);
}

TEST_F(AppConstTest, WriteThroughSettersStoreOnceAndReadBack)
{
    TAppConst c;
    c.LoadLocalConst();
    c.SetOwnDiscount(12.5);
    EXPECT_EQ(RawValue(OrdersDBFile, "select fvalue from const where _id=104"), "12.5");
    c.SetSearchMode(2);
    RawExec(OrdersDBFile, {"UPDATE const SET fvalue='changed' WHERE _id=212"});
    c.SetSearchMode(2); // unchanged: nothing written
    EXPECT_EQ(RawValue(OrdersDBFile, "select fvalue from const where _id=212"), "changed");
    c.SetCalcCategoryTree(0);
    c.SetImageDownloadMode(2);
    c.SetCatalogHash("abc");
    c.SetDeviceUid("machine");
    c.SetSavedServer("http://s/", "key");
    EXPECT_EQ(RawValue(OrdersDBFile, "select count(*) from const where _id=250"), "1");

    TAppConst r;
    r.LoadLocalConst();
    EXPECT_DOUBLE_EQ(r.OwnDiscount(), 12.5);
    EXPECT_EQ(r.CountProducts(), 0);
    EXPECT_EQ(r.PictureDownloadMode(), 2);
    EXPECT_EQ(r.CatalogHash(), "abc");
    EXPECT_EQ(r.DeviceUid(), "machine");
    EXPECT_EQ(r.SavedServerAddress(), "http://s/");
    EXPECT_EQ(r.SavedServerKey(), "key");
}

TEST_F(AppConstTest, FailedWriteKeepsTheOldValueAndTheOldRow)
{
    TAppConst c;
    c.LoadLocalConst();
    c.SetCatalogHash("old");
    // A trigger makes the insert fail after the delete: the transaction must bring the old row back.
    RawExec(OrdersDBFile,
            {"CREATE TRIGGER no_insert BEFORE INSERT ON const BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    EXPECT_THROW(c.SetCatalogHash("new"), EDatabaseError);
    EXPECT_EQ(c.CatalogHash(), "old");
    EXPECT_EQ(RawValue(OrdersDBFile, "select fvalue from const where _id=200"), "old");
}

// One constant: its id, whether it is stored enciphered, a stored value and what reads back from it, the value
// without a row and the value from a row that cannot be read (not enciphered, or not a number).
struct TConstCase {
    int Id;
    bool Enciphered;
    QString Value;
    QString Read;
    QString Default;
    QString Unreadable;
    std::function<QString(const TAppConst &)> Get;
};

QString Text(bool Value)
{
    return Value ? "1" : "0";
}

// Loads the constants three times: without rows, with every row holding its value and with every row unreadable.
void CheckConstants(const std::vector<TConstCase> &Cases,
                    const std::function<void(const QList<std::pair<int, QString>> &)> &Write,
                    const std::function<void(TAppConst &)> &Load)
{
    for (const char *variant : {"missing", "stored", "unreadable"}) {
        QList<std::pair<int, QString>> rows;
        for (const TConstCase &k : Cases)
            if (variant == std::string("stored"))
                rows.append({k.Id, k.Enciphered ? EncryptStoredText(k.Value) : k.Value});
            else if (variant == std::string("unreadable"))
                rows.append({k.Id, "garbage"});
        Write(rows);
        SetStoredValueKey(QString());
        TAppConst c;
        Load(c);
        for (const TConstCase &k : Cases) {
            SCOPED_TRACE(QString("%1, %2").arg(k.Id).arg(variant).toStdString());
            const QString expected = variant == std::string("missing")  ? k.Default
                                     : variant == std::string("stored") ? k.Read
                                                                        : k.Unreadable;
            EXPECT_EQ(k.Get(c), expected);
        }
    }
}

TEST_F(AppConstTest, EveryCatalogConstantHasItsStoredFormDefaultAndFallback)
{
    using C = const TAppConst &;
    const QString marker = QString::fromUtf8(BuildConstants::MarkerText);
    const std::vector<TConstCase> cases = {
        {1, true, marker, "1", "0", "0", [](C c) { return Text(c.CatalogAuthentic()); }},
        {100, true, " http://a ", "http://a/", "", "", [](C c) { return c.ServerAddress(); }},
        {101, true, "key", "key", "", "", [](C c) { return c.ServerKey(); }},
        {105, true, "1", "1", "0", "0", [](C c) { return Text(c.FavoritesEnabled()); }},
        {106, true, "2", "0", "0", "0", [](C c) { return Text(c.ContactTabEnabled()); }}, // a flag is on only for 1
        {107, true, "3", "3", "1", "1", [](C c) { return QString::number(c.RelatedListCount()); }},
        {108, true, "1", "1", "0", "0", [](C c) { return Text(c.DocumentsTabEnabled()); }},
        {109, true, "2", "2", "-1", "0", [](C c) { return QString::number(c.CatalogSearchSetting()); }},
        {110, false, "01.03.2025", "01.03.2025", "", "garbage", [](C c) { return c.CatalogDate(); }},
        {111, true, "Любимое", "Любимое", "Избранное", "", [](C c) { return c.FavoritesTitle(); }},
        {112, true, "Все", "Все", "Общий список товаров", "", [](C c) { return c.GeneralListTitle(); }},
        {113, false, "1", "1", "0", "0", [](C c) { return Text(c.DetailUsesPictureFrame()); }},
        {114, false, "1", "1", "0", "0", [](C c) { return Text(c.DetailUsesDescriptionFrame()); }},
        {115, true, "[@FNUMBER]", "[@FNUMBER]", "[@FNAME]", "", [](C c) { return c.DetailCaptionTemplate(); }},
        {116, true, "1", "1", "0", "0", [](C c) { return Text(c.ProductOptionsEnabled()); }},
        {117, true, "1", "1", "0", "0", [](C c) { return QString::number(c.PackFieldFirst()); }},
        {118, true, "5", "5", "3", "3", [](C c) { return QString::number(c.PicturesPerProduct()); }},
        {119, true, "1", "1", "0", "0", [](C c) { return QString::number(c.StartTab()); }},
        {120, true, "7", "7", "0", "-1", [](C c) { return QString::number(c.ProductListViewId()); }},
        {121, true, "7", "7", "0", "-1", [](C c) { return QString::number(c.CartViewId()); }},
        {122, true, "7", "7", "0", "-1", [](C c) { return QString::number(c.OrderViewId()); }},
        {123, true, "7", "7", "0", "-1", [](C c) { return QString::number(c.RelatedListViewId()); }},
        {124, true, "1,5", "1,5", "", "", [](C c) { return c.ProductListViewIds(); }},
        {130, true, "FRAME_TOP^^^top^0", "FRAME_TOP^^^top^0", "", "", [](C c) { return c.WindowLayout(); }},
        {199, true, "1", "1", "0", "0", [](C c) { return Text(c.HideOutOfStock()); }},
        {200, true, "Каталог", "Каталог", "Демо каталог товаров", "", [](C c) { return c.CatalogTitle(); }},
        {201, true, "Фирма", "Фирма", "", "", [](C c) { return c.CompanyDetail(0); }},
        {208, true, "7700000000", "7700000000", "", "", [](C c) { return c.CompanyDetailByName("company_inn"); }},
        {219, true, "Бухгалтер", "Бухгалтер", "", "", [](C c) { return c.CompanyDetail(18); }},
        {250, true, "2", "2", "0", "0", [](C c) { return QString::number(c.AddressRequired()); }},
        {251, true, "1", "1", "0", "0", [](C c) { return QString::number(c.ContractRequired()); }},
        {270, true, "А~Б", "А~Б", "", "", [](C c) { return c.RelatedListTitles(); }},
        {280, true, "1", "1", "0", "0", [](C c) { return Text(c.BannersEnabled()); }},
        {281, true, "9000", "9000", "15000", "15000", [](C c) { return QString::number(c.BannerInterval()); }},
        {282, true, "1", "1", "0", "0", [](C c) { return QString::number(c.StartWithOnePack()); }},
        {283, true, "1", "1", "0", "0", [](C c) { return Text(c.KeepLoadedRows()); }},
        {284, true, "1", "1", "0", "0", [](C c) { return Text(c.InStockOnly()); }},
        {285, true, "1", "1", "0", "0", [](C c) { return Text(c.CategoriesIncludeSubcategories()); }},
        {286, true, "1", "1", "0", "0", [](C c) { return Text(c.BonusesEnabled()); }},
        {287, true, "500.5", "500.5", "0", "0", [](C c) { return QString::number(c.MinOrderAmount()); }},
        {288, true, "1", "1", "0", "0", [](C c) { return Text(c.GreyOutOfStock()); }},
        {289, true, "1", "1", "0", "0", [](C c) { return Text(c.AskIfInCart()); }},
        {290, true, "0", "0", "1", "1", [](C c) { return QString::number(c.MultipleCarts()); }},
        {291, true, "1", "1", "0", "0", [](C c) { return Text(c.QuickFilterSplitMode()); }},
    };
    CheckConstants(
        cases,
        [this](const QList<std::pair<int, QString>> &Rows) {
            QFile::remove(CatalogDBFile);
            WriteCatalogConst(Rows);
        },
        [](TAppConst &c) {
            c.LoadLocalConst();
            c.LoadCatalogConst();
        });
}

TEST_F(AppConstTest, EveryLocalConstantHasItsStoredFormDefaultAndFallback)
{
    using C = const TAppConst &;
    const std::vector<TConstCase> cases = {
        {2, true, "3", "3", "1", "1", [](C c) { return QString::number(c.LoginMode()); }},
        {3, true, "1", "1", "0", "0", [](C c) { return QString::number(c.PaymentRequired()); }},
        {4, true, "1", "1", "0", "0", [](C c) { return QString::number(c.ShippingRequired()); }},
        {5, false, "12", "12", "0", "0", [](C c) { return QString::number(c.FixedCustomerId()); }},
        {6, false, "13", "13", "0", "0", [](C c) { return QString::number(c.FixedDealerId()); }},
        {9, true, "0", "0", "1", "1", [](C c) { return QString::number(c.RegistrationOff()); }},
        {10, true, "1", "1", "0", "0", [](C c) { return QString::number(c.ClientDiscountAllowed()); }},
        {11, true, "2", "2", "0", "0", [](C c) { return QString::number(c.CategoryVariantId()); }},
        {19, true, "fprice2", "fprice2", "FPRICE", "FPRICE", [](C c) { return c.PriceField(); }},
        {21, false, "1", "1", "0", "0", [](C c) { return QString::number(c.CustomerFieldRequired(21)); }},
        {26, false, "1", "1", "0", "0", [](C c) { return QString::number(c.CustomerFieldRequired(26)); }},
        {30, false, "my.png", "my.png", "logo.png", "garbage", [](C c) { return c.LogoFile(); }},
        {31, false, "my.ico", "my.ico", "mainicon.ico", "garbage", [](C c) { return c.IconFile(); }},
        {101, false, "2", "2", "1", "0", [](C c) { return QString::number(c.PictureDownloadMode()); }},
        {102, false, "5", "5", "0", "0", [](C c) { return QString::number(c.CurrentCustomerId()); }},
        {104, false, "12.5", "12.5", "0", "0", [](C c) { return QString::number(c.OwnDiscount()); }},
        {200, false, "abc", "abc", "", "garbage", [](C c) { return c.CatalogHash(); }},
        {201, false, "77", "77", "0", "0", [](C c) { return QString::number(c.DeviceId()); }},
        {202, true, "uid", "uid", "", "", [](C c) { return c.DeviceUid(); }},
        {203, false, "def", "def", "", "garbage", [](C c) { return c.ProgramHash(); }},
        {204, true, "0", "0", "1", "1", [](C c) { return QString::number(c.CountProducts()); }},
        {210, true, "1", "1", "0", "0", [](C c) { return QString::number(c.ShippingDateRequired()); }},
        {212, true, "2", "2", "0", "-1", [](C c) { return QString::number(c.SearchMode()); }},
        {250, true, "http://s/", "http://s/", "", "", [](C c) { return c.SavedServerAddress(); }},
        {251, true, "key", "key", "", "", [](C c) { return c.SavedServerKey(); }},
        // Reading local constant 4 also sets the address requirement.
        {4, true, "1", "1", "0", "0", [](C c) { return QString::number(c.AddressRequired()); }},
    };
    CheckConstants(
        cases,
        [](const QList<std::pair<int, QString>> &Rows) {
            QFile::remove(OrdersDBFile);
            TAppConst writer;
            writer.LoadLocalConst();
            for (const auto &[id, value] : Rows)
                writer.SetLocalValue(id, value);
        },
        [](TAppConst &c) { c.LoadLocalConst(); });

    // The per-database key is deciphered with the empty key.
    TAppConst c;
    c.SetLocalValue(1, EncryptText("db-key", QString()));
    SetStoredValueKey(QString());
    c.LoadLocalConst();
    EXPECT_EQ(StoredValueKey(), "db-key");
    SetStoredValueKey(QString());
}

TEST_F(AppConstTest, CatalogConstantsFollowTheirRules)
{
    struct TCase {
        const char *Name;
        QList<std::pair<int, QString>> Rows;
        int LocalSearchMode; // -1: no local row 212
        std::function<void(const TAppConst &)> Check;
    };
    const QString marker = QString::fromUtf8(BuildConstants::MarkerText);
    const std::vector<TCase> cases = {
        {"address trimmed and slash appended",
         {{100, EncryptStoredText("  http://host/path  ")}},
         -1,
         [](const TAppConst &c) { EXPECT_EQ(c.ServerURL(), "http://host/path/index.php?route=update/exchange2"); }},
        {"empty address",
         {{100, EncryptStoredText("")}},
         -1,
         [](const TAppConst &c) { EXPECT_EQ(c.ServerURL(), "index.php?route=update/exchange2"); }},
        {"marker makes the catalog authentic",
         {{1, EncryptStoredText(marker)}},
         -1,
         [](const TAppConst &c) { EXPECT_TRUE(c.CatalogAuthentic()); }},
        {"wrong marker",
         {{1, EncryptStoredText(marker + "x")}},
         -1,
         [](const TAppConst &c) { EXPECT_FALSE(c.CatalogAuthentic()); }},
        {"109 = 0 forces search mode 0",
         {{109, EncryptStoredText("0")}},
         2,
         [](const TAppConst &c) { EXPECT_EQ(c.SearchMode(), 0); }},
        {"109 = 2 without a local choice",
         {{109, EncryptStoredText("2")}},
         -1,
         [](const TAppConst &c) {
             EXPECT_EQ(c.SearchMode(), 2);
             EXPECT_EQ(c.CatalogSearchSetting(), 2);
         }},
        {"109 = 2 keeps a local choice",
         {{109, EncryptStoredText("2")}},
         1,
         [](const TAppConst &c) { EXPECT_EQ(c.SearchMode(), 1); }},
        {"unreadable numbers take their fallbacks",
         {{107, "garbage"}, {120, "garbage"}, {109, "garbage"}, {290, EncryptStoredText("x")}},
         -1,
         [](const TAppConst &c) {
             EXPECT_EQ(c.RelatedListCount(), 1);
             EXPECT_EQ(c.ProductListViewId(), -1);
             EXPECT_EQ(c.CatalogSearchSetting(), 0);
             EXPECT_EQ(c.MultipleCarts(), 1);
         }},
        {"plain and enciphered values",
         {{110, "01.02.2025"},
          {113, "1"},
          {114, "abc"},
          {130, EncryptStoredText("FRAME_TOP^^^top^0")},
          {208, EncryptStoredText("7700000000")},
          {287, EncryptStoredText("500,5")}},
         -1,
         [](const TAppConst &c) {
             EXPECT_EQ(c.CatalogDate(), "01.02.2025");
             EXPECT_TRUE(c.DetailUsesPictureFrame());
             EXPECT_FALSE(c.DetailUsesDescriptionFrame());
             EXPECT_EQ(c.WindowLayoutHash(),
                       QCryptographicHash::hash("FRAME_TOP^^^top^0", QCryptographicHash::Md5).toHex());
             EXPECT_EQ(c.CompanyDetailByName("company_inn"), "7700000000");
             EXPECT_DOUBLE_EQ(c.MinOrderAmount(), 500.5);
             EXPECT_EQ(c.CurrencySymbol(), " р."); // no currency row
             EXPECT_EQ(c.CurrencyDecimals(), 2);
         }},
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        QFile::remove(CatalogDBFile);
        QFile::remove(OrdersDBFile);
        WriteCatalogConst(tc.Rows);
        TAppConst c;
        c.LoadLocalConst();
        if (tc.LocalSearchMode >= 0) {
            c.SetLocalValue(212, EncryptStoredText(QString::number(tc.LocalSearchMode)));
            c.LoadLocalConst();
        }
        c.LoadCatalogConst();
        tc.Check(c);
    }
}

TEST_F(AppConstTest, ReloadedCatalogKeepsNothingOfTheCatalogItReplaced)
{
    TAppConst c;
    c.LoadLocalConst();
    c.SetLocalValue(4, EncryptStoredText("1")); // shipping required: the default of the address requirement
    c.LoadLocalConst();
    WriteCatalogConst({{1, EncryptStoredText(QString::fromUtf8(BuildConstants::MarkerText))},
                       {100, EncryptStoredText("http://old/")},
                       {107, EncryptStoredText("3")},
                       {111, EncryptStoredText("Любимое")},
                       {130, EncryptStoredText("FRAME_TOP^^^top^0")},
                       {201, EncryptStoredText("Старая фирма")},
                       {250, EncryptStoredText("2")},
                       {280, EncryptStoredText("1")},
                       {290, EncryptStoredText("0")}});
    RawExec(CatalogDBFile, {"INSERT INTO currency VALUES (5, 'Евро', 'EUR', ' €', 0, 1, 1)"});
    c.LoadCatalogConst();
    ASSERT_TRUE(c.CatalogAuthentic());
    ASSERT_EQ(c.CurrencyCode(), "EUR");
    ASSERT_EQ(c.AddressRequired(), 2);

    // The new catalog holds none of those rows.
    QFile::remove(CatalogDBFile);
    WriteCatalogConst({});
    c.LoadCatalogConst();
    EXPECT_FALSE(c.CatalogAuthentic());
    EXPECT_EQ(c.ServerURL(), "index.php?route=update/exchange2");
    EXPECT_EQ(c.RelatedListCount(), 1);
    EXPECT_EQ(c.FavoritesTitle(), "Избранное");
    EXPECT_TRUE(c.WindowLayout().isEmpty());
    EXPECT_TRUE(c.WindowLayoutHash().isEmpty());
    EXPECT_TRUE(c.CompanyDetail(0).isEmpty());
    EXPECT_EQ(c.AddressRequired(), 1);
    EXPECT_FALSE(c.BannersEnabled());
    EXPECT_EQ(c.MultipleCarts(), 1);
    EXPECT_EQ(c.CurrencyCode(), "");
    EXPECT_EQ(c.CurrencySymbol(), " р.");
    EXPECT_EQ(c.CurrencyDecimals(), 2);
}

TEST_F(AppConstTest, DemoCatalogConstantsReadBackAsWritten)
{
    TDemoCatalogOptions options = TDemoCatalogOptions::Small();
    options.WritePictures = false;
    options.ServerAddress = "http://127.0.0.1:8765/";
    options.ServerKey = "secret-key";
    BuildDemoCatalog(DataDir, options);
    TAppConst c;
    c.LoadLocalConst();
    c.LoadCatalogConst();
    EXPECT_TRUE(c.CatalogAuthentic());
    for (const TDemoConstant &k : DemoCatalogConstants(options)) {
        SCOPED_TRACE(k.Id);
        const QString stored = RawValue(CatalogDBFile, QString("select fvalue from const where _id=%1").arg(k.Id));
        EXPECT_EQ(k.Enciphered ? DecryptStoredText(stored) : stored, k.Value);
    }
    EXPECT_EQ(c.ServerURL(), "http://127.0.0.1:8765/index.php?route=update/exchange2");
    EXPECT_EQ(c.ServerKey(), "secret-key");
    EXPECT_EQ(c.RelatedListCount(), 2);
    EXPECT_EQ(c.CartViewId(), 2);
    EXPECT_EQ(c.ProductListViewIds(), "1,5");
    EXPECT_EQ(c.CatalogTitle(), "Демо каталог товаров");
    EXPECT_EQ(c.CompanyDetail(0), "ООО «Демо-Поставка»");
    EXPECT_EQ(c.RelatedListTitles(), "\"Сопутствующие товары\"~\"Похожие товары\"");
    EXPECT_TRUE(c.WindowLayout().startsWith("FRAME_TOP"));
    EXPECT_EQ(c.BannerInterval(), 8000);
    EXPECT_DOUBLE_EQ(c.MinOrderAmount(), 500);
    EXPECT_EQ(c.CurrencyCode(), "RUB");
    EXPECT_EQ(c.CurrencySymbol(), " р.");
}

TEST_F(AppConstTest, DevTokenIsMd5OfTheJoinedIdentity)
{
    TAppConst c;
    c.LoadLocalConst();
    c.SetSessionId("sess");
    c.SetDeviceUid("uid");
    c.SetDeviceId(42);
    const char sep = BuildConstants::TokenSeparator;
    const QByteArray joined = QByteArray("sess") + sep + "uid" + sep + "42" + sep + "WINDOWS" + sep + "device_sync";
    EXPECT_EQ(c.GetDevToken("device_sync"), QCryptographicHash::hash(joined, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(c.GetDevToken("device_sync").size(), 32);
}

} // namespace

namespace
{

TEST_F(AppConstTest, DemoClientFolderStartsWithTheSavedServer)
{
    TDemoCatalogOptions options = TDemoCatalogOptions::Small();
    options.WritePictures = false;
    options.WriteClient = true;
    const TDemoCatalogInfo info = BuildDemoCatalog(FDir.path() + "/demo", options);
    InitAppEnv(info.ClientDir);
    TAppConst c;
    EXPECT_TRUE(c.LoadLocalConst()); // shipped at the base version, upgraded at the first start
    EXPECT_EQ(Version(), "15");
    EXPECT_EQ(c.SavedServerAddress(), "http://127.0.0.1:8765/");
    EXPECT_EQ(c.SavedServerKey(), options.ServerKey);
}

} // namespace

namespace
{

TEST_F(AppConstTest, DamagedDatabasesGiveAClearErrorAndStayAsTheyWere)
{
    const QByteArray junk = QByteArray("not a database at all ").repeated(200);
    for (const QString &file : {OrdersDBFile, CatalogDBFile})
        ASSERT_TRUE(WriteFile(file, junk));
    TAppConst c;
    EXPECT_THROW(c.LoadLocalConst(), EDatabaseError);
    EXPECT_THROW(c.LoadCatalogConst(), EDatabaseError);
    EXPECT_FALSE(c.CatalogAuthentic());
    for (const QString &file : {OrdersDBFile, CatalogDBFile})
        EXPECT_EQ(ReadFile(file), junk);
}

} // namespace
