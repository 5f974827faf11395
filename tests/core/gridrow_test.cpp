// Tests of grid rows: typed values, their texts and conversions, the modified flag, field definitions with the
// id-field rule, and the row as a template record.
#include "core/uNativeSQL.h"
#include "core/uVTGridData.h"
#include "platform/uExceptions.h"

#include <gtest/gtest.h>

namespace
{

// A row with one value of each kind: 0 text "abc", 1 integer 42, 2 float 3, 3 date 15.03.2024 10:30:00 (kind 0),
// 4 date only (kind 1), 5 time only (kind 2).
struct TRowFixture {
    // Members are initialised in the order they are declared, so defs has to stand above row,
    // which takes it in its own initialiser.
    std::shared_ptr<TVTGridDataDefs> defs = std::make_shared<TVTGridDataDefs>();
    TVTGridDataClass row{defs};
    double when = GridDateTimeToDays(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));

    // Definitions and values go in by the same order, so that position i in the row belongs to
    // definition i. Adding values does not set the modified flag, which lets later tests tie it to
    // a single setter call.
    TRowFixture()
    {
        defs->Add("FNAME", NativeFieldType::Text, 0, false);
        defs->Add("FQTY", NativeFieldType::Integer, 0, false);
        defs->Add("FPRICE", NativeFieldType::Float, 0, false);
        defs->Add("FDATE", NativeFieldType::DateTime, NativeDateKind::DateTime, false);
        defs->Add("FDAY", NativeFieldType::DateTime, NativeDateKind::Date, false);
        defs->Add("FTIME", NativeFieldType::DateTime, NativeDateKind::Time, false);
        row.AddString("abc");
        row.AddInteger(42);
        row.AddDouble(3);
        row.AddDateTime(NativeDateKind::DateTime, when);
        row.AddDateTime(NativeDateKind::Date, when);
        row.AddDateTime(NativeDateKind::Time, when);
    }
};

TEST(GridRow, ReadsEachKindAsTextIntegerAndFloat)
{
    TRowFixture f;
    struct TCase {
        int index;
        QString text;
        QString display;
        int integer;
        double number;
    };
    // Reading a value as another kind gives 0 rather than a conversion: the float 3 reads as
    // integer 0, and "abc" as float 0. The date kind shapes only the text. All three date values
    // give back the full day number 45366.4375 from AsFloat, although one shows just the day and
    // another just the time.
    const TCase cases[] = {
        {0, "abc", "abc", 0, 0},
        {1, "42", "42", 42, 42},
        {2, "3", "3.00", 0, 3},
        {3, "15.03.2024 10:30:00", "15.03.2024 10:30:00", 0, f.when},
        {4, "15.03.2024", "15.03.2024", 0, f.when},
        {5, "10:30:00", "10:30:00", 0, f.when},
        {6, "", "", 0, 0}, // past the end
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(f.row.AsString(c.index), c.text);
        EXPECT_EQ(f.row.AsDisplayText(c.index), c.display);
        EXPECT_EQ(f.row.AsInteger(c.index), c.integer);
        EXPECT_DOUBLE_EQ(f.row.AsFloat(c.index), c.number);
    }
    // The row has values 0 to 5, so 6 is the first index past the end. GetField reports that with
    // an empty optional, while the typed readers above fall back to an empty text or 0.
    EXPECT_FALSE(f.row.GetField(6).has_value());
    // 15.03.2024 is day 45366 after 30.12.1899, and 10:30 is 0.4375 of a day.
    EXPECT_DOUBLE_EQ(f.when, 45366.4375);
}

TEST(GridRow, DisplayTextFollowsTheFloatFormat)
{
    auto defs = std::make_shared<TVTGridDataDefs>();
    defs->Add("F", NativeFieldType::Float, 0, false);
    TVTGridDataClass row(defs);
    row.AddDouble(1234.5);
    // The row now has two values on a single definition. The float format belongs to the
    // definitions as a whole, so the value at index 1 is formatted too.
    row.AddDouble(-0.001);
    EXPECT_EQ(row.AsDisplayText(0), "1234.50");
    EXPECT_EQ(row.AsDisplayText(1), "0.00"); // no "-0.00"
    // The format is changed on the shared definitions after the row was filled, and the next read
    // already uses it. With no decimals 1234.5 rounds up to 1235, while AsString ignores the
    // format and keeps 1234.5.
    defs->SetFloatFormat("0.000");
    EXPECT_EQ(row.AsDisplayText(0), "1234.500");
    defs->SetFloatFormat("0");
    EXPECT_EQ(row.AsDisplayText(0), "1235");
    EXPECT_EQ(row.AsString(0), "1234.5");
}

TEST(GridRow, SetAsStringConvertsByTheStoredKind)
{
    struct TCase {
        int index;
        QString input;
        QString text;
    };
    // Integers are trimmed but must be whole: " 17 " gives 17, and "12.5" gives 0, not 12. Floats
    // take a comma or a point. A date and time without its time part gets midnight, and
    // single-digit days and months come back padded, as "5.6.2021" becomes "05.06.2021".
    const TCase cases[] = {
        {0, "новый", "новый"},
        {1, "17", "17"},
        {1, " 17 ", "17"},
        {1, "12.5", "0"},
        {1, "x", "0"},
        {2, "12,5", "12.5"},
        {2, "12.5", "12.5"},
        {2, "abc", "0"},
        {3, "01.02.2023 08:09:10", "01.02.2023 08:09:10"},
        {3, "01.02.2023", "01.02.2023 00:00:00"},
        {4, "5.6.2021", "05.06.2021"},
        {5, "23:59", "23:59:00"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // Each case gets a fresh row, so the modified flag can come only from this one call. It is
        // set even when the text was unusable and a 0 was stored.
        TRowFixture f;
        f.row.SetAsString(c.index, c.input);
        EXPECT_EQ(f.row.AsString(c.index), c.text);
        EXPECT_TRUE(f.row.Modified());
    }
}

TEST(GridRow, SetAsStringOnADateRejectsTextThatIsNoDate)
{
    TRowFixture f;
    // Unlike a number, which falls back to 0, a bad date throws before anything is stored, so both
    // the old value and the clear modified flag survive.
    EXPECT_THROW(f.row.SetAsString(3, "завтра"), EConvertError);
    EXPECT_EQ(f.row.AsString(3), "15.03.2024 10:30:00");
    EXPECT_FALSE(f.row.Modified());
}

TEST(GridRow, TypedSettersChangeOnlyTheirKinds)
{
    struct TCase {
        const char *what;
        std::function<void(TVTGridDataClass &)> change;
        int index;
        QString text;
        bool modified;
    };
    // SetAsInteger writes to integers alone, not even to a float, and SetAsFloat writes to floats
    // and dates. Day 1 counts from 30.12.1899 and so reads as 31.12.1899. A wrong kind or an index
    // outside the row is ignored without an exception. In the cases with a bad index, the index
    // column names an existing value that must stay as it was.
    const TCase cases[] = {
        {"integer on integer", [](TVTGridDataClass &r) { r.SetAsInteger(1, 7); }, 1, "7", true},
        {"integer on text", [](TVTGridDataClass &r) { r.SetAsInteger(0, 7); }, 0, "abc", false},
        {"integer on float", [](TVTGridDataClass &r) { r.SetAsInteger(2, 7); }, 2, "3", false},
        {"float on float", [](TVTGridDataClass &r) { r.SetAsFloat(2, 2.25); }, 2, "2.25", true},
        {"float on date", [](TVTGridDataClass &r) { r.SetAsFloat(4, 1); }, 4, "31.12.1899", true},
        {"float on integer", [](TVTGridDataClass &r) { r.SetAsFloat(1, 2.5); }, 1, "42", false},
        {"float on text", [](TVTGridDataClass &r) { r.SetAsFloat(0, 2.5); }, 0, "abc", false},
        {"index -1 text", [](TVTGridDataClass &r) { r.SetAsString(-1, "x"); }, 0, "abc", false},
        {"index -1 integer", [](TVTGridDataClass &r) { r.SetAsInteger(-1, 1); }, 1, "42", false},
        {"index -1 float", [](TVTGridDataClass &r) { r.SetAsFloat(-1, 1); }, 2, "3", false},
        {"past the end", [](TVTGridDataClass &r) { r.SetAsString(9, "x"); }, 0, "abc", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        TRowFixture f;
        // The definitions keep a change counter for the rows built on them. It has to move exactly
        // when a value was really written, so a refused write must leave it alone just as it
        // leaves the modified flag.
        const quint32 before = f.defs->RowChanges();
        c.change(f.row);
        EXPECT_EQ(f.row.AsString(c.index), c.text);
        EXPECT_EQ(f.row.Modified(), c.modified);
        EXPECT_EQ(f.defs->RowChanges() != before, c.modified);
    }
}

TEST(GridRow, DateKindOutsideTheThreeGivesEmptyText)
{
    // This row has no definitions at all, yet it stores and reads values. The unknown kind 7
    // affects just the text, and the day number 100 stays readable.
    TVTGridDataClass row;
    row.AddDateTime(7, 100);
    EXPECT_EQ(row.AsString(0), "");
    EXPECT_DOUBLE_EQ(row.AsFloat(0), 100);
}

TEST(GridFieldDefs, FirstIdOrFidFieldBecomesTheIntegerIdField)
{
    TVTGridDataDefs defs;
    AddResultFieldDef(defs, "FNAME", NativeFieldType::Text, 0);
    // The name decides, not the type: FID arrives as Text and is turned into the Integer id field.
    // The "_id" after it would qualify as well, but the id is already taken, so it keeps its Float
    // type and is not marked.
    AddResultFieldDef(defs, "FID", NativeFieldType::Text, 0);
    AddResultFieldDef(defs, "_id", NativeFieldType::Float, 0);
    AddResultFieldDef(defs, "FDATE", NativeFieldType::DateTime, NativeDateKind::Date);
    ASSERT_EQ(defs.Count(), 4);
    EXPECT_FALSE(defs.Item(0).IsID);
    EXPECT_TRUE(defs.Item(1).IsID);
    EXPECT_EQ(defs.Item(1).DataType, NativeFieldType::Integer);
    EXPECT_FALSE(defs.Item(2).IsID);
    EXPECT_EQ(defs.Item(2).DataType, NativeFieldType::Float);
    EXPECT_EQ(defs.Item(3).DateKind, NativeDateKind::Date);
    for (int i = 0; i < defs.Count(); ++i)
        EXPECT_EQ(defs.Item(i).Index, i);
}

TEST(GridFieldDefs, NamesAreFoundInAnyLetterCaseAndTheLaterOfTwoWins)
{
    // The lookup must fold case for Cyrillic letters too, not just for Latin ones. "fName" and
    // "FNAME" count as one name, and index 2 is found because the later definition replaces the
    // earlier one in the lookup.
    TVTGridDataDefs defs;
    defs.Add("Цена", NativeFieldType::Float, 0, false);
    defs.Add("fName", NativeFieldType::Text, 0, false);
    defs.Add("FNAME", NativeFieldType::Text, 0, false);
    EXPECT_EQ(defs.IndexByName("цЕНА"), 0);
    EXPECT_EQ(defs.IndexByName("fname"), 2);
    EXPECT_EQ(defs.IndexByName("missing"), -1);
    // Clear has to empty the name lookup together with the list, or an old name would still lead
    // to an index that no longer exists.
    defs.Clear();
    EXPECT_EQ(defs.IndexByName("fname"), -1);
    EXPECT_EQ(defs.Count(), 0);
}

TEST(GridRow, ServesTemplatesAsARecord)
{
    TRowFixture f;
    // FindField fills kind through a reference, so its value is read only after the call has
    // returned true.
    TTemplateFieldKind kind;
    ASSERT_TRUE(f.row.FindField("fprice", kind));
    EXPECT_EQ(kind, TTemplateFieldKind::Float);
    EXPECT_FALSE(f.row.FindField("nothing", kind));
    EXPECT_EQ(f.row.FieldText("FPRICE"), "3");
    EXPECT_EQ(f.row.FieldText("fday"), "15.03.2024");
    EXPECT_EQ(f.row.FieldValue("FQTY").toInt(), 42);
    // FieldValue returns a typed value chosen by the field's kind: a QDate for the date-only field
    // and a full QDateTime for the date with time.
    EXPECT_EQ(f.row.FieldValue("FDAY").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(f.row.FieldValue("FDATE").toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    // Text written through the record interface goes through the same conversion as SetAsString,
    // so the comma is taken as a decimal separator.
    f.row.SetFieldText("FPRICE", "7,25");
    EXPECT_DOUBLE_EQ(f.row.AsFloat(2), 7.25);
    f.row.SetFieldText("unknown", "1"); // ignored
    EXPECT_EQ(f.row.FieldText("unknown"), "");
}

TEST(GridRow, FieldsFoundOnceAreReadByPositionInRowsOfOneLayout)
{
    TRowFixture f;
    // The same names in another order.
    auto other = std::make_shared<TVTGridDataDefs>();
    // Here FPRICE is at 0 and FNAME at 1, while the fixture has them at 2 and 0. A position
    // remembered from one layout would therefore read the wrong field in the other.
    other->Add("FPRICE", NativeFieldType::Float, 0, false);
    other->Add("FNAME", NativeFieldType::Text, 0, false);
    TVTGridDataClass otherRow(other);
    otherRow.AddDouble(8.5);
    otherRow.AddString("другая");
    EXPECT_NE(other->Layout(), f.defs->Layout());

    const TTemplateField name("fname"), price("FPRICE"), missing("FNONE");
    // Each field object meets both layouts in turn, and the second round returns to the first
    // layout after the other was used. This shows that a found position is applied only to rows of
    // the layout it was found in.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(name.Text(f.row), "abc");
        EXPECT_EQ(price.Text(f.row), "3");
        EXPECT_EQ(name.Text(otherRow), "другая");
        EXPECT_EQ(price.Text(otherRow), "8.5");
        EXPECT_TRUE(price.In(otherRow));
        EXPECT_FALSE(missing.In(f.row));
        EXPECT_EQ(missing.Text(otherRow), "");
    }
    price.SetText(otherRow, "9,25");
    EXPECT_DOUBLE_EQ(otherRow.AsFloat(0), 9.25);
    missing.SetText(otherRow, "1"); // ignored
    EXPECT_EQ(otherRow.AsString(1), "другая");

    // A copy of the definitions has their layout; adding a field gives a new one, in which a later field of the
    // same name is the one found.
    TVTGridDataDefs copy(*other);
    EXPECT_EQ(copy.Layout(), other->Layout());
    // The layout number is saved first because Add changes these definitions in place and gives
    // them a new number.
    const quint64 before = other->Layout();
    // The definition is added before its value, so both get index 2. The name now stands at 1 and
    // 2, and the field object, which had found 1 before, has to search again under the new layout.
    other->Add("fname", NativeFieldType::Text, 0, false);
    otherRow.AddString("последняя");
    EXPECT_NE(other->Layout(), before);
    EXPECT_EQ(name.Text(otherRow), "последняя");
    // The row still holds its three values, but names are resolved through the definitions, so
    // clearing those makes the field unknown.
    other->Clear();
    EXPECT_FALSE(name.In(otherRow));
    // A row without definitions has no fields.
    TVTGridDataClass bare;
    EXPECT_FALSE(name.In(bare));
    EXPECT_EQ(bare.FieldLayout(), 0u);
}

TEST(GridRow, DayNumbersRoundTripThroughDates)
{
    // The tolerance of 1e-7 day is about 8.6 milliseconds. The value 73050.999988426 lies one
    // second before midnight, where a rounding slip would move the date to the next day.
    for (double days : {0.0, 1.5, 45366.4375, 73050.999988426, -1.25}) {
        SCOPED_TRACE(days);
        EXPECT_NEAR(GridDateTimeToDays(GridDaysToDateTime(days)), days, 1e-7);
    }
    // For negative numbers the whole part and the fraction are taken apart: -1 goes one day back
    // to 29.12.1899, and 0.25 still counts forward from midnight to 06:00.
    EXPECT_EQ(GridDaysToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

} // namespace
