// Painting and animation of the grid's loading panel.
#include "controls/uLoadingPanel.h"

#include "controls/htmldrawing.h"
#include "controls/htmlmarkup.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uImageList.h"
#include "core/uResourceStrings.h"

#include <QPainter>

TLoadingPanel::TLoadingPanel(QWidget *Parent) : QWidget(Parent), FText(LoadingText())
{
    setObjectName(QStringLiteral("LoadingPanel"));
    setAutoFillBackground(false);
    hide();
    FTimer.setInterval(100);
    // The timer only asks for a repaint; the picture index moves on in paintEvent.
    connect(&FTimer, &QTimer::timeout, this, [this] { update(); });
}

namespace
{

const TResourceString sloadingdata("uvtgrid.sloadingdata", "Загрузка");

} // namespace

QString TLoadingPanel::LoadingText()
{
    return sloadingdata.Text();
}

void TLoadingPanel::SetText(const QString &Value)
{
    FText = Value;
    update();
}

QString TLoadingPanel::Markup() const
{
    // The text is put in last, so a "%1" inside it is not taken for a placeholder, and it is
    // escaped, so a "<" in an error message shows as a character instead of starting a tag.
    return QStringLiteral("<FONT size=\"10px\"> </FONT><IMG src=\"idx:%1\" align=\"middle\" width=\"16\" "
                          "height=\"16\"><B> %2</B>")
        .arg(FImageIndex)
        .arg(HTMLEscape(FText));
}

void TLoadingPanel::StartAnimation()
{
    FTimer.start();
}

void TLoadingPanel::StopAnimation()
{
    FTimer.stop();
}

void TLoadingPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Window);
    painter.fillRect(rect(), background);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    THTMLQtCanvas canvas(painter, QColorToHTMLColor(background));
    // Centres the text together with 40 pixels kept for the rest of the line: a panel 300 wide
    // with a text of 60 starts at 100. A panel too narrow gives a negative x, which is raised to 0
    // below.
    const int x = (width() - fontMetrics().horizontalAdvance(FText) - 40) / 2;
    const int y = (height() - 16) / 2;
    THTMLDrawParams params;
    params.ImageList = FImages;
    params.WordWrap = false;
    params.Owner = this;
    THTMLDrawResult result;
    DrawHTMLText(canvas, Markup(), QRect(qMax(0, x), qMax(0, y), width(), height()), params, result);
    // Each paint moves to the next picture, whatever caused it, and the last one is followed by 0.
    // The count is checked first, as a remainder by zero is undefined.
    if (FImages && FImages->Count() > 0)
        FImageIndex = (FImageIndex + 1) % FImages->Count();
}
