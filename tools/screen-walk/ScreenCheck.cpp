// The visible texts of a window measured against their room, and the untranslated ones (see ScreenCheck.h).
#include "ScreenCheck.h"

#include "controls/KoTabs.h"
#include "controls/htmldrawing.h"
#include "controls/htmlmarkup.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/usHtmlLabel.h"
#include "core/uNativeSQLLite3.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <sqlite3.h>

namespace
{

// A text fits when it needs at most one pixel more than it has (rounding of font metrics).
constexpr int Tolerance = 1;

QString WidgetName(QWidget *Widget, QWidget *Window)
{
    QStringList Parts;
    for (QWidget *W = Widget; W && W != Window; W = W->parentWidget()) {
        if (!W->objectName().isEmpty() && !W->objectName().startsWith(QLatin1String("qt_")))
            Parts.prepend(W->objectName());
        else if (W == Widget)
            Parts.prepend(QString::fromLatin1(W->metaObject()->className()));
        if (Parts.size() >= 3)
            break;
    }
    return Parts.join(QLatin1Char('/'));
}

// Whether a widget lies wholly under a sibling of itself or of a parent stacked above it (a page behind another).
bool Hidden(QWidget *Widget, QWidget *Window)
{
    for (QWidget *W = Widget; W && W != Window; W = W->parentWidget()) {
        QWidget *Parent = W->parentWidget();
        if (!Parent)
            break;
        const QObjectList &Siblings = Parent->children();
        for (qsizetype I = Siblings.indexOf(W) + 1; I < Siblings.size(); ++I) {
            auto *Above = qobject_cast<QWidget *>(Siblings[I]);
            if (Above && !Above->isWindow() && Above->isVisibleTo(Window) &&
                Above->geometry().contains(W->geometry()) && !Above->testAttribute(Qt::WA_TransparentForMouseEvents))
                return true;
        }
    }
    return false;
}

// Whether a widget and all its parents up to the window are shown.
bool Shown(QWidget *Widget, QWidget *Window)
{
    return Widget->isVisibleTo(Window) && Widget->width() > 0 && Widget->height() > 0 && !Hidden(Widget, Window);
}

// The part of a widget's rectangle (its own coordinates) its parents leave visible, up to the window or the first
// scroll area viewport (whose content scrolls).
QRect VisiblePart(QWidget *Widget, QWidget *Window)
{
    QRect Part = Widget->rect();
    QPoint Offset(0, 0);
    for (QWidget *W = Widget; W && W != Window; W = W->parentWidget()) {
        QWidget *Parent = W->parentWidget();
        if (!Parent)
            break;
        if (auto *Area = qobject_cast<QAbstractScrollArea *>(Parent->parentWidget()))
            if (Area->viewport() == Parent)
                break;
        Offset += W->pos();
        Part &= Parent->rect().translated(-Offset);
    }
    return Part;
}

// The room of a rectangle inside a widget, less what its parents hide.
void Clip(TScreenText &Item, const QRect &Room, QWidget *Window)
{
    const QRect Visible = VisiblePart(Item.Widget, Window) & Room;
    Item.RoomWidth = std::min(Room.width(), std::max(0, Visible.width()));
    Item.RoomHeight = std::min(Room.height(), std::max(0, Visible.height()));
}

QString WithoutMnemonic(QString Text)
{
    Text.replace(QLatin1String("&&"), QString(QChar(1)));
    Text.remove(QLatin1Char('&'));
    Text.replace(QChar(1), QLatin1Char('&'));
    return Text;
}

QString Plain(const QString &Text)
{
    return Text.simplified();
}

bool ElidedOnPurpose(QWidget *Widget, const QString &Text)
{
    const QString Tip = Widget->toolTip();
    return !Tip.isEmpty() && (Plain(Tip) == Plain(Text) || Plain(HTMLPlainText(Tip)) == Plain(Text));
}

// Width and height of a plain text of several lines.
QSize PlainSize(const QFontMetrics &Metrics, const QString &Text)
{
    int Width = 0;
    const QStringList Lines = Text.split(QLatin1Char('\n'));
    for (const QString &Line : Lines)
        Width = std::max(Width, Metrics.horizontalAdvance(Line));
    return QSize(Width, int(Lines.size()) * Metrics.height());
}

void AddLabel(QList<TScreenText> &Items, QLabel *Label, QWidget *Window)
{
    if (Label->text().trimmed().isEmpty() || !Label->pixmap().isNull())
        return;
    TScreenText Item;
    Item.Widget = Label;
    const int Margin = Label->margin();
    const int Indent = std::max(0, Label->indent());
    QRect Room = Label->contentsRect().adjusted(Margin, Margin, -Margin, -Margin);
    if (Label->alignment() & Qt::AlignLeft)
        Room.setLeft(Room.left() + Indent);
    const bool Rich = Label->textFormat() == Qt::RichText ||
                      (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text()));
    if (Rich) {
        QTextDocument Document;
        Document.setDefaultFont(Label->font());
        Document.setDocumentMargin(0);
        Document.setHtml(Label->text());
        Item.Text = Plain(Document.toPlainText());
        if (Label->wordWrap()) {
            Document.setTextWidth(Room.width());
            Item.NeededWidth = std::min(int(Document.idealWidth()), Room.width());
        } else {
            Item.NeededWidth = int(Document.idealWidth() + 0.5);
        }
        Item.NeededHeight = int(Document.size().height() + 0.5);
    } else {
        Item.Text = Plain(Label->text());
        const QFontMetrics Metrics(Label->font());
        if (Label->wordWrap()) {
            const QRect Bounds =
                Metrics.boundingRect(QRect(0, 0, std::max(1, Room.width()), 100000), Qt::TextWordWrap, Label->text());
            Item.NeededWidth = std::min(Bounds.width(), Room.width());
            // A single word wider than the room stays wider.
            for (const QString &Word : Label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                Item.NeededWidth = std::max(Item.NeededWidth, Metrics.horizontalAdvance(Word));
            Item.NeededHeight = Bounds.height();
        } else {
            const QSize Size = PlainSize(Metrics, Label->text());
            Item.NeededWidth = Size.width();
            Item.NeededHeight = Size.height();
        }
    }
    Clip(Item, Room, Window);
    Item.Elided = ElidedOnPurpose(Label, Item.Text);
    Items << Item;
}

void AddButton(QList<TScreenText> &Items, QAbstractButton *Button, QWidget *Window)
{
    const QString Text = WithoutMnemonic(Button->text());
    if (Text.trimmed().isEmpty())
        return;
    TScreenText Item;
    Item.Widget = Button;
    Item.Text = Plain(Text);
    const QFontMetrics Metrics(Button->font());
    const QSize TextSize = PlainSize(Metrics, Text);
    const int IconWidth = Button->icon().isNull() ? 0 : Button->iconSize().width() + 4;
    QRect Room = Button->rect();
    if (auto *Tool = qobject_cast<QToolButton *>(Button)) {
        if (Tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !Tool->icon().isNull())
            return;
        const bool Beside = Tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        Item.NeededWidth = TextSize.width() + (Beside ? IconWidth : 0);
        int Indicator = 0;
        if (Tool->popupMode() == QToolButton::MenuButtonPopup)
            Indicator = Tool->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, Tool);
        else if (Tool->menu() && Tool->popupMode() == QToolButton::InstantPopup)
            Indicator = Tool->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, Tool);
        Room = Room.adjusted(3, 0, -3 - Indicator, 0);
    } else {
        QStyleOption Option;
        Option.initFrom(Button);
        QStyle::SubElement Contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox *>(Button))
            Contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(Button))
            Contents = QStyle::SE_RadioButtonContents;
        QStyleOptionButton ButtonOption;
        ButtonOption.initFrom(Button);
        ButtonOption.text = Button->text();
        ButtonOption.icon = Button->icon();
        ButtonOption.iconSize = Button->iconSize();
        Room = Button->style()->subElementRect(Contents, &ButtonOption, Button);
        Item.NeededWidth = TextSize.width() + IconWidth;
        if (Contents == QStyle::SE_PushButtonContents)
            Room = Room.adjusted(2, 0, -2, 0);
    }
    Item.NeededHeight = TextSize.height();
    Clip(Item, Room, Window);
    Item.Elided = ElidedOnPurpose(Button, Item.Text);
    Items << Item;
}

void AddSpeedButton(QList<TScreenText> &Items, TCustomSpeedButtonEx *Button, QWidget *Window)
{
    const QString Text = WithoutMnemonic(Button->Caption());
    if (!Button->ShowCaption() || Text.trimmed().isEmpty())
        return;
    TScreenText Item;
    Item.Widget = Button;
    Item.Text = Plain(Text);
    const QSize Wanted = Button->sizeHint();
    Item.NeededWidth = Wanted.width();
    Item.NeededHeight = std::min(Wanted.height(), QFontMetrics(Button->font()).height());
    Clip(Item, Button->rect(), Window);
    Item.Elided = ElidedOnPurpose(Button, Item.Text);
    Items << Item;
}

void AddHtmlLabel(QList<TScreenText> &Items, TsHtmlLabel *Label, QWidget *Window)
{
    const QString Text = Plain(HTMLPlainText(Label->Caption()));
    if (Text.isEmpty())
        return;
    TScreenText Item;
    Item.Widget = Label;
    Item.Text = Text;
    const int Height = Label->GetHTMLHeight();
    const QRect Room = Label->contentsRect();
    if (Label->WordWrap()) {
        Item.NeededWidth = 0;
        Item.NeededHeight = Label->heightForWidth(Label->width());
    } else {
        const QMargins Margins = Label->contentsMargins();
        Item.NeededWidth = std::max(0, Label->MeasuredWidth() - Margins.left() - Margins.right() - 2);
        // A single line's measured height holds the line spacing of its pictures: only lines past the first count.
        Item.NeededHeight = Item.Text.contains(QLatin1Char('\n')) ? Height : 0;
    }
    Clip(Item, Room, Window);
    Item.Elided = ElidedOnPurpose(Label, Item.Text);
    Items << Item;
}

void AddTabStrip(QList<TScreenText> &Items, TKoTabs *Tabs, QWidget *Window)
{
    const int Right = Tabs->width() - (Tabs->TabShowMenu ? Tabs->TabIndentArrowRight : 0);
    for (int I = 0; I < Tabs->TabCount(); ++I) {
        TScreenText Item;
        Item.Widget = Tabs;
        Item.Text = Plain(HTMLPlainText(Tabs->TabCaptionText(I)));
        if (Item.Text.isEmpty())
            continue;
        QRect Area = Tabs->CaptionArea(I);
        Area.setRight(std::min(Area.right(), Right - 1));
        Item.NeededWidth = Tabs->CaptionWidth(I);
        Clip(Item, Area, Window);
        Item.RoomHeight = 0;
        // An elided caption shows its whole text as tool tip; with the tab menu every tab stays reachable.
        Item.Elided = !Tabs->TabToolTip(I).isEmpty() || (Tabs->TabShowMenu && Tabs->TabRect(I).x() >= Right);
        Items << Item;
    }
}

void AddTabBar(QList<TScreenText> &Items, QTabBar *Bar, QWidget *Window)
{
    for (int I = 0; I < Bar->count(); ++I) {
        if (!Bar->isTabVisible(I))
            continue;
        const QString Text = WithoutMnemonic(Bar->tabText(I));
        if (Text.trimmed().isEmpty())
            continue;
        const QRect Tab = Bar->tabRect(I);
        // Tabs scrolled out of the bar are reached with its scroll buttons.
        if (Bar->usesScrollButtons() && !Bar->rect().contains(Tab))
            continue;
        TScreenText Item;
        Item.Widget = Bar;
        Item.Text = Plain(Text);
        const int Space = Bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, Bar);
        const int Icon = Bar->tabIcon(I).isNull() ? 0 : Bar->iconSize().width() + 4;
        int Buttons = 0;
        for (QTabBar::ButtonPosition Side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *Button = Bar->tabButton(I, Side))
                Buttons += Button->width();
        Item.NeededWidth = Bar->fontMetrics().horizontalAdvance(Text);
        Item.NeededHeight = 0;
        Clip(Item, Tab.adjusted(Space / 2, 0, -(Space - Space / 2) - Icon - Buttons, 0), Window);
        Item.RoomHeight = 0;
        Item.Elided = !Bar->tabToolTip(I).isEmpty() && Plain(Bar->tabToolTip(I)) == Item.Text;
        Items << Item;
    }
}

void AddHeader(QList<TScreenText> &Items, QHeaderView *Header)
{
    if (!Header->model() || Header->orientation() != Qt::Horizontal)
        return;
    const int Margin =
        Header->inherits("TVTGridHeader") ? 4 : Header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Header);
    for (int Logical = 0; Logical < Header->count(); ++Logical) {
        if (Header->isSectionHidden(Logical) || Header->sectionSize(Logical) <= 0)
            continue;
        const QString Text = Header->model()->headerData(Logical, Qt::Horizontal, Qt::DisplayRole).toString();
        if (Text.trimmed().isEmpty())
            continue;
        const int Left = Header->sectionViewportPosition(Logical);
        const int Size = Header->sectionSize(Logical);
        // Sections beyond the viewport are reached by scrolling the grid.
        if (Left < 0 || Left + Size > Header->viewport()->width())
            continue;
        TScreenText Item;
        Item.Widget = Header;
        Item.Text = Plain(Text);
        Item.NeededWidth = Header->fontMetrics().horizontalAdvance(Text);
        Item.NeededHeight = 0;
        int Indicator = 0;
        if (!Header->inherits("TVTGridHeader") && Header->isSortIndicatorShown() &&
            Header->sortIndicatorSection() == Logical)
            Indicator = Header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, Header) + Margin;
        const QRect Room(Left + Margin, 0, Size - 2 * Margin - Indicator, Header->height());
        Item.RoomWidth = Room.width();
        Item.RoomHeight = 0;
        // A section too narrow for any word is a designed icon column: its title lives in the section's tool tip.
        const QString Tip = Header->model()->headerData(Logical, Qt::Horizontal, Qt::ToolTipRole).toString();
        Item.Elided = Plain(Tip) == Item.Text && Room.width() < 3 * Header->fontMetrics().averageCharWidth();
        Items << Item;
    }
}

void AddGroupBox(QList<TScreenText> &Items, QGroupBox *Box, QWidget *Window)
{
    const QString Text = WithoutMnemonic(Box->title());
    if (Text.trimmed().isEmpty())
        return;
    TScreenText Item;
    Item.Widget = Box;
    Item.Text = Plain(Text);
    Item.NeededWidth = Box->fontMetrics().horizontalAdvance(Text) + (Box->isCheckable() ? 20 : 0);
    Clip(Item, Box->rect().adjusted(8, 0, -8, 0), Window);
    Item.RoomHeight = 0;
    Items << Item;
}

} // namespace

bool TScreenText::Cut() const
{
    if (Elided)
        return false;
    return NeededWidth > RoomWidth + Tolerance || (NeededHeight > 0 && NeededHeight > RoomHeight + Tolerance);
}

QList<TScreenText> VisibleTexts(QWidget *Window)
{
    QList<TScreenText> Items;
    QList<QWidget *> Widgets = Window->findChildren<QWidget *>();
    Widgets.prepend(Window);
    for (QWidget *Widget : Widgets) {
        if (Widget != Window && (Widget->isWindow() || !Shown(Widget, Window)))
            continue;
        // A widget wholly outside its parents' room (scrolled away with a grid's columns) shows nothing.
        if (Widget != Window && VisiblePart(Widget, Window).isEmpty())
            continue;
        const int Before = int(Items.size());
        if (auto *Label = qobject_cast<QLabel *>(Widget))
            AddLabel(Items, Label, Window);
        else if (auto *Button = qobject_cast<QAbstractButton *>(Widget))
            AddButton(Items, Button, Window);
        else if (auto *Speed = qobject_cast<TCustomSpeedButtonEx *>(Widget))
            AddSpeedButton(Items, Speed, Window);
        else if (auto *Html = qobject_cast<TsHtmlLabel *>(Widget))
            AddHtmlLabel(Items, Html, Window);
        else if (auto *Tabs = qobject_cast<TKoTabs *>(Widget))
            AddTabStrip(Items, Tabs, Window);
        else if (auto *Bar = qobject_cast<QTabBar *>(Widget))
            AddTabBar(Items, Bar, Window);
        else if (auto *Header = qobject_cast<QHeaderView *>(Widget))
            AddHeader(Items, Header);
        else if (auto *Box = qobject_cast<QGroupBox *>(Widget))
            AddGroupBox(Items, Box, Window);
        else if (auto *Edit = qobject_cast<QLineEdit *>(Widget)) {
            if (Edit->text().isEmpty() && !Edit->placeholderText().isEmpty()) {
                TScreenText Item;
                Item.Widget = Edit;
                Item.Text = Plain(Edit->placeholderText());
                Items << Item; // placeholders elide by design: only their language is checked
            }
        } else if (auto *Combo = qobject_cast<QComboBox *>(Widget)) {
            if (!Combo->isEditable() && !Combo->currentText().isEmpty()) {
                TScreenText Item;
                Item.Widget = Combo;
                Item.Text = Plain(Combo->currentText());
                Items << Item;
            }
        }
        for (int I = Before; I < Items.size(); ++I)
            Items[I].WidgetName = WidgetName(Widget, Window);
    }
    if (!Window->windowTitle().isEmpty()) {
        TScreenText Title;
        Title.Widget = Window;
        Title.WidgetName = QStringLiteral("window title");
        Title.Text = Plain(Window->windowTitle());
        Items << Title;
    }
    return Items;
}

QList<TScreenFinding> CutTexts(QWidget *Window)
{
    QList<TScreenFinding> Found;
    for (const TScreenText &Item : VisibleTexts(Window))
        if (Item.Cut()) {
            const TScreenFinding Finding{Item.WidgetName, Item.Text};
            if (!Found.contains(Finding))
                Found << Finding;
        }
    return Found;
}

bool HasCyrillic(const QString &Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() >= 0x400 && C.unicode() <= 0x4FF; });
}

void TDataTexts::Add(const QString &Text)
{
    const QString Value = Plain(HTMLPlainText(Text));
    if (HasCyrillic(Value)) {
        FTexts.insert(Value);
        FHaystackReady = false;
    }
}

void TDataTexts::AddAll(const QStringList &Texts)
{
    for (const QString &Text : Texts)
        Add(Text);
}

void TDataTexts::AddDatabase(const QString &FileName)
{
    sqlite3 *Db = nullptr;
    if (sqlite3_open_v2(FileName.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(Db);
        return;
    }
    QStringList Tables;
    sqlite3_stmt *Statement = nullptr;
    if (sqlite3_prepare_v2(Db, "select name from sqlite_master where type='table'", -1, &Statement, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(Statement) == SQLITE_ROW)
            Tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Statement, 0)));
    sqlite3_finalize(Statement);
    for (const QString &Table : Tables) {
        const QByteArray Sql = QStringLiteral("select * from \"%1\"").arg(Table).toUtf8();
        if (sqlite3_prepare_v2(Db, Sql.constData(), -1, &Statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(Statement);
            continue;
        }
        while (sqlite3_step(Statement) == SQLITE_ROW)
            for (int Column = 0; Column < sqlite3_column_count(Statement); ++Column)
                if (sqlite3_column_type(Statement, Column) == SQLITE_TEXT)
                    Add(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Statement, Column))));
        sqlite3_finalize(Statement);
    }
    sqlite3_close(Db);
}

namespace
{

void AddJsonValue(TDataTexts &Texts, const QJsonValue &Value)
{
    if (Value.isString())
        Texts.Add(Value.toString());
    else if (Value.isArray())
        for (const QJsonValue &Item : Value.toArray())
            AddJsonValue(Texts, Item);
    else if (Value.isObject())
        for (const QJsonValue &Item : Value.toObject())
            AddJsonValue(Texts, Item);
}

} // namespace

void TDataTexts::AddJsonFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument Document = QJsonDocument::fromJson(File.readAll());
    AddJsonValue(*this, Document.isArray() ? QJsonValue(Document.array()) : QJsonValue(Document.object()));
}

bool TDataTexts::IsData(const QString &Text) const
{
    const QString Value = Plain(Text);
    if (FTexts.contains(Value))
        return true;
    if (!FHaystackReady) {
        FHaystack = QStringList(FTexts.begin(), FTexts.end()).join(QChar(1));
        FHaystackReady = true;
    }
    if (Value.size() >= 3 && FHaystack.contains(Value))
        return true;
    // A text that joins data with signs and numbers: take out the data it holds, longest first.
    QStringList Held;
    for (const QString &Data : FTexts)
        if (Data.size() >= 2 && Value.contains(Data))
            Held << Data;
    std::sort(Held.begin(), Held.end(), [](const QString &A, const QString &B) { return A.size() > B.size(); });
    QString Rest = Value;
    for (const QString &Data : Held)
        Rest.replace(Data, QStringLiteral(" "));
    return !HasCyrillic(Rest);
}

QList<TScreenFinding> UntranslatedTexts(QWidget *Window, const TDataTexts &Data)
{
    QList<TScreenFinding> Found;
    for (const TScreenText &Item : VisibleTexts(Window))
        if (HasCyrillic(Item.Text) && !Data.IsData(Item.Text)) {
            const TScreenFinding Finding{Item.WidgetName, Item.Text};
            if (!Found.contains(Finding))
                Found << Finding;
        }
    return Found;
}
