// In-place editing of grid cells: the edit link that chooses, fills, places and ends an editor, and the three
// editors (text with an optional select button, integer spin, float spin).
#pragma once

#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"

#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QSpinBox>
#include <functional>

class TVTGrid;
class TVTGridDataClass;

class TVTGridEditLink : public QObject
{
    Q_OBJECT

public:
    // Editor kinds.
    static constexpr int etText = 0;
    static constexpr int etInteger = 1;
    static constexpr int etFloat = 2;
    static constexpr int etSelect = 3;

    explicit TVTGridEditLink(TVTGrid &Grid);
    ~TVTGridEditLink() override;

    // Remembers the cell, chooses the kind by the field's type (integer 1, float 2, otherwise 0), lets the grid's
    // OnBeforeCreateEdit change it, creates the hidden editor on Parent and tells OnAfterCreateEdit.
    bool PrepareEdit(int NodeIndex, int Column, QWidget *Parent);
    // Gives the editor the cell's displayed text (as a number for the spin editors; a text that is no integer
    // raises EConvertError for the integer editor), shows and focuses it.
    bool BeginEdit();
    // Stores the editor's text into the cell, tells OnEditDone, hides the editor and gives the grid the focus
    // (unless StopFocus). When storing raises, the edit stays open and the error passes on.
    bool EndEdit();
    // Ends without storing.
    bool CancelEdit();
    QRect GetBounds() const;
    // The editor's place: Rect with its left and right taken from the column's place in the header.
    void SetBounds(const QRect &Rect);

    // Keys of the editor: Enter ends the edit and moves to the next row, Esc cancels; true when consumed.
    bool EditorKey(QKeyEvent *Event);
    // The editor lost the focus: ends the edit unless it is ending already, the last storing failed and the editor
    // has not had the focus back since, or, for the button editor, StopFocus.
    void EditorFocusLost();
    void EditorFocusGained() { FStoreFailed = false; }

    TVTGrid &Grid() const { return FGrid; }
    int Node() const { return FNode; }
    TVTGridDataClass *Data() const { return FData; }
    int Column() const { return FColumn; }
    int EditType() const { return FEditType; }
    QWidget *Editor() const { return FEditor; }
    bool Stopping() const { return FStopping; }

    // While set, ending the edit leaves the focus where it is and the button editor's focus loss does not end it
    // (owners set it while a dialog opened from the select button shows).
    bool StopFocus = false;
    TVTGridEditLinkEvent OnAfterCreateEdit;
    TOnVTGridCreateEditLink OnBeforeCreateEdit;
    // After the edited text was stored.
    TVTGridEditLinkEvent OnEditDone;
    // The select button of kind 3 was clicked.
    TVTGridEditLinkEvent OnButtonClick;
    // The edit is over (stored or cancelled): the view lets go of the editor; MoveDown after Enter.
    std::function<void(TVTGridEditLink &Link, bool MoveDown)> OnClose;

private:
    QString EditorText() const;

    TVTGrid &FGrid;
    int FNode = -1;
    TVTGridDataClass *FData = nullptr;
    int FColumn = -1;
    int FEditType = etText;
    QPointer<QWidget> FEditor;
    bool FStopping = false;
    bool FBegun = false;
    bool FStoreFailed = false;
};

// The text editor (kind 0, no button) and the text editor with the select button (kind 3).
class TVTEditButtonEx : public TEditButtonEx
{
    Q_OBJECT

public:
    TVTEditButtonEx(TVTGridEditLink &Link, QWidget *Parent);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TVTGridEditLink &FLink;
};

// A spin box as an in-place editor: Enter and Esc go to the link, and losing the focus ends the edit.
template <class TBase> class TVTGridSpinEditor : public TBase
{
public:
    TVTGridSpinEditor(TVTGridEditLink &Link, QWidget *Parent) : TBase(Parent), FLink(Link) { this->setFrame(false); }

protected:
    void keyPressEvent(QKeyEvent *Event) override
    {
        if (!FLink.EditorKey(Event))
            TBase::keyPressEvent(Event);
    }
    void focusOutEvent(QFocusEvent *Event) override
    {
        TBase::focusOutEvent(Event);
        if (Event->reason() != Qt::PopupFocusReason)
            FLink.EditorFocusLost();
    }
    void focusInEvent(QFocusEvent *Event) override
    {
        TBase::focusInEvent(Event);
        FLink.EditorFocusGained();
    }

    TVTGridEditLink &FLink;
};

// The integer editor: -2147483647 to 2147483647.
class TVTSpinEdit : public TVTGridSpinEditor<QSpinBox>
{
public:
    TVTSpinEdit(TVTGridEditLink &Link, QWidget *Parent);
};

// The float editor: the grid's decimals, up to +-922337203685477.5807.
class TVTFloatSpinEdit : public TVTGridSpinEditor<QDoubleSpinBox>
{
public:
    TVTFloatSpinEdit(TVTGridEditLink &Link, QWidget *Parent);
};
