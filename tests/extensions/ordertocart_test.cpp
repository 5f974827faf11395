// Tests of filling a cart from a spreadsheet or a local order: the rows read from files (skipped lines, the run of
// incomplete rows, files made by other programs, damaged files), the questions and their answers, lines of products
// with options left alone, result lines, and the worker's messages to its window.
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uFloatText.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "extensions/uOrderToCartRun.h"
#include "extensions/uOrderToCartThread.h"
#include "platform/uExceptions.h"
#include "support/SheetFiles.h"

#include "TestWait.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The order id under which the cart's lines are stored, in the same table as the lines of ordinary
// orders.
constexpr int Cart = -1;
// The values a question handler returns for the three buttons.
constexpr int Yes = 6, No = 7, Cancel = 2;

// SetUp builds a small catalog of five products in a temporary folder. Tests then fill the cart
// through Import (from a file) or Copy (from an order), both of which end in Run, and compare the
// stored lines, the questions asked and the result lines. Questions and Results grow over the
// whole test, so loops that check them clear them first.
class OrderToCartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        InitAppEnv(Dir.path());
        AppConst->LoadLocalConst();
        Exec(CatalogDBFile,
             {"CREATE TABLE products (_id INTEGER PRIMARY KEY, fnumber TEXT, fname TEXT, fidmanufacturer INTEGER "
              "DEFAULT 1, fprice REAL, fstate INTEGER DEFAULT 1, fimages TEXT DEFAULT '', fpricing TEXT DEFAULT '')",
              "CREATE TABLE products_descr (product_id INTEGER, fattrlist TEXT DEFAULT '')",
              "CREATE TABLE manufacturer (_id INTEGER PRIMARY KEY, fname TEXT)",
              "CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, fname TEXT, ffieldname TEXT, ffieldtype INTEGER, "
              "fdatatype INTEGER)",
              "CREATE TABLE const (_id INTEGER PRIMARY KEY, fvalue TEXT)",
              "CREATE TABLE currency (_id INTEGER PRIMARY KEY, fname TEXT, fcode TEXT, fsymbol_righ TEXT, "
              "fdecimal_place INTEGER, fstatus INTEGER, fvalue REAL)",
              "INSERT INTO manufacturer VALUES (1, 'Завод')",
              "INSERT INTO products (_id, fnumber, fname, fprice, fimages) VALUES (1, 'A-001', 'Болт М6', 12.5, "
              "'a1.jpg|0'), (2, 'A-002', 'Гайка <М6>', 0.1, ''), (3, '001234', 'Шайба', 3, ''), "
              "(4, 'B-1', 'Бумага', 40, '')",
              // Product 5 has no manufacturer row: the catalog does not offer it.
              "INSERT INTO products (_id, fnumber, fname, fprice, fidmanufacturer) VALUES (5, 'X-1', 'Сирота', 1, 9)",
              "INSERT INTO products_descr SELECT _id, '1~t' || fname FROM products",
              "INSERT INTO attrsetup VALUES (1, 'Название', 'fname', 0, -1)"});
        // Runs only after Exec has created the catalog tables, since it loads values from that
        // catalog.
        AppConst->LoadCatalogConst();
        AppConst->SetStockField("fstate");
        AppConst->SetPriceField("FPRICE");
    }

    // Statements run in the given order on one query object; the descriptions, for instance, are
    // selected from products inserted just before.
    static void Exec(const QString &File, const QStringList &Statements)
    {
        TNativeQuerySqlite3 Query(File);
        for (const QString &Statement : Statements) {
            Query.SetSQL(Statement);
            Query.ExecSQL();
        }
    }

    // The cart's lines as "number|qty|options id", in the order they were added.
    static QStringList Lines(int OrderId = Cart)
    {
        TNativeQuerySqlite3 Query(OrdersDBFile);
        Query.SetSQL(QString("select fnumber, fqty, foptions_id from customer_order_product where forder_id=%1 "
                             "order by _id")
                         .arg(OrderId));
        QStringList Rows;
        // Quantities are written with a point and without trailing zeros, so 3 gives "3" and 1.5
        // gives "1.5" whatever the locale.
        for (Query.Open(); !Query.Eof(); Query.Next())
            Rows << Query.AsString(0) + "|" + FloatToStrDot(Query.AsFloat(1)) + "|" + Query.AsString(2);
        return Rows;
    }

    static QString Exec1(const QString &Sql)
    {
        TNativeQuerySqlite3 Query(OrdersDBFile);
        Query.SetSQL(Sql);
        // Gives the first column of the first row, or an empty string when there is no row.
        return Query.Eof() ? QString() : Query.AsString(0);
    }

    static void AddLine(int OrderId, int ProductId, const QString &Number, double Qty, int OptionsId = 0)
    {
        // The stored name is "Товар " plus the number and not the catalog's name, so a test can
        // see which of the two a message used. An OptionsId of 0 stands for a line without
        // options.
        AddProductToCart(false, ProductId, OrderId, Number, "", "Товар " + Number, "", "", "", OptionsId,
                         OptionsId ? "Цвет: синий" : "", 1, 1, 1, Qty, 0);
    }

    QString WriteCsv(const QByteArray &Text)
    {
        // Every call overwrites the same file, so a path returned earlier then leads to the newer
        // text.
        const QString Name = Dir.filePath("cart.csv");
        EXPECT_TRUE(WriteFile(Name, Text));
        return Name;
    }

    // Runs a job, answering the questions in turn (Cancel once they run out); the questions and result lines are
    // kept.
    bool Run(const TOrderToCartJob &Job, QList<int> Answers = {})
    {
        // The handlers refer to locals and to the by-value Answers, which is enough because
        // RunOrderToCart has finished with them when it returns. Using up the answers does not
        // change the caller's list.
        TOrderToCartEvents Events;
        Events.Ask = [&](const QString &Question) {
            Questions << Question;
            return Answers.isEmpty() ? Cancel : Answers.takeFirst();
        };
        Events.Report = [&](const QStringList &Lines) { Results << Lines; };
        return RunOrderToCart(Job, Events);
    }

    // The columns are given as lines to skip, number column and quantity column, with columns
    // counted from 1. The default {1, 1, 2} skips a caption line and reads the number from the
    // first column and the quantity from the second.
    bool Import(const QString &File, const TCartImportColumns &Columns = {1, 1, 2}, QList<int> Answers = {})
    {
        TOrderToCartJob Job;
        Job.CartOrderId = Cart;
        Job.FileName = File;
        Job.Columns = Columns;
        return Run(Job, Answers);
    }

    // No file name is set, so the rows come from the lines of SourceOrderId.
    bool Copy(int SourceOrderId, QList<int> Answers = {})
    {
        TOrderToCartJob Job;
        Job.SourceOrderId = SourceOrderId;
        Job.CartOrderId = Cart;
        return Run(Job, Answers);
    }

    static QString Added(const QString &Number, const QString &Name, const QString &Qty)
    {
        // All three texts go into a single arg call, so a % sequence inside a product name is not
        // taken for a placeholder.
        return QString("В корзину добавлен товар № «%1», «%2» в количестве «%3» штук").arg(Number, Name, Qty);
    }

    // A file row carries no product name, so Name stays empty for imports; a copied order line has
    // one.
    static QString Missing(const QString &Number, const QString &Name = QString())
    {
        return QString("[Ошибка]: Товар № «%1», «%2» не скопирован. Отсутствует в каталоге!").arg(Number, Name);
    }

    QTemporaryDir Dir;
    QStringList Questions;
    QStringList Results;
};

TEST_F(OrderToCartTest, CaptionLineIsSkippedOrLookedUpAsANumber)
{
    // The second number is quoted and its quantity has a decimal comma, so both ways of writing
    // are read in each case.
    const QString File = WriteCsv("Артикул;Кол-во\r\nA-001;3\r\n\"A-002\";1,5\r\n");
    struct {
        int SkipLine;
        QStringList Results;
    } Cases[] = {
        {1, {Added("A-001", "Болт М6", "3.00"), Added("A-002", "Гайка <М6>", "1.50")}},
        {0, {Missing("Артикул"), Added("A-001", "Болт М6", "3.00"), Added("A-002", "Гайка <М6>", "1.50")}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.SkipLine);
        // Without this the second pass would find goods in the cart and ask about them.
        ClearOrderProducts(Cart);
        Results.clear();
        EXPECT_TRUE(Import(File, {C.SkipLine, 1, 2}));
        EXPECT_EQ(Results, C.Results);
        EXPECT_EQ(Lines(), QStringList({"A-001|3|0", "A-002|1.5|0"}));
        EXPECT_TRUE(Questions.isEmpty());
    }
    // The line carries what the catalog knows of the product.
    EXPECT_EQ(Exec1("select fname || '|' || fimages || '|' || fprice || '|' || famount || '|' || fattrlist || '|' "
                    "|| fminorder from customer_order_product where fnumber='A-001'"),
              "Болт М6|a1.jpg|0|12.5|37.5|1~tБолт М6|1.0");
}

TEST_F(OrderToCartTest, ElevenIncompleteRowsEndTheFileTenDoNot)
{
    for (const int Gap : {10, 11}) {
        SCOPED_TRACE(Gap);
        ClearOrderProducts(Cart);
        // Rows with only one of the two texts are incomplete too.
        QByteArray Rows = "A-001;1\r\n";
        // Goes round an empty row, a row with only a quantity and a row with only a number. Ten
        // such rows in a run are passed over; the eleventh ends the reading.
        for (int N = 0; N < Gap; ++N)
            Rows += N % 3 == 0 ? "\r\n" : N % 3 == 1 ? ";7\r\n" : "B-1;\r\n";
        // This row reaches the cart only if reading went on past the gap.
        Rows += "B-1;4\r\n";
        EXPECT_TRUE(Import(WriteCsv(Rows), {0, 1, 2}));
        EXPECT_EQ(Lines(), Gap == 10 ? QStringList({"A-001|1|0", "B-1|4|0"}) : QStringList({"A-001|1|0"}));
    }
}

TEST_F(OrderToCartTest, ProductTwiceInTheFileAsksBeforeAddingToIt)
{
    const QString File = WriteCsv("A-001;2\r\nB-1;1\r\nA-001;3\r\n");
    // For the repeated A-001, Yes gives 2 + 3 = 5 and No keeps 2. Cancel makes the run return
    // false, but the lines written before it stay in the cart.
    struct {
        QList<int> Answers;
        bool Completed;
        QStringList Lines;
    } Cases[] = {
        {{Yes}, true, {"A-001|5|0", "B-1|1|0"}},
        {{No}, true, {"A-001|2|0", "B-1|1|0"}},
        {{Cancel}, false, {"A-001|2|0", "B-1|1|0"}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Answers.first());
        ClearOrderProducts(Cart);
        Questions.clear();
        Results.clear();
        EXPECT_EQ(Import(File, {0, 1, 2}, C.Answers), C.Completed);
        EXPECT_EQ(Lines(), C.Lines);
        EXPECT_EQ(Questions, QStringList("Товар «Болт М6» уже содержится в корзине в количестве «2.00» штук. Добавить "
                                         "еще «3.00» штук."));
        // The lines written before the question were reported before it was asked.
        EXPECT_EQ(Results.mid(0, 2), QStringList({Added("A-001", "Болт М6", "2.00"), Added("B-1", "Бумага", "1.00")}));
        // Only Yes produces a third result line; declining the addition is not reported.
        EXPECT_EQ(Results.size(), C.Answers.first() == Yes ? 3 : 2);
    }
}

TEST_F(OrderToCartTest, CartWithGoodsIsClearedKeptOrLeftAlone)
{
    const QString File = WriteCsv("A-001;3\r\n");
    // The first answer is for emptying the cart and the second for adding to A-001. After Yes the
    // cart is empty, so there is no second question and B-1 is gone. After No the file's 3 may go
    // on top of the 2 already there.
    struct {
        QList<int> Answers;
        bool Completed;
        QStringList Lines;
    } Cases[] = {
        {{Yes}, true, {"A-001|3|0"}},
        // Kept, then the product already there gets the file's quantity on top.
        {{No, Yes}, true, {"A-001|5|0", "B-1|1|0"}},
        {{No, No}, true, {"A-001|2|0", "B-1|1|0"}},
        {{Cancel}, false, {"A-001|2|0", "B-1|1|0"}},
    };
    for (const auto &C : Cases) {
        ClearOrderProducts(Cart);
        AddLine(Cart, 1, "A-001", 2);
        AddLine(Cart, 4, "B-1", 1);
        Questions.clear();
        EXPECT_EQ(Import(File, {0, 1, 2}, C.Answers), C.Completed);
        EXPECT_EQ(Lines(), C.Lines);
        ASSERT_FALSE(Questions.isEmpty());
        EXPECT_EQ(Questions.first(), "Ваша корзина содержит товары!<br>Очистить содержимое корзины?");
    }
}

// The cart's line of a product with options is another line: it neither counts as the product being in the cart
// nor receives the file's quantity.
TEST_F(OrderToCartTest, LinesWithOptionsAreLeftAlone)
{
    AddLine(Cart, 1, "A-001", 5, 77);
    // Only one answer is given. A question about A-001 would get Cancel, and Import would return
    // false.
    EXPECT_TRUE(Import(WriteCsv("A-001;1\r\n"), {0, 1, 2}, {No}));
    EXPECT_EQ(Questions.size(), 1); // only whether to empty the cart
    EXPECT_EQ(Lines(), QStringList({"A-001|5|77", "A-001|1|0"}));
}

TEST_F(OrderToCartTest, QuantitiesAreReadWithEitherSeparatorAndTextIsReported)
{
    // The quantities are 2.5 with a comma, 0.25 with a point, a word, and 1e1, which is read as
    // 10. X-1 exists in products but has no manufacturer row, so it counts as missing. The word is
    // reported and does not stop the rows after it.
    const QString File = WriteCsv("A-001;2,5\r\nA-002;0.25\r\nB-1;пять\r\n001234;1e1\r\nX-1;1\r\n");
    EXPECT_TRUE(Import(File, {0, 1, 2}));
    EXPECT_EQ(Lines(), QStringList({"A-001|2.5|0", "A-002|0.25|0", "001234|10|0"}));
    EXPECT_EQ(Results.value(2), "[Ошибка]: Товар № «B-1» не скопирован. Количество «пять» не является числом!");
    EXPECT_EQ(Results.value(4), Missing("X-1"));
}

TEST_F(OrderToCartTest, RowsOfNoQuantityOrLessAddNothingAndReportNothing)
{
    // A-002 appears twice on purpose: its first row, with -1, must leave no line behind, or the
    // 0.01 row would ask before adding.
    const QString File = WriteCsv("A-001;0\r\nA-002;-1\r\n001234;0,00\r\nB-1;-0.01\r\nA-002;0.01\r\n");
    EXPECT_TRUE(Import(File, {0, 1, 2}));
    EXPECT_EQ(Lines(), QStringList({"A-002|0.01|0"}));
    EXPECT_EQ(Results, QStringList({Added("A-002", "Гайка <М6>", "0.01")}));
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(OrderToCartTest, ASheetOrOrderWithNothingToTakeAsksNothingAndChangesNothing)
{
    // With goods in the cart a question would be due, and the Yes supplied below would empty it.
    // The line surviving shows that the rows are checked before anything is asked.
    AddLine(Cart, 4, "B-1", 1);
    // Three ways to have no rows: no text at all, only the caption line that is skipped, and an
    // incomplete row left after the skipped one.
    for (const QByteArray &Text : {QByteArray(), QByteArray("Артикул;Кол-во\r\n"), QByteArray("A-001;\r\n;3\r\n")}) {
        SCOPED_TRACE(Text.toStdString());
        try {
            Import(WriteCsv(Text), {1, 1, 2}, {Yes});
            // Reached only if Import did not throw.
            ADD_FAILURE() << "an empty sheet went through";
        } catch (const Exception &E) {
            EXPECT_TRUE(E.Message().contains("«cart.csv» нет строк")) << E.Message().toStdString();
        }
        EXPECT_TRUE(Questions.isEmpty());
        EXPECT_EQ(Lines(), QStringList("B-1|1|0"));
    }
    // An order without lines.
    EXPECT_THROW(Copy(8, {Yes}), Exception);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Lines(), QStringList("B-1|1|0"));
}

TEST_F(OrderToCartTest, DamagedFilesChangeNothing)
{
    AddLine(Cart, 4, "B-1", 1);
    const QString Damaged = Dir.filePath("cart.xlsx");
    const QByteArray Good = ReadFile(SheetFixture("libreoffice-order.xlsx"));
    // A workbook of this type is a zip archive with its directory at the end, so the first half
    // alone cannot be opened normally.
    ASSERT_TRUE(WriteFile(Damaged, Good.left(Good.size() / 2)));
    // A cut file, an encrypted one and one that does not exist all have to fail before the cart is
    // touched, even though Yes is ready as an answer.
    for (const QString &File : {Damaged, SheetFixture("encrypted-order.xlsx"), Dir.filePath("missing.csv")}) {
        SCOPED_TRACE(File.toStdString());
        EXPECT_THROW(Import(File, {1, 1, 3}, {Yes}), Exception);
        EXPECT_TRUE(Questions.isEmpty());
        EXPECT_EQ(Lines(), QStringList("B-1|1|0"));
    }
}

// Workbooks saved by other programs: codes as text and as a zero-padded number, whole and fractional quantities,
// text in the quantity column, a merged total row and a cell far below; openpyxl stores a formula without its
// result, which is reported first.
TEST_F(OrderToCartTest, ImportsWorkbooksMadeByOtherPrograms)
{
    const QStringList Expected = {Added("A-001", "Болт М6", "10.00"), Added("A-002", "Гайка <М6>", "2.50"),
                                  "[Ошибка]: Товар № «001234» не скопирован. Количество «пять» не является числом!"};
    for (const char *File :
         {"libreoffice-order.xlsx", "libreoffice-order.xls", "xlwt-order.xls", "openpyxl-order.xlsx"}) {
        SCOPED_TRACE(File);
        // For the openpyxl file the note on the formula in D6 comes first, so the expected lines
        // start at index 1 instead of 0.
        const bool Note = QString(File).startsWith("openpyxl");
        ClearOrderProducts(Cart);
        Results.clear();
        // In these workbooks the quantity stands in the third column.
        EXPECT_TRUE(Import(SheetFixture(File), {1, 1, 3}));
        EXPECT_EQ(Lines(), QStringList({"A-001|10|0", "A-002|2.5|0"}));
        EXPECT_EQ(Results.mid(Note ? 1 : 0), Expected);
        if (Note)
            EXPECT_TRUE(Results.value(0).contains("D6")) << Results.value(0).toStdString();
    }
}

TEST_F(OrderToCartTest, OrderIsCopiedWithoutQuestionsIntoAnEmptyCart)
{
    // The same product twice with different options: the second row finds the first one's line.
    AddLine(7, 1, "A-001", 2, 11);
    AddLine(7, 1, "A-001", 3, 12);
    AddLine(7, 5, "X-1", 1);
    AddLine(7, 4, "B-1", 4);
    // The cart starts empty, so the one Yes goes to the repeated A-001 and not to a question about
    // clearing.
    EXPECT_TRUE(Copy(7, {Yes}));
    EXPECT_EQ(Questions, QStringList("Товар «Болт М6» уже содержится в корзине в количестве «2.00» штук. Добавить "
                                     "еще «3.00» штук."));
    // The options 11 and 12 are not carried over: the copied line has options id 0, which is why
    // both source rows meet in it.
    EXPECT_EQ(Lines(), QStringList({"A-001|5|0", "B-1|4|0"}));
    // The second message gives the new total, 2 + 3 = 5.00, and not the amount added. X-1 is the
    // third line of the order but is reported last.
    EXPECT_EQ(Results, QStringList({Added("A-001", "Болт М6", "2.00"), Added("A-001", "Болт М6", "5.00"),
                                    Added("B-1", "Бумага", "4.00"), Missing("X-1", "Товар X-1")}));
    // Copying leaves the source order with all four of its lines.
    EXPECT_EQ(Lines(7).size(), 4);
}

TEST_F(OrderToCartTest, ManyRowsAreReportedInOrderAcrossCommits)
{
    QByteArray Text;
    // Rows 0 to 1006: the 504 even ones name an unknown product and the 503 odd ones add one A-001
    // each. Count / 2 rounds down to 503, which is also the final quantity.
    const int Count = 1007;
    for (int N = 0; N < Count; ++N)
        Text += N % 2 ? "A-001;1\r\n" : "NONE;1\r\n";
    // Every second row adds to the product already there: answered Yes each time.
    QList<int> Answers;
    // The first A-001 row asks nothing, so 502 of the 503 answers are used.
    for (int N = 0; N < Count / 2; ++N)
        Answers << Yes;
    EXPECT_TRUE(Import(WriteCsv(Text), {0, 1, 2}, Answers));
    EXPECT_EQ(Lines(), QStringList(QString("A-001|%1|0").arg(Count / 2)));
    ASSERT_EQ(Results.size(), Count);
    EXPECT_EQ(Results.last(), Missing("NONE"));
    // Row 1005 is the last A-001 row, so its message carries the full total of 503.00.
    EXPECT_EQ(Results[Count - 2], Added("A-001", "Болт М6", QString::number(Count / 2) + ".00"));
}

TEST_F(OrderToCartTest, WorkerAsksOnTheMainThreadAndReportsTheEnd)
{
    AddLine(Cart, 4, "B-1", 1);
    // The cases are a run that goes through, one cancelled at the question about clearing the
    // cart, and one whose file is missing. Stopped is true for both of the latter, and only the
    // failure text tells them apart.
    struct {
        QString File;
        int Answer;
        bool Stopped;
        QString Failure;
    } Cases[] = {
        {WriteCsv("A-001;2\r\n"), Yes, false, ""},
        {WriteCsv("A-001;2\r\n"), Cancel, true, ""},
        {Dir.filePath("missing.xlsx"), Yes, true, "missing.xlsx"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.File.toStdString());
        QObject Window;
        QStringList Seen;
        bool OnMainThread = true, Ended = false, Stopped = false;
        QString Failure;
        TOrderToCartJob Job;
        Job.CartOrderId = Cart;
        Job.FileName = C.File;
        Job.Columns = {0, 1, 2};
        // The handler refers to locals of this pass, so the wait below has to see the end message
        // before they go out of scope.
        TOrderToCartThread::Create(
            Job, &Window,
            [&](TOrderToCartThread &Thread) {
                // Once a message arrives on another thread the flag stays false, whatever the
                // later ones do.
                OnMainThread = OnMainThread && IsMainThread();
                Seen << QString::number(Thread.MessageKind);
                // The answer goes back through the thread object and has to be set before the
                // handler returns.
                if (Thread.MessageKind == TOrderToCartThread::mkQuestion)
                    Thread.Answer = C.Answer;
                if (Thread.MessageKind == TOrderToCartThread::mkFinished) {
                    Ended = true;
                    // Copied inside the handler, so the checks below do not need the thread object
                    // any more.
                    Stopped = Thread.Stopped;
                    Failure = Thread.MessageText;
                }
            },
            0);
        ASSERT_TRUE(WaitUntil([&] { return Ended; }));
        EXPECT_TRUE(OnMainThread);
        EXPECT_EQ(Stopped, C.Stopped);
        // Every text contains an empty one, so for the cases without a failure this comparison,
        // and not the next line, does the checking.
        EXPECT_EQ(Failure.isEmpty(), C.Failure.isEmpty());
        EXPECT_TRUE(Failure.contains(C.Failure)) << Failure.toStdString();
        // Kind 1 is the question and 3 the end. Kind 5 comes between them only in the run that
        // adds a line.
        if (C.Failure.isEmpty())
            EXPECT_EQ(Seen, C.Stopped ? QStringList({"1", "3"}) : QStringList({"1", "5", "3"}));
        // The file is read before the question, so a missing one asks nothing.
        else
            EXPECT_EQ(Seen, QStringList("3"));
        EXPECT_EQ(Lines(), C.Answer == Yes && C.Failure.isEmpty() ? QStringList("A-001|2|0") : QStringList("B-1|1|0"));
        // A completed run has replaced B-1 by A-001, so the starting cart is put back for the next
        // case.
        if (Lines() != QStringList("B-1|1|0")) {
            ClearOrderProducts(Cart);
            AddLine(Cart, 4, "B-1", 1);
        }
    }
}

} // namespace
