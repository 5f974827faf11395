// The services plug-ins use for data: catalog queries (text forms of the field types, parameters, the product
// select with prices, column names that never reach SQL unchecked, giving queries back) and spreadsheets.
#include "core/uNativeSQLLite3.h"
#include "core/uProductListSQL.h"
#include "extensions/PluginObjects.h"
#include "extensions/PluginQueries.h"
#include "extensions/PluginSheets.h"
#include "support/PluginServiceHost.h"

using namespace PluginManager;
using namespace PluginAPI;

// The column names come from settings and are placed in the SQL text, where parameters can't be
// used. Each is therefore looked up in the list of real columns, without regard to case, and the
// listed spelling is written: "FPRICE" becomes p.fprice.
TEST(PluginProductSQL, StockAliasAndConditionFollowTheSettings)
{
    const QStringList columns = {"_id", "fname", "fprice", "fprice2", "fstate", "fstate2"};
    struct TCase {
        QString Price, Stock;
        bool Hide;
        QString Head;      // what follows "select "
        QString PriceExpr; // the base price expression
        QString Tail;      // how the statement ends
    };
    // The FSTATE alias appears when empty stock is hidden or the stock column is not the default,
    // so only the first case lacks it. Unknown names fall back to fprice and fstate, and the last
    // case must therefore give the same text as the second.
    const TCase cases[] = {
        {"FPRICE", "fstate", false, " p.*, 1.0 as FPRICECALC, ", "p.fprice as  FBASEPRICE", "where (p._id<>0) "},
        {"FPRICE", "fstate", true, " p.fstate as FSTATE,  p.*", "p.fprice as  FBASEPRICE",
         "where (p._id<>0)  and (p.fstate<>0) "},
        {"fprice2", "fstate2", false, " p.fstate2 as FSTATE,  p.*", "p.fprice2 as  FBASEPRICE", "where (p._id<>0) "},
        // Names that are no columns never reach the text.
        {"x; drop table products", "y) or (1=1", true, " p.fstate as FSTATE,  p.*", "p.fprice as  FBASEPRICE",
         "where (p._id<>0)  and (p.fstate<>0) "},
    };
    for (const TCase &c : cases) {
        const QString sql = PluginProductSQL(c.Price, c.Stock, c.Hide, columns);
        SCOPED_TRACE(sql.toStdString());
        EXPECT_TRUE(sql.startsWith("select " + c.Head));
        EXPECT_TRUE(sql.contains(c.PriceExpr));
        EXPECT_TRUE(sql.endsWith(c.Tail));
        EXPECT_FALSE(sql.contains("drop") || sql.contains("1=1"));
    }
}

TEST_F(TPluginServiceTest, QueryFieldsFollowTheTypeRules)
{
    auto provider = Service<TDBQueryProvider, IDBQueryProvider>();
    IDBQuery *query = nullptr;
    provider->CreateQuery(&query);
    ASSERT_TRUE(query);
    // Literal values need no table, so each field type is known exactly. The fields are later
    // asked for in other letter case, as in "FINT".
    query->SetSQL(Ole("select 42 as fint, 2.5 as ffloat, 'Привет 😀' as ftext, :p as fparam, '' as fempty"));
    query->ParamString(Ole("p"), Ole("из плагина"));
    query->Execute();
    ASSERT_EQ(query->Eof(), BoolFalse);
    EXPECT_EQ(OleResult([&](BSTR *r) { query->FieldAsString(r, Ole("FINT")); }), "42");
    EXPECT_EQ(OleResult([&](BSTR *r) { query->FieldAsString(r, Ole("ffloat")); }), "2.5");
    EXPECT_EQ(OleResult([&](BSTR *r) { query->FieldAsString(r, Ole("ftext")); }), "Привет 😀");
    EXPECT_EQ(OleResult([&](BSTR *r) { query->FieldAsString(r, Ole("fparam")); }), "из плагина");
    EXPECT_EQ(OleResult([&](BSTR *r) { query->FieldAsString(r, Ole("nosuch")); }), "");
    EXPECT_EQ(query->FieldAsInteger(Ole("fint")), 42);
    // The integer reader doesn't convert: 2.5 gives 0, not 2. The float reader does accept an
    // integer field, and gives 0.0 for text.
    EXPECT_EQ(query->FieldAsInteger(Ole("ffloat")), 0);
    EXPECT_DOUBLE_EQ(query->FieldAsFloat(Ole("fint")), 42.0);
    EXPECT_DOUBLE_EQ(query->FieldAsFloat(Ole("ffloat")), 2.5);
    EXPECT_DOUBLE_EQ(query->FieldAsFloat(Ole("ftext")), 0.0);
    EXPECT_EQ(query->FieldIndex(Ole("ftext")), 2);
    EXPECT_EQ(query->FieldIndex(Ole("nosuch")), -1);
    // -1 is what FieldIndex returns for an unknown name. Passing it on gives an empty text, so a
    // plug-in may chain the two calls.
    EXPECT_EQ(OleResult([&](BSTR *r) { query->FieldAsStringByIndex(r, -1); }), "");
    EXPECT_EQ(query->FieldAsIntegerByIndex(0), 42);
    EXPECT_EQ(query->FieldIsEmpty(Ole("fempty")), BoolTrue);
    // An unknown field counts as empty, just like a field holding an empty text.
    EXPECT_EQ(query->FieldIsEmpty(Ole("nosuch")), BoolTrue);
    EXPECT_EQ(query->FieldIsEmpty(Ole("fint")), BoolFalse);
    EXPECT_EQ(query->Reserved21(7, nullptr), 0);
    query->Next();
    EXPECT_EQ(query->Eof(), BoolTrue);
    EXPECT_EQ(OleResult([&](BSTR *r) { query->GetSQL(r); }).left(9), "select 42");
    // Takes the address of the pointer and clears it, so the plug-in is not left with a stale one.
    provider->ReleaseQuery(&query);
    EXPECT_EQ(query, nullptr);
}

TEST_F(TPluginServiceTest, ExecuteQueryWritesAndOpenQueryReadsBack)
{
    auto provider = Service<TDBQueryProvider, IDBQueryProvider>();
    IDBQuery *exec = nullptr;
    provider->CreateExecQuery(&exec);
    exec->SetSQL(Ole("update products set fname = :name where _id = :id"));
    exec->ParamString(Ole("name"), Ole("Переименован"));
    exec->ParamInteger(Ole("id"), 1);
    exec->Execute();
    // An unknown parameter is the query layer's error, raised into the plug-in.
    EXPECT_THROW(exec->ParamFloat(Ole("nosuch"), 1.5), Exception);

    IDBQuery *read = nullptr;
    // A second query reads the row back while the first is still held, so the update must be
    // visible without giving that one back.
    provider->CreateQuery(&read);
    read->SetSQL(Ole("select fname from products where _id = 1"));
    read->Execute();
    ASSERT_EQ(read->Eof(), BoolFalse);
    EXPECT_EQ(OleResult([&](BSTR *r) { read->FieldAsString(r, Ole("fname")); }), "Переименован");
    provider->ReleaseQuery(&exec);
    provider->ReleaseQuery(&read);
}

TEST_F(TPluginServiceTest, ProductQueryCarriesPricesOfEveryRow)
{
    auto provider = Service<TDBQueryProvider, IDBQueryProvider>();
    IDBQuery *query = nullptr;
    provider->CreateProductQuery(&query);
    // The product select ends in its where clause, "where (p._id<>0) ", so a plug-in can append
    // further conditions and an order directly.
    query->SetSQL(Ole(OleResult([&](BSTR *r) { query->GetSQL(r); }) + " and (p._id <= 5) order by p._id"));
    query->Execute();
    int rows = 0;
    // Reads the expected price straight from the catalog file, past the plug-in service, so both
    // sides can't share one mistake.
    TNativeQuerySqlite3 check(CatalogDBFile);
    check.SetSQL("select fprice from products where _id = ?");
    for (; query->Eof() == BoolFalse; query->Next(), ++rows) {
        check.BindInteger(0, query->FieldAsInteger(Ole("_id")));
        // Opened again for every row with the newly bound id.
        check.Open();
        ASSERT_FALSE(check.Eof());
        EXPECT_DOUBLE_EQ(query->FieldAsFloat(Ole("FBASEPRICE")), check.AsFloat(0));
        // Without a logged-in customer the calculated price is the base price.
        EXPECT_GT(query->FieldAsFloat(Ole("FPRICECALC")), 0.0);
        EXPECT_FALSE(OleResult([&](BSTR *r) { query->FieldAsString(r, Ole("fmanufacturer")); }).isEmpty());
    }
    EXPECT_EQ(rows, 5);
    provider->ReleaseQuery(&query);
}

TEST_F(TPluginServiceTest, ObjectsOfAnotherKindOrFreedAreRefused)
{
    auto queries = Service<TDBQueryProvider, IDBQueryProvider>();
    auto sheets = Service<TXLSReadWriteProvider, IXLSReadWriteProvider>();
    IXLSReadWrite *sheet = nullptr;
    sheets->CreateReader(&sheet);
    // A sheet posing as a query. A method called through this pointer would run whatever stands in
    // that slot of the other interface, so the provider must refuse it, and must leave the
    // caller's pointer unchanged.
    auto *wrongKind = reinterpret_cast<IDBQuery *>(sheet);
    EXPECT_THROW(queries->ReleaseQuery(&wrongKind), EInvalidCast);
    EXPECT_NE(wrongKind, nullptr);
    IDBQuery *query = nullptr;
    queries->CreateQuery(&query);
    // Keeps the address after the release has cleared query, to stand for a plug-in that gives the
    // same object back twice. A null pointer is refused with the same exception.
    IDBQuery *copy = query;
    queries->ReleaseQuery(&query);
    EXPECT_THROW(queries->ReleaseQuery(&copy), EInvalidCast);
    IDBQuery *none = nullptr;
    EXPECT_THROW(queries->ReleaseQuery(&none), EInvalidCast);
    // A query given back through another query provider goes from the provider that made it.
    auto other = Service<TDBQueryProvider, IDBQueryProvider>();
    queries->CreateQuery(&query);
    other->ReleaseQuery(&query);
    EXPECT_EQ(query, nullptr);
    // The refused release above did not affect the sheet, so it can still be given back to its own
    // provider.
    sheets->ReleaseObject(&sheet);
}

TEST_F(TPluginServiceTest, SpreadsheetCellsGoColumnFirstAndRoundTrip)
{
    auto provider = Service<TXLSReadWriteProvider, IXLSReadWriteProvider>();
    IXLSReadWrite *reader = nullptr;
    provider->CreateReader(&reader);
    EXPECT_EQ(reader->RowCount(), 0);
    EXPECT_EQ(OleResult([&](BSTR *r) { reader->GetCellText(r, 2, 5); }), "");
    // The reader remembers the column and row of the last cell asked for, even though the sheet is
    // empty and has no such cell.
    EXPECT_EQ(reader->LastCol(), 2);
    EXPECT_EQ(reader->LastRow(), 5);
    EXPECT_EQ(reader->MaxColumnIndex(), 255);
    EXPECT_EQ(reader->Reserved2(17), 17);

    IXLSReadWrite *writer = nullptr;
    provider->CreateWriter(&writer);
    // The arguments are column, then row: the two titles share row 0 and the values below go to
    // row 2.
    writer->SetCellText(0, 0, Ole("Артикул"));
    writer->SetCellText(1, 0, Ole("Цена"));
    writer->SetCellText(0, 2, Ole("A-1 😀"));
    // Written as text with spaces and a decimal comma, and read back below as the number 12.5.
    writer->SetCellText(1, 2, Ole(" 12,5 "));
    // A null text is accepted as an empty one. The highest row used is 2, so the file has 3 rows.
    writer->SetCellText(3, 1, nullptr);
    const QString file = Root.filePath("export.xlsx");
    writer->SaveToFile(Ole(file));

    reader->Open(Ole(file));
    EXPECT_EQ(reader->RowCount(), 3);
    EXPECT_EQ(OleResult([&](BSTR *r) { reader->GetCellText(r, 0, 2); }), "A-1 😀");
    EXPECT_DOUBLE_EQ(reader->GetCellFloat(1, 2), 12.5);
    EXPECT_DOUBLE_EQ(reader->GetCellFloat(0, 0), 0.0);
    // The remembered position now comes from the GetCellFloat call just above, so reading a number
    // moves it as well. That cell holds a title, which is why its number is 0.0.
    EXPECT_EQ(reader->LastCol(), 0);
    EXPECT_EQ(reader->LastRow(), 0);
    // A file that is no workbook is the adapter's error, raised into the plug-in; the sheet is then empty.
    EXPECT_THROW(reader->Open(Ole(Root.filePath("nosuch.xlsx"))), Exception);
    // The reader can still be given back after the failed open.
    provider->ReleaseObject(&reader);
    provider->ReleaseObject(&writer);
    EXPECT_EQ(writer, nullptr);
}
