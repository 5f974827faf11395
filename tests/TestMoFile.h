// Compiled translation files (MO) built in memory for tests and benchmarks: a block of strings and the entries whose
// originals and translations point into it.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

// A string of the block: its length (without the NUL after it) and its offset in the block.
struct TMoPlace {
    quint32 Length = 0;
    quint32 Offset = 0;
};

struct TMoEntry {
    TMoPlace Original;
    TMoPlace Translation;
};

// Appends Text and a NUL to Strings; the place of Text.
inline TMoPlace AddMoString(QByteArray &Strings, const QByteArray &Text)
{
    const TMoPlace Place{quint32(Text.size()), quint32(Strings.size())};
    Strings += Text + '\0';
    return Place;
}

// A little-endian MO file: its header, the tables of the originals and of the translations, then Strings.
inline QByteArray MoFile(const QByteArray &Strings, const std::vector<TMoEntry> &Entries)
{
    const quint32 Header = 28, Table = quint32(Entries.size()) * 8, StringsAt = Header + 2 * Table;
    QByteArray Data;
    const auto Put = [&](quint32 Value) {
        for (int I = 0; I < 4; ++I)
            Data += char((Value >> (8 * I)) & 0xFF);
    };
    for (const quint32 Value : {0x950412deU, 0U, quint32(Entries.size()), Header, Header + Table, 0U, 0U})
        Put(Value);
    for (const bool Originals : {true, false})
        for (const TMoEntry &Entry : Entries) {
            const TMoPlace &Place = Originals ? Entry.Original : Entry.Translation;
            Put(Place.Length);
            Put(StringsAt + Place.Offset);
        }
    return Data + Strings;
}
