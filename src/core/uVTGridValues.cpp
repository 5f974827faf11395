// The compact row blocks, their builder and the pool of repeated texts.
#include "core/uVTGridValues.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// A slot of a text value: 0 an empty text, an odd number the offset of the row's own text (shifted by one), an even
// one a shared text.
constexpr quint64 OwnTextMark = 1;

// The row's own text at an offset of the block: its length (32 bits), then its UTF-16 units.
constexpr std::size_t TextRecordSize(qsizetype Length)
{
    // Rounds up to a multiple of 4 so that the length of the next record is aligned: 3 units need
    // 4 + 6 = 10 bytes and take 12.
    return (sizeof(quint32) + std::size_t(Length) * sizeof(char16_t) + 3u) & ~std::size_t(3);
}

bool IsShared(quint64 Slot)
{
    // The address of a TGridSharedText is even because of its alignment, which leaves the lowest
    // bit free to mark an own text.
    return Slot != 0 && (Slot & OwnTextMark) == 0;
}

// A row field whose texts are mostly different after this many is no longer pooled; and at most this many
// different texts are pooled per field.
constexpr qint64 PoolProbeTexts = 256;
constexpr qsizetype PoolMaxTexts = 65536;
// Longer texts are rarely repeated and would make the pool's hashing the larger cost.
constexpr qsizetype PoolMaxLength = 256;

} // namespace

TGridRowValues &TGridRowValues::operator=(TGridRowValues &&Other) noexcept
{
    // Without this test a move onto itself would free the block and then go on using it.
    if (this != &Other) {
        Free();
        FBlock = Other.FBlock;
        // The source gives up the block, so that its own Free finds nothing to release.
        Other.FBlock = nullptr;
    }
    return *this;
}

void TGridRowValues::Free()
{
    if (!FBlock)
        return;
    // The references have to go first, since the pointers to the shared texts are stored in the
    // block itself.
    for (int i = 0; i < Count(); ++i)
        if (Kind(i) == TGridValueKind::Text && IsShared(Slot(i)))
            TGridSharedText::Release(reinterpret_cast<TGridSharedText *>(Slot(i)));
    std::free(FBlock);
    FBlock = nullptr;
}

QStringView TGridRowValues::Text(int Index) const
{
    if (Kind(Index) != TGridValueKind::Text)
        return QStringView();
    const quint64 slot = Slot(Index);
    if (slot == 0)
        return QStringView();
    if (IsShared(slot))
        return reinterpret_cast<const TGridSharedText *>(slot)->Text;
    // Undoes the shift of the slot: an offset of 40 is stored as 81, and 81 >> 1 is 40 again.
    const char *record = FBlock + (slot >> 1);
    quint32 length;
    std::memcpy(&length, record, sizeof(length));
    // The view points into the block and is valid only as long as the block is.
    return QStringView(reinterpret_cast<const char16_t *>(record + sizeof(quint32)), qsizetype(length));
}

QString TGridRowValues::TextString(int Index) const
{
    // A shared text is returned as a QString that shares its characters; an own text has to be
    // copied into a new one.
    if (Kind(Index) == TGridValueKind::Text && IsShared(Slot(Index)))
        return reinterpret_cast<const TGridSharedText *>(Slot(Index))->Text;
    return Text(Index).toString();
}

double TGridRowValues::Number(int Index) const
{
    switch (Kind(Index)) {
    case TGridValueKind::Integer:
        return Integer(Index);
    case TGridValueKind::Float:
    case TGridValueKind::DateTime:
        return std::bit_cast<double>(Slot(Index));
    default:
        return 0;
    }
}

void TGridRowValues::SetNumber(int Index, double Value)
{
    // Replaces the bits and leaves the kind alone, so the value must be a Float or DateTime
    // already. In a text slot this would overwrite a pointer or an offset.
    SlotRef(Index) = std::bit_cast<quint64>(Value);
}

void TGridRowValues::CopyTo(TGridRowBuilder &Builder) const
{
    Builder.Begin(Count());
    for (int i = 0; i < Count(); ++i)
        switch (Kind(i)) {
        case TGridValueKind::Text:
            // The builder needs a reference of its own, because this block keeps its reference and
            // releases it in Free.
            if (IsShared(Slot(i)))
                Builder.SetSharedText(i, TGridSharedText::Acquire(reinterpret_cast<TGridSharedText *>(Slot(i))));
            else
                Builder.SetText(i, Text(i));
            break;
        case TGridValueKind::Integer:
            Builder.SetInteger(i, Integer(i));
            break;
        case TGridValueKind::Float:
            Builder.SetFloat(i, Number(i));
            break;
        case TGridValueKind::DateTime:
            Builder.SetDateTime(i, DateKind(i), Number(i));
            break;
        }
}

void TGridRowBuilder::Begin(int Count)
{
    // A row that was begun but not finished may still hold shared texts; they are released before
    // the arrays are overwritten. The parameter hides the method, hence this->Count().
    for (int i = 0; i < this->Count(); ++i)
        DropShared(i);
    FKinds.assign(std::size_t(Count), quint8(TGridValueKind::Text));
    FSlots.assign(std::size_t(Count), 0);
    FTextAt.assign(std::size_t(Count), -1);
    FTexts.clear();
}

void TGridRowBuilder::Grow(int Count)
{
    // The builder never shrinks here: cutting off values would lose their shared texts without a
    // release. New values start as empty texts.
    if (Count <= this->Count())
        return;
    FKinds.resize(std::size_t(Count), quint8(TGridValueKind::Text));
    FSlots.resize(std::size_t(Count), 0);
    FTextAt.resize(std::size_t(Count), -1);
}

void TGridRowBuilder::DropShared(int Index)
{
    const std::size_t i = std::size_t(Index);
    // While building, a text slot holds either the length of an own text, with FTextAt at 0 or
    // above, or a shared pointer, with FTextAt at -1. Only the pointer may be released.
    if (TGridValueKind(FKinds[i] & 3) == TGridValueKind::Text && FTextAt[i] < 0 && FSlots[i] != 0)
        TGridSharedText::Release(reinterpret_cast<TGridSharedText *>(FSlots[i]));
    FSlots[i] = 0;
    FTextAt[i] = -1;
}

void TGridRowBuilder::SetText(int Index, QStringView Text)
{
    DropShared(Index);
    const std::size_t i = std::size_t(Index);
    FKinds[i] = quint8(TGridValueKind::Text);
    if (Text.isEmpty())
        return;
    // The characters are collected in FTexts and the slot holds their count until Finish. Setting
    // a value again leaves its old characters there, but Finish copies only what FTextAt points
    // to.
    FTextAt[i] = qsizetype(FTexts.size());
    FSlots[i] = quint64(Text.size());
    FTexts.insert(FTexts.end(), Text.utf16(), Text.utf16() + Text.size());
}

void TGridRowBuilder::SetSharedText(int Index, TGridSharedText *Text)
{
    DropShared(Index);
    FKinds[std::size_t(Index)] = quint8(TGridValueKind::Text);
    // Takes over the caller's reference without acquiring another; DropShared or the finished
    // block releases it. A null pointer becomes slot 0, an empty text.
    FSlots[std::size_t(Index)] = reinterpret_cast<quint64>(Text);
}

void TGridRowBuilder::SetInteger(int Index, qint32 Value)
{
    DropShared(Index);
    FKinds[std::size_t(Index)] = quint8(TGridValueKind::Integer);
    FSlots[std::size_t(Index)] = quint64(qint64(Value));
}

void TGridRowBuilder::SetFloat(int Index, double Value)
{
    DropShared(Index);
    FKinds[std::size_t(Index)] = quint8(TGridValueKind::Float);
    FSlots[std::size_t(Index)] = std::bit_cast<quint64>(Value);
}

void TGridRowBuilder::SetDateTime(int Index, quint8 DateKind, double Value)
{
    DropShared(Index);
    // The low two bits hold the value kind and the six above them the date kind, so only 0 to 63
    // fits: a date kind of 5 is stored as 20 plus the value kind.
    FKinds[std::size_t(Index)] = quint8(quint8(TGridValueKind::DateTime) | quint8((DateKind & 63) << 2));
    FSlots[std::size_t(Index)] = std::bit_cast<quint64>(Value);
}

TGridRowValues TGridRowBuilder::Finish()
{
    const quint32 count = quint32(Count());
    const std::size_t slotsAt = TGridRowValues::SlotsOffset(count);
    std::size_t size = slotsAt + count * sizeof(quint64);
    // First pass: adds up the records of the own texts, so that one allocation holds header,
    // kinds, slots and texts. The second pass must advance by the same record sizes.
    for (std::size_t i = 0; i < count; ++i)
        if (FTextAt[i] >= 0)
            size += TextRecordSize(qsizetype(FSlots[i]));
    char *block = static_cast<char *>(std::malloc(size));
    if (!block)
        throw std::bad_alloc();
    const TGridRowValues::THeader header{count, quint32(size)};
    std::memcpy(block, &header, sizeof(header));
    std::memcpy(block + sizeof(header), FKinds.data(), count);
    // Clears the gap that aligns the slots, so no undefined bytes remain between kinds and slots.
    std::memset(block + sizeof(header) + count, 0, slotsAt - sizeof(header) - count);
    auto *slotArray = reinterpret_cast<quint64 *>(block + slotsAt);
    std::size_t at = slotsAt + count * sizeof(quint64);
    for (std::size_t i = 0; i < count; ++i) {
        // Numbers, shared pointers and empty texts go into the block unchanged.
        if (FTextAt[i] < 0) {
            slotArray[i] = FSlots[i];
            continue;
        }
        const quint32 length = quint32(FSlots[i]);
        std::memcpy(block + at, &length, sizeof(length));
        std::memcpy(block + at + sizeof(length), FTexts.data() + FTextAt[i], length * sizeof(char16_t));
        // The offset counts from the start of the block, and the mark makes the slot odd, which
        // tells it from a shared pointer.
        slotArray[i] = (quint64(at) << 1) | OwnTextMark;
        at += TextRecordSize(length);
    }
    TGridRowValues values;
    values.FBlock = block;
    // The shared texts now belong to the block.
    FKinds.clear();
    // The arrays are cleared directly: Begin would release the references that the block has just
    // taken over.
    FSlots.clear();
    FTextAt.clear();
    FTexts.clear();
    return values;
}

TGridTextPool::~TGridTextPool()
{
    // Gives up the one reference the pool holds for each entry; rows hold their own.
    for (TGridSharedText *text : std::as_const(FTexts))
        TGridSharedText::Release(text);
}

TGridSharedText *TGridTextPool::Find(const QString &Text)
{
    // A null result tells the caller that the text is not pooled.
    if (FOff || Text.isEmpty() || Text.size() > PoolMaxLength)
        return nullptr;
    ++FSeen;
    const auto found = FTexts.constFind(Text);
    if (found != FTexts.cend())
        return TGridSharedText::Acquire(found.value());
    // Mostly different texts: the field's texts stay the rows' own from now on.
    if ((FSeen >= PoolProbeTexts && FTexts.size() * 2 > FSeen) || FTexts.size() >= PoolMaxTexts) {
        // Tested only when a text is new to the pool: after 256 texts seen, 129 different ones
        // switch pooling off, while 128 do not. Texts pooled before stay until the pool is
        // destroyed.
        FOff = true;
        return nullptr;
    }
    auto *shared = new TGridSharedText;
    shared->Text = Text;
    FTexts.insert(shared->Text, shared);
    // The pool keeps one reference for its table and the caller gets another, which it has to
    // release or hand on.
    return TGridSharedText::Acquire(shared);
}
