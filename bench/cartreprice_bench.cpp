// Re-pricing a cart of 1 000 lines spread over the 100 000-product demo catalog, the demo customer logged in (group
// prices, fixed prices, a brand rule, the server's discount, the products' lowest and highest prices), through the
// cart frame's own entry (its catalog look-up and write query kept between calls). Baseline: the hand-written UPDATE
// of the same lines with the same values known in advance, in one transaction; also measured is one hand-written
// statement that computes the customer's prices from the catalog and writes them. Before measuring, the values all
// three write are compared in every price state. The customer's discount changes before every round, so that the
// lines get new values (those at a fixed price or with a chosen option keep theirs); in the second pair of
// measurements the catalog's prices move as well, written into the catalog by another connection, so that the
// look-up reads every product again. Ratios: the counters "ratio_to_baseline" (target for BM_RepriceCart: at most
// 1.5) and "ratio_to_statement".
#include "CoreBenchmarkMain.h"
#include "DemoCatalog.h"
#include "DemoCustomers.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uCustomerPricing.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrderReprice.h"
#include "core/uOrdersData.h"
#include "core/uSqliteHandle.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace
{

constexpr int CatalogProducts = 100000;
constexpr int LineCount = 1000;
constexpr int CartOrder = -1;

using TClock = std::chrono::steady_clock;

// The demo customer's prices, written by hand for its rules (tried in this order: the fixed price 149 for part or
// group 2 of class A, the brand's group price less 4 %, the fixed price 99 for part or group 3, the "vip" price less
// 5 in group 5, the "opt" price less 2 %), the discount ?2 unless a fixed price applied, the lowest and highest
// prices, rounded to ten-thousandths and then to cents, halves to even. A line with a chosen option keeps its price.
// The attribute text holds the product's columns that attributes 1-5 and 9-14 show, in attribute order.
// The steps that later ones read several times are materialized: SQLite would otherwise copy their expressions into
// every use, and the copies into the copies.
const char *const RepriceSteps = R"SQL(
WITH line AS (
  SELECT op._id AS id, op.fqty AS qty, op.foptions_id AS optid, op.fprice AS own, p.fprice AS base,
         p.fstate AS stock, p.fpricing AS info,
         substr(CASE WHEN p.fnumber <> '' THEN '~n1~t' || p.fnumber ELSE '' END ||
                CASE WHEN p.fname <> '' THEN '~n2~t' || p.fname ELSE '' END ||
                CASE WHEN p.fatt_str1 <> '' THEN '~n3~t' || p.fatt_str1 ELSE '' END ||
                CASE WHEN p.fatt_str2 <> '' THEN '~n4~t' || p.fatt_str2 ELSE '' END ||
                CASE WHEN p.fatt_str3 <> '' THEN '~n5~t' || p.fatt_str3 ELSE '' END ||
                '~n9~t' || CAST(p.fprice AS TEXT) || '~n10~t' || CAST(p.fprice2 AS TEXT) ||
                '~n11~t' || CAST(p.fstate AS TEXT) || '~n12~t' || CAST(p.fstate2 AS TEXT) ||
                '~n13~t' || CAST(p.fprice3 AS TEXT) || '~n14~t' || CAST(p.fstate3 AS TEXT), 3) AS attr
  FROM customer_order_product op JOIN cat.products p ON p._id = op.fproduct_id
  WHERE op.forder_id = ?1),
tag AS MATERIALIZED (
  SELECT *, instr(info, '<G>') > 0 AS hasg,
    ' ' || substr(info, instr(info, '<G>') + 3, instr(info, '</G>') - instr(info, '<G>') - 3) || ' ' AS g,
    substr(info, instr(info, '<PN>') + 4, instr(info, '</PN>') - instr(info, '<PN>') - 4) AS pn,
    ',' || substr(info, instr(info, '<GN>') + 4, instr(info, '</GN>') - instr(info, '<GN>') - 4) || ',' AS gn,
    substr(info, instr(info, '<BN>') + 4, instr(info, '</BN>') - instr(info, '<BN>') - 4) AS bn,
    substr(info, instr(info, '<CN>') + 4, instr(info, '</CN>') - instr(info, '<CN>') - 4) AS cn,
    CASE WHEN instr(info, '<MIN>') > 0 THEN CAST(substr(info, instr(info, '<MIN>') + 5,
      instr(info, '</MIN>') - instr(info, '<MIN>') - 5) AS REAL) ELSE 0.0 END AS lo,
    CASE WHEN instr(info, '<MAX>') > 0 THEN CAST(substr(info, instr(info, '<MAX>') + 5,
      instr(info, '</MAX>') - instr(info, '<MAX>') - 5) AS REAL) ELSE 0.0 END AS hi
  FROM line),
grp AS (
  SELECT *,
    CASE WHEN instr(g, ' opt=') > 0 THEN CAST(substr(g, instr(g, ' opt=') + 5,
      instr(substr(g, instr(g, ' opt=') + 5), ' ') - 1) AS REAL) ELSE 0.0 END AS opt,
    CASE WHEN instr(g, ' vip=') > 0 THEN CAST(substr(g, instr(g, ' vip=') + 5,
      instr(substr(g, instr(g, ' vip=') + 5), ' ') - 1) AS REAL) ELSE 0.0 END AS vip
  FROM tag),
rule AS MATERIALIZED (
  SELECT *, CASE
    WHEN NOT hasg THEN 0
    WHEN (pn = '2' OR instr(gn, ',2,') > 0) AND cn = 'A' THEN 5
    WHEN opt > 0 AND opt <= 1000000 AND bn = 'Офис-Лайн' THEN 4
    WHEN pn = '3' OR instr(gn, ',3,') > 0 THEN 3
    WHEN vip > 0 AND vip <= 1000000 AND (pn = '5' OR instr(gn, ',5,') > 0) AND vip - 5.0 <> 0 THEN 2
    WHEN opt > 0 AND opt <= 1000000 THEN 1
    ELSE 0 END AS r
  FROM grp),
priced AS (
  SELECT *, CASE r WHEN 5 THEN 149.0 WHEN 4 THEN opt * (1 + -4.0 / 100) WHEN 3 THEN 99.0
                   WHEN 2 THEN vip + -5.0 WHEN 1 THEN opt * (1 + -2.0 / 100) ELSE base END AS v0
  FROM rule),
discounted AS (
  SELECT *, CASE WHEN r IN (3, 5) THEN v0 ELSE v0 + ?2 * (v0 / 100) END AS v1 FROM priced),
limited AS MATERIALIZED (
  SELECT *, CASE WHEN hi <> 0 AND lv > hi THEN hi ELSE lv END AS v
  FROM (SELECT *, CASE WHEN lo <> 0 AND v1 < lo THEN lo ELSE v1 END AS lv FROM discounted)),
scaled AS (
  SELECT *, CASE WHEN abs(v * 10000.0 - CAST(v * 10000.0 AS INTEGER) - 0.5) < 0.001
                 THEN CAST(v * 10000.0 AS INTEGER) + CAST(v * 10000.0 AS INTEGER) % 2
                 ELSE CAST(round(v * 10000.0) AS INTEGER) END AS m4,
            CAST(round(qty * 10000.0) AS INTEGER) AS q4
  FROM limited),
cents AS MATERIALIZED (
  SELECT *, CASE WHEN optid > 0 THEN CAST(round(own * 10000.0) AS INTEGER)
                 ELSE (m4 / 100 + (m4 % 100 > 50 OR (m4 % 100 = 50 AND (m4 / 100) % 2 = 1))) * 100 END AS p4
  FROM scaled),
final AS (
  SELECT id, qty, stock, attr, p4 / 10000.0 AS price,
         (q4 * p4 / 10000 + ((q4 * p4) % 10000 * 2 > 10000 OR ((q4 * p4) % 10000 * 2 = 10000
                                                                AND (q4 * p4 / 10000) % 2 = 1))) / 10000.0 AS amount
  FROM cents)
)SQL";
const QByteArray PricesSql =
    QByteArray(RepriceSteps) + "SELECT id, qty, price, amount, stock, attr FROM final ORDER BY id";
const QByteArray BaselineSql = QByteArray(RepriceSteps) + R"SQL(
UPDATE customer_order_product SET fqty = final.qty, fprice = final.price, famount = final.amount,
  fstate = final.stock, fattrlist = final.attr
FROM final WHERE customer_order_product._id = final.id
)SQL";

// One planned cart line.
struct TPlannedLine {
    int ProductId = 0;
    double Qty = 0;
    int OptionId = 0;
    double OptionPrice = 0;
};

// A line's stored values, as compared between the sides and as the baseline writes them.
struct TStoredLine {
    int Id = 0;
    double Qty = 0, Price = 0, Amount = 0, State = 0;
    QString AttrList;
    bool operator==(const TStoredLine &) const = default;
};

TSqliteConnection OpenRaw(const QString &File)
{
    sqlite3 *opened = nullptr;
    sqlite3_open_v2(File.toUtf8().constData(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    TSqliteConnection db(opened);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void Exec(sqlite3 *Db, const QString &Sql)
{
    char *error = nullptr;
    if (sqlite3_exec(Db, Sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("cartreprice_bench: %s\n%s", error ? error : "?", qPrintable(Sql));
}

TSqliteStatement Prepare(sqlite3 *Db, const QByteArray &Sql)
{
    sqlite3_stmt *compiled = nullptr;
    const int result = sqlite3_prepare_v2(Db, Sql.constData(), int(Sql.size()), &compiled, nullptr);
    TSqliteStatement statement(compiled);
    if (result != SQLITE_OK)
        qFatal("cartreprice_bench: %s", sqlite3_errmsg(Db));
    return statement;
}

void Run(sqlite3 *Db, sqlite3_stmt *Statement)
{
    if (sqlite3_step(Statement) != SQLITE_DONE)
        qFatal("cartreprice_bench: %s", sqlite3_errmsg(Db));
    sqlite3_reset(Statement);
}

QString LinesText(const TStoredLine &Line)
{
    return QString("%1 %2 %3 %4 \"%5\"")
        .arg(Line.Qty, 0, 'g', 17)
        .arg(Line.Price, 0, 'g', 17)
        .arg(Line.Amount, 0, 'g', 17)
        .arg(Line.State)
        .arg(Line.AttrList);
}

// The price states: the server's discount (-3 % or -5 %) and the catalog's prices (as built, or moved: 0.5 more and
// other group prices).
constexpr int StateCount = 4;
constexpr double DiscountOf(int State)
{
    return State % 2 ? -5 : -3;
}
constexpr bool CatalogMovedIn(int State)
{
    return State >= 2;
}

struct TBench {
    QTemporaryDir Dir;
    std::vector<TPlannedLine> Plan;
    std::unique_ptr<TNativeQuerySqlite3> Holder; // the local database held open, as the running program holds it
    TSqliteConnection Catalog;                   // moves the catalog's prices
    TSqliteConnection Orders;                    // the baselines' connection, the catalog attached
    TSqliteStatement Move, Statement, Prices;
    std::vector<TStoredLine> Known[StateCount]; // the lines' values in each state, from the hand-written price query
    int State = -1;
    QString Error; // the sides disagree: nothing is measured
    int RuleLines = 0;
    double BaselineMs = 0, StatementMs = 0, StatementAfterCatalogChangeMs = 0;

    TBench()
    {
        InitAppEnv(Dir.path());
        BuildDemoCatalog(DataDir, TDemoCatalogOptions::DatabaseOnly(CatalogProducts));
        AppConst->LoadLocalConst();
        AppConst->LoadCatalogConst();
        const nlohmann::ordered_json customers = DemoCustomers()["customers"];
        nlohmann::ordered_json answer = nlohmann::ordered_json::object();
        answer["customer_id"] = "77";
        answer["customer"] = customers[0]["customer"];
        QString error;
        if (!StoreCustomerAnswer(answer, error))
            qFatal("cartreprice_bench: %s", qPrintable(error));
        const auto snapshot = CurrentPriceSnapshot();
        if (snapshot->Pricing().Rules().size() != 5 || snapshot->Discount() != 0 ||
            AppConst->PriceField().compare("fprice", Qt::CaseInsensitive) ||
            AppConst->StockField().compare("fstate", Qt::CaseInsensitive))
            qFatal("cartreprice_bench: the demo customer's rules, discount, price or stock column are not the ones the "
                   "baseline is written for");

        Catalog = OpenRaw(CatalogDBFile);
        PlanLines();
        // The prices the catalog's moves start from.
        Exec(Catalog, "CREATE TEMP TABLE bench_base (_id INTEGER PRIMARY KEY, fprice REAL, fpricing TEXT)");
        Exec(Catalog, "INSERT INTO bench_base SELECT _id, fprice, fpricing FROM products WHERE _id IN (SELECT "
                      "product_id FROM temp.bench_cart)");
        Move = Prepare(Catalog, "UPDATE products SET fprice = b.fprice + ?1, fpricing = CASE WHEN ?1 > 0 THEN "
                                "replace(b.fpricing, 'opt=', 'opt=1') ELSE b.fpricing END FROM temp.bench_base b "
                                "WHERE products._id = b._id");

        auto query = NewOrdersQuery();
        InTransaction(*query, [&] {
            for (const TPlannedLine &line : Plan)
                ExecStatement(*query,
                              "INSERT INTO customer_order_product (forder_id, fproduct_id, fqty, fprice, famount, "
                              "foptions_id, foptions) VALUES (?,?,?,?,?,?,?)",
                              {CartOrder, line.ProductId, line.Qty, line.OptionPrice, line.Qty * line.OptionPrice,
                               line.OptionId, line.OptionId ? QStringLiteral("Размер S") : QString()});
        });
        Holder = std::move(query);

        Orders = OpenRaw(OrdersDBFile);
        Exec(Orders, "ATTACH DATABASE '" + QString(CatalogDBFile).replace('\'', "''") + "' AS cat");
        Statement = Prepare(Orders, BaselineSql);
        sqlite3_bind_int(Statement, 1, CartOrder);
        Prices = Prepare(Orders, PricesSql);
        sqlite3_bind_int(Prices, 1, CartOrder);
        for (int state = 0; state < StateCount; ++state) {
            SetState(state);
            while (sqlite3_step(Prices) == SQLITE_ROW)
                Known[state].push_back(
                    {sqlite3_column_int(Prices, 0), sqlite3_column_double(Prices, 1), sqlite3_column_double(Prices, 2),
                     sqlite3_column_double(Prices, 3), sqlite3_column_double(Prices, 4),
                     QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Prices, 5)))});
            sqlite3_reset(Prices);
        }

        // The baselines are honest only when they write what the program writes: every state is compared, through
        // one look-up kept from state to state as the frame keeps its own (the discount moves from the first state to
        // the second and from the third to the fourth, the catalog from the second to the third).
        TCatalogPriceLookup lookup;
        for (int state = 0; state < StateCount && Error.isEmpty(); ++state)
            Compare(state, lookup);
        SetState(0);
    }

    // Every 100th product (every last digit of the id in turn, so that one line in ten has group prices), one line in
    // twenty a product with options, its first option chosen; whole quantities and halves.
    void PlanLines()
    {
        struct TOption {
            int ProductId, OptionId;
            double Price;
        };
        std::vector<TOption> options;
        {
            TNativeQuerySqlite3 query(CatalogDBFile);
            query.SetSQL("select product_id, option_id, price from product_options po where option_id=(select "
                         "min(option_id) from product_options where product_id=po.product_id) order by product_id");
            for (query.Open(); !query.Eof(); query.Next())
                options.push_back({query.AsInteger(0), query.AsInteger(1), query.AsFloat(2)});
        }
        size_t nextOption = 0;
        Exec(Catalog, "CREATE TEMP TABLE bench_cart (product_id INTEGER PRIMARY KEY)");
        for (int k = 1; k <= LineCount; ++k) {
            TPlannedLine line;
            line.ProductId = 100 * (k - 1) + 1 + k % 10;
            line.Qty = k % 7 + 1 + (k % 5 == 0 ? 0.5 : 0);
            line.OptionPrice = 1;
            if (k % 20 == 0 && nextOption < options.size()) {
                line.ProductId = options[nextOption].ProductId;
                line.OptionId = options[nextOption].OptionId;
                line.OptionPrice = options[nextOption].Price;
                ++nextOption;
            }
            Plan.push_back(line);
            Exec(Catalog, QString("INSERT OR IGNORE INTO bench_cart VALUES (%1)").arg(line.ProductId));
        }
    }

    // Moves the customer's discount and the catalog's prices into price state S.
    void SetState(int S)
    {
        if (State < 0 || CatalogMovedIn(S) != CatalogMovedIn(State)) {
            sqlite3_bind_double(Move, 1, CatalogMovedIn(S) ? 0.5 : 0.0);
            Run(Catalog, Move);
        }
        GetCustomer()->SetDiscountValue(DiscountOf(S));
        sqlite3_bind_double(Statement, 2, DiscountOf(S));
        sqlite3_bind_double(Prices, 2, DiscountOf(S));
        State = S;
    }

    // The hand-written UPDATE of every line with the values of the current state known in advance.
    void WriteKnown()
    {
        Exec(Orders, "BEGIN IMMEDIATE");
        TSqliteStatement update = Prepare(Orders, "UPDATE customer_order_product SET fqty=?, fprice=?, famount=?, "
                                                  "fstate=?, fattrlist=? where _id=?");
        for (const TStoredLine &line : Known[State]) {
            sqlite3_bind_double(update, 1, line.Qty);
            sqlite3_bind_double(update, 2, line.Price);
            sqlite3_bind_double(update, 3, line.Amount);
            sqlite3_bind_double(update, 4, line.State);
            const QByteArray attr = line.AttrList.toUtf8();
            sqlite3_bind_text(update, 5, attr.constData(), int(attr.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(update, 6, line.Id);
            Run(Orders, update);
        }
        Exec(Orders, "COMMIT");
    }

    // The lines as they were made: priced 1 (those with an option at the option's price), no stock, no attributes.
    void ResetLines()
    {
        Exec(Orders, "UPDATE customer_order_product SET fprice = CASE WHEN foptions_id > 0 THEN fprice ELSE 1 END, "
                     "famount = 0, fstate = -1, fattrlist = ''");
    }

    std::vector<TStoredLine> StoredLines()
    {
        std::vector<TStoredLine> lines;
        TNativeQuerySqlite3 query(OrdersDBFile);
        query.SetSQL("select _id, fqty, fprice, famount, fstate, fattrlist from customer_order_product where "
                     "forder_id=" +
                     QString::number(CartOrder) + " order by _id");
        for (query.Open(); !query.Eof(); query.Next())
            lines.push_back({query.AsInteger(0), query.AsFloat(1), query.AsFloat(2), query.AsFloat(3), query.AsFloat(4),
                             query.AsString(5)});
        return lines;
    }

    // The program's values in state S, re-priced through Lookup, against those of the hand-written statement and the
    // hand-written UPDATE.
    void Compare(int S, TCatalogPriceLookup &Lookup)
    {
        SetState(S);
        ResetLines();
        const std::vector<TOrderLine> lines = ReadOrderLines(CartOrder);
        Lookup.Reset(LineProductIds(lines));
        RepriceCartLines(lines, std::ref(Lookup), Holder.get());
        const std::vector<TStoredLine> program = StoredLines();
        ResetLines();
        Run(Orders, Statement);
        const std::vector<TStoredLine> statement = StoredLines();
        ResetLines();
        WriteKnown();
        const std::vector<TStoredLine> known = StoredLines();
        if (program.size() != size_t(LineCount) || statement.size() != program.size() ||
            known.size() != program.size()) {
            Error = QString("%1, %2 and %3 lines").arg(program.size()).arg(statement.size()).arg(known.size());
            return;
        }
        RuleLines = 0;
        for (size_t i = 0; i < program.size(); ++i) {
            if (!(program[i] == statement[i]) || !(program[i] == known[i])) {
                Error = QString("state %1, product %2: program %3, statement %4, update %5")
                            .arg(S)
                            .arg(Plan[i].ProductId)
                            .arg(LinesText(program[i]), LinesText(statement[i]), LinesText(known[i]));
                return;
            }
            if (Plan[i].OptionId == 0 && Plan[i].ProductId % 10 == 3)
                ++RuleLines;
        }
    }
};

TBench &Bench()
{
    static TBench instance;
    return instance;
}

bool Ready(benchmark::State &State)
{
    const TBench &B = Bench();
    if (B.Error.isEmpty())
        return true;
    State.SkipWithError(qPrintable("the sides write different values: " + B.Error));
    return false;
}

double MeanMs(TClock::duration Spent, const benchmark::State &State)
{
    return std::chrono::duration<double, std::milli>(Spent).count() / double(std::max<int64_t>(State.iterations(), 1));
}

// The state of round R: the discount changes every round; the catalog's prices too when CatalogMoves, else they stay
// as built.
int RoundState(int Round, bool CatalogMoves)
{
    return Round % 2 + (CatalogMoves && Round % 2 ? 2 : 0);
}

// Runs Body once per round in the next price state, after Before (not measured); the mean time of Body in
// milliseconds.
template <class Fn, class BeforeFn = void (*)()>
double MeasureRounds(
    benchmark::State &State, bool CatalogMoves, Fn Body, BeforeFn Before = [] {})
{
    TBench &B = Bench();
    TClock::duration spent{};
    int round = B.State;
    for (auto _ : State) {
        State.PauseTiming();
        B.SetState(RoundState(++round, CatalogMoves));
        Before();
        State.ResumeTiming();
        const auto start = TClock::now();
        Body();
        spent += TClock::now() - start;
    }
    return MeanMs(spent, State);
}

// The baseline: the hand-written UPDATE, compiled once per round as the program compiles its own, writes every
// line's values, known in advance, in one transaction.
void BM_HandWrittenUpdate(benchmark::State &State)
{
    if (!Ready(State))
        return;
    TBench &B = Bench();
    B.BaselineMs = MeasureRounds(State, false, [&B] { B.WriteKnown(); });
    State.counters["lines"] = LineCount;
    State.counters["rule_lines"] = B.RuleLines;
}
BENCHMARK(BM_HandWrittenUpdate)->Unit(benchmark::kMillisecond);

// One hand-written statement that computes the customer's prices from the catalog and writes every line.
void MeasureStatement(benchmark::State &State, bool CatalogMoves, double &Ms)
{
    if (!Ready(State))
        return;
    TBench &B = Bench();
    Ms = MeasureRounds(State, CatalogMoves, [&B] { Run(B.Orders, B.Statement); });
    State.counters["ratio_to_baseline"] = B.BaselineMs > 0 ? Ms / B.BaselineMs : 0;
}

void BM_HandWrittenRepriceStatement(benchmark::State &State)
{
    MeasureStatement(State, false, Bench().StatementMs);
}
BENCHMARK(BM_HandWrittenRepriceStatement)->Unit(benchmark::kMillisecond);

// The cart frame's re-pricing: its look-up reset to the lines' products, the lines re-priced and the changed ones
// written; the lines are then read again, as the frame's grid then holds them.
void MeasureReprice(benchmark::State &State, bool CatalogMoves, double StatementMs)
{
    if (!Ready(State))
        return;
    TBench &B = Bench();
    std::vector<TOrderLine> lines;
    // The frame keeps its catalog look-up and its write query.
    TCatalogPriceLookup lookup;
    bool written = true;
    const double ms = MeasureRounds(
        State, CatalogMoves,
        [&] {
            lookup.Reset(LineProductIds(lines));
            const TRepriceResult result = RepriceCartLines(lines, std::ref(lookup), B.Holder.get());
            written = written && result.Changed;
        },
        [&lines] { lines = ReadOrderLines(CartOrder); });
    if (!written)
        State.SkipWithError("a round wrote no line although the prices moved");
    State.counters["ratio_to_baseline"] = B.BaselineMs > 0 ? ms / B.BaselineMs : 0;
    State.counters["ratio_to_statement"] = StatementMs > 0 ? ms / StatementMs : 0;
}

void BM_RepriceCart(benchmark::State &State)
{
    MeasureReprice(State, false, Bench().StatementMs);
}
BENCHMARK(BM_RepriceCart)->Unit(benchmark::kMillisecond);

// The catalog's prices move too: every look-up reads the lines' products again from the changed file.
void BM_HandWrittenRepriceStatementAfterCatalogChange(benchmark::State &State)
{
    MeasureStatement(State, true, Bench().StatementAfterCatalogChangeMs);
}
BENCHMARK(BM_HandWrittenRepriceStatementAfterCatalogChange)->Unit(benchmark::kMillisecond);

void BM_RepriceCartAfterCatalogChange(benchmark::State &State)
{
    MeasureReprice(State, true, Bench().StatementAfterCatalogChangeMs);
}
BENCHMARK(BM_RepriceCartAfterCatalogChange)->Unit(benchmark::kMillisecond);

// Re-pricing when no price moved, as at every load of the cart: the look-up alone, nothing is written.
void BM_RepriceCartUnchanged(benchmark::State &State)
{
    if (!Ready(State))
        return;
    TBench &B = Bench();
    std::vector<TOrderLine> lines = ReadOrderLines(CartOrder);
    TCatalogPriceLookup lookup;
    lookup.Reset(LineProductIds(lines));
    RepriceCartLines(lines, std::ref(lookup), B.Holder.get());
    lines = ReadOrderLines(CartOrder);
    for (auto _ : State) {
        lookup.Reset(LineProductIds(lines));
        const TRepriceResult result = RepriceCartLines(lines, std::ref(lookup), B.Holder.get());
        benchmark::DoNotOptimize(result.NewTotal);
        if (result.Changed)
            State.SkipWithError("lines were written although no price moved");
    }
}
BENCHMARK(BM_RepriceCartUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunCoreBenchmarks(argc, argv);
}
