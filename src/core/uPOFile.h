// Readers of gettext translation files: the text form (PO) and the compiled form (MO), each giving the translation
// of an identifier or of an original text. Damaged files raise EFormatError with a Russian message.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Largest translation file read (bytes); a larger file counts as damaged.
inline constexpr qint64 MaxTranslationFileSize = 32 * 1024 * 1024;

// A PO file: entries keyed by their reference identifiers ("#: unit.name", "#: tform.component.caption"), compared
// without regard to case, and by their original text. Fuzzy entries and empty translations translate nothing. The
// texts are UTF-8 unless the header entry's "Content-Type" names another character set (for example CP1251).
class TPOFile
{
public:
    TPOFile() = default;
    // Reads a file; EFileError when it cannot be read, EFormatError when it is damaged.
    static TPOFile FromFile(const QString &FileName);
    // Reads the text of a file; Name names it in messages.
    static TPOFile FromText(const QByteArray &Text, const QString &Name);

    // The translation of Identifier, else of Original as an original text, else Original.
    QString Translate(const QString &Identifier, const QString &Original) const;
    // The translation of Identifier alone; empty when there is none.
    QString Translation(const QString &Identifier) const;
    // Number of entries with a translation.
    int Count() const { return FByOriginal.size(); }

private:
    QHash<QString, QString> FByIdentifier; // upper-cased identifier -> translation
    QHash<QString, QString> FByOriginal;   // original (with "context\x04" when it had one) -> translation
};

// An MO file: translations keyed by the original text, with "context" + "\x04" before it for entries with a context;
// a plural entry is found by its singular text and gives its first form.
class TMOFile
{
public:
    TMOFile() = default;
    static TMOFile FromFile(const QString &FileName);
    static TMOFile FromData(const QByteArray &Data, const QString &Name);

    // The translation of Key; empty when there is none.
    QString Translate(const QString &Key) const;
    int Count() const { return FItems.size(); }

private:
    QHash<QString, QString> FItems;
};

// Reads a whole translation file within the size limit; EFileError when it cannot.
QByteArray ReadTranslationFile(const QString &FileName);
