// Tests of the grid-view registry and of loading it from the catalog's view tables.
#include "core/uAppEnvGridViews.h"
#include "core/uVTGridViewport.h"
#include "support/localdb_fixture.h"

#include <gtest/gtest.h>

namespace
{

// The view comes back as a unique pointer, because the registry takes ownership of what is added
// to it.
std::unique_ptr<TVTGridViewport> MakeView(int id, const QString &title)
{
    auto view = std::make_unique<TVTGridViewport>();
    view->ID = id;
    view->Title = title;
    return view;
}

TEST(GridViewRegistry, FindsViewsByIdAndByTitleInAnyCase)
{
    TVTGridViewportList list;
    list.Add(MakeView(7, "Список товаров"));
    list.Add(MakeView(-100, "Журнал заказов"));
    // Two views may share an id without an error, and the search then returns the first one. This
    // is the opposite of field definitions, where the later of two equal names wins.
    list.Add(MakeView(7, "Второй с тем же id"));
    EXPECT_EQ(list.IndexOfID(7), 0);
    EXPECT_EQ(list.IndexOfID(-100), 1);
    EXPECT_EQ(list.IndexOfID(8), -1);
    EXPECT_EQ(list.IndexOfTitle("СПИСОК ТОВАРОВ"), 0);
    EXPECT_EQ(list.IndexOfTitle("нет такого"), -1);
    EXPECT_EQ(list.FindByID(7)->Title, "Список товаров");
    EXPECT_EQ(list.FindByID(8), nullptr);
    // With three views, index 3 is the first one past the end. Both ends of the range give a null
    // pointer instead of an exception.
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST(GridViewRegistry, AViewHandedOutStaysWholeAfterTheRegistryIsRefilled)
{
    TVTGridViewportList list;
    auto view = MakeView(1, "A");
    auto column = std::make_unique<TVTGridViewportColumn>();
    column->FieldName = "fname";
    view->AddColumn(std::move(column));
    list.Add(std::move(view));
    // The returned pointer keeps the view alive by itself, so code that is still using a view is
    // not harmed when the registry is cleared for a new load.
    const auto kept = list.FindByID(1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(kept->ColumnCount(), 1);
    EXPECT_EQ(kept->GetColumn(0)->FieldName, "fname");
    // A column points back to its view. That link has to lead to the same object the caller holds,
    // or it would dangle once the registry has let go.
    EXPECT_EQ(kept->GetColumn(0)->Owner(), kept.get());
}

TEST(GridViewColumn, ScriptReachesTheGridAsOneLineAndTheHookRenamesFields)
{
    TVTGridViewport view;
    auto column = std::make_unique<TVTGridViewportColumn>();
    // Both kinds of line break occur here, CR LF and a lone LF. They are removed without a space
    // in their place, so the parts of the script join directly.
    column->Script = "<b>[@FNAME]</b>\r\n[@FPRICE]\n!";
    column->FieldName = "FPRICE";
    view.AddColumn(std::move(column));
    const TVTGridViewportColumn &c = *view.GetColumn(0);
    EXPECT_EQ(c.GridScript(), "<b>[@FNAME]</b>[@FPRICE]!");
    EXPECT_EQ(c.GetFieldName(), "FPRICE");
    // The hook receives the name by reference and may replace it in place. A name it does not
    // touch stays as the column has it, and without a hook GetFieldName gives the plain field
    // name.
    const TOnViewportGetFieldName hook = [](const TVTGridViewport &, const TVTGridViewportColumn &, QString &name) {
        if (name.compare("fprice", Qt::CaseInsensitive) == 0)
            name = "FPRICECALC";
    };
    EXPECT_EQ(c.GetFieldName(hook), "FPRICECALC");
}

TEST(GridViewOrderBy, FirstSortedColumnGivesTheFragment)
{
    struct TCase {
        std::vector<std::pair<QString, int>> columns; // field name, sort value
        QString expected;
    };
    // A sort value of 0 means unsorted, 1 means ascending, and the other values used here, 2 and
    // -1, descending. Columns are tried in their order in the view, not by sort value, so
    // "fnumber" with 1 wins in the first case and "fprice" with 2 in the second. The name goes
    // into an SQL fragment, so one that is not a plain identifier yields an empty text, and the
    // search does not move on to the next sorted column.
    const TCase cases[] = {
        {{{"fname", 0}, {"fnumber", 1}, {"fprice", 2}}, "fnumber ASC"},
        {{{"fname", 0}, {"fprice", 2}, {"fnumber", 1}}, "fprice DESC"},
        {{{"fname", 0}}, ""},
        {{{"fname", -1}}, "fname DESC"},
        {{{"p.fname", 1}}, ""},                       // not a plain identifier
        {{{"fname; drop table x", 1}, {"b", 1}}, ""}, // the first sorted column decides, and it is refused
        {{{"1abc", 1}}, ""},
        {{{"_id", 1}}, "_id ASC"},
    };
    for (const TCase &c : cases) {
        TVTGridViewport view;
        for (const auto &[name, sort] : c.columns) {
            auto column = std::make_unique<TVTGridViewportColumn>();
            column->FieldName = name;
            column->SortOrder = sort;
            view.AddColumn(std::move(column));
        }
        EXPECT_EQ(ViewportOrderBy(view), c.expected);
    }
}

class GridViewsLoad : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        // The rows are inserted out of order on purpose. View 5 comes first but has FORDER 2, so
        // view 1 must lead. The columns of view 1 have FORDER 3, 1, 2 and 4, so they must load as
        // rows 2, 3, 1 and 4. Rows 2 and 3 refer to attrsetup, while the others have 0 there and
        // rely on their own ffieldname.
        RawExec(CatalogDBFile,
                {"CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, ffieldname TEXT, ffieldtype INTEGER, fdatatype "
                 "INTEGER, fvaluestype INTEGER)",
                 "CREATE TABLE PRODVIDLIST (FID INTEGER PRIMARY KEY, FTYPE INTEGER, FORDER INTEGER, FSORTCHANGE "
                 "INTEGER, FTITLE TEXT, FCOMMENTS TEXT, FHEIGHT INTEGER, fcollines INTEGER, frowlines INTEGER, "
                 "FHEIGHTFIXED INTEGER, FACCESSEDITOR INTEGER, FACCESSCLIENT INTEGER)",
                 "CREATE TABLE PRODVIDDATA (FID INTEGER PRIMARY KEY, FIDPRODVIDLIST INTEGER, FIDATTRSETUP INTEGER, "
                 "FORDER INTEGER, ffieldname TEXT, FTITLE TEXT, FWIDTH INTEGER, FWIDTHFIXED INTEGER, FALIGN INTEGER, "
                 "FCALCTOTAL INTEGER, FISHTML INTEGER, FSCRIPT TEXT, FSORTORDER INTEGER, FFILTERCOLUMN INTEGER, "
                 "FTYPE INTEGER)",
                 "INSERT INTO attrsetup VALUES (6, 'fattr_color', 2, -1, 3)",
                 "INSERT INTO attrsetup VALUES (4, 'fatt_str2', 0, -1, 0)",
                 "INSERT INTO PRODVIDLIST VALUES (5, 0, 2, 0, 'Второй', '', 40, 0, 1, 0, 0, 0)",
                 "INSERT INTO PRODVIDLIST VALUES (1, 0, 1, 1, 'Первый', '', 22, 1, 0, 0, 0, 0)",
                 "INSERT INTO PRODVIDDATA VALUES (1, 1, 0, 3, 'fprice', 'Цена', 80, 1, 2, 1, 0, '', 2, 0, 4)",
                 "INSERT INTO PRODVIDDATA VALUES (2, 1, 6, 1, 'ignored', 'Цвет', 90, 0, 1, 0, 1, 'a\nb', 0, 0, 0)",
                 "INSERT INTO PRODVIDDATA VALUES (3, 1, 4, 2, '', 'Страна', 0, 1, 7, 0, 0, '', 0, 1, 0)",
                 "INSERT INTO PRODVIDDATA VALUES (4, 1, 0, 4, 'fname', 'Имя', -5, 1, 0, 0, 0, '', 0, 0, 0)",
                 "INSERT INTO PRODVIDDATA VALUES (5, 5, 0, 1, 'fnumber', 'Артикул', 70, 1, 0, 0, 0, '', 1, 0, 0)"});
    }
};

TEST_F(GridViewsLoad, ReadsViewsAndColumnsInOrder)
{
    // The load fills the shared ViewportList, which is then read directly; nothing is returned.
    LoadGridViews();
    ASSERT_EQ(ViewportList.Count(), 2);
    const auto first = ViewportList.GetItem(0);
    EXPECT_EQ(first->ID, 1);
    EXPECT_EQ(first->Title, "Первый");
    EXPECT_EQ(first->RowHeight, 22);
    EXPECT_TRUE(first->ColLines);
    EXPECT_FALSE(first->RowLines);
    EXPECT_TRUE(first->SortChange);
    EXPECT_EQ(ViewportList.GetItem(1)->ID, 5);
    EXPECT_TRUE(ViewportList.GetItem(1)->RowLines);

    ASSERT_EQ(first->ColumnCount(), 4);
    // This is data row 2, linked to attribute 6. The values type 3 and the attribute field type 2
    // come from the attrsetup row, and the width, alignment and script from the column's own row.
    const TVTGridViewportColumn *color = first->GetColumn(0);
    EXPECT_EQ(color->FieldName, "fattr_color"); // the attribute's field name wins
    EXPECT_EQ(color->AttrSetupID, 6);
    EXPECT_EQ(color->ValuesType, 3);
    EXPECT_EQ(color->Alignment, Qt::AlignHCenter);
    EXPECT_FALSE(color->WidthFixed);
    EXPECT_TRUE(color->IsHTML);
    EXPECT_EQ(color->GridScript(), "ab");
    EXPECT_EQ(color->AttrFieldType, 2);
    // Attribute 4 has values type 0, but the row sets FFILTERCOLUMN, which raises the type to 1.
    // FALIGN knows 1 as centre and 2 as right; the 7 here falls back to left.
    const TVTGridViewportColumn *country = first->GetColumn(1);
    EXPECT_EQ(country->FieldName, "fatt_str2");
    EXPECT_EQ(country->ValuesType, 1); // a filter column without a values type
    EXPECT_EQ(country->Width, 0);
    EXPECT_EQ(country->Alignment, Qt::AlignLeft); // FALIGN 7
    // With no attribute linked, the name comes from the row's own ffieldname and the values type
    // stays 0.
    const TVTGridViewportColumn *price = first->GetColumn(2);
    EXPECT_EQ(price->FieldName, "fprice");
    EXPECT_EQ(price->Alignment, Qt::AlignRight);
    EXPECT_TRUE(price->CalcTotal);
    EXPECT_EQ(price->SortOrder, 2);
    EXPECT_EQ(price->ColumnType, 4);
    EXPECT_EQ(price->ValuesType, 0);
    EXPECT_EQ(first->GetColumn(3)->Width, 0); // a negative width counts as hidden
    // The two columns before the price have sort value 0 and are passed over, so the stored 2 on
    // "fprice" gives the descending order.
    EXPECT_EQ(ViewportOrderBy(*first), "fprice DESC");
}

TEST_F(GridViewsLoad, AFailingStatementLeavesTheRegistryEmpty)
{
    // The first load has to succeed, because an empty registry after the failure proves something
    // only if there were views in it before.
    LoadGridViews();
    ASSERT_EQ(ViewportList.Count(), 2);
    // The table of views is still there and only the table of columns is gone. The load must not
    // leave the old views, or new ones without columns, behind when the exception passes through.
    RawExec(CatalogDBFile, {"DROP TABLE PRODVIDDATA"});
    EXPECT_THROW(LoadGridViews(), EDatabaseError);
    EXPECT_EQ(ViewportList.Count(), 0);
}

} // namespace
