// The settings file class: an INI file with sections and keys (keys may hold "/"), read whole at open and
// rewritten atomically at every change.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

// Sections and keys are looked up without regard to case and written as first given; values are UTF-8 text. In the
// file, "%" and "=" in a key, and ";", "#" or "[" at its start, are written as "%" and two upper-case hexadecimal
// digits (";plugin" as "%3Bplugin"), so that every key written reads back.
// A missing file reads as empty and is created by the first write. Of a key given twice in a section the first
// counts and the others are dropped at the next rewrite; a line that is neither a section header nor "key=value"
// inside a section is not read. Such lines, comments (";" or "#") and blank lines survive a rewrite unchanged.
// Every write rewrites the whole file through a temporary file and a rename, so a crash never leaves half a file;
// a file that cannot be written raises EFileError. All members may be called from any thread.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal integer; defaultValue when the key is missing or its value is not an integer.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Line breaks in the section, key or value become blanks (the file holds one entry per line); blanks around
    // them are dropped, as reading the file would drop them.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Section names, in file order.
    QStringList ReadSections() const;
    // Key names of one section, in file order.
    QStringList ReadSection(const QString &section) const;
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

private:
    struct TLine {
        QString Key; // empty for a comment or blank line, kept verbatim in Value
        QString Value;
    };
    struct TSection {
        QString Name;
        QVector<TLine> Lines;
    };

    void Load();
    void Save() const;
    int SectionIndex(const QString &section) const; // -1 when missing
    static int KeyIndex(const TSection &section, const QString &key);
    void Store(const QString &section, const QString &key, const QString &value);

    QString FFileName;
    QVector<TSection> FSections; // the first entry (empty name) holds comments above the first section
    mutable QMutex FLock;
};
