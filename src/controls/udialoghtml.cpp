// The message dialog: sizing to the mini-HTML message, buttons by button set, pictures by icon, Esc and Ctrl+C.
#include "controls/udialoghtml.h"

#include "controls/htmlqtcanvas.h"
#include "controls/usHtmlLabel.h"
#include "core/uResourceStrings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <memory>

namespace
{

// Shows a modal message window sized to its mini-HTML text and returns the user's answer as a
// number. ShowDialogHtml stores the title, message, button set and icon, then runs the dialog;
// showing it calls FormShow, which measures the text and lays everything out, so the settings have
// to come first. The actions are the shared state: the button set enables them, enabled ones
// decide which buttons appear, and triggering one ends the dialog with its result. The fade-out of
// a window at the end is independent of the dialog.
const TResourceString MsgDialogTitle("udialoghtml.msgdialogtitle", "Ошибка");
const TResourceString MsgDialogInformation("udialoghtml.msgdialoginformation", "Внимание");
const TResourceString MsgDialogQuestion("udialoghtml.msgdialogquestion", "Вопрос");

QPushButton *NewButton(QWidget *Parent, const char *Name, QAction *Action)
{
    auto *Button = new QPushButton(Action->text(), Parent);
    Button->setObjectName(QLatin1String(Name));
    Button->resize(TfDialogHtml::ButtonWidth, TfDialogHtml::ButtonHeight);
    // The button holds no result of its own, so a click and a shortcut end the dialog along the
    // same path.
    QObject::connect(Button, &QPushButton::clicked, Action, &QAction::trigger);
    return Button;
}

QAction *NewAction(QDialog *Dialog, const char *Name, const QString &Caption, int Result)
{
    auto *Action = new QAction(Caption, Dialog);
    Action->setObjectName(QLatin1String(Name));
    QObject::connect(Action, &QAction::triggered, Dialog, [Dialog, Result] { Dialog->done(Result); });
    // The shortcut of an action works in the dialog only once the action has been added to it.
    Dialog->addAction(Action);
    return Action;
}

// The picture of an icon value: the theme's when it has one, else the style's own.
QPixmap IconPicture(int Icon, const QStyle *Style)
{
    QString ThemeName;
    QStyle::StandardPixmap Standard;
    switch (Icon) {
    case mbIconQuestion:
        ThemeName = QStringLiteral("dialog-question");
        Standard = QStyle::SP_MessageBoxQuestion;
        break;
    case mbIconError:
        ThemeName = QStringLiteral("dialog-error");
        Standard = QStyle::SP_MessageBoxCritical;
        break;
    case mbIconWarning:
        ThemeName = QStringLiteral("dialog-warning");
        Standard = QStyle::SP_MessageBoxWarning;
        break;
    default:
        ThemeName = QStringLiteral("dialog-information");
        Standard = QStyle::SP_MessageBoxInformation;
        break;
    }
    QIcon Picture = QIcon::fromTheme(ThemeName);
    // Platforms without an icon theme give a null icon here, and the style's picture takes over.
    if (Picture.isNull())
        Picture = Style->standardIcon(Standard);
    return Picture.pixmap(32, 32);
}

} // namespace

TfDialogHtml::TfDialogHtml(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fDialogHtml"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(413, 122);

    pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    pClient->setBackgroundRole(QPalette::Base);
    pClient->setAutoFillBackground(true);
    Image = new QLabel(pClient);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(18, 18, 32, 32);
    Label = new TsHtmlLabel(pClient);
    Label->setObjectName(QStringLiteral("Label"));
    // Automatic sizing is off because FormShow sets the label's size from its own measurements.
    Label->SetAutoSize(false);
    Label->SetWordWrap(true);
    Label->SetLayout(TsHtmlLabel::tlTop);
    Label->setGeometry(LabelLeft, LabelTop, LabelMaxWidth, 50);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    aOK = NewAction(this, "aOK", QStringLiteral("ОК"), mrOK);
    aYes = NewAction(this, "aYes", QStringLiteral("Да"), mrYes);
    aNo = NewAction(this, "aNo", QStringLiteral("Нет"), mrNo);
    aNo->setShortcut(QKeySequence(Qt::Key_Escape));
    aCancel = NewAction(this, "aCancel", QStringLiteral("Отмена"), mrCancel);
    bOK = NewButton(pBottom, "bOK", aOK);
    bYes = NewButton(pBottom, "bYes", aYes);
    bNo = NewButton(pBottom, "bNo", aNo);
    bCancel = NewButton(pBottom, "bCancel", aCancel);
    UpdateActions();
}

void TfDialogHtml::SetMessage(const QString &Text)
{
    Label->SetCaption(Text);
}

QString TfDialogHtml::Message() const
{
    return Label->Caption();
}

// A value outside the three button sets leaves all four actions disabled, and then no button is
// shown.
void TfDialogHtml::UpdateActions()
{
    aOK->setEnabled(FButtons == mbOK);
    aYes->setEnabled(FButtons == mbYesNoCancel || FButtons == mbYesNo);
    aNo->setEnabled(FButtons == mbYesNoCancel || FButtons == mbYesNo);
    aCancel->setEnabled(FButtons == mbYesNoCancel);
}

void TfDialogHtml::PlaceButtons()
{
    // From the right edge leftwards: Cancel, No, Yes, OK, as far as they are shown.
    int Right = pBottom->width() - ButtonGap;
    const int Top = (BottomHeight - ButtonHeight) / 2;
    for (QPushButton *Button : {bCancel, bNo, bYes, bOK}) {
        QAction *Action = Button == bCancel ? aCancel : Button == bNo ? aNo : Button == bYes ? aYes : aOK;
        Button->setVisible(Action->isEnabled());
        if (!Action->isEnabled())
            continue;
        // For Yes and No in a strip 350 wide, Right starts at 340: No goes to 265, Right drops to
        // 255, and Yes goes to 180. A hidden button takes no space.
        Button->move(Right - ButtonWidth, Top);
        Right -= ButtonWidth + ButtonGap;
    }
}

void TfDialogHtml::FormShow()
{
    Image->setPixmap(IconPicture(FIcon, style()));
    // The size is taken in logical pixels, since on a high-density screen the pixmap holds more
    // device pixels than it covers.
    Image->resize(Image->pixmap().deviceIndependentSize().toSize());

    Label->setFont(font());
    THTMLQtCanvas Canvas(Label->font(), Label);
    THTMLDrawParams Params;
    Params.MeasureOnly = true;
    THTMLDrawResult Wrapped;
    // The text is measured twice: wrapped at the widest label for the height, then without
    // wrapping for the width it would like to have.
    DrawHTMLText(Canvas, Label->Caption(), QRect(0, 0, LabelMaxWidth, 10000), Params, Wrapped);
    Params.WordWrap = false;
    THTMLDrawResult Unwrapped;
    DrawHTMLText(Canvas, Label->Caption(), QRect(0, 0, LabelMaxWidth, 10000), Params, Unwrapped);

    const int LabelHeight = Wrapped.Height + 30;
    int LabelWidth = Unwrapped.Width + 5;
    // An unwrapped width of 200 gives a label of 205; one of 396 gives 401 and is cut to 400,
    // where the text wraps.
    if (LabelWidth >= LabelMaxWidth + 1)
        LabelWidth = LabelMaxWidth;
    Label->setGeometry(LabelLeft, LabelTop, LabelWidth, LabelHeight);

    // SetButtons only stores the value, so the actions are brought up to date before they are
    // counted and before PlaceButtons reads them.
    UpdateActions();
    int Shown = 0;
    for (QAction *Action : {aOK, aYes, aNo, aCancel})
        Shown += Action->isEnabled() ? 1 : 0;
    // A short message must not leave buttons outside the window.
    const int ButtonsWidth = ButtonGap + Shown * (ButtonWidth + ButtonGap);
    // With three buttons the strip needs 10 + 3 * 85 = 265. A label 105 wide asks for 96 + 105 =
    // 201, so the buttons decide the width.
    const int ClientWidth = qMax(LabelLeft * 3 / 2 + LabelWidth, ButtonsWidth);
    const int ClientHeight = 2 * LabelTop + LabelHeight + BottomHeight + 10;
    setFixedSize(ClientWidth, ClientHeight);
    pClient->setGeometry(0, 0, ClientWidth, ClientHeight - BottomHeight);
    pBottom->setGeometry(0, ClientHeight - BottomHeight, ClientWidth, BottomHeight);
    // Comes after the geometry of pBottom is set, because the buttons are placed from its right
    // edge.
    PlaceButtons();

    for (QPushButton *Button : {bOK, bYes})
        if (Button->isVisibleTo(this)) {
            Button->setDefault(true);
            Button->setFocus();
            break;
        }
    if (QScreen *Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
}

// The layout is redone at each showing, so a message or button set changed in between is measured
// afresh.
void TfDialogHtml::showEvent(QShowEvent *Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TfDialogHtml::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_C && Event->modifiers() == Qt::ControlModifier) {
        QApplication::clipboard()->setText(HTMLPlainText(Label->Caption()));
        return;
    }
    // Esc answers No through its action; without one it does nothing.
    if (Event->key() == Qt::Key_Escape) {
        if (aNo->isEnabled())
            aNo->trigger();
        // The key is swallowed even when No is disabled; QDialog would otherwise call reject and
        // close the window.
        return;
    }
    QDialog::keyPressEvent(Event);
}

// QDialog's own reject would end with 0, which is none of the results that callers compare with.
void TfDialogHtml::reject()
{
    done(mrCancel);
}

int ShowDialogHtml(const QString &Text, const QString &Caption, int Buttons, int Icon)
{
    auto Dialog = std::make_unique<TfDialogHtml>();
    Dialog->setWindowTitle(Caption);
    Dialog->SetMessage(Text);
    Dialog->SetButtons(Buttons);
    Dialog->SetIcon(Icon);
    return Dialog->exec();
}

int MsgError(const QString &Text)
{
    return ShowDialogHtml(Text, MsgDialogTitle, mbOK, mbIconError);
}

int MsgInformation(const QString &Text)
{
    return ShowDialogHtml(Text, MsgDialogInformation, mbOK, mbIconWarning);
}

int MsgQuestion(const QString &Text)
{
    return ShowDialogHtml(Text, MsgDialogQuestion, mbYesNo, mbIconQuestion);
}

// Returns mrYes, mrNo or mrCancel. Esc answers No here as well, while closing the window answers
// Cancel.
int MsgQuestionCancel(const QString &Text)
{
    return ShowDialogHtml(Text, MsgDialogQuestion, mbYesNoCancel, mbIconQuestion);
}

// The result is always null, so FadeOutForm given it returns at once.
QWidget *CreateShadowForm(QWidget *)
{
    return nullptr;
}

void FadeOutForm(QWidget *&Form)
{
    if (!Form)
        return;
    for (int Alpha = 100; Alpha >= 0; Alpha -= 10) {
        Form->setWindowOpacity(Alpha / 100.0);
        // Lets the window repaint at its new opacity. Other pending events are handled here too,
        // so their handlers may run before the fade is over.
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    delete Form;
    Form = nullptr;
}
