// The compact form of a grid row's values: one block of memory per row holding a kind byte and an eight-byte slot per
// value and the row's own texts as UTF-16; texts that many rows of a load repeat (a manufacturer, a material) are held
// once and shared by those rows. The builder a loader fills a row with, and the text pool that finds repeated texts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <atomic>
#include <vector>

// A text held once and shared by the rows that show it; it goes with the last of them.
struct TGridSharedText {
    std::atomic<int> Refs{1};
    QString Text;

    static TGridSharedText *Acquire(TGridSharedText *Shared)
    {
        Shared->Refs.fetch_add(1, std::memory_order_relaxed);
        return Shared;
    }
    static void Release(TGridSharedText *Shared)
    {
        if (Shared->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete Shared;
    }
};

// The kinds of stored values (as the field types: 0 text, 1 integer, 2 float, 3 date/time).
enum class TGridValueKind : quint8 { Text = 0, Integer = 1, Float = 2, DateTime = 3 };

class TGridRowBuilder;

// The values of one row. A block is never changed in place: a change builds a new block, so a reader that holds a
// text view keeps a valid view until the row changes on the thread that reads it.
class TGridRowValues
{
public:
    TGridRowValues() = default;
    ~TGridRowValues() { Free(); }
    TGridRowValues(const TGridRowValues &) = delete;
    TGridRowValues &operator=(const TGridRowValues &) = delete;
    TGridRowValues(TGridRowValues &&Other) noexcept : FBlock(Other.FBlock) { Other.FBlock = nullptr; }
    TGridRowValues &operator=(TGridRowValues &&Other) noexcept;

    int Count() const { return FBlock ? int(Header().Count) : 0; }
    bool Has(int Index) const { return Index >= 0 && Index < Count(); }
    // Kind of the value at Index (Index inside 0..Count-1).
    TGridValueKind Kind(int Index) const { return TGridValueKind(Kinds()[Index] & 3); }
    // The date kind of a date/time value.
    quint8 DateKind(int Index) const { return quint8(Kinds()[Index] >> 2); }
    // A text value without a copy; empty for other kinds. Valid while the row is not changed.
    QStringView Text(int Index) const;
    // A text value as a string (a shared text is not copied).
    QString TextString(int Index) const;
    qint32 Integer(int Index) const { return qint32(qint64(Slot(Index))); }
    double Number(int Index) const;
    // Bytes the block takes (without the shared texts).
    std::size_t BlockSize() const { return FBlock ? Header().Size : 0; }

    // Copies the values into Builder (for a change of one value, or an appended one).
    void CopyTo(TGridRowBuilder &Builder) const;
    // Numbers change in place (a text changes only through a new block): an integer value, and a float or
    // date/time value.
    void SetInteger(int Index, qint32 Value) { SlotRef(Index) = quint64(qint64(Value)); }
    void SetNumber(int Index, double Value);

private:
    friend class TGridRowBuilder;
    struct THeader {
        quint32 Count;
        quint32 Size;
    };
    const THeader &Header() const { return *reinterpret_cast<const THeader *>(FBlock); }
    const quint8 *Kinds() const { return reinterpret_cast<const quint8 *>(FBlock + sizeof(THeader)); }
    static std::size_t SlotsOffset(quint32 Count) { return sizeof(THeader) + ((Count + 7u) & ~7u); }
    quint64 Slot(int Index) const
    {
        return reinterpret_cast<const quint64 *>(FBlock + SlotsOffset(Header().Count))[Index];
    }
    quint64 &SlotRef(int Index) { return reinterpret_cast<quint64 *>(FBlock + SlotsOffset(Header().Count))[Index]; }
    void Free();

    char *FBlock = nullptr;
};

// Collects the values of one row and makes its block. One builder is reused for many rows (it keeps its buffers).
class TGridRowBuilder
{
public:
    // Starts a row of Count values (all empty texts until set).
    void Begin(int Count);
    void SetText(int Index, QStringView Text);
    // Shares Text (the row takes one reference).
    void SetSharedText(int Index, TGridSharedText *Text);
    void SetInteger(int Index, qint32 Value);
    void SetFloat(int Index, double Value);
    void SetDateTime(int Index, quint8 DateKind, double Value);
    int Count() const { return int(FKinds.size()); }
    // Grows to Count values, the new ones empty texts.
    void Grow(int Count);
    // The block of the values set; the builder is empty afterwards.
    TGridRowValues Finish();

private:
    void DropShared(int Index);

    std::vector<quint8> FKinds;
    std::vector<quint64> FSlots;
    // Per value: where its own text starts in FTexts, -1 when it has none.
    std::vector<qsizetype> FTextAt;
    std::vector<char16_t> FTexts;
};

// Finds the texts that the rows of one field repeat, so that they are held once. A field whose texts turn out to be
// mostly different (names, numbers) is no longer looked at. Used by one loading thread.
class TGridTextPool
{
public:
    TGridTextPool() = default;
    ~TGridTextPool();
    TGridTextPool(const TGridTextPool &) = delete;
    TGridTextPool &operator=(const TGridTextPool &) = delete;

    // The shared form of Text (a new reference for the caller), or null when the text is to be the row's own.
    TGridSharedText *Find(const QString &Text);

private:
    QHash<QString, TGridSharedText *> FTexts;
    qint64 FSeen = 0;
    bool FOff = false;
};
