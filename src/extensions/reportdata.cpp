// The in-memory report data set: field list, rows, position and the move hook.
#include "extensions/reportdata.h"

TReportMemoryDataSet::TReportMemoryDataSet(const QString &UserName) : FUserName(UserName) {}

// ReadRows comes first because it may replace the rows that Eof is worked out from. The hook comes
// last, so it already sees the first row as current.
void TReportMemoryDataSet::Open()
{
    ReadRows();
    FActive = true;
    FPosition = 0;
    FEof = FRows.empty();
    Moved();
}

void TReportMemoryDataSet::Close()
{
    FFields.clear();
    FFieldIndex.clear();
    FRows.clear();
    FPosition = 0;
    FEof = true;
    FActive = false;
}

void TReportMemoryDataSet::First()
{
    FEof = FRows.empty();
    FPosition = 0;
    Moved();
}

// The hook also runs when the end is reached, with the last row still current.
void TReportMemoryDataSet::Next()
{
    if (FPosition + 1 >= int(FRows.size()))
        FEof = true;
    else
        ++FPosition;
    Moved();
}

// Leaves Eof as it is and does not run the move hook.
void TReportMemoryDataSet::Prior()
{
    if (FPosition > 0)
        --FPosition;
}

QStringList TReportMemoryDataSet::FieldNames() const
{
    QStringList names;
    for (const TField &field : FFields)
        names << field.Name;
    return names;
}

QVariant TReportMemoryDataSet::GetValue(const QString &UpperName) const
{
    const auto found = FFieldIndex.constFind(UpperName);
    if (found == FFieldIndex.cend())
        return QVariant();
    const int index = found.value();
    // A row shorter than the field list falls through to the default for the field's kind, as an
    // empty data set does.
    if (FPosition < int(FRows.size()) && index < int(FRows[FPosition].size()))
        return FRows[FPosition][index];
    switch (FFields[index].Kind) {
    case TTemplateFieldKind::Integer:
        return qint64(0);
    case TTemplateFieldKind::Float:
        return 0.0;
    default:
        return QString();
    }
}

// Rows are dropped because their values are matched to fields by index. If two names are equal in
// upper case, the later field is the one found by name.
void TReportMemoryDataSet::SetFields(const std::vector<TField> &Fields)
{
    FFields = Fields;
    FFieldIndex.clear();
    FRows.clear();
    for (int i = 0; i < int(FFields.size()); ++i) {
        FFields[i].Name = FFields[i].Name.toUpper();
        FFieldIndex.insert(FFields[i].Name, i);
    }
}

// Does not touch Eof or the position; Open or First must follow before the rows are walked.
void TReportMemoryDataSet::AppendRow(TRow Row)
{
    FRows.push_back(std::move(Row));
}

void TReportMemoryDataSet::Moved()
{
    if (MoveHook)
        MoveHook();
}
