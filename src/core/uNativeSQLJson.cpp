// Server table answers as a row set: sending the request (directly or on a request thread), reading the answer's
// rows by member position, and dropping answers that arrive for a query that is gone or was opened again.
#include "core/uNativeSQLJson.h"

#include "core/uFloatText.h"
#include "core/uJsonParse.h"

#include <cmath>
#include <limits>

namespace
{

using json = nlohmann::ordered_json;

// Scalars become plain text without quotes and null becomes empty; an object or array is given as
// its compact JSON text.
QString JsonText(const json &Value)
{
    switch (Value.type()) {
    case json::value_t::string:
        return QString::fromStdString(Value.get_ref<const json::string_t &>());
    case json::value_t::number_integer:
        return QString::number(Value.get<qint64>());
    case json::value_t::number_unsigned:
        return QString::number(Value.get<quint64>());
    case json::value_t::number_float:
        return FloatToStrDot(Value.get<double>());
    case json::value_t::boolean:
        return Value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case json::value_t::null:
    case json::value_t::discarded:
        return QString();
    default:
        return QString::fromStdString(Value.dump());
    }
}

// The value as an integer; Ok is false (and the result 0) when it is no whole number that an integer holds.
int JsonInteger(const json &Value, bool &Ok)
{
    constexpr double low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    double number = 0;
    switch (Value.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        number = Value.get<double>();
        break;
    case json::value_t::string: {
        // Only whole-number text passes: " 12 " gives 12, while "1.5" or an empty text gives 0
        // with Ok false.
        const int result = QString::fromStdString(Value.get_ref<const json::string_t &>()).trimmed().toInt(&Ok);
        return Ok ? result : 0;
    }
    case json::value_t::boolean:
        Ok = true;
        return Value.get<bool>() ? 1 : 0;
    default:
        Ok = false;
        return 0;
    }
    // The range is checked before the cast, since casting a double beyond the range of int is
    // undefined. 3.0 gives 3; 3.5 is refused.
    Ok = number >= low && number <= high && number == std::trunc(number);
    return Ok ? int(number) : 0;
}

// These are the only columns typed as Integer, and so the ones QueryToJSONArray writes as numbers;
// the rest count as Text even when the answer holds numbers.
bool IsIdName(const std::string &Name)
{
    const QString name = QString::fromStdString(Name);
    return name.compare(QLatin1String("_id"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("fid"), Qt::CaseInsensitive) == 0;
}

} // namespace

TNativeQueryJSON::TNativeQueryJSON() = default;

TNativeQueryJSON::~TNativeQueryJSON()
{
    FThread.Cancel();
}

// When OnLoaded is set, Open hands the request to the thread, so each further Open needs a new
// SetRequest. Without it the request stays here and is sent again.
void TNativeQueryJSON::SetRequest(std::unique_ptr<THTTPRequest> Request)
{
    FRequest = std::move(Request);
}

// The old result is emptied first, so every early return leaves a query with no rows, standing at
// its end.
void TNativeQueryJSON::LoadAnswer(const QString &Text)
{
    HasError = false;
    FRow = 0;
    FAtEnd = true;
    FRows.clear();
    FTotal = 0;
    FieldDefs().Clear();
    json answer = ParseJsonText(Text.toUtf8());
    if (answer.is_discarded() || !answer.is_object()) {
        HasError = true;
        return;
    }
    // The mere presence of the member marks a failure, even if its value is null; the table is
    // then not read.
    if (const auto error = answer.find("error_text"); error != answer.end()) {
        HasError = true;
        ErrorText = JsonText(*error);
        return;
    }
    if (const auto total = answer.find("total"); total != answer.end()) {
        bool ok = false;
        const int value = JsonInteger(*total, ok);
        // A missing total leaves 0, while one that is present but not a whole number in range
        // gives -1.
        FTotal = ok ? value : -1;
    }
    if (const auto tag = answer.find("tag_data"); tag != answer.end())
        TagData = JsonText(*tag);
    const auto table = answer.find("table_data");
    if (table == answer.end() || !table->is_array() || table->empty() || !table->front().is_object())
        return;
    // Columns are taken from the first row alone. The ordered JSON type keeps the members in the
    // order of the answer, so a field's index is also its position for Value.
    for (const auto &[name, value] : table->front().items())
        FieldDefs().Add(QString::fromStdString(name),
                        IsIdName(name) ? NativeFieldType::Integer : NativeFieldType::Text);
    // Moves the rows out of the answer instead of copying them, so it must follow the loop above,
    // which still reads the first row.
    FRows = std::move(table->get_ref<json::array_t &>());
    FAtEnd = FRows.empty();
}

// FRow stops one past the last row: with two rows it goes 0, 1, 2, and at 2 FAtEnd is set, which
// is all DoEof looks at.
void TNativeQueryJSON::Next()
{
    if (!FRows.empty() && FRow < int(FRows.size()))
        ++FRow;
    FAtEnd = FRows.empty() || FRow >= int(FRows.size());
}

// Members are found by position and their names are not compared, so later rows must keep the
// first row's order. A shorter row gives null for the positions it lacks. The pointer leads into
// FRows and ends with the next Open or LoadAnswer.
const nlohmann::ordered_json *TNativeQueryJSON::Value(int Index) const
{
    if (Index < 0 || FRow >= int(FRows.size()))
        return nullptr;
    const json &row = FRows[std::size_t(FRow)];
    if (row.is_object()) {
        const auto &members = row.get_ref<const json::object_t &>();
        return Index < int(members.size()) ? &(members.begin() + Index)->second : nullptr;
    }
    if (row.is_array())
        return Index < int(row.size()) ? &row[std::size_t(Index)] : nullptr;
    return nullptr;
}

void TNativeQueryJSON::AsString(int Index, QString &Text)
{
    if (IsCalcField(Index)) {
        TNativeQuery::AsString(Index, Text);
        return;
    }
    const json *value = Value(Index);
    Text = value ? JsonText(*value) : QString();
}

int TNativeQueryJSON::AsInteger(int Index)
{
    if (IsCalcField(Index))
        return TNativeQuery::AsInteger(Index);
    const json *value = Value(Index);
    bool ok = false;
    // Whether the conversion worked is dropped here: text that is no number reads as 0.
    return value ? JsonInteger(*value, ok) : 0;
}

void TNativeQueryJSON::Close()
{
    HasError = false;
    ErrorText.clear();
    TagData.clear();
}

// Any code but 200 makes the response body the error text.
void TNativeQueryJSON::RequestDone(int ResultCode, const QString &ResponseText)
{
    if (ResultCode == 200)
        LoadAnswer(ResponseText);
    else {
        HasError = true;
        ErrorText = ResponseText;
    }
}

void TNativeQueryJSON::Open()
{
    // Set in advance: a query without a request, still waiting or whose request failed counts as
    // being in error until LoadAnswer clears it.
    HasError = true;
    ErrorText.clear();
    TagData.clear();
    FieldDefs().Clear();
    FRows.clear();
    FRow = 0;
    FAtEnd = true;
    // The answer of a request started by an earlier Open no longer belongs to this query.
    FThread.Cancel();
    FThread = {};
    if (!FRequest)
        return;
    if (OnLoaded) {
        FThread = THTTPRequestThread::Create(
            std::move(FRequest),
            [this](THTTPRequestThread *, THTTPRequest *Request, int &, qint64, qint64) {
                // Dropped before the handler runs: the handler may open the query again, and
                // clearing the reference afterwards would lose the new thread.
                FThread = {};
                RequestDone(Request->ResultCode(), Request->ResponseText());
                // The handler may free this query: call a copy.
                const TLoadedEvent loaded = OnLoaded;
                if (loaded)
                    loaded(this);
            },
            0);
        return;
    }
    bool ran = false;
    try {
        ran = FRequest->Execute();
    } catch (const std::exception &) {
        // A request that raised did not run; the query reports an error without text.
    }
    // If Execute returned false or raised, the error state set at the start of Open stands.
    if (ran)
        RequestDone(FRequest->ResultCode(), FRequest->ResponseText());
}
