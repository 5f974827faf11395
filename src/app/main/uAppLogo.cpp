// The splash window: its gradient panel, title, logo picture and closing timer.
#include "app/main/uAppLogo.h"

#include "controls/htmlmarkup.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uResourceStrings.h"

#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace
{

const TResourceString sLogoTitle("uapplogo.slogotitle", "Каталог товаров");

} // namespace

namespace
{

// Shared by the built-in picture and the label that shows it, so that picture is displayed
// unscaled.
constexpr QSize LogoSize(541, 336);

// The window's background: white at the top, a light grey at the bottom.
class TGradientPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter Painter(this);
        // The gradient runs over the panel's current height, so its end colours always meet the
        // top and bottom edges.
        QLinearGradient Gradient(0, 0, 0, height());
        Gradient.setColorAt(0, Qt::white);
        Gradient.setColorAt(1, QColor(0xE4, 0xE4, 0xE4));
        Painter.fillRect(rect(), Gradient);
    }
};

} // namespace

// Draws the fallback logo in fixed coordinates that belong to LogoSize; changing that size means
// moving the shapes too. QPixmap needs a running GUI application, so this can't be used for a
// static constant.
QPixmap BuiltInLogoPicture()
{
    QPixmap Picture(LogoSize);
    // A new pixmap has undefined content; the transparent fill clears it and lets the panel's
    // gradient show through.
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    // A stack of boxes and a cart line under it.
    const QColor Blue(0x18, 0x7A, 0xE7), Light(0x8C, 0xBD, 0xF3);
    Painter.setPen(Qt::NoPen);
    // The third box spans x 220 to 310, centred over the lower pair from 170 to 360, and its
    // height of 80 from y 40 makes it rest on their top edge at 120.
    const QRect Boxes[] = {{170, 120, 90, 80}, {270, 120, 90, 80}, {220, 40, 90, 80}};
    for (const QRect &Box : Boxes) {
        Painter.setBrush(Blue);
        Painter.drawRoundedRect(Box, 6, 6);
        Painter.setBrush(Light);
        Painter.drawRect(Box.center().x() - 8, Box.top(), 16, 26);
    }
    Painter.setPen(QPen(Blue, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawPolyline(QPolygon({{120, 190}, {150, 190}, {165, 225}, {380, 225}, {400, 170}}));
    Painter.setBrush(Blue);
    Painter.drawEllipse(QPoint(190, 260), 14, 14);
    Painter.drawEllipse(QPoint(350, 260), 14, 14);
    QFont Font = Painter.font();
    Font.setPointSize(20);
    Font.setBold(true);
    Painter.setFont(Font);
    Painter.setPen(QColor(0x40, 0x40, 0x40));
    Painter.drawText(QRect(0, 290, LogoSize.width(), 40), Qt::AlignCenter, sLogoTitle.Text());
    return Picture;
}

TfAppLogo::TfAppLogo(QWidget *Parent) : QWidget(Parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fAppLogo"));
    // Leaves a margin of 16 around the logo: 16 + 541 + 16 = 573 across, and 52 + 336 + 16 = 404
    // down.
    setFixedSize(573, 404);
    PLOGO = new TGradientPanel(this);
    PLOGO->setObjectName(QStringLiteral("PLOGO"));
    PLOGO->setGeometry(rect());
    LabelTitle = new TsHtmlLabel(PLOGO);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->SetAutoSize(false);
    LabelTitle->setGeometry(16, 12, 464, 31);
    LogoImage = new QLabel(PLOGO);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setGeometry(QRect(QPoint(16, 52), LogoSize));
    // A logo loaded from a file is stretched to the label's size, whatever its own proportions.
    LogoImage->setScaledContents(true);
    LogoImage->setPixmap(BuiltInLogoPicture());
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(ShowMs);
    connect(Timer, &QTimer::timeout, this, &TfAppLogo::TimerTimer);
}

// The built-in picture set by the constructor stays unless the configured file exists and also
// loads, so a missing or unreadable logo doesn't leave the splash empty. The title is escaped
// because the label interprets markup: an ampersand or angle bracket in it must appear as text.
void TfAppLogo::FormShow()
{
    const QString LogoFile = AppConst->LogoFile();
    if (!LogoFile.isEmpty() && QFileInfo(ResourcesDir + LogoFile).isFile()) {
        QPixmap Logo;
        if (Logo.load(ResourcesDir + LogoFile))
            LogoImage->setPixmap(Logo);
    }
    LabelTitle->SetCaption(QStringLiteral("<p align=\"left\"><font size=\"16px\">") +
                           HTMLEscape(AppConst->CatalogTitle()) + QStringLiteral("</font></p>"));
    // Started on showing rather than in the constructor, so the display time counts from when the
    // window appears.
    Timer->start();
}

// A QTimer repeats by default; without the stop it would call close again after each interval.
void TfAppLogo::TimerTimer()
{
    Timer->stop();
    close();
}

void TfAppLogo::showEvent(QShowEvent *Event)
{
    // Centres within the area left free by task bars. On a free area of 1920 by 1040 at the origin
    // the centre is (959, 519), the window's own centre is (286, 201), and it moves to (673, 318).
    if (QScreen *Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
    FormShow();
    QWidget::showEvent(Event);
}
