// Painting a tab strip of 12 tabs with mini-HTML captions, against painting a QTabBar of 12 tabs with the same texts,
// both into a QImage of the same size.
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include "WidgetBenchmarkMain.h"

namespace
{

// Both widgets and both images take this size, so each side paints the same number of pixels.
const QSize StripSize(1700, 35);

QStringList Captions()
{
    QStringList List;
    for (int I = 1; I <= 12; ++I) {
        // Four markup shapes take turns: 1 gives the coloured number, 2 italics, 3 the bold
        // number, 4 the bold word, 5 colour again. The number put in for %1 keeps all twelve
        // captions different.
        switch (I % 4) {
        case 0:
            List << QStringLiteral("<b>Корзина</b> (%1)").arg(I);
            break;
        case 1:
            List << QStringLiteral("Заказ <font color=\"clred\">№%1</font>").arg(I);
            break;
        case 2:
            List << QStringLiteral("<i>Избранное</i> %1").arg(I);
            break;
        default:
            List << QStringLiteral("Документы <b>%1</b>").arg(I);
            break;
        }
    }
    return List;
}

void BM_TabStripMiniHtml(benchmark::State &State)
{
    TKoTabs Tabs;
    Tabs.resize(StripSize);
    for (const QString &Caption : Captions())
        Tabs.AddTab(-1, Caption);
    Tabs.SetTabIndex(3);
    QImage Image(StripSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        // Paints at once, without the widget being shown. Leaving out DrawChildren keeps child
        // widgets out of the timing.
        Tabs.render(&Image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        benchmark::DoNotOptimize(Image.constBits());
    }
}
BENCHMARK(BM_TabStripMiniHtml);

void BM_QTabBarPlain(benchmark::State &State)
{
    QTabBar Bar;
    // The font comes from a temporary strip, so that both sides draw their text alike.
    Bar.setFont(TKoTabs().font());
    Bar.resize(StripSize);
    // QTabBar would paint tags as literal characters, hence the conversion to plain text.
    for (const QString &Caption : Captions())
        Bar.addTab(HTMLPlainText(Caption));
    // The same index as in the other case.
    Bar.setCurrentIndex(3);
    QImage Image(StripSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        Bar.render(&Image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        benchmark::DoNotOptimize(Image.constBits());
    }
}
BENCHMARK(BM_QTabBarPlain);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
