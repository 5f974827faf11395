// The popup of a pick-list edit: a borderless window under the edit listing entries as mini-HTML rows with the
// typed words marked, chosen by mouse or keyboard, sized to its rows and kept inside the screen.
#pragma once

#include "platform/uScopedConnection.h"

#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QListView;
class TFormSizeDrag;
class TPickListItem;
class TPickListRowsModel;

// The node data of one row: the entry and its index in the pick list.
struct TPickListRow {
    TPickListItem *Item = nullptr;
    int Index = -1;
};

// The popup's rectangle: Height rows of RowHeight (at most 20, at least the smallest height of 6 rows plus the
// bottom bar), Width at most half the screen width; moved up (or left) by its size when it would pass the work
// area's bottom (or right) edge, and then cut where it would start outside the work area.
QRect PickListPopupRect(int X, int Y, int Width, int Rows, int RowHeight, int BottomHeight, const QRect &Screen,
                        const QRect &WorkArea);

class TfFormPopupPickList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FrameColor = 0xF9BEA0; // 0xBBGGRR: the one-pixel frame
    static constexpr int MinRows = 6;
    static constexpr int MaxRows = 20;
    static constexpr int BottomHeight = 8;

    // KeyTarget receives the keys the popup does not handle itself (the pick-list edit's inner edit).
    explicit TfFormPopupPickList(QWidget *KeyTarget = nullptr);
    ~TfFormPopupPickList() override;

    // Rows: emptied and filled by the pick-list edit.
    void ClearRows();
    void AddRow(TPickListItem *Item, int Index);
    int RowCount() const;
    TPickListRow Row(int RowIndex) const;
    // The words marked in the rows (upper-cased, in order).
    void SetSearchWords(const QStringList &Words);
    const QStringList &SearchWords() const { return FSearchWords; }

    // The row list's default row height and the height of one row (its text wrapped to the list's width, tags
    // counted as characters, plus 3; never below the default).
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    int RowHeight(int RowIndex) const;
    // The focused row; -1 when none has been focused.
    int FocusedRow() const { return FFocusedRow; }
    void SetFocusedRow(int RowIndex);

    // Sizes the popup to its rows, fits it into the screen's work area and shows it at (X, Y) in screen
    // coordinates with Width.
    void PopupAt(int X, int Y, int Width);

    // Receives the row chosen by Enter or a click.
    std::function<void(const TPickListRow &Row)> OnSelect;

    QWidget *pClient;
    QWidget *pBottom;
    QListView *vstFilter;
    TFormSizeDrag *SizeDrag;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    // Handles a key before the row list does; true when it was handled.
    bool HandleKey(QKeyEvent *Event);
    void Choose(int RowIndex);

    QWidget *FKeyTarget;
    TPickListRowsModel *FModel;
    QStringList FSearchWords;
    int FDefaultRowHeight = 18;
    int FFocusedRow = -1;
    // Closes the list when the application loses the focus. Last member: it ends first, before the list's widgets go.
    TScopedConnection FAppStateWatch;
};
