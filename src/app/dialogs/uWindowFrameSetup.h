// The catalog page's frame layout: the regions and frames the main window registers, the catalog's layout string that
// says for each whether it is shown, under which title, how it is docked, whether it gets a splitter and its default
// size, and the frame sizes the user sets, kept in "catalog.ini" under keys that depend on the layout.
#pragma once

#include "controls/uAlignHost.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QWidget;
class TWindowFrameList;

// Kinds of registered items.
constexpr int fkRegion = 1;
constexpr int fkFrame = 2;

// One region or frame of the layout.
class TFrameDataItem
{
public:
    // A region: ParentName "FRAME_CATALOG", level and kind 1, in the layout from the start, visible.
    TFrameDataItem(const QString &Name, const QString &Title);
    // A frame: no parent name, level 2, the given kind, in the layout only when a record names it, visible.
    TFrameDataItem(int Kind, const QString &Name, const QString &Title);

    TWindowFrameList *Owner = nullptr;
    QString ParentName;
    QString Name;  // the identifier of the layout string
    QString Title; // the default title until a record gives one
    QString DefaultTitle;
    int Level = 0;
    int Kind = 0;
    bool InLayout = false;
    bool Visible = true;
    bool HasSplitter = false;
    int Width = 0;
    int Height = 0;
    bool Extra = false; // stored only
    QString AlignText;
    int Order = 0;             // index of the record that named the item last; 0 when none did
    bool Named = false;        // a record named the item
    QPointer<QWidget> Control; // the region panel or frame (not owned); none for items that only hold a name
    QString OwnerName;         // name of the control's owner in the size keys ("fMain", "FRAME_CATALOG")
};

// Sizes outside 0..MaxFrameSize, in the layout string or the settings file, count as none.
constexpr int MaxFrameSize = 10000;

// The records of a layout string: separated by "|", each optionally enclosed in "~" (a doubled "~" inside stands for
// one); an unenclosed record also ends at a character of code 32 or less, and such characters around records are
// skipped; two "|" with nothing between give an empty record.
QStringList SplitLayoutRecords(const QString &Text);
// The alignment an alignment text of the layout names ("client", "top", "left", "right", "bottom", ASCII letter case
// ignored); None for any other text.
TAlign AlignFromText(const QString &Text);

class TWindowFrameList
{
public:
    TWindowFrameList() = default;
    // Stores the sizes first when SaveSizes is set.
    ~TWindowFrameList();
    TWindowFrameList(const TWindowFrameList &) = delete;
    TWindowFrameList &operator=(const TWindowFrameList &) = delete;

    // Set once the frames are placed; while set, clearing or freeing the list stores every item's size first.
    bool SaveSizes = false;
    // Starts the size keys after "windows/": "main/" at creation, the layout's digest when the main window uses it.
    QString KeyPrefix = QStringLiteral("main/");
    // The window size the layout string's sizes are meant for (the main window's designed size). When it is set, an
    // item with a splitter keeps its share of the window (SetWindowShare): its size at this window size, or, for a
    // size the user stored, at the window size stored with it. Empty: sizes stay as they are loaded.
    QSize DesignWindowSize;

    // Takes the item over and returns it.
    TFrameDataItem *Add(std::unique_ptr<TFrameDataItem> Item);
    TFrameDataItem *Items(int Index) const { return FItems[std::size_t(Index)].get(); }
    int Count() const { return int(FItems.size()); }
    // Index of the first item of that name (ASCII letter case ignored); -1 when none.
    int IndexOfName(const QString &Name) const;

    // Applies a layout string: hides every item, then reads each record (see SplitLayoutRecords) at index r from 0 as
    // fields separated by "^" (fields after the ninth ignored): 0 the item's name (a record with an unknown or empty
    // name is ignored); 1 title; 2 unused; 3 alignment text; 4 visible ("1"); 5 splitter ("1"); 6 extra flag ("1");
    // 7 width and 8 height (whole numbers, 0 when invalid or outside 0..MaxFrameSize). Only the fields a record has
    // are set, so a later record for the same name wins for those. The item's Order becomes r; a frame counts as in
    // the layout. Then sorts the list by Order.
    void ParseLayout(const QString &Text);
    // Sorts by Order, stably; the items no record named come first, in registration order.
    void SortByOrder();
    // Stores each item's size and the window's size when SaveSizes is set, then frees the items.
    void Clear();

    // The settings key of an item's size: "windows/" + KeyPrefix + owner name + "/" + control name + "/Width" or
    // "/Height".
    QString SizeKey(const TFrameDataItem &Item, bool Width) const;
    // The settings key of the window's width or height when the sizes were stored: "windows/" + KeyPrefix +
    // "layout/WindowWidth" or "layout/WindowHeight".
    QString WindowSizeKey(bool Width) const;
    // Nothing for a client-docked control; for a left- or right-docked control the stored width (default: the item's
    // Width) becomes the control's width unless it is 0; otherwise the same with the height. An item with a splitter
    // then keeps that size's share of the window (see DesignWindowSize).
    void LoadSize(const TFrameDataItem &Item) const;
    // Writes the control's width (left- or right-docked) or height (otherwise, client included). Items without a
    // control are skipped.
    void SaveSize(const TFrameDataItem &Item) const;
    // Docks the control as the item's alignment text says.
    static void ApplyAlignText(const TFrameDataItem &Item);

private:
    std::vector<std::unique_ptr<TFrameDataItem>> FItems;
};
