// Grid views and their registry.
#include "core/uVTGridViewport.h"

// Holds the loaded grid views behind a mutex and turns a view's sort setting into ORDER BY text.
// Views enter the registry as unique pointers and become shared pointers to const, so they must be
// fully set up, columns included, before they are handed over. The searches by id and title
// dereference the entries, so a null view must not be added. An index is only good until the next
// Assign or Clear; a pointer keeps its view alive beyond that.
TVTGridViewportList ViewportList;

QString TVTGridViewportColumn::GetFieldName(const TOnViewportGetFieldName &Hook) const
{
    QString name = FieldName;
    // Hook takes the view by reference, so a column not yet added to a view skips it and returns
    // the stored name.
    if (Hook && FOwner)
        Hook(*FOwner, *this, name);
    return name;
}

QString TVTGridViewportColumn::GridScript() const
{
    QString script = Script;
    // Nothing is put in place of a break: "a", CR, LF, "b" becomes "ab".
    script.remove(u'\r');
    script.remove(u'\n');
    return script;
}

int TVTGridViewport::AddColumn(std::unique_ptr<TVTGridViewportColumn> Column)
{
    Column->FOwner = this;
    FColumns.push_back(std::move(Column));
    return ColumnCount() - 1;
}

const TVTGridViewportColumn *TVTGridViewport::GetColumn(int Index) const
{
    return Index >= 0 && Index < ColumnCount() ? FColumns[std::size_t(Index)].get() : nullptr;
}

TVTGridViewportColumn *TVTGridViewport::GetColumn(int Index)
{
    return Index >= 0 && Index < ColumnCount() ? FColumns[std::size_t(Index)].get() : nullptr;
}

int TVTGridViewportList::Add(std::unique_ptr<TVTGridViewport> Viewport)
{
    std::lock_guard lock(FLock);
    FItems.emplace_back(std::move(Viewport));
    return int(FItems.size()) - 1;
}

void TVTGridViewportList::Assign(std::vector<std::unique_ptr<TVTGridViewport>> Viewports)
{
    // Declared before the lock and so destroyed after it: the replaced views are released once the
    // mutex is free again.
    std::vector<TViewport> items;
    items.reserve(Viewports.size());
    for (auto &viewport : Viewports)
        items.emplace_back(std::move(viewport));
    std::lock_guard lock(FLock);
    FItems.swap(items);
}

int TVTGridViewportList::Count() const
{
    std::lock_guard lock(FLock);
    return int(FItems.size());
}

TVTGridViewportList::TViewport TVTGridViewportList::GetItem(int Index) const
{
    std::lock_guard lock(FLock);
    return Index >= 0 && Index < int(FItems.size()) ? FItems[std::size_t(Index)] : nullptr;
}

int TVTGridViewportList::IndexOfID(int ID) const
{
    std::lock_guard lock(FLock);
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ID == ID)
            return int(i);
    return -1;
}

int TVTGridViewportList::IndexOfTitle(const QString &Title) const
{
    std::lock_guard lock(FLock);
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Title.compare(Title, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TVTGridViewportList::TViewport TVTGridViewportList::FindByID(int ID) const
{
    std::lock_guard lock(FLock);
    for (const TViewport &item : FItems)
        if (item->ID == ID)
            return item;
    return nullptr;
}

void TVTGridViewportList::Clear()
{
    std::vector<TViewport> items;
    std::lock_guard lock(FLock);
    FItems.swap(items);
}

bool IsPlainFieldName(const QString &Name)
{
    if (Name.isEmpty())
        return false;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t ch = Name[i].unicode();
        const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_';
        // A digit passes except in first place: "f1" is accepted, "1f" is not, and neither is a
        // letter outside ASCII.
        if (!letter && (i == 0 || ch < u'0' || ch > u'9'))
            return false;
    }
    return true;
}

QString ViewportOrderBy(const TVTGridViewport &Viewport, const TOnViewportGetFieldName &Hook)
{
    for (int i = 0; i < Viewport.ColumnCount(); ++i) {
        const TVTGridViewportColumn *column = Viewport.GetColumn(i);
        if (column->SortOrder == 0)
            continue;
        const QString name = column->GetFieldName(Hook);
        // A rejected name ends the search; later sorted columns are not tried. With sort values 0,
        // 2, 1 the second column decides and gives "name DESC".
        if (!IsPlainFieldName(name))
            return QString();
        return name + (column->SortOrder == 1 ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return QString();
}
