// INI settings file: parsing, case-insensitive look-up and atomic rewrite.
#include "core/uIniFile.h"

#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QFile>
#include <QMutexLocker>

namespace
{

const TResourceString sSaveFailed("uinifile.ssavefailed", "Не удалось сохранить файл настроек %1: %2");

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file holds one entry per line: line breaks inside a name or value become blanks, so that no text written
// (a field name from a catalog, a plug-in's setting) can add lines of its own.
QString OneLine(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line.trimmed();
}

bool IsComment(const QString &line)
{
    return line.startsWith(u';') || line.startsWith(u'#');
}

// A key as the file holds it: "%" and "=" anywhere, and ";", "#" or "[" at its start, are written as "%" and two
// hexadecimal digits, so that the key can neither end early at "=" nor make its line a comment or a section header.
// Other keys are written as they are.
QString FileKey(const QString &key)
{
    QString text;
    text.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar ch = key[i];
        if (ch == u'%' || ch == u'=' || (i == 0 && (ch == u';' || ch == u'#' || ch == u'[')))
            text += QStringLiteral("%%1").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            text += ch;
    }
    return text;
}

// The key a file line names: "%" and two hexadecimal digits stand for that character; any other "%" stays.
QString KeyOfFile(const QString &text)
{
    auto hex = [](QChar ch) {
        const char16_t c = ch.unicode();
        return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    };
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int high = text[i] == u'%' && i + 2 < text.size() ? hex(text[i + 1]) : -1;
        const int low = high >= 0 ? hex(text[i + 2]) : -1;
        if (low >= 0) {
            key += QChar(char16_t(high * 16 + low));
            i += 2;
        } else {
            key += text[i];
        }
    }
    return key;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName)
{
    Load();
}

void TIniFile::Load()
{
    FSections = {TSection{}};
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing or unreadable file is an empty settings file
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    int current = 0;
    for (const QString &rawLine : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = name.isEmpty() ? 0 : SectionIndex(name);
            if (current == 0) { // a nameless section: its lines are not read, but kept at the top of the file
                FSections[0].Lines.append(TLine{QString(), line});
            } else if (current < 0) {
                FSections.append(TSection{name, {}});
                current = int(FSections.size()) - 1;
            }
            continue;
        }
        const qsizetype eq = IsComment(line) || current == 0 ? -1 : line.indexOf(u'=');
        const QString key = eq > 0 ? KeyOfFile(line.left(eq).trimmed()) : QString();
        if (key.isEmpty()) // a comment, a blank or a malformed line: unread, but written back unchanged
            FSections[current].Lines.append(TLine{QString(), line});
        else if (KeyIndex(FSections[current], key) < 0)
            FSections[current].Lines.append(TLine{key, line.mid(eq + 1).trimmed()});
        // A repeated key is dropped: kept, it would come back to life once the first one is deleted.
    }
    // The split leaves one empty line behind the final line break; it is written again by Save.
    for (TSection &section : FSections)
        while (!section.Lines.isEmpty() && section.Lines.last().Key.isEmpty() && section.Lines.last().Value.isEmpty())
            section.Lines.removeLast();
}

void TIniFile::Save() const
{
    QByteArray text;
    for (const TSection &section : FSections) {
        if (!section.Name.isEmpty())
            text += (text.isEmpty() ? "[" : "\n[") + section.Name.toUtf8() + "]\n";
        for (const TLine &line : section.Lines)
            text += (line.Key.isEmpty() ? line.Value : FileKey(line.Key) + u'=' + line.Value).toUtf8() + '\n';
    }
    QString error;
    // Settings hold the customer's server key and proxy password: for the user alone.
    if (!WriteFileAtomically(FFileName, text, &error, true))
        throw EFileError(sSaveFailed.Text().arg(FFileName, error));
}

int TIniFile::SectionIndex(const QString &section) const
{
    for (int i = 1; i < FSections.size(); ++i)
        if (SameName(FSections[i].Name, section))
            return i;
    return -1;
}

int TIniFile::KeyIndex(const TSection &section, const QString &key)
{
    for (int i = 0; i < section.Lines.size(); ++i)
        if (!section.Lines[i].Key.isEmpty() && SameName(section.Lines[i].Key, key))
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QMutexLocker lock(&FLock);
    const int s = SectionIndex(section);
    const int k = s < 0 ? -1 : KeyIndex(FSections[s], key);
    return k < 0 ? defaultValue : FSections[s].Lines[k].Value;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = ReadString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void TIniFile::Store(const QString &section, const QString &key, const QString &value)
{
    QMutexLocker lock(&FLock);
    int s = SectionIndex(section);
    if (s < 0) {
        FSections.append(TSection{section, {}});
        s = int(FSections.size()) - 1;
    }
    TSection &target = FSections[s];
    const int k = KeyIndex(target, key);
    if (k >= 0 && target.Lines[k].Value == value && QFile::exists(FFileName))
        return;
    if (k >= 0) {
        target.Lines[k].Value = value;
    } else {
        // New keys go behind the section's last key, ahead of trailing comments and blank lines.
        int at = int(target.Lines.size());
        while (at > 0 && target.Lines[at - 1].Key.isEmpty())
            --at;
        target.Lines.insert(at, TLine{key, value});
    }
    Save();
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Store(OneLine(section), OneLine(key), OneLine(value));
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    Store(OneLine(section), OneLine(key), QString::number(value));
}

bool TIniFile::SectionExists(const QString &section) const
{
    QMutexLocker lock(&FLock);
    return SectionIndex(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    QMutexLocker lock(&FLock);
    const int s = SectionIndex(section);
    return s >= 0 && KeyIndex(FSections[s], key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QMutexLocker lock(&FLock);
    QStringList names;
    for (int i = 1; i < FSections.size(); ++i)
        names << FSections[i].Name;
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QMutexLocker lock(&FLock);
    QStringList keys;
    const int s = SectionIndex(section);
    if (s >= 0)
        for (const TLine &line : FSections[s].Lines)
            if (!line.Key.isEmpty())
                keys << line.Key;
    return keys;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    QMutexLocker lock(&FLock);
    const int s = SectionIndex(section);
    const int k = s < 0 ? -1 : KeyIndex(FSections[s], key);
    if (k < 0)
        return;
    FSections[s].Lines.removeAt(k);
    Save();
}

void TIniFile::EraseSection(const QString &section)
{
    QMutexLocker lock(&FLock);
    const int s = SectionIndex(section);
    if (s < 0)
        return;
    FSections.removeAt(s);
    Save();
}
