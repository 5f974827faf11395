// The screen walk's window checks, each against a planted fault it must report and the same window without it:
// cut texts of the program's painters and of Qt's widgets, tool tips that excuse an elided text only without room,
// grid cells and header sections, placeholders and combo texts, notices lying over a text, window sizes and empty
// areas, and texts that count as data only when matched whole.
#include "ScreenCheck.h"
#include "controls/KoTabs.h"
#include "controls/support/gridtest.h"
#include "controls/usHtmlLabel.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace
{

// The texts CheckWindow reports cut, as "WIDGET: TEXT".
QStringList Cut(QWidget *Window)
{
    QStringList Lines;
    for (const TScreenFinding &Finding : CheckWindow(Window).Cut)
        Lines << Finding.Widget + ": " + Finding.Text;
    return Lines;
}

class Window : public ::testing::Test
{
protected:
    Window()
    {
        Form.setObjectName("Form");
        Form.resize(400, 300);
    }
    template <class T> T *Add(const QString &Name, QRect Geometry)
    {
        auto *Widget = new T(&Form);
        Widget->setObjectName(Name);
        Widget->setGeometry(Geometry);
        return Widget;
    }

    QWidget Form;
};

TEST_F(Window, AnHtmlLabelShorterThanItsLinesIsCutAndOneAsTallAsItsLinesIsNot)
{
    auto *Label = Add<TsHtmlLabel>("Note", QRect(10, 10, 300, 20));
    Label->SetAutoSize(false);
    Label->SetWordWrap(true);
    Label->SetCaption("Первая строка<br>Вторая строка<br>Третья строка");
    Form.show();
    EXPECT_EQ(Cut(&Form), QStringList{"Note: Первая строка Вторая строка Третья строка"});
    Label->resize(300, Label->heightForWidth(300));
    EXPECT_EQ(Cut(&Form), QStringList{});
    // A parent narrower than the label cuts it too.
    auto *Narrow = Add<QWidget>("Narrow", QRect(10, 100, 60, 40));
    auto *Inner = new TsHtmlLabel(Narrow);
    Inner->setObjectName("Inner");
    Inner->SetCaption("Длинная подпись поля");
    Inner->move(0, 0);
    Narrow->show();
    EXPECT_EQ(Cut(&Form), QStringList{"Narrow/Inner: Длинная подпись поля"});
}

TEST_F(Window, AToolTipExcusesAnElidedLabelOnlyWithoutRoomBesideIt)
{
    auto *Label = Add<QLabel>("Caption", QRect(10, 10, 60, 20));
    Label->setText("Очень длинная подпись");
    Form.show();
    EXPECT_EQ(Cut(&Form), QStringList{"Caption: Очень длинная подпись"});
    // With its whole text as tool tip, but room beside it: still cut.
    Label->setToolTip("Очень длинная подпись");
    EXPECT_EQ(Cut(&Form), QStringList{"Caption: Очень длинная подпись"});
    // A neighbour takes the room: the tool tip excuses it.
    Add<QPushButton>("Next", QRect(72, 10, 320, 20))->show();
    EXPECT_EQ(Cut(&Form), QStringList{});
    // A text its owner shortened itself, the whole one in the tool tip, is cut as long as room is left.
    Label->setText("Очень…");
    Label->resize(300, 20);
    Form.findChild<QPushButton *>("Next")->hide();
    EXPECT_EQ(Cut(&Form), QStringList{"Caption: Очень длинная подпись"});
}

TEST_F(Window, PlaceholdersAndComboTextsAreMeasured)
{
    auto *Edit = Add<QLineEdit>("Search", QRect(10, 10, 80, 24));
    Edit->setPlaceholderText("Задайте условия поиска");
    auto *Combo = Add<QComboBox>("Kind", QRect(10, 50, 80, 24));
    Combo->addItem("Полнотекстовый поиск");
    Form.show();
    EXPECT_EQ(Cut(&Form), (QStringList{"Search: Задайте условия поиска", "Kind: Полнотекстовый поиск"}));
    Edit->resize(300, 24);
    Combo->resize(300, 24);
    EXPECT_EQ(Cut(&Form), QStringList{});
    // A typed text scrolls; the placeholder is gone.
    Edit->resize(80, 24);
    Edit->setText("Задайте условия поиска");
    EXPECT_EQ(Cut(&Form), QStringList{});
}

TEST_F(Window, AnElidedTabCaptionIsCutWhileItsStripHasRoomForIt)
{
    auto *Tabs = Add<TKoTabs>("Tabs", QRect(0, 0, 600, 35));
    Tabs->TabWidthMax = 90;
    Tabs->AddTab(-1, "Кратко");
    Tabs->AddTab(-1, "Сопутствующие товары");
    Form.resize(600, 100);
    Form.show();
    ASSERT_FALSE(Tabs->TabToolTip(1).isEmpty()); // elided, its whole caption as tool tip
    EXPECT_EQ(Cut(&Form), QStringList{"Tabs: Сопутствующие товары"});
    // A strip too narrow for what its captions lack: the tool tip excuses them.
    Tabs->resize(200, 35);
    Tabs->TabWidthMax = 200;
    for (int I = 0; I < 4; ++I)
        Tabs->AddTab(-1, "Похожие товары");
    EXPECT_EQ(Cut(&Form), QStringList{});
}

class GridWindow : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Grid->AddColumn("Товар", "fname", Qt::AlignLeft, 70, false);
        Grid->AddColumn("Прим.", "fnote", Qt::AlignLeft, 70, false);
        Grid->AddColumn("Цена", "fprice", Qt::AlignRight, 80, false);
        ASSERT_TRUE(Load("SELECT 1 AS _id, 'Стиральный порошок' AS fname, 'Длинное примечание' AS fnote, 12.5 AS "
                         "fprice UNION ALL SELECT 2, 'Кондиционер для белья', 'Ещё примечание', 7"));
        Grid->show();
    }
};

TEST_F(GridWindow, ACutCellOfAColumnACustomerNeedsIsOneFindingOfItsColumn)
{
    // Both names are cut: one finding for the column; the cut notes are not the customer's concern.
    EXPECT_EQ(Cut(Grid.get()), QStringList{"gProducts/column Товар: Стиральный порошок"});
    Grid->GridColumnByIndex(0)->SetWidth(260);
    EXPECT_EQ(Cut(Grid.get()), QStringList{});
}

TEST_F(GridWindow, AHeaderSectionHalfShownAtTheViewportsEdgeIsCutUnlessTheGridScrollsToIt)
{
    Grid->GridColumnByIndex(0)->SetWidth(260);
    Grid->GridColumnByIndex(1)->SetWidth(260);
    Grid->resize(400, 200);
    // The grid scrolls sideways: the sections past the edge are reached by scrolling.
    EXPECT_EQ(Cut(Grid.get()), QStringList{});
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Cut(Grid.get()), QStringList{"Header: Прим."});
}

TEST_F(Window, ANoticeLyingOverATextIsReportedAndOneBesideOrBeneathItIsNot)
{
    auto *Label = Add<QLabel>("Total", QRect(10, 10, 200, 20));
    Label->setText("Итого: 3104.68");
    auto *Notice = Add<QWidget>("Notice", QRect(100, 5, 200, 40));
    Notice->setAutoFillBackground(true);
    Form.show();
    const auto Overlaps = [&] {
        QStringList Lines;
        for (const TScreenFinding &Finding : CheckWindow(&Form).Overlaps)
            Lines << Finding.Widget + ": " + Finding.Text;
        return Lines;
    };
    EXPECT_EQ(Overlaps(), QStringList{"Notice over Total: Итого: 3104.68"});
    Notice->lower();
    EXPECT_EQ(Overlaps(), QStringList{});
    Notice->raise();
    Notice->move(10, 40);
    EXPECT_EQ(Overlaps(), QStringList{});
}

TEST(WindowSize, ADialogLargerThanTheDesignedScreenOrWithALargeEmptyAreaIsReported)
{
    TCheckOptions Options;
    Options.WindowSize = true;
    Options.EmptyArea = true;
    struct TCase {
        QSize Size;
        bool Filled; // a text field fills the dialog
        QStringList Found;
    };
    const TCase Cases[] = {
        {QSize(913, 604), true, {}},
        {QSize(914, 604), true, {"Dialog: 914x604, larger than the designed screen of 913x604"}},
        {QSize(500, 400), true, {}},
        {QSize(500, 400), false, {"Dialog: an empty area of 496x368 at 0,32"}},
    };
    for (const TCase &Case : Cases) {
        QDialog Dialog;
        Dialog.setObjectName("Dialog");
        Dialog.resize(Case.Size);
        auto *Button = new QPushButton("Закрыть", &Dialog);
        Button->setGeometry(0, 0, 120, 32);
        if (Case.Filled)
            (new QPlainTextEdit(&Dialog))->setGeometry(0, 40, Case.Size.width(), Case.Size.height() - 40);
        Dialog.show();
        QStringList Found;
        for (const TScreenFinding &Finding : CheckWindow(&Dialog, Options).Window)
            Found << Finding.Widget + ": " + Finding.Text;
        EXPECT_EQ(Found, Case.Found) << Case.Size.width() << "x" << Case.Size.height();
    }
}

TEST(DataTexts, OnlyWholeDataTextsAreData)
{
    TDataTexts Data;
    Data.AddAll({"ул. Примерная, д. 1", "Стиральный порошок", "Да"});
    struct TCase {
        QString Shown;
        bool IsData;
    };
    const TCase Cases[] = {
        {"ул. Примерная, д. 1", true},
        {"Стиральный порошок", true},
        {"Пример", false},                   // a part of a data text is the program's
        {"Стиральный", false},               // likewise
        {"Price: Стиральный порошок", true}, // data joined with words of another language
        {"Цена: Стиральный порошок", false}, // the program's own word beside the data
        {"Данные", false},                   // "Да" is data only as a whole word
        {"3 × Стиральный порошок", true},
        {"Корзина 1", false},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(Data.IsData(Case.Shown), Case.IsData) << Case.Shown.toStdString();
}

TEST_F(Window, UntranslatedAreTheProgramsRussianTextsNotItsDataNorAPlugInsWords)
{
    TDataTexts Data;
    Data.Add("Стиральный порошок");
    Add<QLabel>("Product", QRect(10, 10, 300, 20))->setText("Product: Стиральный порошок");
    Add<QLabel>("Cart", QRect(10, 40, 300, 20))->setText("Корзина 1");
    Add<QPushButton>("Close", QRect(10, 70, 100, 24))->setText("Close");
    Form.setWindowTitle("Пример");
    Form.show();
    QStringList Found;
    for (const TScreenFinding &Finding : UntranslatedTexts(&Form, Data))
        Found << Finding.Widget + ": " + Finding.Text;
    EXPECT_EQ(Found, (QStringList{"Cart: Корзина 1", "window title: Пример"}));
}

} // namespace
