// Reading a 10 000-line cart sheet from .xlsx: the spreadsheet adapter against libzip and QXmlStreamReader alone
// (baseline), each also followed by inserting the lines into a scratch SQLite table with one prepared statement in
// one transaction. The cart import (every line's product looked up in a catalog of the sheet's products with the
// customer's price and attribute text, and written into the cart) is to stay within 2 times the baseline with the
// insert.
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uTextParse.h"
#include "extensions/uOrderToCartRun.h"
#include "extensions/uSpreadSheetRW.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace
{

// The number of lines in the sheet and of products in the catalog. The checks and the
// lines-per-second figures rest on it too.
constexpr int LineCount = 10000;
constexpr int CartOrder = -1;

QString ProductNumber(int Line)
{
    return QStringLiteral("ART-%1").arg(Line * 37 % 100000, 6, 10, QLatin1Char('0'));
}

// The quantity stays text as read from the sheet; it becomes a number only when it is inserted.
struct TCartLine {
    QString Number;
    QString Qty;
};

// A cart sheet as a spreadsheet program saves it: a caption row, then number, product code, name, quantity and
// price per line (codes and names as shared strings, the rest as numbers).
struct TBenchFiles {
    // Has to stay the first member: the two paths below are built from it during initialization.
    // The folder and everything in it are removed when the object is destroyed.
    QTemporaryDir Dir;
    QString Sheet = Dir.filePath(QStringLiteral("cart.xlsx"));
    QString Database = Dir.filePath(QStringLiteral("scratch.sqlite3"));

    TBenchFiles()
    {
        lxw_workbook *Book = workbook_new(Sheet.toUtf8().constData());
        lxw_worksheet *Page = workbook_add_worksheet(Book, "Корзина");
        const char *Captions[] = {"№", "Артикул", "Наименование", "Кол-во", "Цена"};
        for (int Col = 0; Col < 5; ++Col)
            worksheet_write_string(Page, 0, lxw_col_t(Col), Captions[Col], nullptr);
        for (int Line = 1; Line <= LineCount; ++Line) {
            worksheet_write_number(Page, lxw_row_t(Line), 0, Line, nullptr);
            worksheet_write_string(Page, lxw_row_t(Line), 1, ProductNumber(Line).toUtf8(), nullptr);
            worksheet_write_string(Page, lxw_row_t(Line), 2,
                                   QStringLiteral("Товар каталога № %1, упаковка %2 шт.")
                                       .arg(Line)
                                       .arg(Line % 12 + 1)
                                       .toUtf8()
                                       .constData(),
                                   nullptr);
            worksheet_write_number(Page, lxw_row_t(Line), 3, Line % 7 == 0 ? 2.5 : Line % 50 + 1, nullptr);
            worksheet_write_number(Page, lxw_row_t(Line), 4, 10.0 + Line % 1000 / 4.0, nullptr);
        }
        // libxlsxwriter puts the file together only here and frees the workbook, so the sheet can
        // be read from this point on and Book must not be used again.
        workbook_close(Book);

        sqlite3 *Db = nullptr;
        sqlite3_open(Database.toUtf8().constData(), &Db);
        sqlite3_exec(Db, "create table cart_line (_id integer primary key, fnumber text, fqty real)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(Db);
        MakeCatalog();
    }

    // The program's folders in the same temporary folder: a catalog holding every product of the sheet (with
    // attributes and the columns a real catalog has) and an empty local database.
    void MakeCatalog()
    {
        // The folders have to be set up before the constants are loaded and the catalog file is
        // opened, since both belong in the temporary folder.
        InitAppEnv(Dir.path());
        AppConst->LoadLocalConst();
        TNativeQuerySqlite3 Catalog(CatalogDBFile);
        const auto Exec = [&](const QString &Sql) {
            Catalog.SetSQL(Sql);
            Catalog.ExecSQL();
        };
        Exec("CREATE TABLE products (_id INTEGER PRIMARY KEY, fnumber TEXT NOT NULL DEFAULT '', fname TEXT NOT NULL "
             "DEFAULT '', fmodel TEXT DEFAULT '', fidmanufacturer INTEGER NOT NULL DEFAULT 1, fprice REAL NOT NULL "
             "DEFAULT 0, fprice2 REAL NOT NULL DEFAULT 0, fstate INTEGER NOT NULL DEFAULT 0, fimages TEXT NOT NULL "
             "DEFAULT '', fpricing TEXT NOT NULL DEFAULT '', fcolor TEXT DEFAULT '', fsize TEXT DEFAULT '')");
        // Lets a product be found by its number without scanning the table, and makes the
        // insertion of a repeated number fail.
        Exec("CREATE UNIQUE INDEX products_fnumber ON products (fnumber)");
        Exec("CREATE TABLE products_descr (product_id INTEGER NOT NULL, language_id INTEGER NOT NULL DEFAULT 0, "
             "fattrlist TEXT NOT NULL DEFAULT '', fdescr TEXT NOT NULL DEFAULT '')");
        Exec("CREATE INDEX products_descr_product ON products_descr (product_id)");
        Exec("CREATE TABLE manufacturer (_id INTEGER PRIMARY KEY, fname TEXT)");
        Exec("CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, fname TEXT, ffieldname TEXT, ffieldtype INTEGER, "
             "fdatatype INTEGER)");
        Exec("CREATE TABLE const (_id INTEGER PRIMARY KEY, fvalue TEXT)");
        Exec("CREATE TABLE currency (_id INTEGER PRIMARY KEY, fname TEXT, fcode TEXT, fsymbol_righ TEXT, "
             "fdecimal_place INTEGER, fstatus INTEGER, fvalue REAL)");
        Exec("INSERT INTO currency VALUES (1, 'Рубль', 'RUB', ' руб.', 2, 1, 1)");
        // The products inserted below leave out fidmanufacturer, so its default of 1 assigns all
        // of them to this row.
        Exec("INSERT INTO manufacturer VALUES (1, 'Завод')");
        // The first two attributes name columns of products, fcolor and fsize, which the insert
        // below fills for every product.
        Exec("INSERT INTO attrsetup VALUES (1, 'Цвет', 'fcolor', 0, -1), (2, 'Размер', 'fsize', 0, -1), "
             "(3, 'Материал', '', 0, 0)");
        // All rows go into one transaction; otherwise SQLite would commit each of the 10000
        // inserts separately, which takes far longer.
        Exec("BEGIN");
        // Set once and run again with new values for each line. Exec would replace this statement,
        // so it must not be called inside the loop. Parameters count from 0 here, whereas the
        // sqlite3_bind functions used further down count from 1.
        Catalog.SetSQL("INSERT INTO products (_id, fnumber, fname, fprice, fstate, fimages, fcolor, fsize) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?)");
        for (int Line = 1; Line <= LineCount; ++Line) {
            Catalog.BindInteger(0, Line);
            Catalog.BindString(1, ProductNumber(Line));
            Catalog.BindString(2, QStringLiteral("Товар каталога № %1").arg(Line));
            Catalog.BindFloat(3, 10.0 + Line % 1000 / 4.0);
            Catalog.BindInteger(4, Line % 5);
            Catalog.BindString(5, QStringLiteral("%1.jpg|d41d8cd98f00b204e9800998ecf8427e").arg(Line));
            Catalog.BindString(6, Line % 2 ? QStringLiteral("синий") : QStringLiteral("красный"));
            Catalog.BindString(7, QString::number(Line % 40));
            Catalog.ExecSQL();
        }
        Exec("INSERT INTO products_descr (product_id, fattrlist) SELECT _id, '3~tсталь~n1~t' FROM products");
        Exec("COMMIT");
        // Comes after the commit, when the catalog's tables and rows are there.
        AppConst->LoadCatalogConst();
        // The column filled above with Line % 5, so the stock values run from 0 to 4.
        AppConst->SetStockField("fstate");
        AppConst->SetPriceField("FPRICE");
    }
};

// The sheet and the databases are made at the first call and then shared by all benchmarks until
// the program ends. A benchmark that changes the databases therefore has to clean up after itself.
TBenchFiles &Files()
{
    static TBenchFiles Files;
    return Files;
}

// Unpacks one part of the archive into memory in a single read, with the size taken from the
// archive's directory. The buffer is not zeroed first, because the read fills it.
QByteArray ReadPart(zip_t *Zip, const char *Name)
{
    zip_stat_t Stat;
    zip_stat(Zip, Name, 0, &Stat);
    QByteArray Data(qsizetype(Stat.size), Qt::Uninitialized);
    zip_file_t *File = zip_fopen(Zip, Name, 0);
    zip_fread(File, Data.data(), Stat.size);
    zip_fclose(File);
    return Data;
}

// The baseline: shared strings, then the cells of columns B and D of every row after the first.
std::vector<TCartLine> ReadRaw(const QString &FileName)
{
    zip_t *Zip = zip_open(FileName.toUtf8().constData(), ZIP_RDONLY, nullptr);
    std::vector<QString> Strings;
    QXmlStreamReader StringsXml(ReadPart(Zip, "xl/sharedStrings.xml"));
    // Cells refer to a shared string by its position, so the order of the list matters. Taking
    // each t element as one string holds for plain strings as written here; formatted text split
    // into several runs would shift the positions.
    while (!StringsXml.atEnd())
        if (StringsXml.readNext() == QXmlStreamReader::StartElement && StringsXml.name() == QLatin1StringView("t"))
            Strings.push_back(StringsXml.readElementText());

    std::vector<TCartLine> Lines;
    QXmlStreamReader Sheet(ReadPart(Zip, "xl/worksheets/sheet1.xml"));
    // Carried from one token to the next: the start of a cell sets Column and Shared, and the v
    // element inside it uses them.
    TCartLine Line;
    QChar Column;
    bool Shared = false;
    int Row = 0;
    while (!Sheet.atEnd()) {
        const auto Token = Sheet.readNext();
        if (Token == QXmlStreamReader::StartElement) {
            if (Sheet.name() == QLatin1StringView("row")) {
                // Counts the caption row as 1, which is why only rows above 1 are stored at their
                // end tag. Line is emptied at each row so that a missing cell does not keep the
                // previous row's value.
                ++Row;
                Line = TCartLine();
            } else if (Sheet.name() == QLatin1StringView("c")) {
                const QXmlStreamAttributes A = Sheet.attributes();
                // The first letter of the cell's reference, so B2 gives B. That is enough for
                // columns A to E; AA would be taken for A.
                Column = A.value(QLatin1StringView("r")).at(0);
                Shared = A.value(QLatin1StringView("t")) == QLatin1StringView("s");
            } else if (Sheet.name() == QLatin1StringView("v")) {
                const QString Value = Sheet.readElementText();
                // For a shared string the cell holds only an index into Strings; any other cell
                // holds its value directly.
                if (Column == QLatin1Char('B'))
                    Line.Number = Shared ? Strings[size_t(Value.toInt())] : Value;
                else if (Column == QLatin1Char('D'))
                    Line.Qty = Value;
            }
        } else if (Token == QXmlStreamReader::EndElement && Sheet.name() == QLatin1StringView("row") && Row > 1) {
            Lines.push_back(Line);
        }
    }
    // Closes the archive without writing anything back. The parts were copied into memory, so
    // nothing needs it any longer.
    zip_discard(Zip);
    return Lines;
}

std::vector<TCartLine> ReadThroughAdapter(const QString &FileName)
{
    TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
    Reader.Open(FileName);
    std::vector<TCartLine> Lines;
    // Rows and columns count from 0 here: row 0 holds the captions, column 1 is B and column 3 is
    // D, the same cells that ReadRaw takes.
    for (int Row = 1; Row < Reader.RowCount(); ++Row)
        Lines.push_back({Reader.GetCellText(Row, 1).trimmed(), Reader.GetCellText(Row, 3).trimmed()});
    return Lines;
}

void InsertLines(const QString &Database, const std::vector<TCartLine> &Lines)
{
    sqlite3 *Db = nullptr;
    sqlite3_open(Database.toUtf8().constData(), &Db);
    sqlite3_exec(Db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *Insert = nullptr;
    sqlite3_prepare_v2(Db, "insert into cart_line (fnumber, fqty) values (?, ?)", -1, &Insert, nullptr);
    for (const TCartLine &Line : Lines) {
        const QByteArray Number = Line.Number.toUtf8();
        // The length is in bytes, not characters. SQLITE_TRANSIENT makes SQLite copy them: a reset
        // keeps the bindings, while Number is gone at the end of each turn.
        sqlite3_bind_text(Insert, 1, Number.constData(), int(Number.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(Insert, 2, StrToFloatAnySeparator(Line.Qty));
        sqlite3_step(Insert);
        // A statement that has been stepped has to be reset before new values can be bound to it.
        sqlite3_reset(Insert);
    }
    // Has to come before the close, since sqlite3_close refuses to close a connection that still
    // has an open statement.
    sqlite3_finalize(Insert);
    sqlite3_exec(Db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
}

void ClearLines(const QString &Database)
{
    sqlite3 *Db = nullptr;
    sqlite3_open(Database.toUtf8().constData(), &Db);
    sqlite3_exec(Db, "delete from cart_line", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
}

void CheckLines(benchmark::State &State, const std::vector<TCartLine> &Lines)
{
    if (Lines.size() != LineCount || Lines.front().Number != QLatin1String("ART-000037") ||
        Lines[6].Qty != QLatin1String("2.5"))
        State.SkipWithError("the sheet was not read as written");
}

// ReadLines is any function from a file name to the lines, so both readers go through the same
// loop and the same check, which is timed for both.
template <typename Read> void RunRead(benchmark::State &State, Read ReadLines)
{
    for (auto _ : State) {
        const std::vector<TCartLine> Lines = ReadLines(Files().Sheet);
        CheckLines(State, Lines);
        benchmark::DoNotOptimize(Lines.data());
    }
    State.SetItemsProcessed(State.iterations() * LineCount);
}

// The table is emptied outside the measured time, so every run inserts into the same empty table.
template <typename Read> void RunReadAndInsert(benchmark::State &State, Read ReadLines)
{
    for (auto _ : State) {
        // Reading and inserting are timed together, including the opening and closing of the
        // database.
        InsertLines(Files().Database, ReadLines(Files().Sheet));
        State.PauseTiming();
        ClearLines(Files().Database);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * LineCount);
}

void BM_RawXlsxRead(benchmark::State &State)
{
    RunRead(State, ReadRaw);
}

void BM_AdapterXlsxRead(benchmark::State &State)
{
    RunRead(State, ReadThroughAdapter);
}

void BM_RawReadAndInsert(benchmark::State &State)
{
    RunReadAndInsert(State, ReadRaw);
}

void BM_AdapterReadAndInsert(benchmark::State &State)
{
    RunReadAndInsert(State, ReadThroughAdapter);
}

// The cart import as the window runs it, without its two pauses (idle time for the window): the sheet read whole,
// then each line's product found, priced and written into the empty cart, with a result line per product.
void BM_CartImport(benchmark::State &State)
{
    // Builds the sheet and the catalog before the timed loop, and sets up the program's folders
    // before the job and the query below need them.
    Files();
    TOrderToCartJob Job;
    Job.CartOrderId = CartOrder;
    Job.FileName = Files().Sheet;
    Job.Columns = {1, 2, 4};
    qsizetype Reported = 0;
    TOrderToCartEvents Events;
    // Answers every question at once with the same value, so the import never waits for a user.
    Events.Ask = [](const QString &) { return 2; };
    Events.Report = [&](const QStringList &Lines) { Reported += Lines.size(); };
    // Held open for the whole run, as the running program holds the local database.
    auto Holder = NewOrdersQuery();
    Holder->SetSQL(QStringLiteral("select 1"));
    Holder->Eof();
    Holder->Close();
    for (auto _ : State) {
        // Set back for each run, because the check below expects exactly one reported line per
        // line of the sheet.
        Reported = 0;
        if (!RunOrderToCart(Job, Events) || Reported != LineCount)
            State.SkipWithError("the import did not go through");
        State.PauseTiming();
        double Qty = 0, Amount = 0;
        GetCartTotals(CartOrder, Qty, Amount);
        // A cart with a quantity of 1 for each product would total exactly 10000. The sheet's
        // quantities go up to 50 and total far more, so this shows that they were really taken
        // over.
        if (Qty <= LineCount)
            State.SkipWithError("the cart does not hold the sheet's quantities");
        // Empties the cart outside the measured time, so that every run starts from the same
        // state.
        ClearOrderProducts(CartOrder);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * LineCount);
}

} // namespace

// No iteration count is given, so the library repeats each benchmark until the timing is steady
// enough. Each loop therefore has to leave the databases as it found them.
BENCHMARK(BM_RawXlsxRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdapterXlsxRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadAndInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdapterReadAndInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CartImport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
