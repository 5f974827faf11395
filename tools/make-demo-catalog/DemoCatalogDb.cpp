// The demo catalog database: tables, reference data, grid views, constants and products, written on one
// connection in one transaction with prepared statements.
#include "DemoCatalogDb.h"

#include "DemoSqlite.h"
#include "core/uCipher.h"

namespace
{

// Each entry is one statement, run in array order, so a table has to stand before the indexes
// built on it. Nearly all columns carry a default, which lets the inserts below leave some out, as
// WriteViews does with FTYPE and FCOMMENTS. The keys also set rules for the content: product
// numbers must be unique, a product may be linked to a category once, and related_products may
// hold the same pair once per related_type.
const char *const CatalogTables[] = {
    "CREATE TABLE products (_id INTEGER PRIMARY KEY NOT NULL, fnumber TEXT NOT NULL DEFAULT '', "
    "fname TEXT NOT NULL DEFAULT '', fidmanufacturer INTEGER NOT NULL DEFAULT 0, fprice REAL NOT NULL DEFAULT 0, "
    "fprice2 REAL NOT NULL DEFAULT 0, fprice3 REAL NOT NULL DEFAULT 0, fstate INTEGER NOT NULL DEFAULT 0, "
    "fstate2 INTEGER NOT NULL DEFAULT 0, fstate3 INTEGER NOT NULL DEFAULT 0, fpack TEXT NOT NULL DEFAULT '', "
    "fimages TEXT NOT NULL DEFAULT '', fpricing TEXT NOT NULL DEFAULT '', fatt_str1 TEXT NOT NULL DEFAULT '', "
    "fatt_str2 TEXT NOT NULL DEFAULT '', fatt_str3 TEXT NOT NULL DEFAULT '')",
    "CREATE UNIQUE INDEX products_fnumber ON products (fnumber)",
    "CREATE TABLE products_descr (product_id INTEGER NOT NULL, language_id INTEGER NOT NULL DEFAULT 0, "
    "fattrlist TEXT NOT NULL DEFAULT '', fdescr TEXT NOT NULL DEFAULT '', PRIMARY KEY (product_id, language_id))",
    "CREATE TABLE manufacturer (_id INTEGER PRIMARY KEY NOT NULL, fname TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE category (_id INTEGER PRIMARY KEY NOT NULL, fparent INTEGER NOT NULL DEFAULT 0, "
    "flevel INTEGER NOT NULL DEFAULT 1, forder INTEGER NOT NULL DEFAULT 0, fname TEXT NOT NULL DEFAULT '', "
    "fimageindex INTEGER NOT NULL DEFAULT 0, fprodvidlist INTEGER NOT NULL DEFAULT -1, "
    "fdirtype INTEGER NOT NULL DEFAULT 0, fpcount INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE product_to_category (product_id INTEGER NOT NULL, category_id INTEGER NOT NULL, "
    "PRIMARY KEY (product_id, category_id))",
    "CREATE INDEX product_to_category_cat ON product_to_category (category_id)",
    "CREATE TABLE variant_to_category (category_id INTEGER NOT NULL, variant_id INTEGER NOT NULL, "
    "PRIMARY KEY (category_id, variant_id))",
    "CREATE TABLE related_products (product_id INTEGER NOT NULL, related_id INTEGER NOT NULL, "
    "related_type INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (product_id, related_type, related_id))",
    "CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY NOT NULL, fname TEXT NOT NULL DEFAULT '', "
    "ffieldname TEXT NOT NULL DEFAULT '', ffieldtype INTEGER NOT NULL DEFAULT 0, "
    "fdatatype INTEGER NOT NULL DEFAULT 0, fvaluestype INTEGER NOT NULL DEFAULT 0, "
    "fimageindex INTEGER NOT NULL DEFAULT -1, fsuffix TEXT NOT NULL DEFAULT '', fdescr TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE attrvalue (fidattrsetup INTEGER NOT NULL, fnumber INTEGER NOT NULL, "
    "fvalue TEXT NOT NULL DEFAULT '', PRIMARY KEY (fidattrsetup, fnumber))",
    "CREATE TABLE PRODVIDLIST (FID INTEGER PRIMARY KEY NOT NULL, FTYPE INTEGER NOT NULL DEFAULT 0, "
    "FORDER INTEGER NOT NULL DEFAULT 0, FSORTCHANGE INTEGER NOT NULL DEFAULT 1, FTITLE TEXT NOT NULL DEFAULT '', "
    "FCOMMENTS TEXT NOT NULL DEFAULT '', FHEIGHT INTEGER NOT NULL DEFAULT 22, fcollines INTEGER NOT NULL DEFAULT 1, "
    "frowlines INTEGER NOT NULL DEFAULT 1, FHEIGHTFIXED INTEGER NOT NULL DEFAULT 0, "
    "FACCESSEDITOR INTEGER NOT NULL DEFAULT 0, FACCESSCLIENT INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE PRODVIDDATA (FID INTEGER PRIMARY KEY NOT NULL, FIDPRODVIDLIST INTEGER NOT NULL, "
    "FIDATTRSETUP INTEGER NOT NULL DEFAULT 0, FORDER INTEGER NOT NULL DEFAULT 0, ffieldname TEXT NOT NULL DEFAULT '', "
    "FTITLE TEXT NOT NULL DEFAULT '', FWIDTH INTEGER NOT NULL DEFAULT 100, FWIDTHFIXED INTEGER NOT NULL DEFAULT 1, "
    "FALIGN INTEGER NOT NULL DEFAULT 0, FCALCTOTAL INTEGER NOT NULL DEFAULT 0, FISHTML INTEGER NOT NULL DEFAULT 0, "
    "FSCRIPT TEXT NOT NULL DEFAULT '', FSORTORDER INTEGER NOT NULL DEFAULT 0, "
    "FFILTERCOLUMN INTEGER NOT NULL DEFAULT 0, FTYPE INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX PRODVIDDATA_view ON PRODVIDDATA (FIDPRODVIDLIST, FORDER)",
    "CREATE TABLE product_options_type (options_type_id INTEGER PRIMARY KEY NOT NULL, "
    "options_type_name TEXT NOT NULL DEFAULT '', select_mode INTEGER NOT NULL DEFAULT 0, "
    "value_type INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE product_options_value (options_value_id INTEGER PRIMARY KEY NOT NULL, "
    "options_type_id INTEGER NOT NULL, options_value_name TEXT NOT NULL DEFAULT '', "
    "color_value TEXT NOT NULL DEFAULT '', image_filename TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE product_options (option_id INTEGER PRIMARY KEY NOT NULL, product_id INTEGER NOT NULL, "
    "idoptions_type INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '', price REAL NOT NULL DEFAULT 0, "
    "state INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX product_options_product ON product_options (product_id)",
    "CREATE TABLE product_options_related (option_id INTEGER NOT NULL, options_value_id INTEGER NOT NULL, "
    "product_id INTEGER NOT NULL, PRIMARY KEY (option_id, options_value_id))",
    "CREATE TABLE currency (_id INTEGER PRIMARY KEY NOT NULL, fname TEXT NOT NULL DEFAULT '', "
    "fcode TEXT NOT NULL DEFAULT '', fsymbol_righ TEXT NOT NULL DEFAULT '', fdecimal_place INTEGER NOT NULL DEFAULT 2, "
    "fstatus INTEGER NOT NULL DEFAULT 1, fvalue REAL NOT NULL DEFAULT 1)",
    "CREATE TABLE const (_id INTEGER PRIMARY KEY NOT NULL, fvalue TEXT NOT NULL DEFAULT '')",
};

// Writes the attribute definitions and then the value lists of the two attributes with a non-zero
// ValuesType, 3 and 6. These ids are fixed numbers shared with the column table in WriteViews, so
// renumbering an attribute means changing both places.
void WriteAttributes(TDemoDatabase &Db)
{
    // Field names a column of products where FieldType is 0, for example fatt_str1, which
    // WriteDemoCatalogDatabase fills from Material. The three attributes with FieldType 2 use
    // names that are not columns of that table.
    struct TAttr {
        int Id;
        const char *Name;
        const char *Field;
        int FieldType;
        int DataType;
        int ValuesType;
        const char *Suffix;
    };
    static const TAttr attrs[] = {
        {1, "Артикул", "fnumber", 0, -1, 0, ""},       {2, "Наименование", "fname", 0, -1, 0, ""},
        {3, "Материал", "fatt_str1", 0, -1, 2, ""},    {4, "Страна", "fatt_str2", 0, -1, 0, ""},
        {5, "Комментарий", "fatt_str3", 0, -3, 0, ""}, {6, "Цвет", "fattr_color", 2, -1, 3, ""},
        {7, "Вес", "fattr_weight", 2, 2, 0, "кг"},     {8, "Сайт производителя", "fattr_url", 2, -1, 0, ""},
        {9, "Розничная цена", "fprice", 0, 2, 0, ""},  {10, "Оптовая цена", "fprice2", 0, 2, 0, ""},
        {11, "Склад Москва", "fstate", 0, 1, 0, ""},   {12, "Склад Санкт-Петербург", "fstate2", 0, 1, 0, ""},
        {13, "Крупный опт", "fprice3", 0, 2, 0, ""},   {14, "Склад Екатеринбург", "fstate3", 0, 1, 0, ""},
    };
    TDemoStatement insert(Db.Handle(), "INSERT INTO attrsetup (_id, fname, ffieldname, ffieldtype, fdatatype, "
                                       "fvaluestype, fimageindex, fsuffix, fdescr) VALUES (?,?,?,?,?,?,?,?,?)");
    for (const TAttr &a : attrs)
        insert.Run({a.Id, QString::fromUtf8(a.Name), a.Field, a.FieldType, a.DataType, a.ValuesType, -1,
                    QString::fromUtf8(a.Suffix), QString::fromUtf8(a.Name)});

    TDemoStatement value(Db.Handle(), "INSERT INTO attrvalue (fidattrsetup, fnumber, fvalue) VALUES (?,?,?)");
    int n = 0;
    QStringList materials;
    // The materials are gathered from generated products, not kept in a second list. Products of
    // one leaf lie DemoLeafCount() ids apart, so with 20 leaves the leaf with index 2 is sampled
    // at ids 3, 23, 43 and so on up to 143. The number of products written plays no part here, so
    // the value list is the same for every catalog size.
    for (const TDemoCategory &c : DemoCategories())
        if (c.LeafIndex >= 0)
            for (int k = 0; k < 8; ++k) {
                const QString m = MakeDemoProduct(c.LeafIndex + 1 + k * DemoLeafCount()).Material;
                if (!materials.contains(m))
                    materials << m;
            }
    // Sorting makes the numbers depend on the set of names alone, not on the order of the leaves.
    // A new material still shifts the numbers of those sorted after it.
    materials.sort();
    for (const QString &m : materials)
        value.Run({3, ++n, m});
    // The order fixes the codes 1 to 4, and the colour codes in TDemoProduct::ColorCodes refer to
    // this attribute. The option values 1 to 4 in WriteReferenceData name the same colours in the
    // same order.
    const char *colors[] = {"Белый", "Чёрный", "Красный", "Синий"};
    for (int i = 0; i < 4; ++i)
        value.Run({6, i + 1, QString::fromUtf8(colors[i])});
}

// Writes the grid views and then their columns. TColumn::View must repeat a TView::Id, because the
// schema has no foreign key that would reject a column of an unknown view. A category picks its
// view by the same id through ViewId.
void WriteViews(TDemoDatabase &Db)
{
    struct TView {
        int Id;
        const char *Title;
        int Height;
    };
    static const TView views[] = {{1, "Список товаров", 22},      {2, "Корзина", 22},
                                  {3, "Строки заказа", 22},       {4, "Сопутствующие", 22},
                                  {5, "Список с картинками", 52}, {-100, "Журнал заказов", 22},
                                  {-101, "Вопросы", 22}};
    TDemoStatement view(Db.Handle(), "INSERT INTO PRODVIDLIST (FID, FORDER, FSORTCHANGE, FTITLE, FHEIGHT, fcollines, "
                                     "frowlines) VALUES (?,?,1,?,?,1,1)");
    // FORDER follows the array and not the ids, so the views with negative ids come last.
    int order = 0;
    for (const TView &v : views)
        view.Run({v.Id, ++order, QString::fromUtf8(v.Title), v.Height});

    // A column gets its data in one of two ways: Field names it and Attr is 0, or Attr holds an
    // attrsetup id and Field is empty, as in the colour column with Attr 6. One column per view
    // has Fixed 0 and takes up the spare width. Width 0 keeps a column in the view without giving
    // it room; view 4 has its sort column fnumber that way.
    struct TColumn {
        int View;
        int Attr;
        const char *Field;
        const char *Title;
        int Width;
        int Fixed;
        int Align;
        int Total;
        int Sort;
        int Filter;
        const char *Script;
    };
    // The columns a customer needs come first (article, name, price, stock, what is in the cart; in carts and
    // orders quantity, price and sum), so that they are in sight at the designed window size; the name takes the
    // room the others leave; further columns follow for those who scroll.
    static const TColumn columns[] = {
        {1, 0, "fnumber", "Артикул", 80, 1, 0, 0, 1, 0, ""},
        {1, 0, "fname", "Наименование", 300, 0, 0, 0, 0, 0, ""},
        {1, 0, "fprice", "Цена", 70, 1, 2, 0, 0, 0, ""},
        {1, 0, "fstate", "Остаток", 65, 1, 2, 0, 0, 0, ""},
        {1, 0, "FQTY", "В корзине", 75, 1, 2, 0, 0, 0, ""},
        {1, 0, "fmanufacturer", "Производитель", 120, 1, 0, 0, 0, 1, ""},
        {1, 6, "", "Цвет", 90, 1, 0, 0, 0, 0, ""},
        {1, 3, "", "Материал", 100, 1, 0, 0, 0, 0, ""},
        {1, 0, "fimages", "Изображения", 0, 1, 0, 0, 0, 0, ""},
        {2, 0, "fnumber", "Артикул", 80, 1, 0, 0, 0, 0, ""},
        {2, 0, "fname", "Наименование", 260, 0, 0, 0, 0, 0, ""},
        {2, 0, "fqty", "Кол-во", 65, 1, 2, 1, 0, 0, ""},
        {2, 0, "fprice", "Цена", 70, 1, 2, 0, 0, 0, ""},
        {2, 0, "famount", "Сумма", 80, 1, 2, 1, 0, 0, ""},
        {2, 0, "foptions", "Опции", 100, 1, 0, 0, 0, 0, ""},
        {2, 0, "fbaseprice", "Базовая цена", 95, 1, 2, 0, 0, 0, ""},
        {3, 0, "fnumber", "Артикул", 85, 1, 0, 0, 0, 0, ""},
        {3, 0, "fname", "Наименование", 260, 0, 0, 0, 0, 0, ""},
        {3, 0, "fqty", "Количество", 85, 1, 2, 1, 0, 0, ""},
        {3, 0, "fprice", "Цена", 75, 1, 2, 0, 0, 0, ""},
        {3, 0, "famount", "Сумма", 85, 1, 2, 1, 0, 0, ""},
        {3, 0, "FAMOUNTDISCCALC", "Скидка", 75, 1, 2, 1, 0, 0, ""},
        {3, 0, "FAMOUNTDISPCALC", "%", 45, 1, 2, 0, 0, 0, ""},
        {3, 0, "foptions", "Опции", 100, 1, 0, 0, 0, 0, ""},
        {3, 0, "fbaseprice", "Базовая цена", 95, 1, 2, 0, 0, 0, ""},
        {4, 0, "fname", "Товар", 220, 0, 0, 0, 0, 0, ""},
        {4, 0, "fprice", "Цена", 65, 1, 2, 0, 0, 0, ""},
        {4, 0, "fstate", "Остаток", 60, 1, 2, 0, 0, 0, ""},
        {4, 0, "fnumber", "Артикул", 0, 1, 0, 0, 1, 0, ""},
        {5, 0, "fimages", "Фото", 56, 1, 1, 0, 0, 0, "<img src=\"FILE://[@PICTURE:1]\" width=\"48\" height=\"48\">"},
        {5, 0, "fnumber", "Артикул", 85, 1, 0, 0, 1, 0, ""},
        {5, 0, "fname", "Наименование", 300, 0, 0, 0, 0, 0,
         "<b>[@FNAME]</b>[If Greater][@FQTY][Store:0][Begin] <font color=\"clgreen\">(в корзине)</font>[End]"},
        {5, 0, "fprice", "Цена", 75, 1, 2, 0, 0, 0, ""},
        {-100, 0, "fnumber", "№", 80, 1, 0, 0, 0, 0, ""},
        {-100, 0, "fdate", "Дата", 140, 1, 0, 0, 0, 0, ""},
        {-100, 0, "fcustomer_name", "Клиент", 200, 0, 0, 0, 0, 0, ""},
        {-100, 0, "fstate_name", "Состояние", 110, 1, 0, 0, 0, 0, ""},
        {-100, 0, "fqty", "Количество", 90, 1, 2, 1, 0, 0, ""},
        {-100, 0, "famount", "Сумма", 90, 1, 2, 1, 0, 0, ""},
        {-100, 0, "fannotation", "Примечание", 160, 1, 0, 0, 0, 0, ""},
        {-101, 0, "fticket_number", "№", 80, 1, 0, 0, 0, 0, ""},
        {-101, 0, "fticket_theme", "Тема", 250, 0, 0, 0, 0, 0, ""},
        {-101, 0, "freceiver_name", "Кому", 150, 1, 0, 0, 0, 0, ""},
        {-101, 0, "fmodify_added", "Изменено", 130, 1, 0, 0, 0, 0, ""},
    };
    TDemoStatement column(Db.Handle(),
                          "INSERT INTO PRODVIDDATA (FID, FIDPRODVIDLIST, FIDATTRSETUP, FORDER, ffieldname, FTITLE, "
                          "FWIDTH, FWIDTHFIXED, FALIGN, FCALCTOTAL, FISHTML, FSCRIPT, FSORTORDER, FFILTERCOLUMN) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // One counter serves as the key and as FORDER across all views. Within a view only the
    // relative order counts: view 1 has nine columns, so view 2 starts at 10. Moving a row inside
    // its view's group therefore moves the column.
    int id = 0;
    for (const TColumn &c : columns) {
        const QString script = QString::fromUtf8(c.Script);
        // FISHTML is derived from the script, so the flag and the text cannot disagree. It becomes
        // 1 for the picture and name columns of view 5 and 0 for the rest.
        column.Run({++id, c.View, c.Attr, id, c.Field, QString::fromUtf8(c.Title), c.Width, c.Fixed, c.Align, c.Total,
                    script.isEmpty() ? 0 : 1, script, c.Sort, c.Filter});
    }
}

// Writes the rows that products and options later refer to by number: manufacturers, categories,
// currencies, option types and option values. Nothing here depends on how many products are
// generated.
void WriteReferenceData(TDemoDatabase &Db)
{
    TDemoStatement manufacturer(Db.Handle(), "INSERT INTO manufacturer (_id, fname) VALUES (?,?)");
    // The id is the index plus one, the numbering that TDemoProduct::ManufacturerId uses.
    // Inserting a name in the middle of the list gives all later manufacturers a new id.
    for (int i = 0; i < DemoManufacturers().size(); ++i)
        manufacturer.Run({i + 1, DemoManufacturers()[i]});

    // The product count starts at 0 because no product is linked yet; WriteDemoCatalogDatabase
    // sets it once all links exist.
    TDemoStatement category(Db.Handle(), "INSERT INTO category (_id, fparent, flevel, forder, fname, fimageindex, "
                                         "fprodvidlist, fdirtype, fpcount) VALUES (?,?,?,?,?,?,?,?,0)");
    TDemoStatement variant(Db.Handle(), "INSERT INTO variant_to_category (category_id, variant_id) VALUES (?,?)");
    for (const TDemoCategory &c : DemoCategories()) {
        category.Run({c.Id, c.Parent, c.Level, c.Order, c.Name, c.Level == 1 ? 1 : 3, c.ViewId, c.DirType});
        // Variant 0 takes in the whole tree. A category of the restricted variant gets a second
        // row, so category 12 with InVariant1 set is stored as (12, 0) and (12, 1).
        variant.Run({c.Id, 0});
        if (c.InVariant1)
            variant.Run({c.Id, 1});
    }

    Db.Exec("INSERT INTO currency (_id, fname, fcode, fsymbol_righ, fdecimal_place, fstatus, fvalue) VALUES "
            "(1, 'Российский рубль', 'RUB', ' р.', 2, 1, 1), (2, 'Доллар США', 'USD', ' $', 2, 1, 95)");
    // Type ids 1 (colour) and 2 (size) are referred to by the option values below, and
    // WriteOptions writes type 2 for its simple size options.
    Db.Exec("INSERT INTO product_options_type (options_type_id, options_type_name, select_mode, value_type, "
            "sort_order) VALUES (1, 'Цвет', 0, 1, 1), (2, 'Размер', 0, 0, 2)");
    // The ids follow a pattern that WriteOptions computes with: colours take 1 to 4 and sizes 5 to
    // 8, each in the order of the arrays there. Reordering or inserting a value here would link
    // options to the wrong colour or size.
    Db.Exec("INSERT INTO product_options_value (options_value_id, options_type_id, options_value_name, color_value) "
            "VALUES (1, 1, 'Белый', '#FFFFFF'), (2, 1, 'Чёрный', '#000000'), (3, 1, 'Красный', '#D02020'), "
            "(4, 1, 'Синий', '#2040C0'), (5, 2, 'S', ''), (6, 2, 'M', ''), (7, 2, 'L', ''), (8, 2, 'XL', '')");
}

// Options for the first products of the leaves that carry them: sizes (simple mode) or colour and size
// combinations.
void WriteOptions(TDemoDatabase &Db, int Products)
{
    TDemoStatement option(Db.Handle(), "INSERT INTO product_options (option_id, product_id, idoptions_type, name, "
                                       "price, state, sort_order) VALUES (?,?,?,?,?,?,?)");
    TDemoStatement related(Db.Handle(), "INSERT INTO product_options_related (option_id, options_value_id, "
                                        "product_id) VALUES (?,?,?)");
    // Both arrays must keep the order of the rows in product_options_value: sizes[i] has value id
    // i + 5 and colors[i] has value id i + 1.
    const char *sizes[] = {"S", "M", "L", "XL"};
    const char *colors[] = {"Белый", "Чёрный", "Красный", "Синий"};
    // Option ids run on over all products and leaves, since option_id alone is the primary key.
    int optionId = 0;
    for (int leaf = 0; leaf < DemoLeafCount(); ++leaf) {
        const int mode = DemoLeafOptionMode(leaf);
        if (mode == 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            // Steps through the first three products of the leaf by the same stride as the
            // generator. With 20 leaves, leaf 4 gives the products 5, 25 and 45.
            const int productId = leaf + 1 + k * DemoLeafCount();
            // The ids grow with k, so once one lies beyond the catalog the later ones do too. In a
            // small catalog a leaf may thus get options for fewer than three products, or for
            // none.
            if (productId > Products)
                break;
            // Generating the product again gives the same price as the row in products, because
            // the generator is deterministic; no query is needed.
            const TDemoProduct p = MakeDemoProduct(productId);
            // Simple mode gives one option per size S, M and L, with the full price in each row
            // and not a surcharge. A product at 200 gets 200, 250 and 300, with states 10, 11 and
            // 12. These options need no rows in product_options_related, as their type is stored
            // in the option itself.
            if (mode == 1) {
                for (int s = 0; s < 3; ++s)
                    option.Run({++optionId, productId, 2, QString(sizes[s]), p.Price + 50.0 * s, 10 + s, s});
                continue;
            }
            // Combination mode pairs two colours with two sizes, four options per product. Black
            // and red come from colors[1] and colors[2], M and L from sizes[1] and sizes[2]. The
            // type is 0 since an option belongs to both types at once. For red and L (c = 1, s =
            // 2) the price is the base plus 200, the state 8 and the sort order 4.
            for (int c = 0; c < 2; ++c)
                for (int s = 1; s < 3; ++s) {
                    const QString name = QString("%1 / %2").arg(QString::fromUtf8(colors[c + 1]), sizes[s]);
                    option.Run({++optionId, productId, 0, name, p.Price + 100.0 * s, 5 + c + s, c * 2 + s});
                    // The option just inserted is tied to its two values, colour first and then
                    // size. For c = 1 and s = 2 these are the ids 3 and 7, red and L. Both rows
                    // use optionId as the insert above left it, so they must stay between that
                    // insert and the next increment.
                    related.Run({optionId, c + 2, productId});
                    related.Run({optionId, s + 5, productId});
                }
        }
    }
}

} // namespace

// Builds the file in a fixed order: tables, reference data, constants, products with their links,
// options, and the category counts last. PictureList is called once per product in id order and
// writes picture files on the way, so the database and the pictures come from the same pass.
int WriteDemoCatalogDatabase(const QString &FileName, const TDemoCatalogOptions &Options,
                             const std::vector<TDemoConstant> &Constants, const TPictureListFn &PictureList)
{
    TDemoDatabase db(FileName, true);
    db.Exec("PRAGMA journal_mode=OFF");
    db.Exec("PRAGMA synchronous=OFF");
    // One transaction around everything spares a commit for each single insert.
    db.Exec("BEGIN");
    for (const char *ddl : CatalogTables)
        db.Exec(QString::fromUtf8(ddl));
    WriteAttributes(db);
    WriteViews(db);
    WriteReferenceData(db);

    TDemoStatement constant(db.Handle(), "INSERT INTO const (_id, fvalue) VALUES (?,?)");
    // Only constants marked Enciphered pass through EncryptText; the others are stored as they
    // are. ConstId gives the numeric key, and two constants with the same key would violate the
    // primary key.
    for (const TDemoConstant &c : Constants)
        constant.Run({ConstId(c.Id), c.Enciphered ? EncryptText(c.Value, QString()) : c.Value});

    TDemoStatement product(db.Handle(),
                           "INSERT INTO products (_id, fnumber, fname, fidmanufacturer, fprice, fprice2, fprice3, "
                           "fstate, fstate2, fstate3, fpack, fimages, fpricing, fatt_str1, fatt_str2, fatt_str3) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    TDemoStatement descr(db.Handle(), "INSERT INTO products_descr (product_id, language_id, fattrlist, fdescr) "
                                      "VALUES (?,0,?,?)");
    TDemoStatement link(db.Handle(), "INSERT INTO product_to_category (product_id, category_id) VALUES (?,?)");
    // Repeats are possible in a small catalog and are dropped by OR IGNORE. With 7 products, the
    // steps of 7 below lead to the same product for r = 1, 2 and 3, and one row remains.
    TDemoStatement relatedProduct(db.Handle(),
                                  "INSERT OR IGNORE INTO related_products (product_id, related_id, related_type) "
                                  "VALUES (?,?,?)");
    const int leafCount = DemoLeafCount();
    // Ids run from 1 to Products inclusive. With no products the body is not entered, so the
    // modulo by Products further down is not reached with zero.
    for (int id = 1; id <= Options.Products; ++id) {
        const TDemoProduct p = MakeDemoProduct(id);
        // The values follow the column list of the statement by position. Material, Country and
        // Comment land in fatt_str1 to fatt_str3, the fields that WriteAttributes declares for
        // attributes 3, 4 and 5.
        product.Run({p.Id, p.Number, p.Name, p.ManufacturerId, p.Price, p.Price2, p.Price3, p.State, p.State2, p.State3,
                     p.Pack, PictureList(p), p.Pricing, p.Material, p.Country, p.Comment});
        descr.Run({p.Id, DemoAttrList(p), p.Description});
        link.Run({p.Id, p.CategoryId});
        // A new product has two links, one to its own category and one to the section, and is
        // counted in both.
        if (p.IsNew)
            link.Run({p.Id, DemoNewSectionId()});
        // Similar products of the same leaf, and for some products goods of other leaves that go with them.
        if (id % 4 != 0)
            for (int r = 1; r <= 2 + id % 3; ++r) {
                // Steps forward by whole strides, so the product stays in its leaf and can never
                // be related to itself. With 20 leaves and 60 products, id 5 tries 25, 45, 65 and
                // 85 and keeps the first two. Links of this type point to higher ids only, and the
                // last products of a leaf have none.
                const int other = id + r * leafCount;
                if (other <= Options.Products)
                    relatedProduct.Run({id, other, 1});
            }
        if (id % 3 == 0)
            for (int r = 1; r <= 3; ++r) {
                // The modulo plus one wraps the result into 1 to Products, so no range check is
                // needed. Of 100 products, id 6 gets 14, 21 and 28, and id 99 gets 7, 14 and 21.
                const int other = (id + r * 7) % Options.Products + 1;
                // The wrap can lead back to the start: with 8 products and r = 1, id 3 gives (3 +
                // 7) % 8 + 1 = 3.
                if (other != id)
                    relatedProduct.Run({id, other, 0});
            }
    }
    WriteOptions(db, Options.Products);
    // Has to run after the last link is written. It counts direct links only, so a parent category
    // without products of its own keeps 0 whatever its children hold. The index on category_id
    // serves the subquery, which runs once per category.
    db.Exec("UPDATE category SET fpcount = (SELECT count(*) FROM product_to_category p WHERE p.category_id = "
            "category._id)");
    db.Exec("COMMIT");
    return int(DemoCategories().size());
}
