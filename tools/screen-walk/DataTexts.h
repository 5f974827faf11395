// The texts a window may show as they come from the catalog or the server (names, captions the catalog supplies,
// news, customers, answers): such a text is not the program's own, whatever language the program speaks.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class TDataTexts
{
public:
    void Add(const QString &Text);
    void AddAll(const QStringList &Texts);
    // Every text value of the named tables of an SQLite database; of every table when none is named.
    void AddDatabase(const QString &FileName, const QStringList &Tables = {});
    // Every string of a JSON file (any depth).
    void AddJsonFile(const QString &FileName);
    // Whether a displayed text is data: it is a data text, or nothing Cyrillic is left once the data texts it holds
    // whole (each standing as whole words, not as a part of a word) are taken out. A part of a data text is not data.
    bool IsData(const QString &Text) const;
    int Count() const { return int(FTexts.size()); }

private:
    QSet<QString> FTexts;
    mutable std::vector<QString> FLongestFirst; // made on first use
};

bool HasCyrillic(const QString &Text);
