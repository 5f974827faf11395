// Tests of the small dialogs: the favourites import (skipped lines, unknown numbers, the run of empty numbers, a file
// that cannot be read, nothing started twice), the customer discount and the grid columns window (width and
// visibility at once, the visibility remembered in the grid's settings even when the window is then cancelled).
#include "app/dialogs/uCustomerDiscount.h"
#include "app/dialogs/uImportFavorites.h"
#include "app/dialogs/uvtgridcolumnssetup.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uFavoritesImport.h"
#include "core/uIniFile.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"

namespace
{

class SmallDialogs : public TCatalogTest
{
protected:
    // Picks the numbers of the first three products by id. The size check ends the set-up when the
    // catalog has fewer, since the tests index Numbers[0] to Numbers[2] without looking.
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        TNativeQuerySqlite3 Query(CatalogDBFile);
        Query.SetSQL("select fnumber from products order by _id limit 3");
        while (!Query.Eof()) {
            Numbers.append(Query.AsString(0));
            Query.Next();
        }
        ASSERT_EQ(Numbers.size(), 3);
    }

    // Product ids of the favourites in their order.
    static QList<int> Favorites()
    {
        QList<int> Ids;
        TNativeQuerySqlite3 Query(OrdersDBFile);
        Query.SetSQL("select fproduct_id from favorite_product order by forder");
        while (!Query.Eof()) {
            Ids.append(Query.AsInteger(0));
            Query.Next();
        }
        return Ids;
    }
    // Each call writes the same favorites.csv, so a later text replaces the earlier one and a test
    // can use one file at a time.
    QString File(const QString &Text)
    {
        const QString Name = Root.filePath("favorites.csv");
        EXPECT_TRUE(WriteFile(Name, Text.toUtf8()));
        return Name;
    }

    QStringList Numbers;
};

TEST_F(SmallDialogs, FavouritesImportReadsTheFirstColumnFromTheThirdLine)
{
    const QString Name = File("Номер;Название\n" + Numbers[0] + ";skipped: second line\n" + Numbers[1] +
                              ";x\nNO-SUCH;y\n\n" + Numbers[2] + "\n");
    QStringList Messages;
    const int Loaded = ImportFavoritesFile(Name, [&](int Line, int Count, const QString &Message) {
        EXPECT_EQ(Count, 6);
        EXPECT_GE(Line, 2);
        if (!Message.isEmpty())
            Messages.append(Message);
    });
    EXPECT_EQ(Loaded, 2);
    EXPECT_EQ(Messages, QStringList{"Ошибка (4): Отсутствует позиция с номером: NO-SUCH"});
    EXPECT_EQ(Favorites().size(), 2);
}

TEST_F(SmallDialogs, FavouritesImportStopsAfterMoreThanFiveEmptyNumbers)
{
    // The first two lines never count, hence the two "h" lines. Five empty numbers in a row are
    // still passed over and the product after them loads. The sixth ends the import, so the
    // product behind it is not reached. In the last case a space, a tab and fields with nothing
    // before the semicolon make up the six.
    const struct {
        const char *Name;
        QString Text;
        int Loaded;
    } Cases[] = {
        {"a single line", Numbers[0] + "\n", 0},
        {"five empty numbers go on", "h\nh\n\n\n\n\n\n" + Numbers[0] + "\n", 1},
        {"six empty numbers stop", "h\nh\n\n\n\n\n\n\n" + Numbers[0] + "\n", 0},
        {"blank fields count as empty", "h\nh\n ;a\n;b\n\t\n;\n;\n;\n" + Numbers[1] + "\n", 0},
    };
    // An empty callback is allowed: the import then runs without reporting its progress.
    for (const auto &Case : Cases)
        EXPECT_EQ(ImportFavoritesFile(File(Case.Text), {}), Case.Loaded) << Case.Name;
}

TEST_F(SmallDialogs, FavouritesWindowRunsTheImportOnceAndReportsIt)
{
    TfImportFavorites Window;
    EXPECT_TRUE(Window.windowTitle().startsWith("Импорт списка товаров в «"));
    EXPECT_FALSE(Window.aImport->isEnabled());
    // A name alone is not enough to enable the import, as this file was never written.
    Window.eFileName->SetText(Root.filePath("missing.csv"));
    EXPECT_FALSE(Window.aImport->isEnabled()) << "the file must exist";
    Window.eFileName->SetText(File("a\nb\n" + Numbers[0] + "\n" + Numbers[1] + "\n"));
    ASSERT_TRUE(Window.aImport->isEnabled());
    Window.show();
    // A second start or a close while the import runs does nothing.
    bool Checked = false;
    // Nothing else in this test runs the event loop, so the timer can fire only while Import()
    // handles events, which is when the window must count as running. With the window as context
    // the timer is dropped together with it.
    QTimer::singleShot(0, &Window, [&] {
        Checked = true;
        EXPECT_TRUE(Window.Running());
        EXPECT_FALSE(Window.aImport->isEnabled());
        EXPECT_FALSE(Window.aClose->isEnabled());
    });
    Window.Import();
    EXPECT_EQ(Window.aStatus->text(), "Импорт завершен. Загружено товаров: 2");
    EXPECT_EQ(Window.gProgress->value(), Window.gProgress->maximum());
    EXPECT_EQ(Favorites().size(), 2);
    EXPECT_TRUE(Window.aClose->isEnabled());
}

TEST_F(SmallDialogs, DiscountIsStoredOnlyWithOk)
{
    // A starting value other than 0 shows whether Cancel really leaves the stored discount alone.
    GetCustomer()->SetDiscount(-5);
    {
        TfCustomerDiscount Window;
        EXPECT_DOUBLE_EQ(Window.seDiscountValue->value(), -5);
        // 250 is out of range and is cut to 100 by the field itself, before any button is pressed.
        Window.seDiscountValue->setValue(250);
        EXPECT_DOUBLE_EQ(Window.seDiscountValue->value(), 100) << "within -100..100";
        Window.aCancel->trigger();
        EXPECT_FALSE(Window.Accepted());
    }
    EXPECT_DOUBLE_EQ(GetCustomer()->Discount(), -5);
    TfCustomerDiscount Window;
    Window.seDiscountValue->setValue(7.5);
    Window.aOK->trigger();
    EXPECT_TRUE(Window.Accepted());
    EXPECT_DOUBLE_EQ(GetCustomer()->Discount(), 7.5);
    // A second set of constants loaded from storage shows that OK saved the discount and did not
    // just change the customer in memory.
    TAppConst Fresh;
    Fresh.LoadLocalConst();
    EXPECT_DOUBLE_EQ(Fresh.OwnDiscount(), 7.5) << "written through";
}

TEST_F(SmallDialogs, ColumnsWindowChangesWidthAndVisibilityAtOnce)
{
    TVTGrid Grid;
    Grid.setObjectName("gridProducts");
    // The object name, this view number and the field name in lower case make up the settings key
    // checked below: gridProducts, view3, fname.
    Grid.SetIDViewPort(3);
    TIniFile Ini(Root.filePath("grid.ini"));
    Grid.SetIniFile(&Ini);
    Grid.AddColumn("Артикул", "FNUMBER", Qt::AlignLeft, 90, false);
    Grid.AddColumn("id", "_ID", Qt::AlignLeft, 0, true);
    Grid.AddColumn("Наименование", "FNAME", Qt::AlignLeft, 200, false);
    {
        // The window lists two of the three columns, so its rows and the grid's indexes differ:
        // row 1 of the window is column 2 of the grid.
        TfVTGridColumnsSetup Window(&Grid);
        ASSERT_EQ(Window.sgGrid->rowCount(), 2) << "hidden columns are not listed";
        EXPECT_EQ(Window.sgGrid->item(1, 0)->text(), "Наименование");
        EXPECT_EQ(Window.sgGrid->item(1, 1)->text(), "200");
        EXPECT_EQ(Window.sgGrid->item(1, 2)->text(), "Да");
        EXPECT_EQ(Window.sgGrid->item(1, 3)->text(), "2");
        EXPECT_FALSE(Window.sgGrid->item(0, 0)->flags() & Qt::ItemIsEditable);
        Window.show();

        // Blanks around the number are ignored. Text that is no number, as in the next step, sets
        // the width to 0 and does not keep the old 120.
        Window.sgGrid->item(0, 1)->setText(" 120 ");
        EXPECT_EQ(Grid.GridColumnByIndex(0)->Width(), 120);
        Window.sgGrid->item(0, 1)->setText("wide");
        EXPECT_EQ(Grid.GridColumnByIndex(0)->Width(), 0);

        // Column 2 holds the visibility, and moving there brings up the choice list; moving to
        // another column hides it. The window has to be shown before this, or the list could not
        // be visible.
        Window.sgGrid->setCurrentCell(1, 2);
        EXPECT_TRUE(Window.VisibleList->isVisible());
        EXPECT_EQ(Window.VisibleList->currentText(), "Да");
        // Entry 1 is "Нет". It hides the grid column and writes the setting at once, with no
        // confirmation needed.
        Window.ChooseVisible(1);
        EXPECT_FALSE(Grid.GridColumnByIndex(2)->Visible());
        EXPECT_EQ(Window.sgGrid->item(1, 2)->text(), "Нет");
        EXPECT_EQ(Ini.ReadString("config", "tables/gridProducts/view3/column/fname/visible", ""), "0");
        Window.sgGrid->setCurrentCell(1, 1);
        EXPECT_FALSE(Window.VisibleList->isVisible());
        Window.reject(); // Esc: the key stays written
    }
    // A new TIniFile reads the file from disk while Ini is still open, so the value can't come
    // from Ini's memory.
    EXPECT_EQ(
        TIniFile(Root.filePath("grid.ini")).ReadString("config", "tables/gridProducts/view3/column/fname/visible", ""),
        "0");
}

} // namespace
