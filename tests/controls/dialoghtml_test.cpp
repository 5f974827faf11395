// Message dialogs: button sets, results (Esc, closing), pictures, sizing to the message, Ctrl+C, the fade-out, and
// plain texts escaped before they reach the markup.
#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/htmltestcanvas.h"

namespace
{

// Runs Action on the message dialog once it is shown modally.
void WhenShown(std::function<void(TfDialogHtml *)> Action)
{
    // A zero-delay timer fires only once an event loop runs, so WhenShown has to be called before
    // the blocking dialog call: the dialog's own modal loop then runs Action. Action is captured
    // by copy because WhenShown has returned by that time.
    QTimer::singleShot(0, [Action] {
        auto *Dialog = qobject_cast<TfDialogHtml *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, so Action never gets a null dialog.
        ASSERT_NE(Dialog, nullptr);
        Action(Dialog);
    });
}

void PressKey(QWidget *Widget, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    // sendEvent delivers before it returns, so callers can check the effect on their next line and
    // the event can live on the stack.
    QKeyEvent Press(QEvent::KeyPress, Key, Modifiers);
    QApplication::sendEvent(Widget, &Press);
}

QStringList VisibleButtons(TfDialogHtml *Dialog)
{
    QStringList Names;
    // The order of this list is the order the Buttons column of the cases is compared in.
    // isVisibleTo asks about the button relative to the dialog, so the answer does not depend on
    // the dialog itself being on screen.
    for (QPushButton *Button : {Dialog->bOK, Dialog->bYes, Dialog->bNo, Dialog->bCancel})
        if (Button->isVisibleTo(Dialog))
            Names << Button->text();
    return Names;
}

QImage StandardPicture(QStyle::StandardPixmap Kind, const char *ThemeName)
{
    // The theme's icon wins and the style's standard icon is the fallback. The dialog's picture is
    // compared with this image pixel by pixel, so the expected picture follows the desktop the
    // tests run on.
    QIcon Icon = QIcon::fromTheme(QLatin1String(ThemeName));
    if (Icon.isNull())
        Icon = QApplication::style()->standardIcon(Kind);
    return Icon.pixmap(32, 32).toImage();
}

// Gives the expected text size by measuring with the same HTML code, without painting. With Wrap
// the lines break at the 400 pixel width of the rectangle; Height is filled only when the caller
// passes a pointer.
int Width(const QString &Text, const QFont &Font, bool Wrap = false, int *Height = nullptr)
{
    THTMLQtCanvas Canvas(Font);
    THTMLDrawParams Params;
    Params.MeasureOnly = true;
    Params.WordWrap = Wrap;
    THTMLDrawResult R;
    DrawHTMLText(Canvas, Text, QRect(0, 0, 400, 10000), Params, R);
    if (Height)
        *Height = R.Height;
    return R.Width;
}

struct TShortcutCase {
    const char *Name;
    std::function<int(const QString &)> Show;
    QString Caption;
    QStringList Buttons; // left to right
    QImage Picture;
};

TEST(DialogHtml, ShortcutsShowTheirCaptionButtonsAndPicture)
{
    // The table is local to the test because StandardPicture needs a running QApplication for its
    // icons and style.
    const std::vector<TShortcutCase> Cases = {
        {"error", MsgError, "Ошибка", {"ОК"}, StandardPicture(QStyle::SP_MessageBoxCritical, "dialog-error")},
        {"information",
         MsgInformation,
         "Внимание",
         {"ОК"},
         StandardPicture(QStyle::SP_MessageBoxWarning, "dialog-warning")},
        {"question",
         MsgQuestion,
         "Вопрос",
         {"Да", "Нет"},
         StandardPicture(QStyle::SP_MessageBoxQuestion, "dialog-question")},
        {"question with cancel",
         MsgQuestionCancel,
         "Вопрос",
         {"Да", "Нет", "Отмена"},
         StandardPicture(QStyle::SP_MessageBoxQuestion, "dialog-question")},
    };
    for (const TShortcutCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Capturing by reference holds here because Case.Show blocks until the dialog is finished,
        // so Case outlives the lambda.
        WhenShown([&](TfDialogHtml *Dialog) {
            EXPECT_EQ(Dialog->windowTitle(), Case.Caption);
            EXPECT_EQ(VisibleButtons(Dialog), Case.Buttons);
            EXPECT_EQ(Dialog->Image->pixmap().toImage(), Case.Picture);
            // The buttons stand at the right edge, 10 pixels apart, the last 10 pixels from it.
            int Right = Dialog->width() - 10;
            // Walks from right to left, and a hidden button takes no room: with only Да and Нет,
            // Нет ends at width - 10 and Да at width - 95.
            for (QPushButton *Button : {Dialog->bCancel, Dialog->bNo, Dialog->bYes, Dialog->bOK}) {
                if (!Button->isVisibleTo(Dialog))
                    continue;
                // QRect::right() is x + width - 1, hence the added 1 to get the edge.
                EXPECT_EQ(Button->geometry().right() + 1, Right) << Button->text().toStdString();
                EXPECT_EQ(Button->size(), QSize(75, 25));
                Right -= 85;
            }
            // Ends the modal loop; without it Case.Show would not return.
            Dialog->done(mrOK);
        });
        Case.Show("Текст");
    }
}

TEST(DialogHtml, AnswersByButtonEscAndClosing)
{
    struct TCase {
        const char *Name;
        std::function<int(const QString &)> Show;
        std::function<void(TfDialogHtml *)> Answer;
        int Expected;
    };
    const std::vector<TCase> Cases = {
        {"yes", MsgQuestion, [](TfDialogHtml *D) { D->bYes->click(); }, mrYes},
        {"no", MsgQuestion, [](TfDialogHtml *D) { D->bNo->click(); }, mrNo},
        {"esc is no", MsgQuestion, [](TfDialogHtml *D) { PressKey(D, Qt::Key_Escape); }, mrNo},
        {"cancel", MsgQuestionCancel, [](TfDialogHtml *D) { D->bCancel->click(); }, mrCancel},
        {"closed window", MsgQuestionCancel, [](TfDialogHtml *D) { D->close(); }, mrCancel},
        {"ok", MsgError, [](TfDialogHtml *D) { D->bOK->click(); }, mrOK},
        {"esc without no does nothing", MsgError,
         [](TfDialogHtml *D) {
             // The mrOK expected for this case comes from the click below, so only the visibility
             // check shows that Esc left the dialog open.
             PressKey(D, Qt::Key_Escape);
             EXPECT_TRUE(D->isVisible());
             D->bOK->click();
         },
         mrOK},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WhenShown(Case.Answer);
        EXPECT_EQ(Case.Show("Продолжить?"), Case.Expected);
    }
}

TEST(DialogHtml, SizesItselfToTheMessage)
{
    TfDialogHtml Dialog;
    const QFont Font = Dialog.font();
    const int LineHeight = QFontMetrics(Font).height();

    // Three short lines: the label is as wide as the widest line plus 5 and as high as the lines plus 30.
    const QString Lines = "Первая<br><b>вторая строка</b><br>третья";
    Dialog.SetMessage(Lines);
    Dialog.FormShow();
    const int LinesWidth = Width(Lines, Font);
    EXPECT_EQ(Dialog.Label->geometry(), QRect(64, 18, LinesWidth + 5, 3 * LineHeight + 30));
    EXPECT_EQ(Dialog.size(), QSize(96 + LinesWidth + 5, 36 + 3 * LineHeight + 30 + 41 + 10));

    // A long message is wrapped at 400 pixels and makes the window taller by its lines.
    QString Long;
    for (int I = 0; I < 40; ++I)
        Long += QStringLiteral("слово ");
    Dialog.SetMessage(Long);
    Dialog.FormShow();
    int WrappedHeight = 0;
    Width(Long, Font, true, &WrappedHeight);
    // Guards the test's own text: it must really wrap to more than two lines, or the sizes below
    // would prove nothing about wrapping.
    EXPECT_GT(WrappedHeight, 2 * LineHeight);
    // At the wrapping limit the label is exactly 400 wide, without the 5 extra pixels of the short
    // message, so the window is 96 + 400 = 496 wide.
    EXPECT_EQ(Dialog.Label->geometry(), QRect(64, 18, 400, WrappedHeight + 30));
    EXPECT_EQ(Dialog.size(), QSize(496, 36 + WrappedHeight + 30 + 41 + 10));
}

TEST(DialogHtml, AShortMessageKeepsEveryButtonInside)
{
    TfDialogHtml Dialog;
    Dialog.SetMessage("Да?");
    Dialog.SetButtons(mbYesNoCancel);
    Dialog.FormShow();
    // Three buttons take 3 * 85 = 255 pixels including the gap after each, plus 10 at the left: at
    // the smallest allowed width of 265 bYes starts at x = 10.
    EXPECT_GE(Dialog.width(), 10 + 3 * 85);
    EXPECT_GE(Dialog.bYes->x(), 0);
}

TEST(DialogHtml, CtrlCCopiesThePlainText)
{
    TfDialogHtml Dialog;
    Dialog.SetMessage("<b>Файл</b> &lt;заказ&gt;<br>R&amp;D");
    Dialog.show();
    PressKey(&Dialog, Qt::Key_C, Qt::ControlModifier);
    // The tags are dropped, the entities are decoded and the line break becomes CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(), "Файл <заказ>\r\nR&D");
    EXPECT_TRUE(Dialog.isVisible());
}

TEST(DialogHtml, EscapedPlainTextShowsAsItIs)
{
    const QString ServerText = "x < 5 & <b>y</b> > 2";
    const QString Markup = "Ошибка сервера: " + HTMLEscape(ServerText);
    THTMLTestCanvas Canvas;
    THTMLDrawParams Params;
    THTMLDrawResult R;
    DrawHTMLText(Canvas, Markup, QRect(0, 0, 1000, 100), Params, R);
    QString Drawn;
    // The text may arrive in several calls, so the pieces are joined before comparing. No call may
    // be bold, which shows that the escaped b tag was drawn as characters and not obeyed.
    for (const THTMLTestCanvas::TTextCall &Call : Canvas.Texts) {
        Drawn += Call.Text;
        EXPECT_EQ(Call.Underline, -1);
        EXPECT_FALSE(Call.Font.Bold);
    }
    EXPECT_EQ(Drawn, "Ошибка сервера: " + ServerText);
    EXPECT_EQ(HTMLPlainText(Markup), "Ошибка сервера: " + ServerText);
}

TEST(DialogHtml, FadeOutFreesTheWindowAndClearsTheReference)
{
    QWidget *None = nullptr;
    EXPECT_EQ(CreateShadowForm(nullptr), nullptr);
    FadeOutForm(None);
    EXPECT_EQ(None, nullptr);

    QWidget *Form = new QWidget;
    Form->show();
    QPointer<QWidget> Watch(Form);
    // The pointer is passed by reference and comes back null. Watch is checked with no event
    // processing in between, so the window must already be destroyed on return, not merely
    // scheduled for deletion.
    FadeOutForm(Form);
    EXPECT_EQ(Form, nullptr);
    EXPECT_TRUE(Watch.isNull());
}

} // namespace
