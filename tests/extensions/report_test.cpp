// Reports from templates: bands over data sets with master and detail, conditions, escaping, page headers and
// footers on every page, and the messages of bad templates.
#include "TestFiles.h"
#include "support/ReportTestData.h"

#include "extensions/reportengine.h"
#include "extensions/reportpictures.h"
#include "extensions/reportvalue.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Wraps a template's body into a whole document. Its title is the report's name and also shows up
// when Plain() is used on a full page.
QString Page(const QString &Body, const QString &Head = QString())
{
    // Both texts go into one arg() call, so a "%1" inside the head or the body is not taken for a
    // place to fill.
    return QStringLiteral("<html><head><title>Тест</title>%1</head><body>%2</body></html>").arg(Head, Body);
}

// The text of HTML without tags and character references, blanks simplified.
QString Plain(QString Html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Tags are removed before the character references are resolved. The other way round
    // "&lt;1%&gt;" would become "<1%>" and be stripped as a tag. The blank put in for each tag
    // keeps neighbouring cells apart.
    return HtmlUnescape(Html.replace(tag, QStringLiteral(" "))).simplified();
}

// Fixture with a master set of three categories and a detail set of products that is filled again
// for each category. The second category has no products, so an empty detail band is covered as
// well.
class Report : public testing::Test
{
protected:
    Report()
    {
        // A fixed time makes the printed date predictable: 05.03.2024.
        FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
        FCategories = MakeDataSet(QStringLiteral("qCategoryTree"), {QStringLiteral("fid"), QStringLiteral("fname")},
                                  {{qint64(1), QStringLiteral("Молоко")},
                                   {qint64(2), QStringLiteral("Пусто")},
                                   {qint64(3), QStringLiteral("Сыр")}});
        FProducts = std::make_unique<TReportMemoryDataSet>(QStringLiteral("qProducts"));
        // The detail follows its master through the master's move hook, as the report module does it.
        FCategories->MoveHook = [this] {
            // Past the last category the key is 0, which matches no branch below and leaves the
            // detail empty. The field is named "fid" and asked for as "FID", so names ignore case.
            const qint64 category = FCategories->Eof() ? 0 : FCategories->GetValue(QStringLiteral("FID")).toLongLong();
            // The fields are set anew on each move before rows are added, so the products of one
            // category do not pile up on those of the next.
            FProducts->SetFields({{QStringLiteral("FNAME"), TTemplateFieldKind::Text},
                                  {QStringLiteral("FPRICE"), TTemplateFieldKind::Float}});
            if (category == 1) {
                FProducts->AppendRow({QStringLiteral("Молоко 3,2%"), 89.9});
                FProducts->AppendRow({QStringLiteral("Кефир <1%> & ряженка"), 75.0});
            } else if (category == 3)
                FProducts->AppendRow({QStringLiteral("Сыр\nтвёрдый"), 650.0});
            // Opened only after the rows of the current category are in.
            FProducts->Open();
        };
        // The report is given plain pointers; the fixture keeps the ownership of both sets.
        FReport.AddDataSet(FCategories.get());
        FReport.AddDataSet(FProducts.get());
        FReport.SetVariable(QStringLiteral("catalog_title"), QStringLiteral("Демо каталог товаров"));
    }

    QString Body(const QString &Template)
    {
        // No file is written under this path: the text is handed over directly.
        FReport.LoadFromText(Page(Template), FFolder.filePath(QStringLiteral("test.fr3")));
        return FReport.Prepare()->BodyHtml();
    }

    // The message of a template that fails to load or to prepare; empty when it did not fail.
    QString Failure(const QString &Text)
    {
        // Loading and preparing both run inside the guarded call, so a message from either step is
        // returned.
        return ReportFailure([&] {
            FReport.LoadFromText(Text, FFolder.filePath(QStringLiteral("bad.fr3")));
            FReport.Prepare();
        });
    }

    QTemporaryDir FFolder;
    TReport FReport;
    std::unique_ptr<TReportMemoryDataSet> FCategories;
    std::unique_ptr<TReportMemoryDataSet> FProducts;
};

TEST_F(Report, BandsRepeatOverMasterAndDetailRows)
{
    // The outer band prints Line# and the inner one Line. Both count from 1, and the inner count
    // begins again for each category, so the only cheese is number 1.
    const QString body = Body(QStringLiteral("<!--#band qCategoryTree--><h2>[Line#]. [qCategoryTree.\"fname\"]</h2>"
                                             "<!--#band qProducts--><p>[Line]) [qProducts.\"FNAME\"]: "
                                             "[FormatFloat('0.00', qProducts.\"fprice\")]</p><!--#end--><!--#end-->"));
    // 89.9 is printed as 89.90 by the format. The line break in the cheese's name became a <br>,
    // which Plain() turns into a blank.
    EXPECT_EQ(Plain(body), QStringLiteral("1. Молоко 1) Молоко 3,2%: 89.90 2) Кефир <1%> & ряженка: 75.00 "
                                          "2. Пусто 3. Сыр 1) Сыр твёрдый: 650.00"));
}

TEST_F(Report, ValuesAreEscapedAndLineBreaksKeptOutsideTags)
{
    // The same field is put once into an attribute and once into the text, because a line break is
    // treated differently in the two: it stays as it is in the attribute and becomes <br> in the
    // text.
    const QString body = Body(QStringLiteral("<!--#band qCategoryTree--><!--#band qProducts-->"
                                             "<p title=\"[qProducts.\"fname\"]\">[qProducts.\"fname\"]</p>"
                                             "<!--#end--><!--#end-->"));
    EXPECT_TRUE(body.contains(QStringLiteral("<p title=\"Кефир &lt;1%&gt; &amp; ряженка\">Кефир &lt;1%&gt; &amp; "
                                             "ряженка</p>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<p title=\"Сыр\nтвёрдый\">Сыр<br>твёрдый</p>"))) << body.toStdString();
}

TEST_F(Report, AValueWithQuotesStaysInsideItsAttribute)
{
    // An apostrophe in a single-quoted attribute and a double quote in a double-quoted one must not end the attribute:
    // the element keeps one attribute whose value is the whole text.
    FCategories->MoveHook = [this] {
        FProducts->SetFields({{QStringLiteral("FNAME"), TTemplateFieldKind::Text}});
        FProducts->AppendRow({QStringLiteral("Д'Артаньян \"Люкс\" onclick=x")});
        FProducts->Open();
    };
    const QString body = Body(QStringLiteral("<!--#band qCategoryTree--><!--#if Line# = 1--><!--#band qProducts-->"
                                             "<p title='[qProducts.\"fname\"]' class=\"[qProducts.\"fname\"]\">x</p>"
                                             "<!--#end--><!--#end--><!--#end-->"));
    // Neither group can contain its own quote sign, so the pattern matches only if the quotes of
    // the value were escaped.
    static const QRegularExpression element(QStringLiteral("<p title='([^']*)' class=\"([^\"]*)\">x</p>"));
    const QRegularExpressionMatch match = element.match(body);
    ASSERT_TRUE(match.hasMatch()) << body.toStdString();
    EXPECT_EQ(HtmlUnescape(match.captured(1)), QStringLiteral("Д'Артаньян \"Люкс\" onclick=x"));
    EXPECT_EQ(HtmlUnescape(match.captured(2)), QStringLiteral("Д'Артаньян \"Люкс\" onclick=x"));
}

TEST_F(Report, ConditionsBracketsCommentsAndStylesPassThroughAsWritten)
{
    // Square brackets are left alone in styles and comments. In the text "[[" stands for a single
    // "[", so "[[1]" prints as "[1]" and is not evaluated.
    const QString body = Body(QStringLiteral("<style>td[align] { color: red }</style>"
                                             "<!-- [not an expression] --><p>[[1] [catalog_title]</p>"
                                             "<!--#band qCategoryTree--><!--#if qCategoryTree.\"fid\" <> 2-->"
                                             "[qCategoryTree.\"fname\"];<!--#else-->(нет)<!--#end--><!--#end-->"));
    EXPECT_TRUE(body.contains(QStringLiteral("td[align] { color: red }")));
    EXPECT_TRUE(body.contains(QStringLiteral("<!-- [not an expression] -->")));
    EXPECT_TRUE(body.contains(QStringLiteral("<p>[1] Демо каталог товаров</p>")));
    // Category 2 takes the else branch, while 1 and 3 print their names.
    EXPECT_TRUE(body.contains(QStringLiteral("Молоко;(нет)Сыр;"))) << body.toStdString();
}

TEST_F(Report, ReportNameComesFromTheTitle)
{
    FReport.LoadFromText(QStringLiteral("<html><head><title> Прайс-лист &laquo;опт&raquo; </title></head><body>"
                                        "</body></html>"),
                         QStringLiteral("price.fr3"));
    // The blanks around the title are trimmed and its character references resolved.
    EXPECT_EQ(FReport.ReportName(), QStringLiteral("Прайс-лист «опт»"));
    const QString file = FFolder.filePath(QStringLiteral("catalog/named.fr3"));
    ASSERT_TRUE(WriteFile(file, Page(QString()).toUtf8()));
    QString name;
    // Reads the name straight from the file, without loading it into a report.
    EXPECT_TRUE(TReportTemplate::ReadReportName(file, name));
    EXPECT_EQ(name, QStringLiteral("Тест"));
    // These bytes are not valid UTF-8 and the file has no title, so no name can be given.
    ASSERT_TRUE(WriteFile(file, QByteArray("\xCF\xF0\xE0\xE9\xF1 <html>")));
    EXPECT_FALSE(TReportTemplate::ReadReportName(file, name));
    FReport.Clear();
    // A report without a template still prepares as one empty page.
    EXPECT_EQ(FReport.Prepare()->PageCount(), 1);
}

TEST_F(Report, BadTemplatesAreReportedWithFileAndLine)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<body>\n<!--#bnad qProducts-->", "строка 2: неизвестная полоса «#bnad qProducts»"},
        {"<body>\n\n<!--#end-->", "строка 3: лишний маркер «#end»"},
        {"<body>\n<!--#band qCategoryTree-->\n<p>", "строка 2: маркер «#band qCategoryTree» не закрыт"},
        {"<body><!--#band-->", "нет имени набора данных"},
        {"<body><!--#band qProducts--><!--#pageheader--><!--#end--><!--#end-->", "стоит внутри другого маркера"},
        {"<body><!--#else-->", "маркер «#else» без «#if»"},
        {"<body><!--#if-->", "нет условия"},
        {"<body><!--#band qProducts", "не закрыт «-->»"},
        {"<body>\n\n\n<p>[1 +]</p>", "строка 4: Ошибка в выражении «1 +»: выражение оборвано"},
        {"<body><p>[catalog_title</p>", "скобка «[» не закрыта"},
        {"<body><img src=\"logo.png\">", "нет рисунка «logo.png»"},
        {"<body><img src=\"../outside.png\">", "нет рисунка «../outside.png»"},
        {"<body><img src=\"/etc/hostname\">", "нет рисунка «/etc/hostname»"},
        {"<body><img src=\"[catalog_title]\"", "тег <img> не закрыт"},
        {"<!--#band qProducts--><body>", "стоит вне <body>"},
        {"<body><!--#page size=B7-->", "неизвестный размер бумаги «B7»"},
        {"<body>\n<!--#band qOrders--><!--#end-->", "строка 2: нет набора данных «qOrders» для полосы"},
        {"<body><!--#band qProducts--><!--#band qproducts--><!--#end--><!--#end-->",
         "вложена в полосу того же набора данных"},
        {"<body><p>Страница [Page]</p>", "читаются только в колонтитулах"},
        {"<body><!--#pagefooter--><!--#if Page = 1-->x<!--#end--><!--#end-->", "а не в условии"},
        {"<body><!--#pagefooter-->[qCategoryTree.\"fname\" + Page]<!--#end-->", "не читает поля наборов данных"},
        {"<body><p>[qOrder.\"order_number\"]</p>", "нет набора данных «qOrder»"},
        {"<body><p>[1 / 0]</p>", "Ошибка в выражении «1 / 0»: деление на ноль"},
    };
    for (const auto &[text, expected] : cases) {
        const QString message = Failure(QString::fromUtf8(text));
        // The file name and a line number are required of each message, including those whose
        // expected fragment does not mention a line.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Шаблон «bad.fr3», строка ")))
            << text << " -> " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(expected))) << text << " -> " << message.toStdString();
    }
}

TEST_F(Report, DeepMarkersAndLongExpressionsNeitherCrashNorRecurse)
{
    const auto conditions = [](int Depth) {
        return QStringLiteral("<!--#if 1 = 1-->").repeated(Depth) + QStringLiteral("x") +
               QStringLiteral("<!--#end-->").repeated(Depth);
    };
    // 64 levels are the most that is allowed, and they must still give the content.
    EXPECT_EQ(Plain(Body(conditions(64))), QStringLiteral("x"));
    // One plus 299999 further ones is 300000. A long chain is not a nested one, so the limit on
    // depth does not apply and the sum must come out right.
    EXPECT_EQ(Plain(Body(QStringLiteral("[1") + QStringLiteral(" + 1").repeated(299999) + QStringLiteral("]"))),
              QStringLiteral("300000"));
    // One level too many, far too many, and far too many that are never closed. The last must be
    // reported for its depth, not for the missing end.
    for (const QString &text : {conditions(65), conditions(50000), QStringLiteral("<!--#if 1-->").repeated(50000)}) {
        const QString message = Failure(Page(text));
        // Brackets inside an expression have a limit of their own, checked after this loop: 7000
        // open ones go past 100 levels.
        EXPECT_TRUE(message.contains(QStringLiteral("маркеры «#band» и «#if» вложены глубже 64 уровней")))
            << message.left(200).toStdString();
    }
    EXPECT_TRUE(Failure(Page(QStringLiteral("[") + QStringLiteral("(").repeated(7000) + QStringLiteral("]")))
                    .contains(QStringLiteral("вложены глубже 100 уровней")));
}

TEST_F(Report, AValueIsLaidOutWholeUpToTheLimitAndCutWithAnEllipsisPastIt)
{
    // Qt lays a long unbroken line out in time that grows with its square: a 500 000-letter name took seconds.
    const QString atLimit(MaxLaidOutText, u'Ж');
    const QString huge(500000, u'Ж');
    FCategories->MoveHook = [&] {
        FProducts->SetFields({{QStringLiteral("FNAME"), TTemplateFieldKind::Text}});
        for (const QString &name : {atLimit, atLimit + u'Й', huge})
            FProducts->AppendRow({name});
        FProducts->Open();
    };
    // The condition on Line lets the products through for the first category only, so there are
    // three cells and not nine.
    const QString body = Body(QStringLiteral("<!--#band qCategoryTree--><!--#if Line = 1--><table>"
                                             "<!--#band qProducts--><tr><td>[qProducts.\"fname\"]</td></tr>"
                                             "<!--#end--></table><!--#end--><!--#end-->"));
    // The piece before the first cell is dropped. What remains starts with a cell's text, which
    // runs up to the next "<".
    const QStringList cells = body.split(QStringLiteral("<td>")).mid(1);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].section(u'<', 0, 0), atLimit);
    // The ellipsis counts towards the limit: one letter fewer than the limit is kept, and the
    // result is exactly as long as the limit.
    EXPECT_EQ(cells[1].section(u'<', 0, 0), atLimit.left(MaxLaidOutText - 1) + QStringLiteral("…"));
    EXPECT_EQ(cells[2].section(u'<', 0, 0), atLimit.left(MaxLaidOutText - 1) + QStringLiteral("…"));
}

TEST_F(Report, FilesThatAreNoTemplatesAreRefusedWithAClearMessage)
{
    const QString old = FFolder.filePath(QStringLiteral("old.fr3"));
    // The name ends like a template's, so it is the content that has to give the file away.
    ASSERT_TRUE(WriteFile(old, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.9\">")));
    try {
        FReport.LoadFromFile(old);
        FAIL() << "an old report file was read";
    } catch (const EReportError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("не является шаблоном отчёта")));
    }
    try {
        FReport.LoadFromFile(FFolder.filePath(QStringLiteral("missing.fr3")));
        FAIL() << "a missing file was read";
    } catch (const EReportError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("не читается")));
    }
    // Neither failed load leaves a report name behind.
    EXPECT_EQ(FReport.ReportName(), QString());
}

TEST_F(Report, HeaderAndFooterShowEachPageNumberAndEveryRowLandsOnOnePage)
{
    std::vector<std::vector<QVariant>> rows;
    // The numbers are padded to three digits, so all 300 names are equally long.
    for (int i = 1; i <= 300; ++i)
        rows.push_back({QStringLiteral("Товар %1").arg(i, 3, 10, QLatin1Char('0'))});
    auto products = MakeDataSet(QStringLiteral("qList"), {QStringLiteral("fname")}, rows);
    FReport.AddDataSet(products.get());
    FReport.LoadFromText(Page(QStringLiteral("<!--#pageheader--><p>[catalog_title] — [Date]</p><!--#end-->"
                                             "<!--#pagefooter--><p>Страница [Page] из [TotalPages]</p><!--#end-->"
                                             "<table><!--#band qList--><tr><td>[qList.\"fname\"]</td></tr>"
                                             "<!--#end--></table>")),
                         FFolder.filePath(QStringLiteral("list.fr3")));
    const auto prepared = FReport.Prepare();
    const int pages = prepared->PageCount();
    // With more than three pages there are pages in the middle too, and the header and footer are
    // checked on those as well as on the first and last.
    ASSERT_GT(pages, 3);
    for (int i = 0; i < pages; ++i) {
        // The header is a whole document, so its title "Тест" comes before the header's own text.
        EXPECT_EQ(Plain(prepared->HeaderHtml(i)), QStringLiteral("Тест Демо каталог товаров — 05.03.2024"));
        EXPECT_EQ(Plain(prepared->FooterHtml(i)), QStringLiteral("Тест Страница %1 из %2").arg(i + 1).arg(pages));
    }
    // Landscape paper holds fewer rows per page, so the same report takes more pages.
    prepared->SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                        QPageLayout::Millimeter));
    EXPECT_GT(prepared->PageCount(), pages);
    // The total in the footer follows the new layout; a number kept from the first layout would
    // not match.
    EXPECT_TRUE(prepared->FooterHtml(0).contains(QStringLiteral("из %1").arg(prepared->PageCount())));
}

TEST_F(Report, PageSettingsOfTheTemplate)
{
    // The page marker stands in the head here, before the body.
    FReport.LoadFromText(QStringLiteral("<html><head><!--#page size=A5 orientation=landscape margins=5,10,15,20-->"
                                        "</head><body></body></html>"),
                         QStringLiteral("a5.fr3"));
    const QPageLayout layout = FReport.Prepare()->PageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    // The four margins are in millimetres in the order left, top, right, bottom, as QMarginsF has
    // them.
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(5, 10, 15, 20));
}

TEST_F(Report, HeaderTallerThanThePageIsRefused)
{
    // Two lines of 400 pt need some 800 pt, while A4 paper is about 842 pt high before its
    // margins.
    FReport.LoadFromText(Page(QStringLiteral("<!--#pageheader--><div style=\"font-size: 400pt\">A<br>B</div>"
                                             "<!--#end-->")),
                         QStringLiteral("tall.fr3"));
    // Loading succeeds, since the header's height is known only once it is laid out. Preparing
    // then raises, because such a header leaves no room for the body.
    EXPECT_THROW(FReport.Prepare(), EReportError);
}

} // namespace
