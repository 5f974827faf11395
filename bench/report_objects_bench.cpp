// Cross-tabs and bar codes of reports.
// - A cross-tab over 100 000 demo products, sections × manufacturers with the sum of prices in each cell, gathered by
//   the report layer from its template expressions, against a hand-written loop that sums the same cells from the
//   same rows of the same data set.
// - The delivered order form with 1 000 lines prepared with a Code 128 bar code on every line, against the same form
//   without bar codes; and the same two written to PDF, every page drawn.
#include "DemoCatalogContent.h"
#include "WidgetBenchmarkMain.h"

#include "extensions/reportcrosstab.h"
#include "extensions/reportdata.h"
#include "extensions/reportengine.h"
#include "extensions/reportpdf.h"
#include "extensions/reportscope.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

// The demo catalog's first Count products: section name, manufacturer name and price.
std::unique_ptr<TReportMemoryDataSet> Products(int Count)
{
    QHash<int, QString> sections;
    for (const TDemoCategory &category : DemoCategories())
        sections.insert(category.Id, category.Name);
    auto products = std::make_unique<TReportMemoryDataSet>(QStringLiteral("qProducts"));
    products->SetFields({{QStringLiteral("FCATEGORY"), TTemplateFieldKind::Text},
                         {QStringLiteral("FMANUFACTURER"), TTemplateFieldKind::Text},
                         {QStringLiteral("FPRICE"), TTemplateFieldKind::Float}});
    // Ids run from 1 to Count, so the rows come out the same for both cross-tab benchmarks.
    for (int id = 1; id <= Count; ++id) {
        const TDemoProduct product = MakeDemoProduct(id);
        products->AppendRow(
            {sections.value(product.CategoryId), DemoManufacturers().value(product.ManufacturerId - 1), product.Price});
    }
    products->Open();
    return products;
}

void BM_CrossTabThroughReportLayer(benchmark::State &State)
{
    // Made before the loop, so generating the rows is not timed. It is owned here and names gets
    // only a plain pointer, so it has to live as long as names does.
    auto products = Products(int(State.range(0)));
    auto spec = std::make_shared<TCrossTabSpec>();
    spec->DataSets = {QStringLiteral("qProducts")};
    // The expressions write the field names in lower case while the data set declares them in
    // upper case, so this relies on a lookup that ignores case.
    spec->Rows = std::make_shared<TReportExpression>(QStringLiteral("qProducts.\"fcategory\""));
    spec->Columns = std::make_shared<TReportExpression>(QStringLiteral("qProducts.\"fmanufacturer\""));
    spec->Value = std::make_shared<TReportExpression>(QStringLiteral("qProducts.\"fprice\""));
    const TFunctions functions;
    TReportNames names({}, QDateTime::currentDateTime(), functions);
    names.AddDataSet(products.get());
    for (auto _ : State) {
        // A new table for every iteration, so that the sums start from nothing; the specification
        // with its three expressions is shared by all of them.
        TCrossTab table(spec);
        table.Gather(names);
        benchmark::DoNotOptimize(table.GrandTotalText());
        // Rows times columns, so combinations without products count too. The conversion to double
        // comes first, which keeps the product from overflowing an int.
        State.counters["cells"] = double(table.RowCount()) * table.ColumnCount();
    }
}

// Reads its values through the same data set by field name, so that cost is in both figures and
// the difference lies in evaluating the expressions and keeping the table.
void BM_CrossTabHandWrittenLoop(benchmark::State &State)
{
    auto products = Products(int(State.range(0)));
    const QString category = QStringLiteral("FCATEGORY"), manufacturer = QStringLiteral("FMANUFACTURER"),
                  price = QStringLiteral("FPRICE");
    for (auto _ : State) {
        QHash<QString, int> rows, columns;
        QHash<quint64, double> cells;
        // The previous iteration left the data set at its end, so it has to be rewound before each
        // pass.
        for (products->First(); !products->Eof(); products->Next()) {
            const QString row = products->GetValue(category).toString();
            const QString column = products->GetValue(manufacturer).toString();
            const double value = products->GetValue(price).toDouble();
            // Names are numbered in order of first appearance. An unknown name gives -1 and is
            // inserted with the map's size before the insertion: with two names present, the third
            // gets index 2. Known names keep their number.
            const int r = rows.value(row, -1) >= 0 ? rows.value(row) : int(rows.insert(row, int(rows.size())).value());
            const int c = columns.value(column, -1) >= 0 ? columns.value(column)
                                                         : int(columns.insert(column, int(columns.size())).value());
            // Row and column share one key, the row in the upper 32 bits: row 2, column 3 gives 2
            // * 4294967296 + 3 = 8589934595. A cell met for the first time starts at 0.
            cells[quint64(r) << 32 | quint32(c)] += value;
        }
        double total = 0;
        for (const double cell : cells)
            total += cell;
        benchmark::DoNotOptimize(total);
        State.counters["cells"] = double(rows.size()) * columns.size();
    }
}

// The order form with Lines lines; with bar codes, each line's article as Code 128 under it.
class TOrderForm
{
public:
    // Does all the preparation once: fills both data sets, reads the template, changes it if asked
    // and loads it into the report. Benchmarks that use the form therefore time only what they do
    // with the finished report.
    TOrderForm(int Lines, bool BarCodes)
        : FOrder(std::make_unique<TReportMemoryDataSet>(QStringLiteral("qOrder"))),
          FLines(std::make_unique<TReportMemoryDataSet>(QStringLiteral("qProduct")))
    {
        FOrder->SetFields({{QStringLiteral("ORDER_NUMBER"), TTemplateFieldKind::Text},
                           {QStringLiteral("ORDER_DATE"), TTemplateFieldKind::Text},
                           {QStringLiteral("CUSTOMER_NAME"), TTemplateFieldKind::Text},
                           {QStringLiteral("STATE_NAME"), TTemplateFieldKind::Text},
                           {QStringLiteral("AMOUNT"), TTemplateFieldKind::Float},
                           {QStringLiteral("QTY"), TTemplateFieldKind::Float}});
        FLines->SetFields({{QStringLiteral("FNUMBER"), TTemplateFieldKind::Text},
                           {QStringLiteral("FNAME"), TTemplateFieldKind::Text},
                           {QStringLiteral("FQTY"), TTemplateFieldKind::Float},
                           {QStringLiteral("FPRICE"), TTemplateFieldKind::Float},
                           {QStringLiteral("FAMOUNT"), TTemplateFieldKind::Float}});
        double amount = 0;
        for (int line = 1; line <= Lines; ++line) {
            const TDemoProduct product = MakeDemoProduct(line);
            FLines->AppendRow(
                {product.Number, product.Name, double(1 + line % 5), product.Price, product.Price * (1 + line % 5)});
            amount += product.Price * (1 + line % 5);
        }
        FOrder->AppendRow({QStringLiteral("3-10"), QStringLiteral("05.03.2024"), QStringLiteral("Пётр Сидоров"),
                           QStringLiteral("Отправлен"), amount, double(Lines)});
        QFile file(QStringLiteral(CATALOG_SOURCE_DIR "/reports/order.fr3"));
        file.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(file.readAll());
        // Works on the template's text and matches this cell literally. If the cell is written
        // differently in order.fr3, nothing is replaced and the benchmarks with and without bar
        // codes measure the same form. The number stays in the cell, with the bar code on a new
        // line below it.
        if (BarCodes)
            text.replace(QStringLiteral("<td>[qProduct.\"fnumber\"]</td>"),
                         QStringLiteral("<td>[qProduct.\"fnumber\"]<br><!--#barcode type=code128 "
                                        "value=[qProduct.\"fnumber\"] width=28 height=7 text=no--></td>"));
        // A fixed time instead of the current one, so the prepared form does not depend on when
        // the benchmark runs.
        FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
        for (const char *name : {"company_addr", "company_phone", "company_email", "company_www", "company_bos_name"})
            FReport.SetVariable(QLatin1String(name), QString());
        FReport.SetVariable(QStringLiteral("company_name"), QStringLiteral("ООО «Вельмора»"));
        FReport.SetVariable(QStringLiteral("currency_suffix"), QStringLiteral(" р."));
        FReport.AddDataSet(FOrder.get());
        FReport.AddDataSet(FLines.get());
        // Loaded from text rather than from the file, since the template may have been changed in
        // memory above.
        FReport.LoadFromText(text, QStringLiteral("order.fr3"));
    }

    TReport &Report() { return FReport; }

private:
    // The report holds plain pointers to both data sets. They are declared before it so that they
    // are destroyed after it; keep this order.
    std::unique_ptr<TReportMemoryDataSet> FOrder;
    std::unique_ptr<TReportMemoryDataSet> FLines;
    TReport FReport;
};

// The common body of the four order form benchmarks. The form is built before the loop, and the
// same report is prepared anew in each iteration. The difference between two runs that differ only
// in BarCodes is the cost of the bar codes, and between two that differ only in Pdf the cost of
// writing the file.
void OrderForm(benchmark::State &State, bool BarCodes, bool Pdf)
{
    TOrderForm form(int(State.range(0)), BarCodes);
    QTemporaryDir folder;
    for (auto _ : State) {
        auto prepared = form.Report().Prepare();
        // Each iteration writes over the same file, so the folder holds one PDF at most and
        // disappears with it at the end.
        if (Pdf)
            WriteReportPdf(*prepared, folder.filePath(QStringLiteral("order.pdf")));
        State.counters["pages"] = prepared->PageCount();
    }
}

void BM_OrderFormWithBarCodes(benchmark::State &State)
{
    OrderForm(State, true, false);
}

void BM_OrderFormWithoutBarCodes(benchmark::State &State)
{
    OrderForm(State, false, false);
}

void BM_OrderFormWithBarCodesToPdf(benchmark::State &State)
{
    OrderForm(State, true, true);
}

void BM_OrderFormWithoutBarCodesToPdf(benchmark::State &State)
{
    OrderForm(State, false, true);
}

// The argument is the number of products for the cross-tabs and the number of order lines for the
// forms. Both sides of a comparison need the same one.
BENCHMARK(BM_CrossTabThroughReportLayer)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossTabHandWrittenLoop)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderFormWithBarCodes)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderFormWithoutBarCodes)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderFormWithBarCodesToPdf)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderFormWithoutBarCodesToPdf)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
