// A price list by category as PDF: our report layer (the delivered price-list template expanded over data sets,
// paged with header and footer, written through QPdfWriter) against writing the same rows as one HTML text into
// QTextDocument and printing it with QPdfWriter directly. Products are the demo catalog's names and prices.
#include "DemoCatalogContent.h"

#include "extensions/reportdata.h"
#include "extensions/reportengine.h"
#include "extensions/reportpdf.h"

#include <QApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <map>

namespace
{

struct TPriceRow {
    QString Number;
    QString Name;
    QString Manufacturer;
    double Price;
};

struct TPriceSection {
    int Id;
    QString Name;
    std::vector<TPriceRow> Rows;
};

// The demo catalog's first Count products, grouped by their category in the tree's order.
const std::vector<TPriceSection> &Sections(int Count)
{
    // Keeps each size's sections for the whole run, so both benchmarks share one list per Count
    // and generating the products falls outside their timed loops. A std::map does not move its
    // entries when another Count is added, so references handed out earlier stay valid.
    static std::map<int, std::vector<TPriceSection>> cache;
    auto found = cache.find(Count);
    if (found != cache.end())
        return found->second;
    std::map<int, std::vector<TPriceRow>> byCategory;
    for (int id = 1; id <= Count; ++id) {
        const TDemoProduct product = MakeDemoProduct(id);
        // Manufacturer ids count from 1 while the name list counts from 0: id 1 takes entry 0. A
        // missing entry gives an empty name.
        byCategory[product.CategoryId].push_back(
            {product.Number, product.Name, DemoManufacturers().value(product.ManufacturerId - 1), product.Price});
    }
    std::vector<TPriceSection> sections;
    for (const TDemoCategory &category : DemoCategories()) {
        // Categories are taken in the order of DemoCategories(), not of the map's ids, and one
        // without products gets no section. The rows are moved out, so each category id should
        // occur once in that list.
        auto rows = byCategory.find(category.Id);
        if (rows != byCategory.end())
            sections.push_back({category.Id, category.Name, std::move(rows->second)});
    }
    return cache.emplace(Count, std::move(sections)).first->second;
}

// The report's two data sets: the sections, and their products re-filled by the sections' move hook.
class TPriceData
{
public:
    // Keeps a reference to the sections, which must outlive this object. The hook below captures
    // this, so the object must stay where it was built and not be copied or moved.
    explicit TPriceData(const std::vector<TPriceSection> &Sections)
        : FSections(Sections), FTree(QStringLiteral("qCategoryTree")), FProducts(QStringLiteral("qProducts"))
    {
        FTree.SetFields({{QStringLiteral("FID"), TTemplateFieldKind::Integer},
                         {QStringLiteral("FPATHNAME"), TTemplateFieldKind::Text}});
        // One tree row per section in the same order, so that the tree's position can serve
        // directly as the index into FSections in the hook.
        for (const TPriceSection &section : Sections)
            FTree.AppendRow({qint64(section.Id), section.Name});
        FTree.MoveHook = [this] {
            FProducts.SetFields({{QStringLiteral("FNUMBER"), TTemplateFieldKind::Text},
                                 {QStringLiteral("FNAME"), TTemplateFieldKind::Text},
                                 {QStringLiteral("FMANUFACTURER"), TTemplateFieldKind::Text},
                                 {QStringLiteral("FPRICECALC"), TTemplateFieldKind::Float}});
            // With an empty tree, or past its last row, there is no section to index, so no
            // products are appended.
            if (!FTree.Eof() && FTree.RecordCount() > 0)
                for (const TPriceRow &row : FSections[FTree.Position()].Rows)
                    FProducts.AppendRow({row.Number, row.Name, row.Manufacturer, row.Price});
            FProducts.Open();
        };
    }

    TReportDataSet *Tree() { return &FTree; }
    TReportDataSet *Products() { return &FProducts; }

private:
    const std::vector<TPriceSection> &FSections;
    TReportMemoryDataSet FTree;
    TReportMemoryDataSet FProducts;
};

void BM_PriceListThroughReportLayer(benchmark::State &State)
{
    // Fetched before the loop, so the timing covers filling the data sets, loading the template,
    // preparing the pages and writing the PDF, but not making up the products.
    const auto &sections = Sections(int(State.range(0)));
    QTemporaryDir folder;
    for (auto _ : State) {
        // Declared before the report, which receives plain pointers to its data sets: locals are
        // destroyed in reverse order, so the data outlives the report.
        TPriceData data(sections);
        TReport report;
        report.SetVariable(QStringLiteral("catalog_title"), QStringLiteral("Демо каталог товаров"));
        report.SetVariable(QStringLiteral("company_name"), QStringLiteral("ООО «Вельмора»"));
        report.SetVariable(QStringLiteral("company_phone"), QStringLiteral("+7 495 000-00-00"));
        report.SetVariable(QStringLiteral("currency_suffix"), QStringLiteral(" р."));
        report.AddDataSet(data.Tree());
        report.AddDataSet(data.Products());
        report.LoadFromFile(QStringLiteral(CATALOG_SOURCE_DIR "/reports/catalog/price.fr3"));
        auto prepared = report.Prepare();
        WriteReportPdf(*prepared, folder.filePath(QStringLiteral("price.pdf")));
        State.counters["pages"] = prepared->PageCount();
    }
}

void BM_PriceListThroughQTextDocument(benchmark::State &State)
{
    const auto &sections = Sections(int(State.range(0)));
    QTemporaryDir folder;
    for (auto _ : State) {
        // The same markup and style as the template.
        QString html = QStringLiteral(
            "<html><head><style>body { font-family: 'Liberation Sans'; font-size: 8pt; } h3 { font-size: 10pt; "
            "margin-top: 10px; margin-bottom: 4px; } th { background-color: #e8e8e8; }</style></head><body>");
        // Building the markup is part of the measured time, as filling the data sets is in the
        // other benchmark.
        for (const TPriceSection &section : sections) {
            // Only %1 is replaced here. The percent signs of the widths are followed by a quote,
            // not a digit, so arg() leaves them as they are.
            html += QStringLiteral("<h3>%1</h3><table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
                                   "<thead><tr><th width=\"16%\">Артикул</th><th>Наименование</th>"
                                   "<th width=\"18%\">Производитель</th><th width=\"13%\">Цена, р.</th></tr></thead>")
                        .arg(section.Name.toHtmlEscaped());
            // All four values go into one arg() call, which fills them in a single pass, so a
            // product name containing %3 is not taken for a place marker. Names are escaped so
            // that < or & stays text, and a price of 12.5 is printed as 12.50.
            for (const TPriceRow &row : section.Rows)
                html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td></tr>")
                            .arg(row.Number.toHtmlEscaped(), row.Name.toHtmlEscaped(), row.Manufacturer.toHtmlEscaped(),
                                 QString::number(row.Price, 'f', 2));
            html += QStringLiteral("</table>");
        }
        html += QStringLiteral("</body></html>");
        QTextDocument document;
        document.setHtml(html);
        QPdfWriter writer(folder.filePath(QStringLiteral("direct.pdf")));
        // Has to be set before printing so that the first page already has the report layer's
        // default layout.
        writer.setPageLayout(DefaultReportPageLayout());
        document.print(&writer);
        State.counters["pages"] = document.pageCount();
    }
}

// The argument is the number of products. Each size runs exactly once, so a time is a single
// measurement rather than an average.
BENCHMARK(BM_PriceListThroughReportLayer)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PriceListThroughQTextDocument)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin when constructed. A platform
    // given by the caller is kept; if none or an empty one is set, offscreen lets the benchmark
    // run without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
