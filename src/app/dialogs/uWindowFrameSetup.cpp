// The catalog page's frame layout list, its layout string and the stored frame sizes (see uWindowFrameSetup.h).
#include "app/dialogs/uWindowFrameSetup.h"

#include "core/uAppEnv.h"
#include "core/uSettingsKeys.h"
#include "core/uTextParse.h"

#include <QWidget>
#include <algorithm>

namespace
{

// Turns the layout string into item settings and carries frame sizes between the controls and the
// settings file. Items have to be added first, because ParseLayout only matches records to
// registered names; it then sorts the list into record order. ApplyAlignText belongs before
// LoadSize, since LoadSize and SaveSize look at the control's actual docking to choose between
// width and height. KeyPrefix is part of each size key, so sizes are found again only under the
// prefix they were stored with. Clear stores the sizes and therefore has to run while the controls
// still exist.
constexpr QChar RecordDelimiter = u'|';
constexpr QChar QuoteChar = u'~';
constexpr QChar FieldDelimiter = u'^';
constexpr int FieldCount = 9;

bool IsBlank(QChar C)
{
    return C.unicode() <= 32;
}

// A size field: a whole number within 0..MaxFrameSize, else 0.
int SizeValue(const QString &Text)
{
    bool Ok = false;
    const int Value = Text.toInt(&Ok);
    return Ok && Value >= 0 && Value <= MaxFrameSize ? Value : 0;
}

bool DockedSideways(const QWidget *Control)
{
    // Reads the control's current docking, not the item's AlignText, so a new alignment text has
    // no effect here until ApplyAlignText has run.
    const TAlign Align = GetAlign(Control);
    return Align == TAlign::Left || Align == TAlign::Right;
}

} // namespace

// Title and DefaultTitle start equal; ParseLayout replaces only Title, so the registered title
// stays available.
TFrameDataItem::TFrameDataItem(const QString &Name, const QString &Title)
    : ParentName(QStringLiteral("FRAME_CATALOG")), Name(Name), Title(Title), DefaultTitle(Title), Level(1),
      Kind(fkRegion), InLayout(true)
{
}

TFrameDataItem::TFrameDataItem(int Kind, const QString &Name, const QString &Title)
    : Name(Name), Title(Title), DefaultTitle(Title), Level(2), Kind(Kind)
{
}

QStringList SplitLayoutRecords(const QString &Text)
{
    QStringList Records;
    const qsizetype Length = Text.size();
    qsizetype i = 0;
    // The separator before a record is consumed at the start of the next pass, not after the
    // record. This is what keeps empty records: "a||b" gives "a", "", "b", "|a" gives "" and "a",
    // and "a|" gives "a" and "". Text made only of blanks gives no record.
    bool NotFirst = false;
    while (i < Length) {
        if (NotFirst && Text[i] == RecordDelimiter)
            ++i;
        while (i < Length && IsBlank(Text[i]))
            ++i;
        if (i < Length) {
            // For example, "~a~~b|c~|d" gives "a~b|c" and "d": inside the enclosure the separator
            // is ordinary text. Without a closing "~" the record takes the rest of the text and i
            // ends at Length + 1, so the loops must test i < Length and not equality.
            if (Text[i] == QuoteChar) {
                // An enclosed record runs to the next single "~"; "~~" inside stands for one "~".
                qsizetype j = i + 1;
                QString Record;
                while (j < Length) {
                    if (Text[j] == QuoteChar) {
                        if (j + 1 < Length && Text[j + 1] == QuoteChar) {
                            Record += QuoteChar;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    Record += Text[j++];
                }
                Records << Record;
                i = j + 1;
            } else {
                qsizetype j = i;
                while (j < Length && !IsBlank(Text[j]) && Text[j] != RecordDelimiter)
                    ++j;
                Records << Text.mid(i, j - i);
                i = j;
            }
        } else if (NotFirst) {
            Records << QString();
        }
        while (i < Length && IsBlank(Text[i]))
            ++i;
        NotFirst = true;
    }
    return Records;
}

TAlign AlignFromText(const QString &Text)
{
    static const std::pair<const char16_t *, TAlign> Names[] = {{u"client", TAlign::Client},
                                                                {u"top", TAlign::Top},
                                                                {u"left", TAlign::Left},
                                                                {u"right", TAlign::Right},
                                                                {u"bottom", TAlign::Bottom}};
    for (const auto &[Name, Align] : Names)
        if (SameTextAscii(Text, QStringView(Name)))
            return Align;
    return TAlign::None;
}

TWindowFrameList::~TWindowFrameList()
{
    Clear();
}

TFrameDataItem *TWindowFrameList::Add(std::unique_ptr<TFrameDataItem> Item)
{
    // The item must not be null. The returned pointer stays valid while the vector grows or is
    // sorted, because only the owning pointers move; it ends with Clear.
    Item->Owner = this;
    FItems.push_back(std::move(Item));
    return FItems.back().get();
}

// The index is valid only until the next sort. Callers that keep a reference across ParseLayout
// should keep the item pointer instead.
int TWindowFrameList::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(FItems[std::size_t(i)]->Name, Name))
            return i;
    return -1;
}

void TWindowFrameList::ParseLayout(const QString &Text)
{
    // Only visibility is reset. A record without field 4 therefore leaves its item hidden, while
    // titles and sizes from an earlier call stay until a record replaces them.
    for (auto &Item : FItems)
        Item->Visible = false;
    const QStringList Records = SplitLayoutRecords(Text);
    for (int r = 0; r < Records.size(); ++r) {
        const QStringList Fields = Records[r].split(FieldDelimiter);
        const int Index = IndexOfName(Fields[0]);
        // Splitting gives at least one field even for an empty record, so Fields[0] exists.
        // Skipped records still use up their index r, so Order values may have gaps.
        if (Fields[0].isEmpty() || Index < 0)
            continue;
        TFrameDataItem &Item = *FItems[std::size_t(Index)];
        Item.Order = r;
        Item.Named = true;
        if (Item.Kind != fkRegion)
            Item.InLayout = true;
        // For example, "list^Goods^^client^1^0^0^300^0" sets the title Goods, client docking,
        // visible, no splitter, width 300 and height 0.
        for (int f = 1; f < std::min(int(Fields.size()), FieldCount); ++f) {
            const QString &Value = Fields[f];
            switch (f) {
            case 1:
                Item.Title = Value;
                break;
            case 3:
                Item.AlignText = Value;
                break;
            case 4:
                Item.Visible = Value == u"1";
                break;
            case 5:
                Item.HasSplitter = Value == u"1";
                break;
            case 6:
                Item.Extra = Value == u"1";
                break;
            case 7:
                Item.Width = SizeValue(Value);
                break;
            case 8:
                Item.Height = SizeValue(Value);
                break;
            default:
                break;
            }
        }
    }
    SortByOrder();
}

void TWindowFrameList::SortByOrder()
{
    // Unnamed items keep Order 0 and would tie with the first record; placing them first keeps a hidden, unnamed
    // region from becoming the region of the frames that follow it.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &A, const auto &B) {
        // The sort key is 0 for an unnamed item and Order + 1 for a named one, so record 0 gets 1
        // and record 3 gets 4.
        return (A->Named ? A->Order + 1 : 0) < (B->Named ? B->Order + 1 : 0);
    });
}

void TWindowFrameList::Clear()
{
    // Saving comes before freeing because it needs the items' controls. Control is a QPointer, so
    // a widget already destroyed reads as null and is skipped. The window is taken from the first
    // live control; with none, no window size is written. A second call, as from the destructor,
    // finds no items and writes nothing.
    if (SaveSizes) {
        const QWidget *Window = nullptr;
        for (const auto &Item : FItems) {
            SaveSize(*Item);
            if (Item->Control && !Window)
                Window = Item->Control->window();
        }
        if (Window) {
            ConfigWriteInteger(WindowSizeKey(true), Window->width());
            ConfigWriteInteger(WindowSizeKey(false), Window->height());
        }
    }
    FItems.clear();
}

QString TWindowFrameList::SizeKey(const TFrameDataItem &Item, bool Width) const
{
    // The control's object name takes precedence over the item's name, so renaming the widget
    // makes its stored size unreachable.
    const QString Name = Item.Control ? Item.Control->objectName() : Item.Name;
    return QLatin1String(Settings::WindowsPrefix.Text) + KeyPrefix + Item.OwnerName + u'/' + Name +
           (Width ? QStringLiteral("/Width") : QStringLiteral("/Height"));
}

QString TWindowFrameList::WindowSizeKey(bool Width) const
{
    return QLatin1String(Settings::WindowsPrefix.Text) + KeyPrefix +
           (Width ? QStringLiteral("layout/WindowWidth") : QStringLiteral("layout/WindowHeight"));
}

void TWindowFrameList::LoadSize(const TFrameDataItem &Item) const
{
    QWidget *Control = Item.Control;
    if (!Control || GetAlign(Control) == TAlign::Client)
        return;
    const bool Sideways = DockedSideways(Control);
    const QString Key = SizeKey(Item, Sideways);
    // The layout's size is the default for a missing key. A stored 20000 is out of range and
    // becomes 0, which leaves the control and its window share untouched.
    const int Stored = ConfigReadInteger(Key, Sideways ? Item.Width : Item.Height);
    const int Size = Stored >= 0 && Stored <= MaxFrameSize ? Stored : 0;
    if (Size == 0)
        return;
    // The window size the size belongs to: the one stored with the user's sizes, else the designed one.
    int Reference = Sideways ? DesignWindowSize.width() : DesignWindowSize.height();
    // The key's presence tells a user's size from the layout's default. With a designed width of
    // 1200, a stored width of 400 saved in a 1600 wide window is measured against 1600, a quarter
    // of the window, and not against 1200.
    if (ConfigIni().ValueExists(QStringLiteral("config"), Key)) {
        const int Window = ConfigReadInteger(WindowSizeKey(Sideways), 0);
        if (Window > 0 && Window <= MaxFrameSize)
            Reference = Window;
    }
    // A default-constructed DesignWindowSize has negative sides, so without a stored window size
    // the share is cleared and the size stays fixed.
    if (Item.HasSplitter && Reference > 0)
        SetWindowShare(Control, Size, Reference);
    else
        ClearWindowShare(Control);
    if (Sideways)
        Control->resize(Size, Control->height());
    else
        Control->resize(Control->width(), Size);
}

void TWindowFrameList::SaveSize(const TFrameDataItem &Item) const
{
    QWidget *Control = Item.Control;
    if (!Control)
        return;
    // Must choose the dimension as LoadSize does, or the size would be written under a key that is
    // not read back.
    const bool Sideways = DockedSideways(Control);
    ConfigWriteInteger(SizeKey(Item, Sideways), Sideways ? Control->width() : Control->height());
}

void TWindowFrameList::ApplyAlignText(const TFrameDataItem &Item)
{
    // An empty or unknown text still reaches SetAlign, as None, and so replaces the docking the
    // control had.
    if (Item.Control)
        SetAlign(Item.Control, AlignFromText(Item.AlignText));
}
