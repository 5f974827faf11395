// The date entry: the stored date, reading typed text, the entry mask and the calendar popup.
#include "controls/uEditBtnEx.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

TEditButtonDate::TEditButtonDate(QWidget *Parent) : TEditButtonEx(Parent)
{
    LoadGlyphFromResource(QStringLiteral("EDITBUTTONEXDATE"));
    ApplyMask();
    connect(Edit(), &QLineEdit::editingFinished, this, [this] { EditingDone(); });
}

TEditButtonDate::~TEditButtonDate()
{
    // The popup deletes itself when closed and the QPointer then becomes null, for which delete
    // does nothing.
    delete FCalendarPopup.data();
}

// The text is rewritten from FDate after the mask changes, so typing that Date() has not read yet
// gives way to the stored date.
void TEditButtonDate::ApplyMask()
{
    FEditMask = DateEditMask(TDateFormat::Program(), FYearMode, FBlank);
    FSettingDate = true;
    Edit()->setInputMask(DateEditMaskToInputMask(FEditMask, TDateFormat::Program().DateSeparator));
    FSettingDate = false;
    ShowDateText(FDate);
}

void TEditButtonDate::SetYearMode(int Value)
{
    FYearMode = Value;
    ApplyMask();
}

// Text without a digit never reaches Fallback: it gives today or the null date, depending on
// FDefaultToday.
QDate TEditButtonDate::TextAsDate(const QString &Text, QDate Fallback) const
{
    // A mask with no digit typed is an empty text.
    if (!std::any_of(Text.begin(), Text.end(), [](QChar ch) { return ch.isDigit(); }))
        return FDefaultToday ? QDate::currentDate() : QDate();
    return ReadDateText(Text, TDateFormat::Program(), QDate::currentDate(), Fallback);
}

// With direct input this is more than a getter: it stores what it reads, so DateText, EditingDone
// and ButtonClick update FDate too. The former date serves as the fallback for the typed text.
QDate TEditButtonDate::Date()
{
    const QDate stored = !FDate.isValid() && FDefaultToday ? QDate::currentDate() : FDate;
    if (!DirectInput())
        return stored;
    FDate = TextAsDate(Edit()->displayText(), stored);
    return FDate;
}

// Calling the base SetText directly avoids the override, which could parse the text and come back
// here through SetDate. The flag's former value is restored, not false, because a change handler
// may nest these calls.
void TEditButtonDate::ShowDateText(QDate Value)
{
    const bool wasSetting = FSettingDate;
    FSettingDate = true;
    TEditButtonEx::SetText(DateToDisplayText(Value));
    FSettingDate = wasSetting;
}

void TEditButtonDate::SetDate(QDate Value)
{
    if (!Value.isValid() && FDefaultToday)
        Value = QDate::currentDate();
    FDate = Value;
    ShowDateText(Value);
}

QString TEditButtonDate::DateText()
{
    const QDate date = Date();
    return date.isValid() ? DateToDisplayText(date) : QString();
}

void TEditButtonDate::SetText(const QString &Value)
{
    if (FSettingDate || DirectInput()) {
        TEditButtonEx::SetText(Value);
        return;
    }
    // The fallback here is today or no date, not the stored date as in Date().
    SetDate(TextAsDate(Value, FDefaultToday ? QDate::currentDate() : QDate()));
}

// The shown text is read again under the new mode and replaces FDate, so the text and the stored
// date agree after the switch.
void TEditButtonDate::SetDirectInput(bool Value)
{
    TEditButtonEx::SetDirectInput(Value);
    SetDate(TextAsDate(Edit()->displayText(), FDefaultToday ? QDate::currentDate() : QDate()));
}

void TEditButtonDate::EditingDone()
{
    if (!DirectInput())
        return;
    const QDate date = Date();
    // A text already in the display format is left alone, which also spares the cursor position.
    if (Edit()->displayText() != DateToDisplayText(date))
        ShowDateText(date);
}

QCalendarWidget *TEditButtonDate::Calendar() const
{
    return FCalendarPopup ? FCalendarPopup->findChild<QCalendarWidget *>() : nullptr;
}

void TEditButtonDate::ButtonClick()
{
    // Deleting the former popup first keeps at most one alive.
    delete FCalendarPopup.data();
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("Calendar"));
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setNavigationBarVisible(FCalendarDisplaySettings.testFlag(TDisplaySetting::dsShowHeadings));
    calendar->setHorizontalHeaderFormat(FCalendarDisplaySettings.testFlag(TDisplaySetting::dsShowDayNames)
                                            ? QCalendarWidget::ShortDayNames
                                            : QCalendarWidget::NoHorizontalHeader);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // With direct input the calendar opens on the date just typed; with no date it opens on today.
    const QDate current = Date();
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    layout->addWidget(calendar);
    // clicked covers a mouse pick, activated the Enter key.
    connect(calendar, &QCalendarWidget::clicked, this, [this](QDate Picked) { CalendarPicked(Picked); });
    connect(calendar, &QCalendarWidget::activated, this, [this](QDate Picked) { CalendarPicked(Picked); });
    FCalendarPopup = popup;
    popup->adjustSize();
    popup->move(mapToGlobal(rect().bottomLeft()));
    popup->show();
    calendar->setFocus();
    // OnButtonClick runs last, so its handler can already reach the open calendar through
    // Calendar().
    TEditButtonEx::ButtonClick();
}

// The handler gets Picked by reference and may replace it. The popup closes even when the date is
// refused; only SetDate is skipped then.
void TEditButtonDate::CalendarPicked(QDate Picked)
{
    bool accept = true;
    if (OnAcceptDate)
        OnAcceptDate(*this, Picked, accept);
    if (FCalendarPopup)
        FCalendarPopup->close();
    if (accept)
        SetDate(Picked);
}
