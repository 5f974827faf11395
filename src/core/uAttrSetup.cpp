// Attribute definitions, their value names and the attribute list text (see uAttrSetup.h).
#include "core/uAttrSetup.h"

#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"

#include <QSet>

#include <algorithm>

namespace
{

// Loads the catalog's attribute definitions, shares them between callers and builds attribute list
// texts such as "5~tRed~n7~tXL" (id, value, next entry). AttrSetupList reads the definitions at
// the first call and keeps them until FreeAttrSetupList; each definition fetches its value names
// separately, when they are first needed. BuildAttrListText merges a given text with the fields of
// a row, while TAttrListColumns finds the columns once and then writes the text of row after row.
// Both leave out empty values.
const QLatin1String EntrySeparator("~n");
const QLatin1String PairSeparator("~t");

// Guards the List pointer and stays held during the load, so two threads asking at once do not
// both read the table.
std::mutex ListLock;
std::shared_ptr<TAttrSetupList> List;

std::shared_ptr<TAttrSetupList> LoadAttrSetupList()
{
    auto list = std::make_shared<TAttrSetupList>();
    auto query = NewCatalogQuery();
    PrepareStatement(*query, "select *  from attrsetup order by _id");
    int id = -1, name = -1, fieldName = -1, dataType = -1, fieldType = -1, imageIndex = -1, valuesType = -1,
        suffix = -1, descr = -1;
    bool first = true;
    for (query->Open(); !query->Eof(); query->Next()) {
        // The field positions are the same for all rows, so they are looked up once, at the first
        // one.
        if (first) {
            id = query->FieldIndex("_id");
            name = query->FieldIndex("fname");
            fieldName = query->FieldIndex("ffieldname");
            dataType = query->FieldIndex("fdatatype");
            fieldType = query->FieldIndex("ffieldtype");
            imageIndex = query->FieldIndex("fimageindex");
            valuesType = query->FieldIndex("fvaluestype");
            suffix = query->FieldIndex("fsuffix");
            descr = query->FieldIndex("fdescr");
            first = false;
        }
        auto item = std::make_unique<TAttrSetupItem>();
        item->Id = query->AsInteger(id);
        item->Name = query->AsString(name);
        item->FieldName = query->AsString(fieldName);
        item->DataType = query->AsInteger(dataType);
        item->FieldType = query->AsInteger(fieldType);
        item->ImageIndex = query->AsInteger(imageIndex);
        item->ValuesType = query->AsInteger(valuesType);
        // Since the statement selects *, a catalog whose table has no fsuffix column gives -1
        // here, and the suffix keeps its initial value.
        if (suffix >= 0)
            item->Suffix = query->AsString(suffix);
        item->Descr = query->AsString(descr);
        list->Add(std::move(item));
    }
    return list;
}

// The value of a "name=value" line; empty when there is none.
QString NamedValue(const QStringList &Lines, const QString &Name)
{
    // The "=" belongs to the prefix, so the name "1" does not match the line "12=Red".
    const QString prefix = Name + QLatin1Char('=');
    for (const QString &line : Lines)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

// Sets the "name=value" line of Name; an empty value removes it.
void SetNamedValue(QStringList &Lines, const QString &Name, const QString &Value)
{
    const QString prefix = Name + QLatin1Char('=');
    for (qsizetype i = 0; i < Lines.size(); ++i)
        if (Lines[i].startsWith(prefix, Qt::CaseInsensitive)) {
            if (Value.isEmpty())
                Lines.removeAt(i);
            else
                Lines[i] = prefix + Value;
            // Stops at the first match, so the loop does not go on over a list that has just lost
            // a line.
            return;
        }
    if (!Value.isEmpty())
        Lines << prefix + Value;
}

// Equal texts when ASCII letters are compared without regard to case (other letters exactly).
bool SameAsciiText(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    const auto fold = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c; };
    for (qsizetype i = 0; i < A.size(); ++i)
        if (fold(A[i].unicode()) != fold(B[i].unicode()))
            return false;
    return true;
}

// Text that is not a whole number, such as "12a", gives -1.
int IdOf(const QString &IdText)
{
    bool ok = false;
    const int id = IdText.toInt(&ok);
    return ok ? id : -1;
}

// The separator goes only between entries: adding 5 and "Red" to an empty text gives "5~tRed", and
// adding 7 and "XL" then gives "5~tRed~n7~tXL".
void AppendEntry(QString &Result, const QString &IdText, const QString &Value)
{
    if (!Result.isEmpty())
        Result += EntrySeparator;
    Result += IdText;
    Result += PairSeparator;
    Result += Value;
}

} // namespace

// ---- definitions -------------------------------------------------------------------------------------------------

bool TAttrSetupItem::LoadValues()
{
    std::lock_guard lock(FValuesLock);
    // A present but empty list also counts as loaded, so an attribute without values is not
    // queried again.
    if (FValues)
        return true;
    QStringList values;
    auto query = NewCatalogQuery();
    PrepareStatement(*query, "SELECT fnumber, fvalue FROM attrvalue WHERE fidattrsetup=" + QString::number(Id) +
                                 " ORDER BY fnumber");
    // Type 2 keeps the bare values in fnumber order, and type 3 keeps "number=value" lines that
    // ValuesText can look up. Other types leave the list empty. With type 3 a repeated number
    // replaces the earlier line, and an empty value removes it.
    for (query->Open(); !query->Eof(); query->Next())
        if (ValuesType == 2)
            values << query->AsString(1);
        else if (ValuesType == 3)
            SetNamedValue(values, query->AsString(0), query->AsString(1));
    // Set only after all rows were read: if the query raises, the values stay unloaded and the
    // next call tries again.
    FValues = values;
    return !values.isEmpty();
}

QStringList TAttrSetupItem::Values()
{
    // LoadValues takes FValuesLock itself and releases it on return, so the lock below must come
    // after this call and not around it.
    LoadValues();
    std::lock_guard lock(FValuesLock);
    return FValues.value_or(QStringList());
}

// Turns a list of numbers into names in the order given: with the lines "1=Red" and "3=Blue", the
// text "3;1;" becomes "Blue; Red". A number without a line gives an empty name, which still takes
// its place between the separators.
QString TAttrSetupItem::ValuesText(const QString &Numbers)
{
    const QStringList values = Values();
    QStringList numbers = Numbers.split(QLatin1Char(';'));
    // A closing ";" leaves an empty last part, which is dropped. split returns at least one part
    // even for empty text, so last() is valid here.
    if (numbers.last().isEmpty())
        numbers.removeLast();
    QStringList names;
    for (const QString &number : numbers)
        names << NamedValue(values, number);
    return names.join(QLatin1String("; "));
}

// The list owns the returned item, so the caller must hold the list's shared pointer for as long
// as it uses the item.
TAttrSetupItem *TAttrSetupList::FindById(int Id) const
{
    for (const auto &item : FItems)
        if (item->Id == Id)
            return item.get();
    return nullptr;
}

TAttrSetupItem *TAttrSetupList::FindByFieldName(const QString &Name) const
{
    for (const auto &item : FItems)
        if (SameAsciiText(item->FieldName, Name))
            return item.get();
    return nullptr;
}

// The shared pointer keeps the definitions alive for the caller even if FreeAttrSetupList runs
// meanwhile. If loading raises, List stays null and the next call loads again.
std::shared_ptr<TAttrSetupList> AttrSetupList()
{
    std::lock_guard lock(ListLock);
    if (!List)
        List = LoadAttrSetupList();
    return List;
}

void FreeAttrSetupList()
{
    // Declared before the lock and therefore destroyed after it: when this was the last owner, the
    // list is freed with ListLock already released.
    std::shared_ptr<TAttrSetupList> gone;
    std::lock_guard lock(ListLock);
    gone.swap(List);
}

// ---- attribute list text -----------------------------------------------------------------------------------------

int AttrMarkerPos(const QString &Marker, const QString &Text)
{
    // Positions count from 1, and 0 means not found, since indexOf then gives -1: "~t" in "5~tRed"
    // is at 2.
    return int(Text.indexOf(Marker)) + 1;
}

bool SplitAttrPair(const QString &Entry, QString &IdText, QString &ValueText)
{
    // Splits at the first "~t", so a later one stays part of the value.
    const qsizetype at = Entry.indexOf(PairSeparator);
    if (at < 0) {
        IdText.clear();
        ValueText.clear();
        return false;
    }
    IdText = Entry.left(at);
    ValueText = Entry.mid(at + PairSeparator.size());
    return true;
}

// Returns false and leaves Text untouched when the row has no such field; a field that exists but
// is empty gives true.
bool TQueryAttrRow::FieldText(const QString &Name, QString &Text) const
{
    const int index = FQuery.FieldIndex(Name);
    if (index < 0)
        return false;
    FQuery.AsString(index, Text);
    return true;
}

// Entries of Text come first and win over the row; the row fills in their empty values and then
// adds attributes not yet written. With Text "5~tRed~n7~t" and a row holding "XL" for attribute 7
// and "Oak" for 9, the result is "5~tRed~n7~tXL~n9~tOak".
QString BuildAttrListText(const QString &Text, const TAttrRow *Row)
{
    QString result;
    if (Text.isEmpty() && !Row)
        return result;
    std::shared_ptr<TAttrSetupList> list;
    // Fetches the definitions only when they are first needed, so a text without a row does not
    // touch the catalog. Holding the pointer in list keeps the items found through it valid until
    // the end.
    const auto definitions = [&list]() -> const TAttrSetupList & {
        if (!list)
            list = AttrSetupList();
        return *list;
    };
    QSet<int> written;
    if (!Text.isEmpty())
        for (const QString &entry : Text.split(EntrySeparator)) {
            QString idText, value;
            // An entry without "~t" names no attribute: it is dropped.
            if (!SplitAttrPair(entry, idText, value))
                continue;
            if (value.isEmpty() && Row)
                if (const TAttrSetupItem *item = definitions().FindById(IdOf(idText)))
                    Row->FieldText(item->FieldName, value);
            if (value.isEmpty())
                continue;
            // Remembers the id so that the pass over the row below does not add the attribute a
            // second time.
            written.insert(IdOf(idText));
            AppendEntry(result, idText, value);
        }
    if (Row)
        for (int i = 0; i < definitions().Count(); ++i) {
            const TAttrSetupItem *item = definitions().GetItem(i);
            QString value;
            if (!written.contains(item->Id) && Row->FieldText(item->FieldName, value) && !value.isEmpty())
                AppendEntry(result, QString::number(item->Id), value);
        }
    return result;
}

// Looks up each attribute's column once and drops attributes the query does not return, so Text
// needs no search by name. The column numbers hold only for the statement Query has at this
// moment.
TAttrListColumns::TAttrListColumns(const TAttrSetupList &Attributes, TNativeQuery &Query) : FQuery(Query)
{
    for (int i = 0; i < Attributes.Count(); ++i) {
        const TAttrSetupItem *item = Attributes.GetItem(i);
        const int column = Query.FieldIndex(item->FieldName);
        if (column >= 0)
            FEntries.push_back({EntrySeparator + QString::number(item->Id) + PairSeparator, column, {}});
    }
}

void TAttrListColumns::Text(QString &Text) const
{
    // The values first, then the text in one piece of the length they make.
    qsizetype size = 0;
    // The values are read into buffers kept in the entries, even though the method is const, so
    // one object must not be used by two threads at once.
    for (TEntry &entry : FEntries) {
        FQuery.AsString(entry.Column, entry.Value);
        if (!entry.Value.isEmpty())
            size += entry.Head.size() + entry.Value.size();
    }
    // For "Red" in attribute 5 and "XL" in 7 the sizes are 8 and 7; less the 2 of the first
    // separator that makes 13, the length of "5~tRed~n7~tXL". With no values the result would be
    // -2, which is raised to 0.
    Text.resize(std::max<qsizetype>(size - EntrySeparator.size(), 0)); // the first entry has no separator
    QChar *out = Text.data();
    qsizetype skip = EntrySeparator.size();
    for (const TEntry &entry : FEntries) {
        if (entry.Value.isEmpty())
            continue;
        // Each head begins with "~n"; skip cuts it off for the first entry written and is 0 from
        // then on. The entries left out must be the same as in the size loop, or the copy would
        // not match the space reserved.
        out = std::copy(entry.Head.cbegin() + skip, entry.Head.cend(), out);
        out = std::copy(entry.Value.cbegin(), entry.Value.cend(), out);
        skip = 0;
    }
}

QString BuildAttrListText(const QString &Text, TNativeQuery *Query)
{
    // The cast selects the overload that takes a row; a bare nullptr would fit both.
    if (!Query)
        return BuildAttrListText(Text, static_cast<const TAttrRow *>(nullptr));
    const TQueryAttrRow row(*Query);
    return BuildAttrListText(Text, &row);
}
