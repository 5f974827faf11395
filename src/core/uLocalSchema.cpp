// Schema of the local database: base tables of version 1 (created when the database is new) and upgrade steps.
#include "core/uLocalSchema.h"

#include "core/uCartTabs.h"
#include "core/uConst.h"
#include "core/uResourceStrings.h"

#include <QRegularExpression>

namespace
{

// Supplies the SQL text that builds and upgrades the local database, without running any of it.
// The base statements leave a new database at version 1, so it needs the same upgrade steps as an
// old one and ends with the same added columns. AddedObject reads a step's statement back and
// names the table or column it would add, which can then be compared with what the database
// already holds. The fixed statements and the steps are built once and shared, while the seed rows
// with interface texts are put together on each call.
const TResourceString ssentstate("ulocalschema.ssentstate", "Отправлен");

// A text as an SQL literal.
QString Literal(const QString &Text)
{
    // Doubling each quote keeps it inside the literal: O'Neil becomes 'O''Neil'. An empty text
    // gives '', an empty string and not NULL. The replacement works on a copy because
    // QString::replace changes the string it is called on.
    return QLatin1Char('\'') + QString(Text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

namespace LocalSchema
{

// Order matters: each CREATE INDEX follows its table, and the INSERTs come after the tables they
// fill. The tables stay as version 1 has them; a further column belongs in an upgrade step,
// because a change here would not reach a database that already exists. Customer row 0 is inserted
// with an explicit id, and as AUTOINCREMENT counts on from the largest id used, the first customer
// added without an id gets 1.
QStringList BaseSchemaStatements()
{
    // Numeric columns carry numeric defaults so that the order upload types them stably; order, customer and
    // address ids are never reused, so that remembered ids cannot come to name another row.
    static const QStringList statements = {
        "CREATE TABLE const (_id INTEGER PRIMARY KEY NOT NULL, fvalue TEXT)",
        "CREATE TABLE customer (_id INTEGER PRIMARY KEY AUTOINCREMENT, fnumber TEXT, fname TEXT DEFAULT '', "
        "femail TEXT, fsync_id TEXT DEFAULT '', fcity TEXT DEFAULT '', fphone TEXT DEFAULT '', "
        "fcompany TEXT DEFAULT '', finn TEXT DEFAULT '', fprice_type TEXT DEFAULT 'FPRICE', "
        "fstate_type TEXT DEFAULT 'fstate', fpricing TEXT DEFAULT '', fdiscount_value REAL DEFAULT 0, "
        "fright_locked INTEGER DEFAULT 0, fright_update INTEGER DEFAULT 0, fright_order INTEGER DEFAULT 0, "
        "fright_export INTEGER DEFAULT 0, fdealer_id INTEGER DEFAULT 0)",
        "CREATE INDEX customer_email ON customer (femail)",
        "CREATE INDEX customer_number ON customer (fnumber)",
        "CREATE TABLE customer_address (_id INTEGER PRIMARY KEY AUTOINCREMENT, fcustomer_id INTEGER DEFAULT 0, "
        "faddress TEXT DEFAULT '', fcity TEXT DEFAULT '')",
        "CREATE INDEX customer_address_customer ON customer_address (fcustomer_id)",
        "CREATE TABLE customer_cart (_id INTEGER PRIMARY KEY, forder_id INTEGER DEFAULT 0, "
        "fcustomer_id INTEGER DEFAULT 0, ftitle TEXT DEFAULT '', famount REAL DEFAULT 0, fqty REAL DEFAULT 0, "
        "forder INTEGER DEFAULT 1000000)",
        "CREATE TABLE customer_order (_id INTEGER PRIMARY KEY AUTOINCREMENT, fcustomer_id INTEGER DEFAULT 0, "
        "fnumber TEXT DEFAULT '', fdate TEXT DEFAULT '', fqty REAL DEFAULT 0, famount REAL DEFAULT 0, "
        "fstate_type TEXT DEFAULT '', fstate_id INTEGER DEFAULT 0, fsync_id INTEGER, fsync_state INTEGER DEFAULT 0, "
        "fpayment_id INTEGER DEFAULT 0, fpayment_name TEXT DEFAULT '', fshipping_id INTEGER DEFAULT 0, "
        "fshipping_name TEXT DEFAULT '', fcustomer_addr TEXT DEFAULT '', fannotation TEXT DEFAULT '')",
        "CREATE INDEX customer_order_sync ON customer_order (fsync_id)",
        "CREATE TABLE customer_order_product (_id INTEGER PRIMARY KEY, forder_id INTEGER DEFAULT 0, "
        "fproduct_id INTEGER DEFAULT 0, fcategory_id INTEGER DEFAULT 0, fnumber TEXT DEFAULT '', "
        "fmodel TEXT DEFAULT '', fname TEXT DEFAULT '', fpack TEXT DEFAULT '', foptions TEXT DEFAULT '', "
        "fminorder REAL DEFAULT 1, fqty REAL DEFAULT 0, fbaseprice REAL DEFAULT 0, fprice REAL DEFAULT 0, "
        "famount REAL DEFAULT 0, fstate INTEGER DEFAULT 0, fannotation TEXT DEFAULT '')",
        "CREATE INDEX customer_order_product_order ON customer_order_product (forder_id, fproduct_id)",
        "CREATE TABLE customer_order_state (_id INTEGER PRIMARY KEY, fname TEXT DEFAULT '')",
        "CREATE INDEX customer_order_state_name ON customer_order_state (fname)",
        "CREATE TABLE customer_order_state_history (_id INTEGER PRIMARY KEY, forder_id INTEGER DEFAULT 0, "
        "forder_state_id INTEGER DEFAULT 0, fcomment TEXT DEFAULT '', fdate_added TEXT DEFAULT '')",
        "CREATE INDEX customer_order_state_history_order ON customer_order_state_history (forder_id)",
        "CREATE TABLE customer_order_files (_id INTEGER PRIMARY KEY, forder_id INTEGER DEFAULT 0, "
        "fsync_id INTEGER DEFAULT 0, fsync_state INTEGER DEFAULT 0, ffile_name TEXT DEFAULT '', "
        "ffile_size INTEGER DEFAULT 0, fdate_added TEXT DEFAULT '', fannotation TEXT DEFAULT '')",
        "CREATE INDEX customer_order_files_order ON customer_order_files (forder_id)",
        "CREATE TABLE favorite_product (fproduct_id INTEGER DEFAULT 0, forder INTEGER DEFAULT 0)",
        "CREATE INDEX favorite_product_product ON favorite_product (fproduct_id)",
        "CREATE TABLE ticket_post (_id INTEGER PRIMARY KEY, fsync_id INTEGER, fparent_id INTEGER DEFAULT 0, "
        "freceiver_id INTEGER DEFAULT 0, freceiver_name TEXT DEFAULT '', fticket_number TEXT DEFAULT '', "
        "fticket_theme TEXT DEFAULT '', fticket_text TEXT DEFAULT '', fticket_status INTEGER DEFAULT 0, "
        "fsync_state INTEGER DEFAULT 0, fdate_added TEXT DEFAULT '', fmodify_added TEXT DEFAULT '', "
        "ficket_io INTEGER DEFAULT 0)",
        "CREATE INDEX ticket_post_parent ON ticket_post (fparent_id)",
        "CREATE INDEX ticket_post_sync ON ticket_post (fsync_id)",
        "CREATE TABLE payment_method (_id INTEGER PRIMARY KEY, pm_name TEXT DEFAULT '', "
        "pm_need_shipping INTEGER DEFAULT 0, pm_order INTEGER DEFAULT 0)",
        "CREATE TABLE shipping_method (_id INTEGER PRIMARY KEY, sm_name TEXT DEFAULT '', "
        "sm_need_addr INTEGER DEFAULT 0, sm_order INTEGER DEFAULT 0)",
        "CREATE TABLE content (_id INTEGER PRIMARY KEY, ftitle TEXT DEFAULT '', fdescr TEXT DEFAULT '', "
        "fshortdescr TEXT DEFAULT '', fshortwfull INTEGER DEFAULT 0, fcreatedate TEXT DEFAULT '', "
        "fcontent_type INTEGER DEFAULT 0, forder INTEGER DEFAULT 0, fviewed INTEGER DEFAULT 0)",
        "CREATE TABLE dealer (_id INTEGER PRIMARY KEY, fnumber TEXT DEFAULT '')",
        QString("INSERT INTO const (_id, fvalue) VALUES (%1, '1')").arg(ConstId(TLocalConst::SchemaVersion)),
        "INSERT INTO customer (_id, fnumber, femail, fstate_type) VALUES (0, NULL, NULL, 'fstate')",
    };
    // These two rows stay out of the static list because their texts follow the interface
    // language: kept there, they would be frozen in the language of the first call. Literal quotes
    // them, so a translation with an apostrophe cannot end the SQL string early. They go last
    // because their tables must exist by then. The cart row sets forder to 0 in place of the
    // column default of 1000000.
    return statements + QStringList{
                            "INSERT INTO customer_cart (_id, forder_id, ftitle, forder) VALUES (1, -1, " +
                                Literal(NewCartTitle(0)) + ", 0)",
                            "INSERT INTO customer_order_state (_id, fname) VALUES (1, " + Literal(ssentstate) + ")",
                        };
}

// None of the steps writes the SchemaVersion row, so whoever runs them has to record the version
// reached. A database at version 14, for example, needs the last two entries, 14 to 15 and 15 to
// 16, in that order.
const std::vector<TUpgradeStep> &UpgradeSteps()
{
    // Each To equals the next From, and the last To equals NewestVersion; a new step goes at the
    // end and raises that constant with it. SQLite accepts ADD with NOT NULL on an existing table
    // only with a default that is not NULL, hence the '' or 0 on such columns; fmodifydate allows
    // NULL and needs none. Where a step also has an UPDATE, it follows the ALTER that adds its
    // column.
    static const std::vector<TUpgradeStep> steps = {
        {1, 2, {"ALTER TABLE customer_order_product ADD fattrlist TEXT  NOT NULL DEFAULT '' "}},
        {2, 3, {"ALTER TABLE customer_order_product ADD fimages TEXT  NOT NULL DEFAULT '' "}},
        {3,
         4,
         {"ALTER TABLE customer_order ADD fcustomer_addr_uid TEXT  NOT NULL DEFAULT '' ",
          "ALTER TABLE customer_address ADD faddress_uid TEXT  NOT NULL DEFAULT '' "}},
        {4, 5, {"ALTER TABLE customer_order_product ADD foptions_id INTEGER DEFAULT 0 NOT NULL "}},
        {5, 6, {"ALTER TABLE content ADD fmodifydate DATETIME "}},
        {6, 7, {"ALTER TABLE customer ADD fcategory_variant_id INTEGER NOT NULL DEFAULT 0"}},
        {7, 8, {"ALTER TABLE content ADD fcontent_category_id INTEGER NOT NULL DEFAULT 0 "}},
        {8,
         9,
         {"ALTER TABLE customer_cart ADD fstate_type TEXT  NOT NULL DEFAULT 'FSTATE' ",
          "ALTER TABLE customer_order ADD fshipping_date TEXT  NOT NULL DEFAULT '' ",
          "UPDATE customer_cart SET fstate_type = 'FSTATE' "}},
        {9,
         10,
         {"CREATE TABLE customer_contract (_id INTEGER PRIMARY KEY NOT NULL, fsync_id INTEGER NOT NULL DEFAULT 0, "
          "fsync_state INTEGER NOT NULL DEFAULT 0, fcustomer_id INTEGER NOT NULL DEFAULT 0, "
          "fcontract_uid TEXT NOT NULL DEFAULT '', fcontract_number TEXT NOT NULL DEFAULT '', fcontract_date DATE, "
          "fdiscount_value REAL DEFAULT 0 NOT NULL, fcategory_variant_id INTEGER NOT NULL DEFAULT 0, "
          "fprice_type TEXT DEFAULT 'fprice' NOT NULL, fstate_type TEXT DEFAULT 'fstate' NOT NULL, "
          "fpricing TEXT DEFAULT '' NOT NULL); ",
          "ALTER TABLE customer_order ADD fcustomer_contract_id INTEGER NOT NULL DEFAULT  0 ",
          "ALTER TABLE customer_order ADD fcustomer_contract TEXT  NOT NULL DEFAULT '' ",
          "ALTER TABLE customer_order ADD fcustomer_contract_uid TEXT  NOT NULL DEFAULT '' "}},
        {10,
         11,
         {"ALTER TABLE payment_method ADD pm_method_id varchar(128) default '' not null",
          "ALTER TABLE shipping_method ADD sm_method_id varchar(128) default '' not null"}},
        {11,
         12,
         {"CREATE TABLE banners (_id INTEGER PRIMARY KEY NOT NULL, ffilename varchar(500) NOT NULL DEFAULT '', "
          "ffiletitle varchar(500) NOT NULL DEFAULT '', fpicture_href varchar(500) NOT NULL DEFAULT '', "
          "fdate_added DATETIME, forder INTEGER NOT NULL DEFAULT 0)"}},
        {12,
         13,
         {"ALTER TABLE customer ADD flast_message TEXT  NOT NULL DEFAULT '' ",
          "UPDATE customer SET flast_message = '' "}},
        {13,
         14,
         {"ALTER TABLE customer_order ADD fdebit_bonuses REAL NOT NULL DEFAULT  0 ",
          "ALTER TABLE customer ADD fbonuses REAL NOT NULL DEFAULT  0 "}},
        {14, 15, {"ALTER TABLE customer_address ADD fpricing text default '' not null "}},
        // The order's own upload id, sent with every upload of it so the server can recognise a repeat, and whether
        // an upload went out without the server's confirmation coming back.
        {15,
         16,
         {"ALTER TABLE customer_order ADD fupload_uid TEXT NOT NULL DEFAULT '' ",
          "ALTER TABLE customer_order ADD fupload_state INTEGER NOT NULL DEFAULT 0 "}},
    };
    // The reference stays valid until the program ends, so callers may keep it or iterate over it
    // without copying the steps.
    return steps;
}

// Works on the text alone and never looks at a database. Only the start of the statement counts,
// so the column type, the defaults and the column list after the matched names have no influence.
TSchemaObject AddedObject(const QString &Statement)
{
    // The optional COLUMN group is tried first, so "ADD COLUMN fx" and "ADD fx" both capture fx.
    // Names are taken as plain word characters, so a step must write them without quotes or
    // brackets.
    static const QRegularExpression alter("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(?:COLUMN\\s+)?(\\w+)",
                                          QRegularExpression::CaseInsensitiveOption);
    // The table name has to come directly after CREATE TABLE, as the steps write it: "CREATE TABLE
    // banners (_id ..." captures banners.
    static const QRegularExpression create("^\\s*CREATE\\s+TABLE\\s+(\\w+)", QRegularExpression::CaseInsensitiveOption);
    // "ALTER TABLE content ADD fmodifydate DATETIME" gives the table content and the column
    // fmodifydate.
    if (const auto m = alter.match(Statement); m.hasMatch())
        return {m.captured(1), m.captured(2)};
    // The empty Column is what tells a new table from a new column, so a caller must test Column
    // before it looks for one.
    if (const auto m = create.match(Statement); m.hasMatch())
        return {m.captured(1), QString()};
    // The UPDATE statements of the steps 8 to 9 and 12 to 13 end here. With both names empty there
    // is nothing to look up, so this result cannot tell whether such a statement has run before.
    return {};
}

} // namespace LocalSchema
