// The data texts of a walk: read from the catalog database and the server's files, matched whole (see DataTexts.h).
#include "DataTexts.h"

#include "controls/htmlmarkup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <sqlite3.h>

namespace
{

// Gathers texts that hold Cyrillic and judges whether a displayed text is made up of them. The
// database and JSON readers pass each string they find to Add, which keeps it in a set in one
// normalized form. IsData first looks for an exact match, then blanks out the stored texts,
// longest first, and checks for Cyrillic left over. The sorted list it uses is built from the set
// when empty, and Add empties it again, so loading and asking may alternate.
bool WordCharacter(QChar C)
{
    return C.isLetterOrNumber();
}

// Blanks out every occurrence of Data in Text that stands as whole words.
void TakeOut(QString &Text, const QString &Data)
{
    // Data must not be empty, as front() and back() are read; stored texts hold at least one
    // Cyrillic letter.
    qsizetype From = 0;
    while ((From = Text.indexOf(Data, From)) >= 0) {
        const qsizetype End = From + Data.size();
        // An edge is whole when the characters on both sides of it are not both letters or digits:
        // "Стол" is found in "Стол-2" but not in "Столик".
        const bool WholeStart = From == 0 || !WordCharacter(Text.at(From - 1)) || !WordCharacter(Data.front());
        const bool WholeEnd = End == Text.size() || !WordCharacter(Text.at(End)) || !WordCharacter(Data.back());
        if (WholeStart && WholeEnd) {
            // Spaces of the same length keep the positions valid and stop the words on either side
            // from joining into a new one.
            Text.replace(From, Data.size(), QString(Data.size(), QLatin1Char(' ')));
            From = End;
        } else {
            ++From;
        }
    }
}

// Walks arrays and objects recursively; object keys, numbers, booleans and nulls are passed over.
void AddJsonValue(TDataTexts &Texts, const QJsonValue &Value)
{
    if (Value.isString())
        Texts.Add(Value.toString());
    else if (Value.isArray())
        for (const QJsonValue &Item : Value.toArray())
            AddJsonValue(Texts, Item);
    else if (Value.isObject())
        for (const QJsonValue &Item : Value.toObject())
            AddJsonValue(Texts, Item);
}

} // namespace

bool HasCyrillic(const QString &Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() >= 0x400 && C.unicode() <= 0x4FF; });
}

void TDataTexts::Add(const QString &Text)
{
    const QString Value = HTMLPlainText(Text).simplified();
    if (HasCyrillic(Value)) {
        FTexts.insert(Value);
        FLongestFirst.clear();
    }
}

void TDataTexts::AddAll(const QStringList &Texts)
{
    for (const QString &Text : Texts)
        Add(Text);
}

void TDataTexts::AddDatabase(const QString &FileName, const QStringList &Tables)
{
    sqlite3 *Db = nullptr;
    if (sqlite3_open_v2(FileName.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, so it is closed here too.
        sqlite3_close(Db);
        return;
    }
    QStringList Read = Tables;
    sqlite3_stmt *Statement = nullptr;
    if (Read.isEmpty() && sqlite3_prepare_v2(Db, "select name from sqlite_master where type='table'", -1, &Statement,
                                             nullptr) == SQLITE_OK)
        while (sqlite3_step(Statement) == SQLITE_ROW)
            Read << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Statement, 0)));
    sqlite3_finalize(Statement);
    for (const QString &Table : Read) {
        const QByteArray Sql = QStringLiteral("select * from \"%1\"").arg(Table).toUtf8();
        if (sqlite3_prepare_v2(Db, Sql.constData(), -1, &Statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(Statement);
            continue;
        }
        while (sqlite3_step(Statement) == SQLITE_ROW)
            for (int Column = 0; Column < sqlite3_column_count(Statement); ++Column)
                if (sqlite3_column_type(Statement, Column) == SQLITE_TEXT)
                    Add(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Statement, Column))));
        sqlite3_finalize(Statement);
    }
    sqlite3_close(Db);
}

void TDataTexts::AddJsonFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return;
    // Unparsable content gives a null document, whose empty object adds nothing.
    const QJsonDocument Document = QJsonDocument::fromJson(File.readAll());
    AddJsonValue(*this, Document.isArray() ? QJsonValue(Document.array()) : QJsonValue(Document.object()));
}

bool TDataTexts::IsData(const QString &Text) const
{
    const QString Value = Text.simplified();
    if (FTexts.contains(Value))
        return true;
    if (FLongestFirst.empty()) {
        FLongestFirst.assign(FTexts.begin(), FTexts.end());
        // Were "Стол" taken out before "Стол письменный", the leftover "письменный" would count as
        // the program's own text.
        std::sort(FLongestFirst.begin(), FLongestFirst.end(),
                  [](const QString &A, const QString &B) { return A.size() > B.size(); });
    }
    // A text that joins data with signs, numbers and words of other languages: take out the data it holds.
    QString Rest = Value;
    for (const QString &Data : FLongestFirst)
        if (Data.size() <= Rest.size() && Rest.contains(Data))
            TakeOut(Rest, Data);
    return !HasCyrillic(Rest);
}
