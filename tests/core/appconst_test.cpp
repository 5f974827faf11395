// Tests of the application constants: local database creation and upgrade, catalog and local constant reading,
// write-through setters and the device request token.
#include "BuildConstants.h"
#include "DemoCatalog.h"
#include "TestFiles.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uLocalSchema.h"
#include "core/uResourceStrings.h"
#include "support/localdb_fixture.h"

#include <QCryptographicHash>

namespace
{

// The catalog constant of the company detail at Index (0 is "company_name").
TCatalogConst CompanyDetailConst(int Index)
{
    // Detail ids are consecutive, so the index is simply added to the first id: index 7 gives 201
    // + 7 = 208 and index 18 gives 219, the last detail. The index is not checked, so a caller has
    // to stay within 0 to 18.
    return TCatalogConst(ConstId(TCatalogConst::CompanyDetailFirst) + Index);
}

// The stored text of local constant Id, read past the program.
QString RawLocalValue(TLocalConst Id)
{
    // An enciphered constant comes back here as its cipher text, so a caller compares the result
    // directly just for constants stored plain. A missing row gives an empty string.
    return TLocalDbTest::RawValue(OrdersDBFile, QString("select fvalue from const where _id=%1").arg(ConstId(Id)));
}

// A local database at Version: the base tables, then the upgrade statements of every earlier step.
void MakeLocalDatabaseAt(int Version)
{
    QStringList statements = LocalSchema::BaseSchemaStatements();
    // A step belongs to the database when it ends at or below the wanted version. For version 5
    // the step ending at 5 is included and the one ending at 6 is not, which leaves that step for
    // LoadLocalConst to run.
    for (const LocalSchema::TUpgradeStep &step : LocalSchema::UpgradeSteps())
        if (step.To <= Version)
            statements += step.Statements;
    // The version is set with an UPDATE, which changes nothing if the row is absent, so this
    // relies on the base statements having inserted the version row. It comes last to overwrite
    // whatever the earlier statements stored there.
    statements
        << QString("UPDATE const SET fvalue='%1' WHERE _id=%2").arg(Version).arg(ConstId(TLocalConst::SchemaVersion));
    // One transaction around the whole list lets SQLite commit once instead of after each
    // statement, which matters because the upgrade test builds a database for each older version.
    TLocalDbTest::RawExec(OrdersDBFile, QStringList{"BEGIN"} + statements + QStringList{"COMMIT"});
}

// Fixture that adds schema and catalog helpers to the local database fixture. The helpers go to
// the database files directly and not through TAppConst, so a test can set up rows, or look at
// them, independently of the code it checks.
class AppConstTest : public TLocalDbTest
{
protected:
    // Every table of the local database with its columns, for comparing two schemas.
    QStringList SchemaOf(const QString &File)
    {
        // Sorting by table name makes the result independent of the order in which tables were
        // created, which differs between a fresh database and an upgraded one. The comparison
        // covers table names, column names and column order; column types, defaults and indexes
        // are outside it.
        QStringList schema;
        for (const QString &table : RawRows(File, "select name from sqlite_master where type='table' order by name"))
            schema << table + ": " + Columns(File, table).join(',');
        return schema;
    }

    // The version is returned as text, so tests compare it with QString::number or a literal. An
    // empty result means the version row does not exist.
    QString Version() { return RawLocalValue(TLocalConst::SchemaVersion); }

    // Writes constant rows into the catalog and creates the file and its tables when needed.
    // Values go in exactly as given, so the caller enciphers those that are stored enciphered. An
    // empty list still leaves a catalog with both tables, which stands for a catalog without
    // constants.
    void WriteCatalogConst(const QList<std::pair<TCatalogConst, QString>> &Rows)
    {
        // Existing tables and rows are kept, so a test that needs a catalog with nothing but its
        // own rows has to delete the file first. The currency table is created empty because
        // loading the catalog constants also yields the currency symbol, code and decimals.
        RawExec(CatalogDBFile, {"CREATE TABLE IF NOT EXISTS const (_id INTEGER PRIMARY KEY, fvalue TEXT)",
                                "CREATE TABLE IF NOT EXISTS currency (_id INTEGER, fname TEXT, fcode TEXT, "
                                "fsymbol_righ TEXT, fdecimal_place INTEGER, fstatus INTEGER, fvalue REAL)"});
        // One query object serves the whole loop and gets its SQL and both values anew for each
        // row. Parameters are numbered from 0 here, unlike in the SQLite C interface, where they
        // start at 1. INSERT OR REPLACE lets a repeated id overwrite its earlier value.
        TNativeQuerySqlite3 query(CatalogDBFile);
        for (const auto &[id, value] : Rows) {
            query.SetSQL("INSERT OR REPLACE INTO const (_id, fvalue) VALUES (?, ?)");
            query.BindInteger(0, ConstId(id));
            query.BindString(1, value);
            query.ExecSQL();
        }
    }
};

// LoadLocalConst returns true when it created or upgraded the database and false when it left the
// schema as it was. The columns looked up here stand for tables changed by different upgrade
// steps.
TEST_F(AppConstTest, NewDatabaseIsCreatedAndUpgradedToNewestVersion)
{
    TAppConst c;
    EXPECT_TRUE(c.LoadLocalConst());
    EXPECT_EQ(Version(), QString::number(LocalSchema::NewestVersion));
    EXPECT_TRUE(Columns(OrdersDBFile, "customer_contract").contains("fcontract_uid"));
    EXPECT_TRUE(Columns(OrdersDBFile, "banners").contains("fpicture_href"));
    EXPECT_TRUE(Columns(OrdersDBFile, "customer_address").contains("fpricing"));
    // The seed rows received the columns added later through their defaults.
    EXPECT_EQ(RawValue(OrdersDBFile, "select forder_id, fstate_type from customer_cart"), "-1|FSTATE");
    // A second start finds nothing to do.
    TAppConst again;
    EXPECT_FALSE(again.LoadLocalConst());
}

// The names the program writes into a new database are its own texts: made while the interface speaks another
// language, they are in that language (a quote in a translation stays a quote).
TEST_F(AppConstTest, ANewDatabaseNamesItsSeedRowsInTheInterfacesLanguage)
{
    // One run of database creation: the translations in force while it happens and the cart title
    // and state name expected afterwards, joined with a bar.
    struct TCase {
        QString Cart, State; // translations; empty: the built-in Russian
        QString Shown;
    };
    // The cart title is the translated text followed by the cart number, so the space at the end
    // of "Cart " is what turns it into "Cart 1". The last case carries a single quote in both
    // texts, which would end an SQL string literal early if it were inserted unescaped.
    const TCase Cases[] = {
        {"", "", "Корзина 1|Отправлен"},
        {"Cart ", "Sent", "Cart 1|Sent"},
        {"Joe's cart ", "It's sent", "Joe's cart 1|It's sent"},
    };
    for (const TCase &Case : Cases) {
        // The names are written when the database is created, so each case needs a new file. With
        // the previous file in place the load would find the newest version and keep the earlier
        // names.
        QFile::remove(OrdersDBFile);
        // The callback receives the name of a resource string and returns its translation. An
        // empty return leaves the built-in text, which is how the first case gets the Russian
        // names. Names are compared in lower case.
        TranslateResourceStrings([&](const QString &Name, const QString &) {
            return Name == "uframecart.scartname" ? Case.Cart : Name == "ulocalschema.ssentstate" ? Case.State : "";
        });
        TAppConst c;
        EXPECT_TRUE(c.LoadLocalConst());
        // The translations are dropped before the rows are read, so the expected names can come
        // just from the database. It also keeps one case from passing its language on to the next
        // test.
        ResetResourceStrings();
        EXPECT_EQ(RawValue(OrdersDBFile, "select ftitle from customer_cart where _id=1") + "|" +
                      RawValue(OrdersDBFile, "select fname from customer_order_state where _id=1"),
                  Case.Shown);
    }
}

// Takes the schema of a newly created database as the reference and upgrades a database of each
// older version to it. An upgrade step that depends on the starting version, or a column added in
// just one of the two ways, shows up as a difference between the lists.
TEST_F(AppConstTest, EveryOlderVersionUpgradesToTheSameSchema)
{
    TAppConst fresh;
    fresh.LoadLocalConst();
    const QStringList expected = SchemaOf(OrdersDBFile);
    // The loop stops one below the newest version, since a database already at that version has
    // nothing to upgrade and LoadLocalConst would return false.
    for (int version = 1; version < LocalSchema::NewestVersion; ++version) {
        SCOPED_TRACE(version);
        QFile::remove(OrdersDBFile);
        MakeLocalDatabaseAt(version);
        // The customer row goes in before the upgrade and names columns that exist from version 1
        // on, so the same statement works at each starting version.
        RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fnumber, femail) VALUES (7, 'K-7', 'a@b.c')"});
        TAppConst c;
        EXPECT_TRUE(c.LoadLocalConst());
        EXPECT_EQ(Version(), QString::number(LocalSchema::NewestVersion));
        EXPECT_EQ(SchemaOf(OrdersDBFile), expected);
        // The comparison fbonuses=0 gives 1 when the column holds its default of 0. A column added
        // without a default would hold NULL, the comparison would then give NULL as well, and the
        // expected "1" would not match.
        EXPECT_EQ(RawValue(OrdersDBFile, "select fnumber, femail, fbonuses=0 from customer where _id=7"),
                  "K-7|a@b.c|1");
    }
}

// Two databases on which no step may run: one already at the newest version and one that does not
// say which version it has.
TEST_F(AppConstTest, NewestVersionAndMissingVersionAreLeftAlone)
{
    MakeLocalDatabaseAt(LocalSchema::NewestVersion);
    TAppConst c;
    EXPECT_FALSE(c.LoadLocalConst());
    EXPECT_EQ(Version(), QString::number(LocalSchema::NewestVersion));

    QFile::remove(OrdersDBFile);
    // Version 3 is old enough to have steps waiting. With its version row deleted the load must
    // not guess a starting point: it returns false, writes no version and adds no columns. The
    // absent foptions_id shows that no later step has run.
    MakeLocalDatabaseAt(3);
    RawExec(OrdersDBFile, {QString("DELETE FROM const WHERE _id=%1").arg(ConstId(TLocalConst::SchemaVersion))});
    EXPECT_FALSE(c.LoadLocalConst());
    EXPECT_EQ(Version(), "");
    EXPECT_FALSE(Columns(OrdersDBFile, "customer_order_product").contains("foptions_id"));
}

// Covers a database whose tables are one step ahead of its version number. The step has to cope
// with finding its own result in place, keep the existing rows and let the upgrade go on to the
// newest version.
TEST_F(AppConstTest, StepMetAgainOnAnUpgradedTableKeepsDataAndAdvances)
{
    MakeLocalDatabaseAt(10);
    // The tables are those of version 10, but the version is set back to 9, so the load runs the
    // step ending at 10 a second time. The contract row is there to reveal a step that drops or
    // rebuilds the table without its data.
    RawExec(OrdersDBFile,
            {"INSERT INTO customer_contract (_id, fcustomer_id, fcontract_uid) VALUES (1, 2, 'U1')",
             QString("UPDATE const SET fvalue='9' WHERE _id=%1").arg(ConstId(TLocalConst::SchemaVersion))});
    TAppConst c;
    EXPECT_TRUE(c.LoadLocalConst());
    EXPECT_EQ(Version(), QString::number(LocalSchema::NewestVersion));
    EXPECT_EQ(RawValue(OrdersDBFile, "select fcustomer_id, fcontract_uid from customer_contract"), "2|U1");
}

// Each step is kept together with its version number. Starting at 5, the step to 6 succeeds and
// stays, the step to 7 fails with an exception, and the database remains at 6, from where a later
// start can continue.
TEST_F(AppConstTest, FailedStepStopsAtTheLastGoodVersion)
{
    MakeLocalDatabaseAt(5);
    // Step 6 -> 7 adds a column to "customer", which is made impossible here.
    RawExec(OrdersDBFile, {"DROP TABLE customer", "CREATE VIEW customer AS SELECT 1 AS _id"});
    TAppConst c;
    EXPECT_THROW(c.LoadLocalConst(), EDatabaseError);
    EXPECT_EQ(Version(), "6");
    // The first column shows that the step to 6 took effect, and the second that nothing beyond
    // the recorded version was left behind. Tables and version number therefore still agree after
    // the failure.
    EXPECT_TRUE(Columns(OrdersDBFile, "content").contains("fmodifydate"));
    EXPECT_FALSE(Columns(OrdersDBFile, "content").contains("fcontent_category_id"));
}

// SetLocalValue stores the text exactly as it is given, so the test enciphers the values whose
// constants are read enciphered and passes the others plain. A third object then reads the rows,
// which rules out values remembered by the writer.
TEST_F(AppConstTest, LocalConstantsReadWithTheirStoredForms)
{
    // This first object is there to create the database. The writer below does not load anything
    // itself and needs the const table to exist.
    TAppConst c;
    c.LoadLocalConst();
    TAppConst writer;
    writer.SetLocalValue(TLocalConst::LoginMode, EncryptStoredText("3"));
    writer.SetLocalValue(TLocalConst::ShippingRequired, EncryptStoredText("1"));
    writer.SetLocalValue(TLocalConst::FixedCustomerId, "12");
    writer.SetLocalValue(TLocalConst::PriceField, EncryptStoredText("fprice2"));
    writer.SetLocalValue(TLocalConst::RequiredCity, "1");
    writer.SetLocalValue(TLocalConst::DeviceId, "77");
    writer.SetLocalValue(TLocalConst::DeviceUid, EncryptStoredText("uid-1"));
    writer.SetLocalValue(TLocalConst::SearchMode, "not enciphered");
    writer.SetLocalValue(TLocalConst::SavedServerAddress, EncryptStoredText("http://example.com/"));
    TAppConst r;
    r.LoadLocalConst();
    EXPECT_EQ(r.LoginMode(), 3);
    EXPECT_EQ(r.ShippingRequired(), 1);
    // No address requirement was written: the value 1 follows from the shipping requirement above.
    EXPECT_EQ(r.AddressRequired(), 1);
    EXPECT_EQ(r.FixedCustomerId(), 12);
    EXPECT_EQ(r.PriceField(), "fprice2");
    EXPECT_EQ(r.CustomerFieldRequired(TLocalConst::RequiredCity), 1);
    // No row was written for the phone, so this shows the default of 0 beside the city that was
    // set to 1. RegistrationOff further down is likewise a default, but that one is 1.
    EXPECT_EQ(r.CustomerFieldRequired(TLocalConst::RequiredPhone), 0);
    EXPECT_EQ(r.DeviceId(), 77);
    EXPECT_EQ(r.DeviceUid(), "uid-1");
    EXPECT_EQ(r.SearchMode(), -1); // unreadable: the catalog search setting, still -1
    EXPECT_EQ(r.SavedServerAddress(), "http://example.com/");
    EXPECT_EQ(r.RegistrationOff(), 1);
}

// The setters change the object and the database in one call. The first half looks at the rows
// themselves, the second half reads them back through a new object.
TEST_F(AppConstTest, WriteThroughSettersStoreOnceAndReadBack)
{
    TAppConst c;
    c.LoadLocalConst();
    c.SetOwnDiscount(12.5);
    EXPECT_EQ(RawLocalValue(TLocalConst::OwnDiscount), "12.5");
    c.SetSearchMode(2);
    // The row is changed behind the object's back so that a write can be noticed. SetSearchMode
    // compares the new value with the one held in memory, not with the row, so the second call
    // with 2 must leave "changed" in place.
    RawExec(OrdersDBFile,
            {QString("UPDATE const SET fvalue='changed' WHERE _id=%1").arg(ConstId(TLocalConst::SearchMode))});
    c.SetSearchMode(2); // unchanged: nothing written
    EXPECT_EQ(RawLocalValue(TLocalConst::SearchMode), "changed");
    // Two of these setters have getters under other names: SetCalcCategoryTree is read back with
    // CountProducts and SetImageDownloadMode with PictureDownloadMode.
    c.SetCalcCategoryTree(0);
    c.SetImageDownloadMode(2);
    c.SetCatalogHash("abc");
    c.SetDeviceUid("machine");
    c.SetSavedServer("http://s/", "key");
    // Setting a value must replace its row and not add a second one with the same id, so exactly
    // one address row is expected.
    EXPECT_EQ(
        RawValue(OrdersDBFile,
                 QString("select count(*) from const where _id=%1").arg(ConstId(TLocalConst::SavedServerAddress))),
        "1");

    // A new object has to take its values from the file. Asking the getters of c would prove no
    // more than that the setters changed their members.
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

// A setter that cannot store its value throws and leaves both sides as they were. If the member
// changed although the row did not, a repeated call with the same value would count as unchanged
// and never be written.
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
    EXPECT_EQ(RawLocalValue(TLocalConst::CatalogHash), "old");
}

// One constant: its id, whether it is stored enciphered, a stored value and what reads back from it, the value
// without a row and the value from a row that cannot be read (not enciphered, or not a number).
template <class TId> struct TConstCase {
    TId Id;
    bool Enciphered;
    QString Value;
    // This can differ from the stored value where reading applies a rule: a flag stored as "2"
    // reads as "0", because a flag is on just for 1.
    QString Read;
    QString Default;
    // Kept apart from the default because the two often differ. A missing ProductListViewId gives
    // 0 and an unreadable one -1; a missing FavoritesTitle gives the built-in title and an
    // unreadable one an empty text.
    QString Unreadable;
    // Returns the getter's result as text, which lets numbers, flags and strings share one table
    // and one comparison.
    std::function<QString(const TAppConst &)> Get;
};

// Gives a flag the same "1" or "0" form that the case tables use for numbers.
QString Text(bool Value)
{
    return Value ? "1" : "0";
}

// Loads the constants three times: without rows, with every row holding its value and with every row unreadable.
template <class TId>
void CheckConstants(const std::vector<TConstCase<TId>> &Cases,
                    const std::function<void(const QList<std::pair<TId, QString>> &)> &Write,
                    const std::function<void(TAppConst &)> &Load)
{
    // The variant is a plain character pointer, so the comparisons below wrap the literal in
    // std::string to compare the text and not the addresses. In the "missing" pass neither branch
    // applies and the row list stays empty.
    for (const char *variant : {"missing", "stored", "unreadable"}) {
        QList<std::pair<TId, QString>> rows;
        for (const TConstCase<TId> &k : Cases)
            if (variant == std::string("stored"))
                rows.append({k.Id, k.Enciphered ? EncryptStoredText(k.Value) : k.Value});
            else if (variant == std::string("unreadable"))
                rows.append({k.Id, "garbage"});
        // Write has to start from a new database in each pass; otherwise rows of the previous pass
        // could remain and hide a constant that was not written. Both callers delete the file
        // first.
        Write(rows);
        // The key for stored values is shared by the whole program and is not part of TAppConst,
        // and loading the local constants can change it. Setting it before the load keeps a key
        // from an earlier load out of this pass.
        SetStoredValueKey(QString());
        TAppConst c;
        Load(c);
        for (const TConstCase<TId> &k : Cases) {
            // The table runs through one check, so without the id and the variant in the trace a
            // failure would not tell which constant or pass it belongs to.
            SCOPED_TRACE(QString("%1, %2").arg(ConstId(k.Id)).arg(variant).toStdString());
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
    // Each row gives id, enciphered or not, stored text, text read back, default and fallback.
    // CatalogSearchSetting, for example, reads "2" as 2, gives -1 without a row and 0 for garbage.
    // CatalogDate is stored plain, so there "garbage" is an ordinary text and comes back
    // unchanged.
    const std::vector<TConstCase<TCatalogConst>> cases = {
        {TCatalogConst::Marker, true, marker, "1", "0", "0", [](C c) { return Text(c.CatalogAuthentic()); }},
        {TCatalogConst::ServerAddress, true, " http://a ", "http://a/", "", "", [](C c) { return c.ServerAddress(); }},
        {TCatalogConst::ServerKey, true, "key", "key", "", "", [](C c) { return c.ServerKey(); }},
        {TCatalogConst::FavoritesEnabled, true, "1", "1", "0", "0", [](C c) { return Text(c.FavoritesEnabled()); }},
        {TCatalogConst::ContactTabEnabled, true, "2", "0", "0", "0",
         [](C c) { return Text(c.ContactTabEnabled()); }}, // a flag is on only for 1
        {TCatalogConst::RelatedListCount, true, "3", "3", "1", "1",
         [](C c) { return QString::number(c.RelatedListCount()); }},
        {TCatalogConst::DocumentsTabEnabled, true, "1", "1", "0", "0",
         [](C c) { return Text(c.DocumentsTabEnabled()); }},
        {TCatalogConst::CatalogSearchSetting, true, "2", "2", "-1", "0",
         [](C c) { return QString::number(c.CatalogSearchSetting()); }},
        {TCatalogConst::CatalogDate, false, "01.03.2025", "01.03.2025", "", "garbage",
         [](C c) { return c.CatalogDate(); }},
        {TCatalogConst::FavoritesTitle, true, "Любимое", "Любимое", "Избранное", "",
         [](C c) { return c.FavoritesTitle(); }},
        {TCatalogConst::GeneralListTitle, true, "Все", "Все", "Общий список товаров", "",
         [](C c) { return c.GeneralListTitle(); }},
        {TCatalogConst::DetailUsesPictureFrame, false, "1", "1", "0", "0",
         [](C c) { return Text(c.DetailUsesPictureFrame()); }},
        {TCatalogConst::DetailUsesDescriptionFrame, false, "1", "1", "0", "0",
         [](C c) { return Text(c.DetailUsesDescriptionFrame()); }},
        {TCatalogConst::DetailCaptionTemplate, true, "[@FNUMBER]", "[@FNUMBER]", "[@FNAME]", "",
         [](C c) { return c.DetailCaptionTemplate(); }},
        {TCatalogConst::ProductOptionsEnabled, true, "1", "1", "0", "0",
         [](C c) { return Text(c.ProductOptionsEnabled()); }},
        {TCatalogConst::PackFieldFirst, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.PackFieldFirst()); }},
        {TCatalogConst::PicturesPerProduct, true, "5", "5", "3", "3",
         [](C c) { return QString::number(c.PicturesPerProduct()); }},
        {TCatalogConst::StartTab, true, "1", "1", "0", "0", [](C c) { return QString::number(c.StartTab()); }},
        {TCatalogConst::ProductListViewId, true, "7", "7", "0", "-1",
         [](C c) { return QString::number(c.ProductListViewId()); }},
        {TCatalogConst::CartViewId, true, "7", "7", "0", "-1", [](C c) { return QString::number(c.CartViewId()); }},
        {TCatalogConst::OrderViewId, true, "7", "7", "0", "-1", [](C c) { return QString::number(c.OrderViewId()); }},
        {TCatalogConst::RelatedListViewId, true, "7", "7", "0", "-1",
         [](C c) { return QString::number(c.RelatedListViewId()); }},
        {TCatalogConst::ProductListViewIds, true, "1,5", "1,5", "", "", [](C c) { return c.ProductListViewIds(); }},
        {TCatalogConst::WindowLayout, true, "FRAME_TOP^^^top^0", "FRAME_TOP^^^top^0", "", "",
         [](C c) { return c.WindowLayout(); }},
        {TCatalogConst::HideOutOfStock, true, "1", "1", "0", "0", [](C c) { return Text(c.HideOutOfStock()); }},
        {TCatalogConst::CatalogTitle, true, "Каталог", "Каталог", "Демо каталог товаров", "",
         [](C c) { return c.CatalogTitle(); }},
        {CompanyDetailConst(0), true, "Фирма", "Фирма", "", "", [](C c) { return c.CompanyDetail(0); }},
        {CompanyDetailConst(7), true, "7700000000", "7700000000", "", "",
         [](C c) { return c.CompanyDetailByName("company_inn"); }},
        {CompanyDetailConst(18), true, "Бухгалтер", "Бухгалтер", "", "", [](C c) { return c.CompanyDetail(18); }},
        {TCatalogConst::AddressRequired, true, "2", "2", "0", "0",
         [](C c) { return QString::number(c.AddressRequired()); }},
        {TCatalogConst::ContractRequired, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.ContractRequired()); }},
        {TCatalogConst::RelatedListTitles, true, "А~Б", "А~Б", "", "", [](C c) { return c.RelatedListTitles(); }},
        {TCatalogConst::BannersEnabled, true, "1", "1", "0", "0", [](C c) { return Text(c.BannersEnabled()); }},
        {TCatalogConst::BannerInterval, true, "9000", "9000", "15000", "15000",
         [](C c) { return QString::number(c.BannerInterval()); }},
        {TCatalogConst::StartWithOnePack, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.StartWithOnePack()); }},
        {TCatalogConst::KeepLoadedRows, true, "1", "1", "0", "0", [](C c) { return Text(c.KeepLoadedRows()); }},
        {TCatalogConst::InStockOnly, true, "1", "1", "0", "0", [](C c) { return Text(c.InStockOnly()); }},
        {TCatalogConst::CategoriesIncludeSubcategories, true, "1", "1", "0", "0",
         [](C c) { return Text(c.CategoriesIncludeSubcategories()); }},
        {TCatalogConst::BonusesEnabled, true, "1", "1", "0", "0", [](C c) { return Text(c.BonusesEnabled()); }},
        {TCatalogConst::MinOrderAmount, true, "500.5", "500.5", "0", "0",
         [](C c) { return QString::number(c.MinOrderAmount()); }},
        {TCatalogConst::GreyOutOfStock, true, "1", "1", "0", "0", [](C c) { return Text(c.GreyOutOfStock()); }},
        {TCatalogConst::AskIfInCart, true, "1", "1", "0", "0", [](C c) { return Text(c.AskIfInCart()); }},
        {TCatalogConst::MultipleCarts, true, "0", "0", "1", "1",
         [](C c) { return QString::number(c.MultipleCarts()); }},
        {TCatalogConst::QuickFilterSplitMode, true, "1", "1", "0", "0",
         [](C c) { return Text(c.QuickFilterSplitMode()); }},
    };
    // The id type is named explicitly because a lambda is not a std::function, so the compiler
    // could not deduce the type from these arguments.
    CheckConstants<TCatalogConst>(
        cases,
        [this](const QList<std::pair<TCatalogConst, QString>> &Rows) {
            QFile::remove(CatalogDBFile);
            WriteCatalogConst(Rows);
        },
        [](TAppConst &c) {
            // The local constants are loaded first because catalog constants build on them: the
            // address requirement takes its default from the shipping requirement, and the search
            // mode depends on the local choice.
            c.LoadLocalConst();
            c.LoadCatalogConst();
        });
}

TEST_F(AppConstTest, EveryLocalConstantHasItsStoredFormDefaultAndFallback)
{
    using C = const TAppConst &;
    // The numbers fall back in different ways: an unreadable PictureDownloadMode gives 0 although
    // its default is 1, while LoginMode gives 1 in both cases. File names and hashes are stored
    // plain, so any text in their rows is accepted as it is.
    const std::vector<TConstCase<TLocalConst>> cases = {
        {TLocalConst::LoginMode, true, "3", "3", "1", "1", [](C c) { return QString::number(c.LoginMode()); }},
        {TLocalConst::PaymentRequired, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.PaymentRequired()); }},
        {TLocalConst::ShippingRequired, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.ShippingRequired()); }},
        {TLocalConst::FixedCustomerId, false, "12", "12", "0", "0",
         [](C c) { return QString::number(c.FixedCustomerId()); }},
        {TLocalConst::FixedDealerId, false, "13", "13", "0", "0",
         [](C c) { return QString::number(c.FixedDealerId()); }},
        {TLocalConst::RegistrationOff, true, "0", "0", "1", "1",
         [](C c) { return QString::number(c.RegistrationOff()); }},
        {TLocalConst::ClientDiscountAllowed, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.ClientDiscountAllowed()); }},
        {TLocalConst::CategoryVariantId, true, "2", "2", "0", "0",
         [](C c) { return QString::number(c.CategoryVariantId()); }},
        {TLocalConst::PriceField, true, "fprice2", "fprice2", "FPRICE", "FPRICE", [](C c) { return c.PriceField(); }},
        {TLocalConst::RequiredName, false, "1", "1", "0", "0",
         [](C c) { return QString::number(c.CustomerFieldRequired(TLocalConst::RequiredName)); }},
        {TLocalConst::RequiredTaxNumber, false, "1", "1", "0", "0",
         [](C c) { return QString::number(c.CustomerFieldRequired(TLocalConst::RequiredTaxNumber)); }},
        {TLocalConst::LogoFile, false, "my.png", "my.png", "logo.png", "garbage", [](C c) { return c.LogoFile(); }},
        {TLocalConst::IconFile, false, "my.ico", "my.ico", "mainicon.ico", "garbage", [](C c) { return c.IconFile(); }},
        {TLocalConst::PictureDownloadMode, false, "2", "2", "1", "0",
         [](C c) { return QString::number(c.PictureDownloadMode()); }},
        {TLocalConst::CurrentCustomerId, false, "5", "5", "0", "0",
         [](C c) { return QString::number(c.CurrentCustomerId()); }},
        {TLocalConst::OwnDiscount, false, "12.5", "12.5", "0", "0",
         [](C c) { return QString::number(c.OwnDiscount()); }},
        {TLocalConst::CatalogHash, false, "abc", "abc", "", "garbage", [](C c) { return c.CatalogHash(); }},
        {TLocalConst::DeviceId, false, "77", "77", "0", "0", [](C c) { return QString::number(c.DeviceId()); }},
        {TLocalConst::DeviceUid, true, "uid", "uid", "", "", [](C c) { return c.DeviceUid(); }},
        {TLocalConst::ProgramHash, false, "def", "def", "", "garbage", [](C c) { return c.ProgramHash(); }},
        {TLocalConst::CountProducts, true, "0", "0", "1", "1", [](C c) { return QString::number(c.CountProducts()); }},
        {TLocalConst::ShippingDateRequired, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.ShippingDateRequired()); }},
        {TLocalConst::SearchMode, true, "2", "2", "0", "-1", [](C c) { return QString::number(c.SearchMode()); }},
        {TLocalConst::SavedServerAddress, true, "http://s/", "http://s/", "", "",
         [](C c) { return c.SavedServerAddress(); }},
        {TLocalConst::SavedServerKey, true, "key", "key", "", "", [](C c) { return c.SavedServerKey(); }},
        // Reading the shipping requirement also sets the address requirement.
        {TLocalConst::ShippingRequired, true, "1", "1", "0", "0",
         [](C c) { return QString::number(c.AddressRequired()); }},
    };
    CheckConstants<TLocalConst>(
        cases,
        [](const QList<std::pair<TLocalConst, QString>> &Rows) {
            QFile::remove(OrdersDBFile);
            TAppConst writer;
            // The load creates the database with its seed rows before anything is set. The
            // "missing" pass therefore shows the values of a newly created database.
            writer.LoadLocalConst();
            for (const auto &[id, value] : Rows)
                writer.SetLocalValue(id, value);
        },
        [](TAppConst &c) { c.LoadLocalConst(); });

    // The per-database key is deciphered with the empty key.
    TAppConst c;
    c.SetLocalValue(TLocalConst::DatabaseKey, EncryptText("db-key", QString()));
    // The shared key is set before the load, so the "db-key" found afterwards can have come just
    // from the database row.
    SetStoredValueKey(QString());
    c.LoadLocalConst();
    EXPECT_EQ(StoredValueKey(), "db-key");
    // The key outlives this test's objects, so it is set back here to keep later tests from
    // enciphering and reading with "db-key".
    SetStoredValueKey(QString());
}

TEST_F(AppConstTest, CatalogConstantsFollowTheirRules)
{
    // One catalog, an optional local search mode and the checks for the rule the case is named
    // after. The name goes into the trace when a check fails.
    struct TCase {
        const char *Name;
        QList<std::pair<TCatalogConst, QString>> Rows;
        int LocalSearchMode; // -1: no local search mode row
        std::function<void(const TAppConst &)> Check;
    };
    const QString marker = QString::fromUtf8(BuildConstants::MarkerText);
    // The search cases show how two settings combine: a catalog setting of 0 overrides a local
    // choice of 2, a setting of 2 is used when there is no local choice, and a local choice of 1
    // wins over the setting of 2.
    const std::vector<TCase> cases = {
        {"address trimmed and slash appended",
         {{TCatalogConst::ServerAddress, EncryptStoredText("  http://host/path  ")}},
         -1,
         [](const TAppConst &c) { EXPECT_EQ(c.ServerURL(), "http://host/path/index.php?route=update/exchange2"); }},
        {"empty address",
         {{TCatalogConst::ServerAddress, EncryptStoredText("")}},
         -1,
         [](const TAppConst &c) { EXPECT_EQ(c.ServerURL(), "index.php?route=update/exchange2"); }},
        {"marker makes the catalog authentic",
         {{TCatalogConst::Marker, EncryptStoredText(marker)}},
         -1,
         [](const TAppConst &c) { EXPECT_TRUE(c.CatalogAuthentic()); }},
        {"wrong marker",
         {{TCatalogConst::Marker, EncryptStoredText(marker + "x")}},
         -1,
         [](const TAppConst &c) { EXPECT_FALSE(c.CatalogAuthentic()); }},
        {"search setting 0 forces search mode 0",
         {{TCatalogConst::CatalogSearchSetting, EncryptStoredText("0")}},
         2,
         [](const TAppConst &c) { EXPECT_EQ(c.SearchMode(), 0); }},
        {"search setting 2 without a local choice",
         {{TCatalogConst::CatalogSearchSetting, EncryptStoredText("2")}},
         -1,
         [](const TAppConst &c) {
             EXPECT_EQ(c.SearchMode(), 2);
             EXPECT_EQ(c.CatalogSearchSetting(), 2);
         }},
        {"search setting 2 keeps a local choice",
         {{TCatalogConst::CatalogSearchSetting, EncryptStoredText("2")}},
         1,
         [](const TAppConst &c) { EXPECT_EQ(c.SearchMode(), 1); }},
        {"unreadable numbers take their fallbacks",
         {{TCatalogConst::RelatedListCount, "garbage"},
          {TCatalogConst::ProductListViewId, "garbage"},
          {TCatalogConst::CatalogSearchSetting, "garbage"},
          {TCatalogConst::MultipleCarts, EncryptStoredText("x")}},
         -1,
         [](const TAppConst &c) {
             // Three of the rows cannot be deciphered. The fourth deciphers properly to "x", which
             // is not a number, and must end at its fallback of 1 in the same way.
             EXPECT_EQ(c.RelatedListCount(), 1);
             EXPECT_EQ(c.ProductListViewId(), -1);
             EXPECT_EQ(c.CatalogSearchSetting(), 0);
             EXPECT_EQ(c.MultipleCarts(), 1);
         }},
        {"plain and enciphered values",
         {{TCatalogConst::CatalogDate, "01.02.2025"},
          {TCatalogConst::DetailUsesPictureFrame, "1"},
          {TCatalogConst::DetailUsesDescriptionFrame, "abc"},
          {TCatalogConst::WindowLayout, EncryptStoredText("FRAME_TOP^^^top^0")},
          {CompanyDetailConst(7), EncryptStoredText("7700000000")},
          {TCatalogConst::MinOrderAmount, EncryptStoredText("500,5")}},
         -1,
         [](const TAppConst &c) {
             EXPECT_EQ(c.CatalogDate(), "01.02.2025");
             EXPECT_TRUE(c.DetailUsesPictureFrame());
             EXPECT_FALSE(c.DetailUsesDescriptionFrame());
             // The layout hash is the MD5 of the deciphered layout text in hexadecimal, not of the
             // stored cipher text.
             EXPECT_EQ(c.WindowLayoutHash(),
                       QCryptographicHash::hash("FRAME_TOP^^^top^0", QCryptographicHash::Md5).toHex());
             EXPECT_EQ(c.CompanyDetailByName("company_inn"), "7700000000");
             // The stored text is "500,5": a decimal comma is accepted as well as a point.
             EXPECT_DOUBLE_EQ(c.MinOrderAmount(), 500.5);
             EXPECT_EQ(c.CurrencySymbol(), " р."); // no currency row
             EXPECT_EQ(c.CurrencyDecimals(), 2);
         }},
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        // Both databases are removed so that neither catalog rows nor a local search mode carry
        // over from the previous case.
        QFile::remove(CatalogDBFile);
        QFile::remove(OrdersDBFile);
        WriteCatalogConst(tc.Rows);
        TAppConst c;
        c.LoadLocalConst();
        // The local row can be written after the first load has created the database. The second
        // load then brings it into the object before the catalog load combines it with the
        // catalog's search setting.
        if (tc.LocalSearchMode >= 0) {
            c.SetLocalValue(TLocalConst::SearchMode, EncryptStoredText(QString::number(tc.LocalSearchMode)));
            c.LoadLocalConst();
        }
        c.LoadCatalogConst();
        tc.Check(c);
    }
}

// Loading a second catalog into the same object must first put the constants back to their
// defaults. Without that, a constant missing from the new catalog would keep the value of the old
// one.
TEST_F(AppConstTest, ReloadedCatalogKeepsNothingOfTheCatalogItReplaced)
{
    TAppConst c;
    c.LoadLocalConst();
    c.SetLocalValue(TLocalConst::ShippingRequired,
                    EncryptStoredText("1")); // shipping required: the default of the address requirement
    c.LoadLocalConst();
    WriteCatalogConst({{TCatalogConst::Marker, EncryptStoredText(QString::fromUtf8(BuildConstants::MarkerText))},
                       {TCatalogConst::ServerAddress, EncryptStoredText("http://old/")},
                       {TCatalogConst::RelatedListCount, EncryptStoredText("3")},
                       {TCatalogConst::FavoritesTitle, EncryptStoredText("Любимое")},
                       {TCatalogConst::WindowLayout, EncryptStoredText("FRAME_TOP^^^top^0")},
                       {CompanyDetailConst(0), EncryptStoredText("Старая фирма")},
                       {TCatalogConst::AddressRequired, EncryptStoredText("2")},
                       {TCatalogConst::BannersEnabled, EncryptStoredText("1")},
                       {TCatalogConst::MultipleCarts, EncryptStoredText("0")}});
    // The values follow the column order of the currency table: id, name, code, symbol, 0 decimal
    // places, status and rate. Symbol and decimals differ from the defaults of " р." and 2, so the
    // return to the defaults can be seen later.
    RawExec(CatalogDBFile, {"INSERT INTO currency VALUES (5, 'Евро', 'EUR', ' €', 0, 1, 1)"});
    c.LoadCatalogConst();
    // These are assertions because the rest depends on them: had the first catalog not been read,
    // the checks for default values below would pass without proving anything.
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
    // The requirement goes from the catalog's 2 back to 1 and not to 0, because its default
    // follows the local shipping requirement set at the start.
    EXPECT_EQ(c.AddressRequired(), 1);
    EXPECT_FALSE(c.BannersEnabled());
    EXPECT_EQ(c.MultipleCarts(), 1);
    EXPECT_EQ(c.CurrencyCode(), "");
    EXPECT_EQ(c.CurrencySymbol(), " р.");
    EXPECT_EQ(c.CurrencyDecimals(), 2);
}

// Ties the demo catalog generator to the reader: first the stored rows are compared with the
// generator's own list, then the getters with the values expected from it.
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
        SCOPED_TRACE(ConstId(k.Id));
        // The row is read directly and deciphered just where the list says so. A constant stored
        // in the wrong form fails here even if its getter would hide that behind a fallback.
        const QString stored =
            RawValue(CatalogDBFile, QString("select fvalue from const where _id=%1").arg(ConstId(k.Id)));
        EXPECT_EQ(k.Enciphered ? DecryptStoredText(stored) : stored, k.Value);
    }
    // The address already ends with a slash, so no second one may appear before the route.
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

// The ids are the stored format of catalogs and local databases already in the field: each keeps its number.
TEST(ConstIdTest, IdsAreTheNumbersCatalogsAndLocalDatabasesHold)
{
    // The numbers are written out and not derived from the enumeration, so that moving or
    // renumbering a constant fails here. A newly added constant is not noticed by itself and needs
    // its own row in the table.
    const std::pair<TCatalogConst, int> catalog[] = {
        {TCatalogConst::Marker, 1},
        {TCatalogConst::ServerAddress, 100},
        {TCatalogConst::ServerKey, 101},
        {TCatalogConst::FavoritesEnabled, 105},
        {TCatalogConst::ContactTabEnabled, 106},
        {TCatalogConst::RelatedListCount, 107},
        {TCatalogConst::DocumentsTabEnabled, 108},
        {TCatalogConst::CatalogSearchSetting, 109},
        {TCatalogConst::CatalogDate, 110},
        {TCatalogConst::FavoritesTitle, 111},
        {TCatalogConst::GeneralListTitle, 112},
        {TCatalogConst::DetailUsesPictureFrame, 113},
        {TCatalogConst::DetailUsesDescriptionFrame, 114},
        {TCatalogConst::DetailCaptionTemplate, 115},
        {TCatalogConst::ProductOptionsEnabled, 116},
        {TCatalogConst::PackFieldFirst, 117},
        {TCatalogConst::PicturesPerProduct, 118},
        {TCatalogConst::StartTab, 119},
        {TCatalogConst::ProductListViewId, 120},
        {TCatalogConst::CartViewId, 121},
        {TCatalogConst::OrderViewId, 122},
        {TCatalogConst::RelatedListViewId, 123},
        {TCatalogConst::ProductListViewIds, 124},
        {TCatalogConst::WindowLayout, 130},
        {TCatalogConst::HideOutOfStock, 199},
        {TCatalogConst::CatalogTitle, 200},
        {TCatalogConst::CompanyDetailFirst, 201},
        {TCatalogConst::CompanyDetailLast, 219},
        {TCatalogConst::AddressRequired, 250},
        {TCatalogConst::ContractRequired, 251},
        {TCatalogConst::RelatedListTitles, 270},
        {TCatalogConst::BannersEnabled, 280},
        {TCatalogConst::BannerInterval, 281},
        {TCatalogConst::StartWithOnePack, 282},
        {TCatalogConst::KeepLoadedRows, 283},
        {TCatalogConst::InStockOnly, 284},
        {TCatalogConst::CategoriesIncludeSubcategories, 285},
        {TCatalogConst::BonusesEnabled, 286},
        {TCatalogConst::MinOrderAmount, 287},
        {TCatalogConst::GreyOutOfStock, 288},
        {TCatalogConst::AskIfInCart, 289},
        {TCatalogConst::MultipleCarts, 290},
        {TCatalogConst::QuickFilterSplitMode, 291},
    };
    for (const auto &[id, number] : catalog)
        EXPECT_EQ(ConstId(id), number);
    // The company details take the ids 201 to 219 with both ends included, which makes 219 - 201 +
    // 1 = 19.
    EXPECT_EQ(TAppConst::CompanyDetailCount, 19);
    // Local constants have a numbering of their own that overlaps the catalog's: 200 is the
    // catalog title there and the catalog hash here, and 250 is the address requirement there and
    // the saved server address here. An id has a meaning just together with its database.
    const std::pair<TLocalConst, int> local[] = {
        {TLocalConst::SchemaVersion, 0},
        {TLocalConst::DatabaseKey, 1},
        {TLocalConst::LoginMode, 2},
        {TLocalConst::PaymentRequired, 3},
        {TLocalConst::ShippingRequired, 4},
        {TLocalConst::FixedCustomerId, 5},
        {TLocalConst::FixedDealerId, 6},
        {TLocalConst::RegistrationOff, 9},
        {TLocalConst::ClientDiscountAllowed, 10},
        {TLocalConst::CategoryVariantId, 11},
        {TLocalConst::PriceField, 19},
        {TLocalConst::RequiredName, 21},
        {TLocalConst::RequiredPhone, 23},
        {TLocalConst::RequiredCity, 24},
        {TLocalConst::RequiredCompany, 25},
        {TLocalConst::RequiredTaxNumber, 26},
        {TLocalConst::LogoFile, 30},
        {TLocalConst::IconFile, 31},
        {TLocalConst::PictureDownloadMode, 101},
        {TLocalConst::CurrentCustomerId, 102},
        {TLocalConst::OwnDiscount, 104},
        {TLocalConst::CatalogHash, 200},
        {TLocalConst::DeviceId, 201},
        {TLocalConst::DeviceUid, 202},
        {TLocalConst::ProgramHash, 203},
        {TLocalConst::CountProducts, 204},
        {TLocalConst::ShippingDateRequired, 210},
        {TLocalConst::SearchMode, 212},
        {TLocalConst::SavedServerAddress, 250},
        {TLocalConst::SavedServerKey, 251},
    };
    for (const auto &[id, number] : local)
        EXPECT_EQ(ConstId(id), number);
}

// The token joins session id, device uid, device id, the word WINDOWS and the request name, in
// that order, with the separator between them. A change of order or separator gives a different
// hash.
TEST_F(AppConstTest, DevTokenIsMd5OfTheJoinedIdentity)
{
    TAppConst c;
    c.LoadLocalConst();
    c.SetSessionId("sess");
    c.SetDeviceUid("uid");
    c.SetDeviceId(42);
    const char sep = BuildConstants::TokenSeparator;
    // The first part is made a QByteArray so that the plus signs join text. Adding a character to
    // a bare string literal would move a pointer instead.
    const QByteArray joined = QByteArray("sess") + sep + "uid" + sep + "42" + sep + "WINDOWS" + sep + "device_sync";
    EXPECT_EQ(c.GetDevToken("device_sync"), QCryptographicHash::hash(joined, QCryptographicHash::Md5).toHex());
    // An MD5 has 16 bytes, written as two hexadecimal digits each.
    EXPECT_EQ(c.GetDevToken("device_sync").size(), 32);
}

} // namespace

namespace
{

// Starts the program on the client folder made by the demo generator, whose local database must
// already hold a saved server address and key.
TEST_F(AppConstTest, DemoClientFolderStartsWithTheSavedServer)
{
    TDemoCatalogOptions options = TDemoCatalogOptions::Small();
    options.WritePictures = false;
    options.WriteClient = true;
    const TDemoCatalogInfo info = BuildDemoCatalog(FDir.path() + "/demo", options);
    // Points the program's file paths to the client folder. It has to come before the load,
    // because both LoadLocalConst and Version work on the current OrdersDBFile.
    InitAppEnv(info.ClientDir);
    TAppConst c;
    EXPECT_TRUE(c.LoadLocalConst()); // shipped at the base version, upgraded at the first start
    EXPECT_EQ(Version(), QString::number(LocalSchema::NewestVersion));
    EXPECT_EQ(c.SavedServerAddress(), "http://127.0.0.1:8765/");
    EXPECT_EQ(c.SavedServerKey(), options.ServerKey);
}

} // namespace

namespace
{

// Both files are replaced by text that is not a database. The loads must report an error, leave
// the catalog marked as not authentic and not create a new database over the damaged file.
TEST_F(AppConstTest, DamagedDatabasesGiveAClearErrorAndStayAsTheyWere)
{
    // The text has 22 characters and is repeated 200 times, giving 4400 bytes, well beyond the
    // 100-byte header of an SQLite file. An empty file would not do, because SQLite accepts that
    // as a new database.
    const QByteArray junk = QByteArray("not a database at all ").repeated(200);
    for (const QString &file : {OrdersDBFile, CatalogDBFile})
        ASSERT_TRUE(WriteFile(file, junk));
    TAppConst c;
    EXPECT_THROW(c.LoadLocalConst(), EDatabaseError);
    EXPECT_THROW(c.LoadCatalogConst(), EDatabaseError);
    EXPECT_FALSE(c.CatalogAuthentic());
    // The files are compared byte for byte, so even a partial write by one of the failed loads
    // would be found.
    for (const QString &file : {OrdersDBFile, CatalogDBFile})
        EXPECT_EQ(ReadFile(file), junk);
}

} // namespace
