// A program killed while it writes cart lines: every line it had committed is still there and whole, the database is
// sound and the cart can be used again at once.
#include "TestWait.h"
#include "core/uConst.h"
#include "core/uOrdersData.h"
#include "support/localdb_fixture.h"

#include "platform/uExceptions.h"

#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class CartCrashTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        AppConst->LoadLocalConst();
    }

    static int LineCount() { return RawValue(OrdersDBFile, "select count(*) from customer_order_product").toInt(); }

    // Writes lines into cart -1 until killed: product N gets quantity N at price 1.25; every seventh write changes the
    // quantity of an earlier line to its product id again (a replace of a line that already exists).
    [[noreturn]] static void WriteLinesForever()
    {
        try {
            for (int Product = 1;; ++Product) {
                AddProductToCart(false, Product, -1, QString("N-%1").arg(Product), "", QString("Товар %1").arg(Product),
                                 "", "", "", 0, "", 1, 1.25, 1.25, Product, 0);
                if (Product % 7 == 0)
                    AddProductToCart(false, Product / 2, -1, QString("N-%1").arg(Product / 2), "",
                                     QString("Товар %1").arg(Product / 2), "", "", "", 0, "", 1, 1.25, 1.25,
                                     Product / 2, 0);
            }
        } catch (...) {
        }
        _exit(3);
    }
};

TEST_F(CartCrashTest, LinesCommittedBeforeAKillSurviveWhole)
{
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0)
        WriteLinesForever();

    int Seen = 0;
    const bool Written = WaitUntil([&] { return (Seen = LineCount()) >= 60; }, 30000);
    ::kill(Child, SIGKILL);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(Written) << "the child wrote " << Seen << " lines";
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);

    EXPECT_EQ(RawValue(OrdersDBFile, "pragma integrity_check"), "ok");
    const int Lines = LineCount();
    EXPECT_GE(Lines, Seen);
    // Products 1 to Lines, one line each, every line whole.
    EXPECT_EQ(RawValue(OrdersDBFile, "select count(distinct fproduct_id), min(fproduct_id), max(fproduct_id) from "
                                     "customer_order_product where forder_id=-1"),
              QString("%1|1|%1").arg(Lines));
    EXPECT_EQ(RawValue(OrdersDBFile,
                       "select count(*) from customer_order_product where fqty<>fproduct_id or "
                       "famount<>fqty*fprice or fname<>'Товар '||fproduct_id or fnumber<>'N-'||fproduct_id"),
              "0");

    // The cart works on: a new line and totals over all lines.
    AddProductToCart(false, 100000, -1, "N-X", "", "Товар X", "", "", "", 0, "", 1, 2, 2, 3, 0);
    double Qty = 0, Amount = 0;
    ASSERT_TRUE(GetCartTotals(-1, Qty, Amount));
    const double Expected = double(Lines) * (Lines + 1) / 2;
    EXPECT_EQ(Qty, Expected + 3);
    EXPECT_EQ(Amount, Expected * 1.25 + 6);
}

// A limit on the size of files stops a cart write: the message says that room ran out, not only "disk I/O error",
// and the lines written before stay.
TEST_F(CartCrashTest, FileSizeLimitDuringACartWriteIsNamed)
{
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 1, 1, 1, 0);
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        close(Pipe[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit Limit{rlim_t(QFileInfo(OrdersDBFile).size() + 64 * 1024),
                           rlim_t(QFileInfo(OrdersDBFile).size() + 64 * 1024)};
        setrlimit(RLIMIT_FSIZE, &Limit);
        QByteArray Message = "no error";
        try {
            const QString Long(4000, QChar(u'Я'));
            for (int Product = 2; Product < 100000; ++Product)
                AddProductToCart(false, Product, -1, "N", "", Long, "", "", "", 0, "", 1, 1, 1, 1, 0);
        } catch (const Exception &E) {
            Message = E.Message().toUtf8();
        } catch (...) {
            Message = "another failure";
        }
        [[maybe_unused]] const ssize_t Written = write(Pipe[1], Message.constData(), size_t(Message.size()));
        _exit(0);
    }
    close(Pipe[1]);
    QByteArray Message;
    char Buffer[4096];
    for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Message.append(Buffer, Got);
    close(Pipe[0]);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(Message.contains("диск заполнен или достигнут предел размера файла")) << Message.toStdString();
    EXPECT_EQ(RawValue(OrdersDBFile, "pragma integrity_check"), "ok");
    EXPECT_EQ(RawValue(OrdersDBFile, "select fname from customer_order_product where fproduct_id=1"), "Товар 1");
}

} // namespace
