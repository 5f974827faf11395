// The row-set base class: named-parameter parsing, field definitions, computed-column dispatch and the JSON export.
#include "core/uNativeSQL.h"

#include "core/uFloatText.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

namespace
{

// Only ASCII letters, digits and "_" count, so a Cyrillic letter directly after a name ends it. A
// digit may also come first: ":30" is a parameter named "30".
bool IsParamNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

void AbstractCall(const char *Name)
{
    throw EAbstractError(QStringLiteral("Abstract method called: TNativeQuery.%1").arg(QLatin1String(Name)));
}

} // namespace

// The match is on any part of the name, so "recalc_date" is marked as well as "CalcSum". The mark
// takes effect only while a row calculator is attached, because IsCalcField checks both.
void TNativeFieldDef::SetName(const QString &Value)
{
    FName = Value;
    if (Value.toUpper().contains(QLatin1String("CALC")))
        IsCalc = true;
}

// The returned pointer stays valid while more fields are added, since the vector moves only the
// owning pointers; Clear ends its life.
TNativeFieldDef *TNativeFieldList::Add(const QString &Name, int FieldType)
{
    auto def = std::make_unique<TNativeFieldDef>();
    def->SetName(Name);
    def->FieldType = FieldType;
    FItems.push_back(std::move(def));
    return FItems.back().get();
}

double TNativeQueryCalcRow::GetFloat(int)
{
    return 0.0;
}

int TNativeQueryCalcRow::GetInteger(int)
{
    return 0;
}

void TNativeQueryCalcRow::GetText(int, QString &Text)
{
    Text.clear();
}

bool TNativeQueryCalcRow::IsCalcColumn(int)
{
    return false;
}

TNativeQuery::~TNativeQuery() = default;

// The mutex sits outside the CreateWithTag template, so every class T shares the same one. It is
// not recursive: a constructor run by CreateWithTag must not call CreateWithTag itself.
std::mutex &TNativeQuery::CreateLock()
{
    static std::mutex lock;
    return lock;
}

// One pass over the trimmed text, either copying SQL or collecting a name. "a=:id or b=:Id"
// becomes "a=? or b=?" with the names ID, ID. Quotes are not recognised, so a colon inside a
// literal is treated as a parameter too.
void TNativeQuery::ParseSQLParams(const QString &SQL, QStringList &Names, QString &NewSQL)
{
    Names.clear();
    const QString text = TrimControls(SQL, TTrimSet::UnicodeSpaces);
    QString output;
    output.reserve(text.size());
    QString name;
    bool inName = false;
    const auto flushName = [&] {
        if (!name.isEmpty())
            Names.append(name.toUpper());
        name.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(':')) {
            output += QLatin1Char('?');
            inName = true;
            // A colon may directly follow a name: ":a:b" has to store A before B is collected.
            flushName();
        } else if (inName) {
            if (IsParamNameChar(c))
                name += c;
            else {
                flushName();
                inName = false;
                // The character that ends a name belongs to the SQL text and must be copied.
                output += c;
            }
        } else
            output += c;
    }
    // A name at the very end of the text has no character after it to store it.
    flushName();
    NewSQL = output;
}

bool TNativeQuery::DoEof()
{
    return true;
}

bool TNativeQuery::LoadFieldDefs()
{
    return false;
}

// Parsing happens at once rather than on demand, because ParamIndex reads FParamNames without
// checking FParamsParsed.
void TNativeQuery::Prepare(const QString &SQL)
{
    FSQL = SQL;
    FParamsParsed = false;
    ParamNames();
}

const QStringList &TNativeQuery::ParamNames()
{
    if (!FParamsParsed) {
        QString newSQL;
        ParseSQLParams(FSQL, FParamNames, newSQL);
        FSQL = newSQL;
        // FSQL now holds the "?" form. Without this flag a second call would parse that form, find
        // no names and empty the list.
        FParamsParsed = true;
    }
    return FParamNames;
}

int TNativeQuery::FieldCount()
{
    return FFieldDefs.Count();
}

QString TNativeQuery::FieldName(int Index)
{
    return Index >= 0 && Index < FFieldDefs.Count() ? FFieldDefs.Items(Index)->Name() : QString();
}

int TNativeQuery::FieldType(int Index)
{
    return Index >= 0 && Index < FFieldDefs.Count() ? FFieldDefs.Items(Index)->FieldType : NativeFieldType::Text;
}

// A kind set by SetFieldDateKind wins over the one in the definition; an index out of range
// reports DateTime.
int TNativeQuery::FieldDateKind(int Index)
{
    if (Index < 0 || Index >= FFieldDefs.Count())
        return NativeDateKind::DateTime;
    const TNativeFieldDef *def = FFieldDefs.Items(Index);
    if (!FDateKinds.isEmpty())
        if (const auto kind = FDateKinds.constFind(def->Name().toLower()); kind != FDateKinds.constEnd())
            return *kind;
    return def->DateKind;
}

// Kept by name in the query, not in the definitions, so the setting survives Close and may be made
// before any result is open.
void TNativeQuery::SetFieldDateKind(const QString &Name, int DateKind)
{
    FDateKinds.insert(Name.toLower(), DateKind);
}

int TNativeQuery::RecordCount()
{
    AbstractCall("RecordCount");
    return 0;
}

// The base class has values only for computed columns. Descendants read their own columns and pass
// the computed ones here.
void TNativeQuery::AsString(int Index, QString &Text)
{
    if (IsCalcField(Index))
        FCalcRow->GetText(Index, Text);
    else
        Text.clear();
}

int TNativeQuery::AsInteger(int Index)
{
    return IsCalcField(Index) ? FCalcRow->GetInteger(Index) : 0;
}

double TNativeQuery::AsFloat(int Index)
{
    return IsCalcField(Index) ? FCalcRow->GetFloat(Index) : 0.0;
}

void TNativeQuery::BindString(int, const QString &)
{
    AbstractCall("BindString");
}

void TNativeQuery::BindInteger(int, int)
{
    AbstractCall("BindInteger");
}

void TNativeQuery::BindFloat(int, double)
{
    AbstractCall("BindFloat");
}

void TNativeQuery::RaiseUnknownParam(const QString &Name)
{
    throw EDatabaseError(QStringLiteral("Неизвестный параметр запроса %1").arg(Name));
}

int TNativeQuery::ParamIndex(const QString &Name)
{
    const int index = int(FParamNames.indexOf(Name.toUpper()));
    if (index < 0)
        RaiseUnknownParam(Name);
    return index;
}

void TNativeQuery::SetParamString(const QString &Name, const QString &Value)
{
    BindString(ParamIndex(Name), Value);
}

void TNativeQuery::SetParamInteger(const QString &Name, int Value)
{
    BindInteger(ParamIndex(Name), Value);
}

void TNativeQuery::SetParamFloat(const QString &Name, double Value)
{
    BindFloat(ParamIndex(Name), Value);
}

void TNativeQuery::Close()
{
    FFieldDefs.Clear();
}

void TNativeQuery::Open()
{
    AbstractCall("Open");
}

void TNativeQuery::ExecSQL()
{
    AbstractCall("ExecSQL");
}

bool TNativeQuery::Eof()
{
    // Cleared before DoEof, which may set it again through KeepCurrentRow.
    FRowKept = false;
    const bool result = DoEof();
    // Loaded after DoEof, when a descendant that fetches on demand has a row to take the column
    // types from, and before the calculator, which may look fields up by name. This also runs at
    // the end, so an empty result can still have columns.
    if (FFieldDefs.Count() == 0)
        LoadFieldDefs();
    if (!result && FCalcRow && !FRowKept)
        FCalcRow->CalcRow();
    return result;
}

// The first match wins when names repeat. Definitions that are loaded by Eof cannot be found
// before its first call.
int TNativeQuery::FieldIndex(const QString &Name)
{
    for (int i = 0; i < FFieldDefs.Count(); ++i)
        if (FFieldDefs.Items(i)->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Unlike an unknown parameter, an unknown field does not raise: the FieldByName readers give an
// empty text or 0.
QString TNativeQuery::FieldByNameAsString(const QString &Name)
{
    const int index = FieldIndex(Name);
    return index < 0 ? QString() : AsString(index);
}

int TNativeQuery::FieldByNameAsInteger(const QString &Name)
{
    const int index = FieldIndex(Name);
    return index < 0 ? 0 : AsInteger(index);
}

double TNativeQuery::FieldByNameAsFloat(const QString &Name)
{
    const int index = FieldIndex(Name);
    return index < 0 ? 0.0 : AsFloat(index);
}

void TNativeQuery::SetCalcRow(std::unique_ptr<TNativeQueryCalcRow> Calc)
{
    FCalcRow = std::move(Calc);
    if (FCalcRow)
        FCalcRow->FQuery = this;
}

// The "=" in the prefix keeps "DB" from matching "DBName=x", and a value may itself contain "=". A
// missing name and an empty value both read as empty text.
QString TNativeQuery::ParamValue(const QString &Name) const
{
    const QString prefix = Name + QLatin1Char('=');
    for (const QString &line : FParams)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

void TNativeQuery::SetParamValue(const QString &Name, const QString &Value)
{
    const QString prefix = Name + QLatin1Char('=');
    for (QString &line : FParams)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + Value;
            return;
        }
    FParams.append(prefix + Value);
}

// Reading starts at the current row, as First is not called, and leaves the query at its end. If
// two columns share a name, the later one's value stays in the object.
nlohmann::ordered_json QueryToJSONArray(TNativeQuery &Query)
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    QString text;
    while (!Query.Eof()) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        // FieldCount is valid here because Eof has just loaded the definitions.
        for (int i = 0; i < Query.FieldCount(); ++i) {
            const std::string name = Query.FieldName(i).toStdString();
            switch (Query.FieldType(i)) {
            case NativeFieldType::Integer:
                row[name] = Query.AsInteger(i);
                break;
            case NativeFieldType::Float:
                row[name] = FloatToStrDot(Query.AsFloat(i)).toStdString();
                break;
            // Date/time fields also come here and are written as the text the query gives.
            default:
                Query.AsString(i, text);
                row[name] = text.toStdString();
            }
        }
        rows.push_back(std::move(row));
        Query.Next();
    }
    return rows;
}
