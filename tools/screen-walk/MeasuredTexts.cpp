// Texts of Qt's own widgets measured with font metrics against the room their style gives them: labels (plain and
// rich), buttons, check boxes, tab bars, header sections, group box titles, placeholders, combo box texts and menus.
#include "ScreenCheckParts.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>

namespace screencheck
{
namespace
{

// Works out, for one widget at a time, how much space its text needs in its font and which
// rectangle is left for it after margins, icons and indicators. AddMeasuredTexts picks the
// measuring function by the widget's class. Apart from menu entries, each text goes through
// RoomText with its needed size and room, and the resulting item is appended to the caller's list.
// Labels, buttons and tabs then take tool tips into account, which can change whether an item
// counts as cut.
const QChar Ellipsis(0x2026);

// Width and height of a plain text of several lines.
QSize PlainSize(const QFontMetrics &Metrics, const QString &Text)
{
    // The widest line sets the width and the line count the height: three lines at a font height
    // of 16 need 48. An empty text still counts as one line.
    int Width = 0;
    const QStringList Lines = Text.split(QLatin1Char('\n'));
    for (const QString &Line : Lines)
        Width = std::max(Width, Metrics.horizontalAdvance(Line));
    return QSize(Width, int(Lines.size()) * Metrics.height());
}

// Lays the label's HTML out in a document with the label's font and no margin of its own. Text is
// replaced by the document's plain text, so the caller reports words and not tags.
QSize RichSize(const QLabel *Label, const QRect &Room, QString &Text)
{
    QTextDocument Document;
    Document.setDefaultFont(Label->font());
    Document.setDocumentMargin(0);
    Document.setHtml(Label->text());
    Text = Document.toPlainText();
    int Width = 0;
    if (Label->wordWrap()) {
        // The text width must be set before the sizes are read, since it decides where lines
        // break. The width is then capped at the room, so wrapped rich text can exceed it only in
        // height.
        Document.setTextWidth(Room.width());
        Width = std::min(int(Document.idealWidth()), Room.width());
    } else {
        Width = int(Document.idealWidth() + 0.5);
    }
    return QSize(Width, int(Document.size().height() + 0.5));
}

QSize WrappedSize(const QFontMetrics &Metrics, const QRect &Room, const QString &Text)
{
    // The very tall rectangle lets the text wrap over as many lines as it needs, and the width is
    // kept at 1 or more for a label with no room.
    const QRect Bounds = Metrics.boundingRect(QRect(0, 0, std::max(1, Room.width()), 100000), Qt::TextWordWrap, Text);
    // The cap comes first and the longest word may raise the width again: with a room of 60 and a
    // word of 90 the result is 90.
    int Width = std::min(Bounds.width(), Room.width());
    // A single word wider than the room stays wider.
    for (const QString &Word : Text.split(QRegularExpression(QStringLiteral("\\s+"))))
        Width = std::max(Width, Metrics.horizontalAdvance(Word));
    return QSize(Width, Bounds.height());
}

void AddLabel(QList<TScreenText> &Items, QLabel *Label, QWidget *Window)
{
    if (Label->text().trimmed().isEmpty() || !Label->pixmap().isNull())
        return;
    const int Margin = Label->margin();
    QRect Room = Label->contentsRect().adjusted(Margin, Margin, -Margin, -Margin);
    // A negative indent, QLabel's default, leaves the choice to Qt and counts as 0 here.
    if (Label->alignment() & Qt::AlignLeft)
        Room.setLeft(Room.left() + std::max(0, Label->indent()));
    // With AutoText the label itself decides by the same Qt test, so the text is measured in the
    // format it is shown in.
    const bool Rich = Label->textFormat() == Qt::RichText ||
                      (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text()));
    QString Text = Label->text();
    QSize Needed;
    const QFontMetrics Metrics(Label->font());
    if (Rich)
        Needed = RichSize(Label, Room, Text);
    else if (Label->wordWrap())
        Needed = WrappedSize(Metrics, Room, Text);
    else
        Needed = PlainSize(Metrics, Text);
    TScreenText Item = RoomText(Label, Window, Text, Needed, Room, true);
    // A text its owner shortened to an ellipsis, the whole of it in the tool tip, is cut unless there is no room.
    const QString Tip = Plain(Label->toolTip());
    // The text without its ellipsis must begin the longer tool tip: "Long na…" matches the tip
    // "Long name". The item then takes the whole tip as its text, so the width worked out below is
    // that of the full text.
    if (!Item.Cut && Item.Text.endsWith(Ellipsis) && Tip.size() > Item.Text.size() &&
        Tip.startsWith(Item.Text.chopped(1))) {
        Item.Cut = true;
        Item.Why = QStringLiteral("shortened, its tool tip holds it");
        Item.Text = Tip;
    }
    // Passes the width the whole label would need: text of 150 in a label 120 wide with a room of
    // 110 gives 160.
    ExcuseByToolTip(Item, Metrics.horizontalAdvance(Item.Text) + Label->width() - Room.width());
    Items << Item;
}

void AddButton(QList<TScreenText> &Items, QAbstractButton *Button, QWidget *Window)
{
    const QString Text = WithoutMnemonic(Button->text());
    if (Text.trimmed().isEmpty())
        return;
    const QFontMetrics Metrics(Button->font());
    const QSize TextSize = PlainSize(Metrics, Text);
    const int IconWidth = Button->icon().isNull() ? 0 : Button->iconSize().width() + 4;
    QRect Room = Button->rect();
    int NeededWidth = TextSize.width() + IconWidth;
    if (auto *Tool = qobject_cast<QToolButton *>(Button)) {
        // An icon-only tool button paints no text, so there is nothing to measure.
        if (Tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !Tool->icon().isNull())
            return;
        // The icon takes width only when it stands beside the text; in the other styles it adds
        // none.
        NeededWidth = TextSize.width() + (Tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? IconWidth : 0);
        int Indicator = 0;
        // The menu arrow takes its width from the text's right side.
        if (Tool->popupMode() == QToolButton::MenuButtonPopup ||
            (Tool->menu() && Tool->popupMode() == QToolButton::InstantPopup))
            Indicator = Tool->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, Tool);
        Room = Room.adjusted(3, 0, -3 - Indicator, 0);
    } else {
        QStyle::SubElement Contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox *>(Button))
            Contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(Button))
            Contents = QStyle::SE_RadioButtonContents;
        // The style works out the contents rectangle from this option, so it needs the button's
        // state, text and icon; for check boxes and radio buttons the rectangle leaves out the
        // mark.
        QStyleOptionButton Option;
        Option.initFrom(Button);
        Option.text = Button->text();
        Option.icon = Button->icon();
        Option.iconSize = Button->iconSize();
        Room = Button->style()->subElementRect(Contents, &Option, Button);
        if (Contents == QStyle::SE_PushButtonContents)
            Room = Room.adjusted(2, 0, -2, 0);
    }
    TScreenText Item = RoomText(Button, Window, Text, QSize(NeededWidth, TextSize.height()), Room, true);
    ExcuseByToolTip(Item, NeededWidth + Button->width() - Room.width());
    Items << Item;
}

void AddTabBar(QList<TScreenText> &Items, QTabBar *Bar, QWidget *Window)
{
    // The room a strip has besides its tabs: an elided caption with a tool tip is excused only without it.
    int Spare = Bar->width();
    // Hidden tabs take no space, so only visible ones are subtracted from the bar's width.
    for (int I = 0; I < Bar->count(); ++I)
        if (Bar->isTabVisible(I))
            Spare -= Bar->tabRect(I).width();
    for (int I = 0; I < Bar->count(); ++I) {
        const QString Text = WithoutMnemonic(Bar->tabText(I));
        if (!Bar->isTabVisible(I) || Text.trimmed().isEmpty())
            continue;
        const QRect Tab = Bar->tabRect(I);
        // Tabs scrolled out of the bar are reached with its scroll buttons.
        if (Bar->usesScrollButtons() && !Bar->rect().contains(Tab))
            continue;
        // The style gives the padding of both sides together; an odd value is split without losing
        // a pixel, so 25 becomes 12 on the left and 13 on the right.
        const int Space = Bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, Bar);
        const int Icon = Bar->tabIcon(I).isNull() ? 0 : Bar->iconSize().width() + 4;
        int Buttons = 0;
        for (QTabBar::ButtonPosition Side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *Button = Bar->tabButton(I, Side))
                Buttons += Button->width();
        const int Needed = Bar->fontMetrics().horizontalAdvance(Text);
        const QRect Room = Tab.adjusted(Space / 2, 0, -(Space - Space / 2) - Icon - Buttons, 0);
        // Only the width is measured here, so the needed height is passed as 0.
        TScreenText Item = RoomText(Bar, Window, Text, QSize(Needed, 0), Room, false);
        // A caption needing 90 in a room of 60 lacks 30: with 20 spare in the bar its tool tip
        // excuses it, with 40 spare it stays cut.
        if (Item.Cut && Plain(Bar->tabToolTip(I)) == Item.Text && Needed - Room.width() > Spare)
            Item.Cut = false;
        Items << Item;
    }
}

void AddHeader(QList<TScreenText> &Items, QHeaderView *Header, QWidget *Window)
{
    if (!Header->model() || Header->orientation() != Qt::Horizontal)
        return;
    const int Margin = Header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Header);
    for (int Logical = 0; Logical < Header->count(); ++Logical) {
        if (Header->isSectionHidden(Logical) || Header->sectionSize(Logical) <= 0)
            continue;
        const QString Text = Header->model()->headerData(Logical, Qt::Horizontal, Qt::DisplayRole).toString();
        // The position includes scrolling and can be negative; sections wholly outside the
        // viewport on either side are skipped.
        const int Left = Header->sectionViewportPosition(Logical);
        const int Size = Header->sectionSize(Logical);
        if (Text.trimmed().isEmpty() || Left >= Header->viewport()->width() || Left + Size <= 0)
            continue;
        // The sort mark takes room only in the section it is shown in.
        int Indicator = 0;
        if (Header->isSortIndicatorShown() && Header->sortIndicatorSection() == Logical)
            Indicator = Header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, Header) + Margin;
        // A section past the viewport's edge is cut there, unless the view scrolls to it.
        const bool PastEdge = Left < 0 || Left + Size > Header->viewport()->width();
        if (PastEdge && ScrollsSideways(Header))
            continue;
        // The part beyond the viewport does not count as room: a section at 180 of width 60 with
        // margin 4, in a viewport 200 wide, keeps 16 pixels, from 184 to 199.
        const QRect Room =
            QRect(Left + Margin, 0, Size - 2 * Margin - Indicator, Header->height()) & Header->viewport()->rect();
        Items << RoomText(Header, Window, Text, QSize(Header->fontMetrics().horizontalAdvance(Text), 0), Room, false);
    }
}

void AddGroupBox(QList<TScreenText> &Items, QGroupBox *Box, QWidget *Window)
{
    const QString Text = WithoutMnemonic(Box->title());
    if (Text.trimmed().isEmpty())
        return;
    // The check box and the side insets are fixed pixel allowances, not values asked of the style.
    const int Needed = Box->fontMetrics().horizontalAdvance(Text) + (Box->isCheckable() ? 20 : 0);
    Items << RoomText(Box, Window, Text, QSize(Needed, 0), Box->rect().adjusted(8, 0, -8, 0), false);
}

// A placeholder is drawn elided into the line's text room, less its margins and the buttons inside it.
void AddPlaceholder(QList<TScreenText> &Items, QLineEdit *Edit, QWidget *Window)
{
    // Qt shows the placeholder only while the line is empty, so a line with text has nothing to
    // measure here.
    if (!Edit->text().isEmpty() || Edit->placeholderText().isEmpty())
        return;
    QStyleOptionFrame Option;
    Option.initFrom(Edit);
    Option.lineWidth = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, Edit) : 0;
    QRect Room = Edit->style()->subElementRect(QStyle::SE_LineEditContents, &Option, Edit);
    const QMargins Margins = Edit->textMargins();
    Room.adjust(Margins.left() + 2, Margins.top(), -Margins.right() - 2, -Margins.bottom());
    for (QWidget *Inside : Edit->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!Inside->isVisible() || Inside->isWindow())
            continue;
        // A child starting left of the room's centre pushes the left edge in, any other the right
        // edge. With several on one side the innermost one decides: a button at x 176 leaves the
        // room ending at 175.
        if (Inside->x() < Room.center().x())
            Room.setLeft(std::max(Room.left(), Inside->geometry().right() + 1));
        else
            Room.setRight(std::min(Room.right(), Inside->x() - 1));
    }
    const QString Text = Edit->placeholderText();
    Items << RoomText(Edit, Window, Text, QSize(Edit->fontMetrics().horizontalAdvance(Text), 0), Room, false);
}

// A combo box's text is drawn into its edit field, clipped.
void AddComboText(QList<TScreenText> &Items, QComboBox *Combo, QWidget *Window)
{
    // An editable combo box shows its text in a line edit of its own, not in the field measured
    // here.
    if (Combo->isEditable() || Combo->currentText().isEmpty())
        return;
    QStyleOptionComboBox Option;
    Option.initFrom(Combo);
    Option.editable = false;
    Option.frame = Combo->hasFrame();
    Option.currentText = Combo->currentText();
    Option.currentIcon = Combo->itemIcon(Combo->currentIndex());
    Option.iconSize = Combo->iconSize();
    // The style's edit field leaves out the frame and the arrow; the icon is drawn inside it and
    // is taken off next.
    QRect Room = Combo->style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, Combo);
    if (!Option.currentIcon.isNull())
        Room.setLeft(Room.left() + Option.iconSize.width() + 4);
    Room.adjust(1, 0, -1, 0);
    const QString Text = Combo->currentText();
    Items << RoomText(Combo, Window, Text, QSize(Combo->fontMetrics().horizontalAdvance(Text), 0), Room, false);
}

// A menu sizes itself to its items: only their language is checked.
void AddMenu(QList<TScreenText> &Items, QMenu *Menu, QWidget *Window)
{
    for (QAction *Action : Menu->actions()) {
        const QString Text = WithoutMnemonic(Action->text());
        if (Action->isSeparator() || !Action->isVisible() || Text.trimmed().isEmpty())
            continue;
        TScreenText Item;
        Item.Widget = Menu;
        Item.WidgetName = WidgetName(Menu, Window);
        Item.Text = Plain(Text);
        // No room is compared, so the item is filled in by hand and its area is the entry's own
        // rectangle, moved to window coordinates.
        Item.Area = OnWindow(Menu, Window, Menu->actionGeometry(Action));
        // The program's commands belong to its windows; an entry a plug-in adds has an action of its own.
        Item.PlugIn = Action->parent() == nullptr;
        Items << Item;
    }
}

} // namespace

// Handles the given widget alone, not its children, so the caller has to pass each widget. The
// classes tested are separate branches of Qt's hierarchy, so one function at most applies, and a
// widget of no listed class adds nothing.
void AddMeasuredTexts(QList<TScreenText> &Texts, QWidget *Widget, QWidget *Window)
{
    if (auto *Label = qobject_cast<QLabel *>(Widget))
        AddLabel(Texts, Label, Window);
    else if (auto *Button = qobject_cast<QAbstractButton *>(Widget))
        AddButton(Texts, Button, Window);
    else if (auto *Bar = qobject_cast<QTabBar *>(Widget))
        AddTabBar(Texts, Bar, Window);
    else if (auto *Header = qobject_cast<QHeaderView *>(Widget)) {
        // The grid's own header reports what it paints.
        if (!Header->inherits("TVTGridHeader"))
            AddHeader(Texts, Header, Window);
    } else if (auto *Box = qobject_cast<QGroupBox *>(Widget))
        AddGroupBox(Texts, Box, Window);
    else if (auto *Edit = qobject_cast<QLineEdit *>(Widget))
        AddPlaceholder(Texts, Edit, Window);
    else if (auto *Combo = qobject_cast<QComboBox *>(Widget))
        AddComboText(Texts, Combo, Window);
    else if (auto *Menu = qobject_cast<QMenu *>(Widget))
        AddMenu(Texts, Menu, Window);
}

} // namespace screencheck
