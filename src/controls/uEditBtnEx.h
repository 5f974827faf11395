// The program's single-line entries with a side button: the framed base with an error state, the date entry with a
// calendar popup, the entry that picks a value from a pick list filtered by the typed words, and the float spin edit.
#pragma once

#include "controls/upicklist.h"
#include "core/uDateText.h"

#include <QColor>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFlags>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCalendarWidget;
class QLineEdit;
class QToolButton;
class TImageList;
class TfFormPopupPickList;
struct TPickListRow;

// Registers the glyphs "EDITBUTTONEXDROPDOWN" and "EDITBUTTONEXDATE" as named PNG resources (once).
void RegisterEditButtonGlyphs();

class TEditButtonEx : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ShowError READ ShowError WRITE SetShowError)
    Q_PROPERTY(QString TagString READ TagString WRITE SetTagString)
    Q_PROPERTY(bool DirectInput READ DirectInput WRITE SetDirectInput)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(QString TextHint READ TextHint WRITE SetTextHint)

public:
    // Frame colours (0xBBGGRR): normal and in the error state.
    static constexpr unsigned FrameColor = 0xF9BEA0;
    static constexpr unsigned ErrorFrameColor = 0xA2A2F9;
    static constexpr int DefaultHeight = 22;

    explicit TEditButtonEx(QWidget *Parent = nullptr);

    QLineEdit *Edit() const { return FEdit; }
    QToolButton *GetButton() const { return FButton; }

    QString Text() const;
    virtual void SetText(const QString &Value);
    // The frame is drawn in the error colour; changing it repaints.
    bool ShowError() const { return FShowError; }
    void SetShowError(bool Value);
    // The background of the entry; an invalid colour is the window colour of the palette. Changing it repaints.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value);
    // Free text for the owner.
    const QString &TagString() const { return FTagString; }
    void SetTagString(const QString &Value) { FTagString = Value; }
    // Stored for the owner.
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value) { FImages = Value; }
    // Width of the side button; 0 shows no button.
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    // Without direct input the text can only be changed through the button.
    bool DirectInput() const { return FDirectInput; }
    virtual void SetDirectInput(bool Value);
    // The placeholder text of the edit and the hint of the button.
    QString TextHint() const;
    void SetTextHint(const QString &Value);
    void SetButtonHint(const QString &Value);
    // The button's glyph, or a named PNG resource of the program (nothing when there is none).
    void SetGlyph(const QPixmap &Glyph);
    void LoadGlyphFromResource(const QString &Name);

    // What the button does: the control's own handling (descendants), then OnButtonClick.
    virtual void ButtonClick();

    std::function<void(TEditButtonEx &Sender)> OnButtonClick;
    // The text changed (by typing or in code).
    std::function<void(TEditButtonEx &Sender)> OnChange;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void TextChanged(const QString &Text);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    virtual void EditTextChanged(const QString &Text);
    void PlaceChildren();

private:
    QLineEdit *FEdit;
    QToolButton *FButton;
    bool FShowError = false;
    QColor FColor;
    QString FTagString;
    TImageList *FImages = nullptr;
    int FButtonWidth = DefaultHeight - 4;
    bool FDirectInput = true;
};

// How the calendar popup of a date entry shows its month.
enum class TDisplaySetting { dsShowHeadings = 1, dsShowDayNames = 2 };
Q_DECLARE_FLAGS(TDisplaySettings, TDisplaySetting)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDisplaySettings)

class TEditButtonDate : public TEditButtonEx
{
    Q_OBJECT
    Q_PROPERTY(bool DefaultToday READ DefaultToday WRITE SetDefaultToday)

public:
    explicit TEditButtonDate(QWidget *Parent = nullptr);
    ~TEditButtonDate() override;

    // The date: the stored one (today for none with DefaultToday); with direct input the text read as a date,
    // which also becomes the stored date. The null (invalid) date stands for no date.
    QDate Date();
    // Stores the date (today for the null date with DefaultToday) and shows it ("" for the null date).
    void SetDate(QDate Value);
    // The date as text to keep or send: the date formatted as shown, empty for no date (an untouched or partly
    // typed mask is no date; its separators never pass for one).
    QString DateText();
    bool DefaultToday() const { return FDefaultToday; }
    void SetDefaultToday(bool Value) { FDefaultToday = Value; }
    TDisplaySettings CalendarDisplaySettings() const { return FCalendarDisplaySettings; }
    void SetCalendarDisplaySettings(TDisplaySettings Value) { FCalendarDisplaySettings = Value; }
    // 0 follows the date format, 1 four-digit years, 2 two-digit years.
    int YearMode() const { return FYearMode; }
    void SetYearMode(int Value);
    // The entry mask in use ("!99/99/9999;1; " style).
    const QString &EditMask() const { return FEditMask; }

    // Without direct input the text is read as a date, stored and shown formatted.
    void SetText(const QString &Value) override;
    void SetDirectInput(bool Value) override;
    // Opens the calendar popup under the control.
    void ButtonClick() override;
    // With direct input the text is written again from the date it reads as.
    void EditingDone();

    // The calendar popup while it shows; null otherwise.
    QCalendarWidget *Calendar() const;
    // A date picked in the calendar: the handler may change it or refuse it.
    std::function<void(TEditButtonDate &Sender, QDate &ADate, bool &AcceptDate)> OnAcceptDate;
    // Accepts a date as a pick in the calendar does.
    void CalendarPicked(QDate Picked);

private:
    QDate TextAsDate(const QString &Text, QDate Fallback) const;
    void ShowDateText(QDate Value);
    void ApplyMask();

    QDate FDate;
    bool FDefaultToday = false;
    TDisplaySettings FCalendarDisplaySettings = TDisplaySetting::dsShowHeadings | TDisplaySetting::dsShowDayNames;
    int FYearMode = 0;
    QChar FBlank = QLatin1Char(' ');
    QString FEditMask;
    bool FSettingDate = false;
    QPointer<QWidget> FCalendarPopup;
};

// The options of a pick-list edit's search.
enum class TPickFilterOption { pfoSinglWord = 1 };
Q_DECLARE_FLAGS(TPickFilterOptions, TPickFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPickFilterOptions)

class TEditButtonPickList : public TEditButtonEx
{
    Q_OBJECT
    Q_PROPERTY(int MinKeyCount READ MinKeyCount WRITE SetMinKeyCount)

public:
    explicit TEditButtonPickList(QWidget *Parent = nullptr);
    ~TEditButtonPickList() override;

    TPickList &PickList() { return FPickList; }
    TPickFilterOptions SearchingMode() const { return FSearchingMode; }
    void SetSearchingMode(TPickFilterOptions Value) { FSearchingMode = Value; }
    // The popup opens once the edit holds this many characters with the one being typed.
    int MinKeyCount() const { return FMinKeyCount; }
    void SetMinKeyCount(int Value) { FMinKeyCount = Value; }

    // The store value and index of the chosen entry ("" and -1 when none).
    const QString &Value() const { return FValue; }
    int ItemIndex() const { return FItemIndex; }
    // Chooses the first entry whose store value equals Value (letter case counts) after the owner filled the list;
    // the text becomes its display text as it stands. Nothing is chosen when none matches.
    void SetValue(const QString &Value);

    // Opens the popup with the entries that match the typed words.
    void ButtonClick() override;
    // The popup while it exists (it is freed when hidden and opened again).
    TfFormPopupPickList *Popup() const { return FPopup.get(); }
    bool PopupShowing() const;
    // The typed search text and its upper-cased words.
    const QString &SearchText() const { return FSearchText; }
    const QStringList &SearchWords() const { return FSearchWords; }

    // The owner fills the pick list before the popup opens (it may leave the flag as it is).
    std::function<void(TEditButtonPickList &Sender, TPickList &PickList, bool &Flag)> OnCreatePickListData;
    std::function<void(TEditButtonPickList &Sender)> OnSelectItem;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void EditTextChanged(const QString &Text) override;

private:
    void FillPopup();
    void SelectRow(const TPickListRow &Row);

    TPickList FPickList;
    TPickFilterOptions FSearchingMode;
    int FMinKeyCount = 1;
    QString FValue;
    int FItemIndex = -1;
    QString FSearchText;
    QStringList FSearchWords;
    std::unique_ptr<TfFormPopupPickList> FPopup;
    bool FSelecting = false;
};

// The float spin edit with its border published.
class TVelFloatSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT
    Q_PROPERTY(bool BorderStyle READ BorderStyle WRITE SetBorderStyle)

public:
    explicit TVelFloatSpinEdit(QWidget *Parent = nullptr) : QDoubleSpinBox(Parent) {}
    // A single border (true) or none.
    bool BorderStyle() const { return hasFrame(); }
    void SetBorderStyle(bool Value) { setFrame(Value); }
};
