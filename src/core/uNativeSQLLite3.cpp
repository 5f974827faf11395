// SQLite query: lazy connection, statement stepping, typed reads straight from the current row, checked writes,
// and the Unicode support ("lower", "UTF8_CS", "UTF8_CIS") registered on each connection.
#include "core/uNativeSQLLite3.h"

#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace
{

const TResourceString sdiskfull("unativesqllite3.sdiskfull",
                                "Не удалось записать данные: диск заполнен или достигнут предел размера файла.");

QString SqliteMessage(const char *Message)
{
    return QStringLiteral("SQLite3 error: %1").arg(QString::fromUtf8(Message));
}

// The message of the connection's last error. A write refused for want of room (a full disk, a quota, a limit on
// the size of files) says so, rather than only "disk I/O error".
QString ConnectionMessage(sqlite3 *Handle)
{
    const QString message = SqliteMessage(sqlite3_errmsg(Handle));
    const int extended = sqlite3_extended_errcode(Handle);
    const int code = extended & 0xff;
    const int error = sqlite3_system_errno(Handle);
    if (code == SQLITE_FULL || extended == SQLITE_IOERR_WRITE ||
        (code == SQLITE_IOERR && (error == EFBIG || error == ENOSPC || error == EDQUOT)))
        return sdiskfull.Text() + QStringLiteral(" (") + message + QLatin1Char(')');
    return message;
}

// Decodes UTF-8 into Text, reusing its buffer when it is not shared. Characters of the basic plane (Cyrillic, "№")
// are decoded inline; anything else goes through Qt's decoder, which also replaces malformed bytes.
void Utf8ToText(const char *Data, int Length, QString &Text)
{
    if (!Data || Length <= 0) {
        Text.clear();
        return;
    }
    Text.resize(Length);
    char16_t *out = reinterpret_cast<char16_t *>(Text.data());
    const auto *p = reinterpret_cast<const unsigned char *>(Data);
    const unsigned char *end = p + Length;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *out++ = c;
            ++p;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2 && p + 1 < end && (p[1] & 0xC0) == 0x80) {
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if ((c & 0xF0) == 0xE0 && p + 2 < end && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const char16_t u = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                break;
            *out++ = u;
            p += 3;
        } else
            break;
    }
    if (p < end) {
        Text = QString::fromUtf8(Data, Length);
        return;
    }
    Text.truncate(out - reinterpret_cast<const char16_t *>(Text.constData()));
}

// Encodes Text as UTF-8 into Bytes, reusing its buffer when it is not shared. A lone surrogate makes the text go
// through Qt's encoder, which writes it as Qt always has.
void TextToUtf8(const QString &Text, QByteArray &Bytes)
{
    Bytes.resize(Text.size() * 3); // the most UTF-8 a UTF-16 text can take
    auto *out = reinterpret_cast<unsigned char *>(Bytes.data());
    const char16_t *p = reinterpret_cast<const char16_t *>(Text.constData());
    const char16_t *end = p + Text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *out++ = static_cast<unsigned char>(0xF0 | (u >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            Bytes = Text.toUtf8();
            return;
        }
    }
    Bytes.truncate(reinterpret_cast<char *>(out) - Bytes.constData());
}

// Unicode "lower": full case mapping, so Cyrillic letters are lowered too; ASCII-only text takes a short path.
void SqlLower(sqlite3_context *Context, int, sqlite3_value **Args)
{
    if (sqlite3_value_type(Args[0]) == SQLITE_NULL) {
        sqlite3_result_null(Context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(Args[0]));
    const int length = sqlite3_value_bytes(Args[0]);
    QVarLengthArray<char, 256> ascii(length);
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const QByteArray lowered = QString::fromUtf8(text, length).toLower().toUtf8();
            sqlite3_result_text(Context, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
            return;
        }
        ascii[i] = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
    }
    sqlite3_result_text(Context, ascii.constData(), length, SQLITE_TRANSIENT);
}

int CompareUtf8(void *Collator, int Length1, const void *Text1, int Length2, const void *Text2)
{
    QVarLengthArray<QChar, 256> a(Length1), b(Length2);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar *endA = decoder.appendToBuffer(a.data(), QByteArrayView(static_cast<const char *>(Text1), Length1));
    const QChar *endB = decoder.appendToBuffer(b.data(), QByteArrayView(static_cast<const char *>(Text2), Length2));
    return static_cast<QCollator *>(Collator)->compare(QStringView(a.data(), endA), QStringView(b.data(), endB));
}

void FreeCollator(void *Collator)
{
    delete static_cast<QCollator *>(Collator);
}

void AddCollation(sqlite3 *Handle, const char *Name, Qt::CaseSensitivity Sensitivity)
{
    // Fixed Russian rules, whatever the process locale: the catalog's texts are Russian.
    auto collator = std::make_unique<QCollator>(QLocale(QLocale::Russian, QLocale::Russia));
    collator->setCaseSensitivity(Sensitivity);
    // On failure SQLite does not call FreeCollator: the collator stays ours until the call succeeds.
    if (sqlite3_create_collation_v2(Handle, Name, SQLITE_UTF8, collator.get(), CompareUtf8, FreeCollator) != SQLITE_OK)
        throw EDatabaseError(SqliteMessage(sqlite3_errmsg(Handle)));
    collator.release(); // the connection frees it with FreeCollator
}

int ReadNumber(const char *&P, const char *End, int MinDigits, int MaxDigits)
{
    int value = 0, digits = 0;
    while (P < End && *P >= '0' && *P <= '9' && digits < MaxDigits) {
        value = value * 10 + (*P++ - '0');
        ++digits;
    }
    return digits >= MinDigits ? value : -1;
}

// Date text "dd.MM.yyyy" as a day number (days since 30.12.1899); 0 for an empty or unparsable text.
double NativeDateTextToFloat(const char *Text, int Length)
{
    static const qint64 baseDay = QDate(1899, 12, 30).toJulianDay();
    if (!Text)
        return 0.0;
    const char *p = Text, *end = Text + Length;
    const int day = ReadNumber(p, end, 1, 2);
    if (day < 0 || p >= end || *p++ != '.')
        return 0.0;
    const int month = ReadNumber(p, end, 1, 2);
    if (month < 0 || p >= end || *p++ != '.')
        return 0.0;
    const int year = ReadNumber(p, end, 4, 4);
    if (year < 0 || p != end || !QDate::isValid(year, month, day))
        return 0.0;
    return double(QDate(year, month, day).toJulianDay() - baseDay);
}

} // namespace

void SQLite3Dataset_LanguageSupport(sqlite3 *Handle)
{
    if (!Handle)
        throw EDatabaseError(QStringLiteral("Unassigned handle in SQLite3Dataset_LanguageSupport"));
    if (sqlite3_create_function(Handle, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SqlLower, nullptr,
                                nullptr) != SQLITE_OK)
        throw EDatabaseError(SqliteMessage(sqlite3_errmsg(Handle)));
    AddCollation(Handle, "UTF8_CS", Qt::CaseSensitive);
    AddCollation(Handle, "UTF8_CIS", Qt::CaseInsensitive);
}

TNativeQuerySqlite3::TNativeQuerySqlite3(const QString &DBName, TSqliteOpenMode Mode)
{
    SetParamValue(QStringLiteral("DBName"), DBName);
    if (Mode == TSqliteOpenMode::ReadOnly)
        SetParamValue(QStringLiteral("DBMode"), QStringLiteral("1"));
    else if (Mode == TSqliteOpenMode::MustExist)
        SetParamValue(QStringLiteral("DBMustExist"), QStringLiteral("1"));
}

TNativeQuerySqlite3::~TNativeQuerySqlite3() = default;

void TNativeQuerySqlite3::RaiseError()
{
    throw EDatabaseError(ConnectionMessage(FHandle));
}

void TNativeQuerySqlite3::FreeStatement()
{
    FStmt.reset();
    FBoundTexts.clear();
    FStepped = FOnRow = FNewRow = false;
    FFetchDue = true;
}

void TNativeQuerySqlite3::Fetch()
{
    FFetchDue = false;
    FStepped = true;
    const int rc = sqlite3_step(FStmt);
    FOnRow = FNewRow = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const QString message = ConnectionMessage(FHandle);
        sqlite3_reset(FStmt);
        FStepped = false;
        throw EDatabaseError(message);
    }
}

void TNativeQuerySqlite3::Rewind()
{
    if (FStepped)
        sqlite3_reset(FStmt);
    FStepped = FOnRow = FNewRow = false;
    FFetchDue = true;
}

void TNativeQuerySqlite3::OpenConnection()
{
    const QString fileName = ParamValue(QStringLiteral("DBName"));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (!ParamValue(QStringLiteral("DBMode")).isEmpty())
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_SHAREDCACHE;
    else if (!ParamValue(QStringLiteral("DBMustExist")).isEmpty())
        flags = SQLITE_OPEN_READWRITE;
    // A query is used by one thread at a time, so its connection needs no lock around every engine call.
    flags |= SQLITE_OPEN_NOMUTEX;
    // A database the program creates holds the user's data: only the user may read it. Its journal and log files
    // take the database file's permissions.
    if ((flags & SQLITE_OPEN_CREATE) && !fileName.isEmpty() && !fileName.startsWith(QLatin1Char(':')) &&
        !fileName.startsWith(QLatin1String("file:")))
        CreateOwnerOnlyFile(fileName);
    sqlite3 *opened = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &opened, flags, nullptr);
    TSqliteConnection handle(opened);
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        throw EDatabaseError(QStringLiteral("SQLite3 error: %1 (%2)").arg(message, fileName));
    }
    bool ok = false;
    const QString timeoutText = ParamValue(QStringLiteral("BusyTimeout"));
    const int timeout = timeoutText.toInt(&ok);
    sqlite3_busy_timeout(handle, ok ? timeout : DefaultBusyTimeout);
    // The journal mode stays with the file once set; a connection that cannot set it now (another one holds a lock
    // while the file is still in another mode) works in the file's mode, and the next connection tries again.
    const QString journalMode = ParamValue(QStringLiteral("JournalMode"));
    const bool modeIsName = !journalMode.isEmpty() && std::all_of(journalMode.begin(), journalMode.end(), [](QChar ch) {
        return ch.unicode() < 128 && ch.isLetter();
    });
    if (!(flags & SQLITE_OPEN_READONLY) && modeIsName)
        sqlite3_exec(handle, ("PRAGMA journal_mode=" + journalMode.toLatin1()).constData(), nullptr, nullptr, nullptr);
    SQLite3Dataset_LanguageSupport(handle);
    FHandle = std::move(handle);
}

void TNativeQuerySqlite3::Prepare(const QString &SQL)
{
    TNativeQuery::Prepare(SQL);
    // A new statement is a new result: the previous one's field definitions would misname its columns.
    FieldDefs().Clear();
    FreeStatement();
    // Without a file every statement would pass as done while nothing was read or written.
    if (!FHandle && ParamValue(QStringLiteral("DBName")).isEmpty())
        throw EDatabaseError(SqliteMessage("no database file given"));
    if (!FHandle)
        OpenConnection();
    // The engine numbers the ":name" parameters itself, so the text is compiled as given, not in its "?" form.
    const QByteArray text = SQL.toUtf8();
    const char *end = text.constData() + text.size();
    const char *tail = nullptr;
    sqlite3_stmt *compiled = nullptr;
    const int rc = sqlite3_prepare_v2(FHandle, text.constData(), int(text.size()), &compiled, &tail);
    TSqliteStatement statement(compiled);
    if (rc != SQLITE_OK)
        RaiseError();
    // Only one statement runs, so a second one in the text would be skipped without notice; blanks and comments
    // behind the first compile to nothing and are allowed.
    if (tail && tail < end) {
        sqlite3_stmt *compiledNext = nullptr;
        const int rcNext = sqlite3_prepare_v2(FHandle, tail, int(end - tail), &compiledNext, nullptr);
        const TSqliteStatement next(compiledNext);
        if (rcNext != SQLITE_OK || next)
            throw EDatabaseError(SqliteMessage("the text holds more than one statement"));
    }
    FStmt = std::move(statement);
}

bool TNativeQuerySqlite3::DoEof()
{
    if (!FStmt)
        return true;
    if (FFetchDue)
        Fetch();
    else if (FOnRow && !FNewRow)
        KeepCurrentRow();
    FNewRow = false;
    return !FOnRow;
}

void TNativeQuerySqlite3::Next()
{
    if (FOnRow)
        Fetch();
}

void TNativeQuerySqlite3::Open()
{
    if (FStmt)
        Rewind();
}

bool TNativeQuerySqlite3::LoadFieldDefs()
{
    const int count = FStmt ? sqlite3_column_count(FStmt) : 0;
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const char *name = sqlite3_column_name(FStmt, i);
        int type = NativeFieldType::Text;
        // Without a row (an empty result) every column counts as NULL.
        switch (FOnRow ? sqlite3_column_type(FStmt, i) : SQLITE_NULL) {
        case SQLITE_INTEGER:
            type = NativeFieldType::Integer;
            break;
        case SQLITE_FLOAT:
            type = NativeFieldType::Float;
            break;
        default:
            if (name && strstr(name, "date"))
                type = NativeFieldType::DateTime;
        }
        FieldDefs().Add(QString::fromUtf8(name), type);
    }
    return true;
}

void TNativeQuerySqlite3::AsString(int Index, QString &Text)
{
    if (IsCalcField(Index))
        TNativeQuery::AsString(Index, Text);
    else if (!FOnRow)
        Text.clear();
    else {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, Index));
        Utf8ToText(data, sqlite3_column_bytes(FStmt, Index), Text);
    }
}

int TNativeQuerySqlite3::AsInteger(int Index)
{
    if (IsCalcField(Index))
        return TNativeQuery::AsInteger(Index);
    return FOnRow ? sqlite3_column_int(FStmt, Index) : 0;
}

double TNativeQuerySqlite3::AsFloat(int Index)
{
    if (IsCalcField(Index))
        return TNativeQuery::AsFloat(Index);
    if (!FOnRow)
        return 0.0;
    if (Index >= 0 && Index < FieldDefs().Count() && FieldDefs().Items(Index)->FieldType == NativeFieldType::DateTime) {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, Index));
        return NativeDateTextToFloat(data, sqlite3_column_bytes(FStmt, Index));
    }
    return sqlite3_column_double(FStmt, Index);
}

void TNativeQuerySqlite3::CheckBind(int ResultCode)
{
    if (ResultCode != SQLITE_OK)
        RaiseError();
}

void TNativeQuerySqlite3::BindString(int Index, const QString &Value)
{
    if (!FStmt)
        return;
    if (FStepped)
        Rewind();
    if (Index < 0 || Index >= sqlite3_bind_parameter_count(FStmt)) {
        CheckBind(sqlite3_bind_text(FStmt, Index + 1, "", 0, SQLITE_STATIC)); // the engine's own range error
        return;
    }
    if (size_t(Index) >= FBoundTexts.size())
        FBoundTexts.resize(size_t(Index) + 1);
    QByteArray &text = FBoundTexts[size_t(Index)];
    TextToUtf8(Value, text);
    CheckBind(sqlite3_bind_text(FStmt, Index + 1, text.constData(), int(text.size()), SQLITE_STATIC));
}

void TNativeQuerySqlite3::BindInteger(int Index, int Value)
{
    if (!FStmt)
        return;
    if (FStepped)
        Rewind();
    CheckBind(sqlite3_bind_int(FStmt, Index + 1, Value));
}

void TNativeQuerySqlite3::BindFloat(int Index, double Value)
{
    if (!FStmt)
        return;
    if (FStepped)
        Rewind();
    CheckBind(sqlite3_bind_double(FStmt, Index + 1, Value));
}

// Binds every parameter of the compiled statement named Name (any letter case). The engine gives one number to each
// distinct name, so repeated names and colons inside literals cannot shift the numbering; a name that only a
// literal holds (the "30" of '10:30') is no parameter of the statement and is refused like any unknown name.
template <class BindFn> void TNativeQuerySqlite3::BindByName(const QString &Name, BindFn Bind)
{
    ParamIndex(Name);
    if (!FStmt)
        return;
    const int count = sqlite3_bind_parameter_count(FStmt);
    bool bound = false;
    for (int i = 1; i <= count; ++i) {
        const char *name = sqlite3_bind_parameter_name(FStmt, i);
        if (name && *name == ':' && QString::fromUtf8(name + 1).compare(Name, Qt::CaseInsensitive) == 0) {
            Bind(i - 1);
            bound = true;
        }
    }
    if (!bound)
        RaiseUnknownParam(Name);
}

void TNativeQuerySqlite3::SetParamString(const QString &Name, const QString &Value)
{
    BindByName(Name, [&](int Index) { BindString(Index, Value); });
}

void TNativeQuerySqlite3::SetParamInteger(const QString &Name, int Value)
{
    BindByName(Name, [&](int Index) { BindInteger(Index, Value); });
}

void TNativeQuerySqlite3::SetParamFloat(const QString &Name, double Value)
{
    BindByName(Name, [&](int Index) { BindFloat(Index, Value); });
}

qint64 TNativeQuerySqlite3::LastInsertId()
{
    return FHandle ? sqlite3_last_insert_rowid(FHandle) : 0;
}

void TNativeQuerySqlite3::Close()
{
    FreeStatement();
    TNativeQuery::Close();
}

void TNativeQuerySqlite3::ExecSQL()
{
    if (!FStmt)
        return;
    Rewind();
    Fetch();
    // At its end: a later Eof must not run the statement (an insert, say) a second time.
    Rewind();
    FFetchDue = false;
}
