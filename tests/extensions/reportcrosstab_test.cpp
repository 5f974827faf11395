// Cross-tabs of report templates: a small known data set gives known cells and totals for sums and counts in every
// order, nested data sets are gathered row by row, a long cross-tab continues on further pages with its heading row
// repeated, a wide one in column blocks on pages of their own, and bad cross-tabs are refused with their line.
#include "TestPrint.h"
#include "support/ReportTestData.h"

#include "extensions/reportengine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace
{

// The sheet cells of a prepared report as rows of texts.
std::vector<QStringList> Grid(TPreparedReport &Report)
{
    // Cells are placed by their own Row and Col, so the sheet may leave gaps; a missing place
    // reads as an empty text.
    std::vector<QStringList> rows;
    for (const TReportSheetCell &cell : Report.SheetCells()) {
        if (int(rows.size()) <= cell.Row)
            rows.resize(std::size_t(cell.Row) + 1);
        QStringList &row = rows[std::size_t(cell.Row)];
        // Pads up to and including Col: a first cell at Col 2 makes the row three texts long
        // before the last one is set.
        while (row.size() <= cell.Col)
            row << QString();
        row[cell.Col] = cell.Text;
    }
    // Trailing empty texts are cut, so an expected row may be shorter than its heading: {"Хлеб",
    // "3.00"} matches a row whose last column is blank. Blanks before a filled cell stay, because
    // they show the column.
    for (QStringList &row : rows)
        while (!row.isEmpty() && row.back().isEmpty())
            row.removeLast();
    return rows;
}

// The texts painted on a page, joined by blanks.
QString PageText(TPreparedReport &Report, int Page)
{
    QStringList texts;
    for (const TPageItem &item : Report.Page(Page).Items)
        if (item.Kind == TPageItemKind::Text)
            texts << item.Text;
    return texts.join(u' ');
}

// The report gets a bare pointer while FProducts keeps ownership. Assigning a new data set to
// FProducts destroys the old one, so a test that does this must call ClearDataSets and AddDataSet
// before it prepares again.
class CrossTab : public testing::Test
{
protected:
    CrossTab()
    {
        FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
        // The rows are unsorted and uneven on purpose. Молоко with Ромашка occurs twice (10 + 20.5
        // = 30.5), some pairs never occur and must give blank cells, and Ромашка comes first here
        // though Зорька sorts before it, which tells first-seen order from sorted order.
        FProducts =
            MakeDataSet(QStringLiteral("qProducts"),
                        {QStringLiteral("fcategory"), QStringLiteral("fmanufacturer"), QStringLiteral("fprice")},
                        {{QStringLiteral("Молоко"), QStringLiteral("Ромашка"), 10.0},
                         {QStringLiteral("Сыр"), QStringLiteral("Зорька"), 100.25},
                         {QStringLiteral("Молоко"), QStringLiteral("Зорька"), 5.0},
                         {QStringLiteral("Хлеб"), QStringLiteral("Ромашка"), 3.0},
                         {QStringLiteral("Молоко"), QStringLiteral("Ромашка"), 20.5}});
        FReport.AddDataSet(FProducts.get());
    }

    std::unique_ptr<TPreparedReport> Prepare(const QString &Body)
    {
        FReport.LoadFromText(
            QStringLiteral("<html><head><title>Сводка</title></head><body>\n%1\n</body></html>").arg(Body),
            FFolder.filePath(QStringLiteral("cross.fr3")));
        return FReport.Prepare();
    }

    // Runs loading and preparing together, so a cross-tab refused at either stage gives its
    // message here.
    QString Failure(const QString &Body)
    {
        return ReportFailure([&] { Prepare(Body); });
    }

    QTemporaryDir FFolder;
    TReport FReport;
    std::unique_ptr<TReportMemoryDataSet> FProducts;
};

TEST_F(CrossTab, SumsAndCountsOfAKnownDataSetInEveryOrder)
{
    // The cases share the data set, rows and columns; %1 takes the options that differ.
    const QString marker = QStringLiteral(
        "<!--#crosstab data=qProducts rows=[qProducts.\"fcategory\"] columns=[qProducts.\"fmanufacturer\"] %1-->");
    // With fprice the cells are sums, with function=count they are numbers of records: Молоко
    // gives 5 + 30.5 = 35.5 in one and 1 + 2 = 3 in the other. columnsort=none keeps the order of
    // first appearance, so Ромашка leads. Without corner= the first heading is empty, and
    // rowheader=no drops the first column but keeps the totals row, now without its label.
    const struct {
        const char *Options;
        std::vector<QStringList> Expected;
    } cases[] = {
        {"value=[qProducts.\"fprice\"] corner='Категория'",
         {{"Категория", "Зорька", "Ромашка", "Итого"},
          {"Молоко", "5", "30.5", "35.5"},
          {"Сыр", "100.25", "", "100.25"},
          {"Хлеб", "", "3", "3"},
          {"Итого", "105.25", "33.5", "138.75"}}},
        {"function=count",
         {{"", "Зорька", "Ромашка", "Итого"},
          {"Молоко", "1", "2", "3"},
          {"Сыр", "1", "", "1"},
          {"Хлеб", "", "1", "1"},
          {"Итого", "2", "3", "5"}}},
        {"function=count rowsort=desc columnsort=none total='Всего'",
         {{"", "Ромашка", "Зорька", "Всего"},
          {"Хлеб", "1", "", "1"},
          {"Сыр", "", "1", "1"},
          {"Молоко", "2", "1", "3"},
          {"Всего", "3", "2", "5"}}},
        {"value=[qProducts.\"fprice\"] format='#,##0.00' rowtotals=no columntotals=no columnsort=none",
         {{"", "Ромашка", "Зорька"}, {"Молоко", "30.50", "5.00"}, {"Сыр", "", "100.25"}, {"Хлеб", "3.00"}}},
        {"value=[qProducts.\"fprice\"] rowheader=no",
         {{"Зорька", "Ромашка", "Итого"},
          {"5", "30.5", "35.5"},
          {"100.25", "", "100.25"},
          {"", "3", "3"},
          {"105.25", "33.5", "138.75"}}},
    };
    for (const auto &c : cases) {
        // The template is loaded anew into the same report for each case, while the data set
        // registered by the fixture stays.
        auto prepared = Prepare(marker.arg(QString::fromUtf8(c.Options)));
        EXPECT_EQ(Grid(*prepared), c.Expected) << c.Options;
    }
}

TEST_F(CrossTab, NestedDataSetsAreGatheredForEveryRowOfTheOuterOne)
{
    // The catalog report's way: the section data set refills the products for each section.
    auto sections = MakeDataSet(QStringLiteral("qCategoryTree"), {QStringLiteral("fid"), QStringLiteral("fpathname")},
                                {{qint64(1), QStringLiteral("Бакалея / Крупы")},
                                 {qint64(2), QStringLiteral("Пусто")},
                                 {qint64(3), QStringLiteral("Бакалея / Мука")}});
    auto products = std::make_unique<TReportMemoryDataSet>(QStringLiteral("qSection"));
    // The hook refills the same inner object, so the pointer given to the report below stays
    // valid. Section 1 gets Увелка, Макфа, Макфа, section 3 gets Увелка, Макфа, and section 2 gets
    // nothing.
    sections->MoveHook = [&] {
        products->SetFields({{QStringLiteral("FMANUFACTURER"), TTemplateFieldKind::Text}});
        // Past the last section there is no row to read, so id becomes 0 and the products are left
        // empty.
        const qint64 id = sections->Eof() ? 0 : sections->GetValue(QStringLiteral("FID")).toLongLong();
        for (int i = 0; i < (id == 1 ? 3 : id == 3 ? 2 : 0); ++i)
            products->AppendRow({i == 0 ? QStringLiteral("Увелка") : QStringLiteral("Макфа")});
        products->Open();
    };
    FReport.AddDataSet(sections.get());
    FReport.AddDataSet(products.get());
    auto prepared =
        Prepare(QStringLiteral("<!--#crosstab data=qCategoryTree/qSection rows=[qCategoryTree.\"fpathname\"] "
                               "columns=[qSection.\"fmanufacturer\"] function=count-->"));
    // Пусто has no products and therefore no row at all, not a row of blanks. The field names
    // differ in case between the data sets and the template, and must still match.
    const std::vector<QStringList> expected = {{"", "Макфа", "Увелка", "Итого"},
                                               {"Бакалея / Крупы", "2", "1", "3"},
                                               {"Бакалея / Мука", "1", "1", "2"},
                                               {"Итого", "3", "2", "5"}};
    EXPECT_EQ(Grid(*prepared), expected);
}

TEST_F(CrossTab, ALongCrossTabRepeatsItsHeadingOnEveryPageAndAWideOneGoesOnInColumnBlocks)
{
    // 150 rows × 30 manufacturers with long names: several pages down and several column blocks across.
    std::vector<std::vector<QVariant>> rows;
    // The step 1 + r % 3 leaves holes: row 0 fills all 30 columns, row 1 every second one, row 2
    // every third. Numbers are padded with zeros so that sorting as text gives the numeric order.
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 30; c += 1 + r % 3)
            rows.push_back({QStringLiteral("Товар %1").arg(r, 3, 10, QLatin1Char('0')),
                            QStringLiteral("Производитель %1").arg(c, 2, 10, QLatin1Char('0')), qint64(1)});
    FProducts = MakeDataSet(QStringLiteral("qProducts"),
                            {QStringLiteral("fname"), QStringLiteral("fmanufacturer"), QStringLiteral("fqty")}, rows);
    FReport.ClearDataSets();
    FReport.AddDataSet(FProducts.get());
    auto prepared = Prepare(QStringLiteral("<!--#crosstab data=qProducts rows=[qProducts.\"fname\"] "
                                           "columns=[qProducts.\"fmanufacturer\"] value=[qProducts.\"fqty\"]-->"));
    const int pages = prepared->PageCount();
    // Every column heading stands in exactly one block, each block starting on a page of its own; the row headings
    // and the heading row are on every page; the totals column comes once, after the last manufacturer.
    std::map<int, int> headings;
    int blocks = 0;
    int totalsPage = -1;
    for (int page = 0; page < pages; ++page) {
        const QString text = PageText(*prepared, page);
        // Товар 000 sorts first, so it stands only at the top of a block; pages that continue the
        // block begin with later rows. Its presence therefore marks a new block.
        const bool newBlock = text.contains(QStringLiteral("Товар 000"));
        blocks += newBlock ? 1 : 0;
        EXPECT_TRUE(text.contains(QStringLiteral("Производитель"))) << "page " << page + 1;
        // Headings are counted on the first page of a block only, since the repeated heading rows
        // of its further pages would raise the counts.
        for (int c = 0; c < 30; ++c)
            if (newBlock && text.contains(QStringLiteral("Производитель %1").arg(c, 2, 10, QLatin1Char('0'))))
                ++headings[c];
        // The totals row is labelled Итого too, but it comes after the last goods. Next to Товар
        // 000 the word can only be the heading of the totals column.
        if (text.contains(QStringLiteral("Итого")) && text.contains(QStringLiteral("Товар 000")))
            totalsPage = page;
    }
    // More than one block proves the split across. The map must hold 30 keys, each counted once: a
    // lost column would lower the size, a repeated one would raise its count.
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(int(headings.size()), 30);
    for (const auto &[column, count] : headings)
        EXPECT_EQ(count, 1) << column;
    // Page 0 belongs to the first block, so the totals column must not stand there.
    EXPECT_GT(totalsPage, 0);
    EXPECT_TRUE(PageText(*prepared, pages - 1).contains(QStringLiteral("Производитель 29")));
    EXPECT_GT(pages, blocks) << "the rows continue on further pages";
}

TEST_F(CrossTab, NoColumnBlockReachesPastThePrintableWidth)
{
    // Manufacturers' names of many lengths, so that some block fills its page to within a few pixels.
    for (int variant = 0; variant < 12; ++variant) {
        std::vector<std::vector<QVariant>> rows;
        // The number of added letters is (c * 7 + variant * 5) % 13, from 0 to 12: variant 0 gives
        // 0, 7, 1, 8 and so on. Each variant shifts this pattern, so the blocks break at different
        // widths.
        for (int c = 0; c < 40; ++c)
            rows.push_back(
                {QStringLiteral("Товар"),
                 QStringLiteral("Завод %1 %2").arg(c).arg(QString((c * 7 + variant * 5) % 13, QLatin1Char('w'))),
                 qint64(c)});
        FProducts =
            MakeDataSet(QStringLiteral("qProducts"),
                        {QStringLiteral("fname"), QStringLiteral("fmanufacturer"), QStringLiteral("fqty")}, rows);
        FReport.ClearDataSets();
        FReport.AddDataSet(FProducts.get());
        // columnsort=none keeps the columns in the order of c, and with it the planned run of
        // widths.
        auto prepared = Prepare(QStringLiteral("<!--#crosstab data=qProducts rows=[qProducts.\"fname\"] "
                                               "columns=[qProducts.\"fmanufacturer\"] value=[qProducts.\"fqty\"] "
                                               "columnsort=none-->"));
        // Nothing of any page, borders included, reaches past the printable width.
        const double width = prepared->PageLayout().paintRect(QPageLayout::Point).width() * 96 / 72;
        for (int page = 0; page < prepared->PageCount(); ++page)
            for (const TPageItem &item : prepared->Page(page).Items) {
                // A shape is measured by its path, other items by their rectangle. The half unit
                // added below allows for rounding.
                const QRectF extent = item.Kind == TPageItemKind::Shape ? item.Path->boundingRect() : item.Rect;
                EXPECT_LE(extent.right(), width + 0.5) << "variant " << variant << ", page " << page + 1;
            }
    }
}

TEST_F(CrossTab, BadCrossTabsAreRefusedWithTheirLine)
{
    // Each pair holds a template body and a part of its message. The constants [1] and [2] are
    // valid headings, so that only the tested mistake can fail. Leaving out value= is refused
    // unless function=count, because a sum needs something to add.
    const std::pair<const char *, const char *> cases[] = {
        {"<!--#crosstab data=qProducts rows=[qProducts.\"fcategory\"] columns=[qProducts.\"fmanufacturer\"] "
         "value=[qProducts.\"fcategory\"]-->",
         "перекрёстная таблица суммирует только числа: Значение «Молоко» не является числом"},
        {"<!--#crosstab data=qMissing rows=[1] columns=[2] function=count-->", "нет набора данных «qMissing»"},
        {"<!--#crosstab data=qProducts columns=[2] function=count-->", "нужны data=, rows=, columns="},
        {"<!--#crosstab data=qProducts rows=[1] columns=[2]-->", "нужны data=, rows=, columns="},
        {"<!--#crosstab data=qProducts rows=[1] columns=[2] function=avg-->", "значение «avg» не подходит"},
        {"<!--#band qProducts--><!--#crosstab data=qProducts rows=[1] columns=[2] function=count--><!--#end-->",
         "стоит в полосе набора данных «qProducts»"},
        {"<!--#pagefooter--><!--#crosstab data=qProducts rows=[1] columns=[2] function=count--><!--#end-->",
         "не может стоять в колонтитуле"},
        {"<!--#crosstab data=qProducts rows=[Page] columns=[2] function=count-->", "читаются только в колонтитулах"},
    };
    for (const auto &[body, said] : cases) {
        const QString message = Failure(QString::fromUtf8(body));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Шаблон «cross.fr3», строка 2: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(said))) << body << " -> " << message.toStdString();
    }
    // Past the column limit the cross-tab stops with a message instead of growing.
    std::vector<std::vector<QVariant>> rows;
    // The <= makes one distinct value more than MaxColumns, the smallest data that must be
    // refused.
    for (int c = 0; c <= TCrossTab::MaxColumns; ++c)
        rows.push_back({qint64(c)});
    FProducts = MakeDataSet(QStringLiteral("qProducts"), {QStringLiteral("fid")}, rows);
    FReport.ClearDataSets();
    FReport.AddDataSet(FProducts.get());
    const QString tooWide = Failure(QStringLiteral("<!--#crosstab data=qProducts rows=[1] columns=[qProducts.\"fid\"] "
                                                   "function=count-->"));
    EXPECT_TRUE(tooWide.contains(QStringLiteral("в перекрёстной таблице больше 2000 столбцов")))
        << tooWide.toStdString();
}

} // namespace
