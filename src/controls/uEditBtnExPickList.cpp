// The pick-list entry: typing opens and refines the popup, the owner fills the list, a chosen entry sets the value.
#include "controls/uEditBtnEx.h"

#include "controls/uformpopupicklist.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

namespace
{

// The text without its tags (everything from "<" to the next ">").
QString WithoutTags(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('<')) {
            // A "<" with no ">" after it is kept as plain text: "<b>Oil</b>" gives "Oil", while "a
            // < b" stays whole.
            const qsizetype end = Text.indexOf(QLatin1Char('>'), i);
            if (end >= 0) {
                // Leaves i on the ">", which the loop's own step then passes.
                i = end;
                continue;
            }
        }
        out += Text[i];
    }
    return out;
}

} // namespace

TEditButtonPickList::TEditButtonPickList(QWidget *Parent) : TEditButtonEx(Parent)
{
    LoadGlyphFromResource(QStringLiteral("EDITBUTTONEXDROPDOWN"));
    // The filter sees the edit's keys and clicks before the edit does, so it can open the popup
    // first or swallow them.
    Edit()->installEventFilter(this);
}

TEditButtonPickList::~TEditButtonPickList() = default;

bool TEditButtonPickList::PopupShowing() const
{
    return FPopup && FPopup->isVisible();
}

void TEditButtonPickList::SetValue(const QString &Value)
{
    // Text, value and index are emptied before the lookup, so a Value that is not in the list
    // leaves the entry empty instead of showing the former choice.
    SetText(QString());
    FValue.clear();
    FItemIndex = -1;
    bool flag = false;
    if (OnCreatePickListData)
        OnCreatePickListData(*this, FPickList, flag);
    const int index = FPickList.IndexOf(Value, TPickListLookup::StoreValue);
    if (index < 0)
        return;
    SetText(FPickList.Items(index).DisplayText());
    FValue = Value;
    FItemIndex = index;
}

bool TEditButtonPickList::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Edit()) {
        switch (Event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(Event);
            // Keys such as the arrows carry no text, and Enter or Backspace carry a control
            // character; neither counts as typing.
            const bool typed = !key->text().isEmpty() && key->text()[0].isPrint() && !Edit()->isReadOnly();
            // The edit has not taken the key yet, so its text is one character short: with
            // FMinKeyCount at 3, the popup opens on the third character, when the size is still 2.
            // The key is not swallowed; the edit inserts it afterwards, and the text change then
            // narrows the popup.
            if (typed && !PopupShowing() && Edit()->text().size() >= FMinKeyCount - 1)
                ButtonClick();
            // A chooser without typing opens as a drop-down list does: Space, F4 or Alt+Down.
            const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_F4 ||
                               (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
            if (!DirectInput() && opens && !PopupShowing()) {
                ButtonClick();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            // ... and wherever it is clicked.
            if (!DirectInput() && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
                // A click while the popup shows is swallowed too, without opening it again.
                if (!PopupShowing())
                    ButtonClick();
                return true;
            }
            break;
        // Put off to the event loop, because the edit handles this event only after the filter and
        // may set its own selection then. With the edit as context, the call is dropped if the
        // edit is destroyed first.
        case QEvent::FocusIn:
        case QEvent::MouseButtonRelease:
            // An entry for typing offers its text to be typed over; a chooser shows its choice unmarked.
            QTimer::singleShot(0, Edit(), [edit = Edit(), typing = DirectInput()] {
                if (!typing)
                    edit->deselect();
                else if (!edit->text().isEmpty())
                    edit->selectAll();
            });
            break;
        default:
            break;
        }
    }
    return TEditButtonEx::eventFilter(Watched, Event);
}

void TEditButtonPickList::EditTextChanged(const QString &Text)
{
    TEditButtonEx::EditTextChanged(Text);
    // Only a visible popup is refined by the text. While it is hidden the search text is emptied,
    // so the next opening starts with the unfiltered list.
    if (PopupShowing()) {
        FSearchText = Text;
        ButtonClick();
    } else {
        FSearchText.clear();
    }
}

void TEditButtonPickList::ButtonClick()
{
    // SelectRow sets the text while FSelecting is on; without this check the resulting text change
    // could open or refill the popup during the choice.
    if (FSelecting)
        return;
    TEditButtonEx::ButtonClick();
    if (!Edit()->hasFocus())
        setFocus();
    // In an entry for typing the text may no longer match the former choice, so the choice is
    // dropped until a row is picked again. A chooser keeps its value while the popup is open.
    if (DirectInput()) {
        FItemIndex = -1;
        FValue.clear();
    }
    FSearchWords = PickListSearchWords(FSearchText);
    // A popup that was closed is replaced by a new one. It is deleted later, not at once, so that
    // a handler of its own still on the stack can finish.
    if (FPopup && !FPopup->isVisible())
        FPopup.release()->deleteLater();
    if (!FPopup)
        FPopup = std::make_unique<TfFormPopupPickList>(Edit());
    bool fill = true;
    // The owner is asked only when the popup opens; refining a visible popup filters the FPickList
    // already filled. If the owner leaves the list empty, the new popup gets no rows.
    if (!FPopup->isVisible() && OnCreatePickListData) {
        bool flag = false;
        OnCreatePickListData(*this, FPickList, flag);
        fill = FPickList.Count() > 0;
    }
    if (fill)
        FillPopup();
    // The search text serves one call only; EditTextChanged sets it again for the next refinement.
    FSearchText.clear();
    FPopup->OnSelect = [this](const TPickListRow &Row) { SelectRow(Row); };
    const QPoint at = mapToGlobal(QPoint(0, height() - 1));
    FPopup->PopupAt(at.x(), at.y(), width());
}

void TEditButtonPickList::FillPopup()
{
    const bool single = FSearchingMode.testFlag(TPickFilterOption::pfoSinglWord);
    // A chooser, or an opening without search text, shows all the items.
    const bool filter = DirectInput() && !FSearchText.isEmpty();
    FPopup->ClearRows();
    FPopup->SetSearchWords(FSearchWords);
    for (int i = 0; i < FPickList.Count(); ++i) {
        TPickListItem &item = FPickList.Items(i);
        // The row gets the item's address and its place in the full list, not in the filtered one:
        // if only item 3 matches, its index is still 3. FPickList must therefore stay unchanged
        // while its rows are in use.
        if (!filter || PickListItemMatches(item, FSearchText, FSearchWords, single))
            FPopup->AddRow(&item, i);
    }
}

void TEditButtonPickList::SelectRow(const TPickListRow &Row)
{
    FSelecting = true;
    // The guard resets the flag on each way out, also when OnSelectItem throws.
    const auto done = qScopeGuard([this] { FSelecting = false; });
    // Value, index and text are set before OnSelectItem runs, so the handler finds the new choice
    // in place.
    FValue = Row.Item->StoreValue();
    FItemIndex = Row.Index;
    SetText(WithoutTags(Row.Item->DisplayText()));
    if (OnSelectItem)
        OnSelectItem(*this);
}
