// Tests of saving and restoring window bounds, window state and splitter positions in the settings file.
#include "controls/uAppEnvWindows.h"
#include "core/uAppEnv.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A window like the product detail window: a horizontal splitter with two panes, a vertical one inside the right
// pane, a hidden splitter and an unnamed one.
struct TestForm {
    // The form owns every widget built here, directly or through a splitter, so the raw pointers
    // are valid only as long as the form. The inner splitter gets its parent when it is added to
    // the outer one.
    explicit TestForm(const QString &name)
    {
        form = std::make_unique<QWidget>();
        form->setObjectName(name);
        auto *layout = new QVBoxLayout(form.get());
        outer = new QSplitter(Qt::Horizontal, form.get());
        outer->setObjectName("PANEL_LEFT_SPLITTER");
        outer->addWidget(new QLabel("left"));
        inner = new QSplitter(Qt::Vertical);
        inner->setObjectName("PANEL_RIGHT_BOTTOM_SPLITTER");
        inner->addWidget(new QLabel("attributes"));
        inner->addWidget(new QLabel("description"));
        outer->addWidget(inner);
        layout->addWidget(outer);
        hidden = new QSplitter(form.get());
        hidden->setObjectName("HIDDEN_SPLITTER");
        hidden->addWidget(new QLabel("a"));
        hidden->addWidget(new QLabel("b"));
        // An explicit hide keeps this splitter hidden when the form is shown later, which is what
        // saving has to notice.
        hidden->hide();
        auto *unnamed = new QSplitter(form.get());
        unnamed->addWidget(new QLabel("a"));
        unnamed->addWidget(new QLabel("b"));
        layout->addWidget(unnamed);
        form->setGeometry(60, 70, 500, 400);
    }

    void Show()
    {
        // Lets the pending layout and window events run, so that the splitters have real sizes
        // before a test reads or sets them.
        form->show();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> form;
    QSplitter *outer = nullptr, *inner = nullptr, *hidden = nullptr;
};

// Gives the first pane a size and the second the rest, so Qt does not rescale the request.
int SetFirstPane(QSplitter *splitter, int size)
{
    // Works for splitters with two panes only. With panes summing to 480 and a size of 150 it asks
    // for 150 and 330; the returned total lets a caller work out the second pane.
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.at(0) + sizes.at(1);
    splitter->setSizes({size, total - size});
    return total;
}

class FormPositionTest : public testing::Test
{
protected:
    // googletest builds a new fixture for each test, so each one starts with its own empty
    // settings directory and no stored positions from another test.
    void SetUp() override { InitAppEnv(FDir.path()); }

    // Tells a key that was never written from one that holds a default-looking value.
    static bool Exists(const QString &key) { return ConfigIni().ValueExists("config", key); }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(FormPositionTest, NormalWindowRoundTrip)
{
    {
        // The inner scope destroys the saved window before the restored one is built, so the two
        // share nothing but the settings.
        TestForm saved("fProductDetail");
        saved.Show();
        // move() places the frame while setGeometry() places the client area; the stored Left and
        // Top are compared with the values given to move().
        saved.form->move(40, 50);
        saved.form->resize(520, 410);
        QApplication::processEvents();
        SetFirstPane(saved.outer, 150);
        SetFirstPane(saved.inner, 40);
        SaveFormPosition(saved.form.get(), "");
    }
    const std::pair<const char *, int> stored[] = {
        {"windows/fProductDetail/Left", 40},
        {"windows/fProductDetail/Top", 50},
        {"windows/fProductDetail/Width", 520},
        {"windows/fProductDetail/Height", 410},
        {"windows/fProductDetail/PANEL_LEFT_SPLITTER/Pos", 150},
        {"windows/fProductDetail/PANEL_RIGHT_BOTTOM_SPLITTER/Pos", 40},
    };
    for (const auto &[key, value] : stored)
        EXPECT_EQ(ConfigReadInteger(key, -1), value) << key;
    EXPECT_EQ(ConfigReadString("windows/fProductDetail/WindowState", ""), "Normal");
    EXPECT_FALSE(Exists("windows/fProductDetail/HIDDEN_SPLITTER/Pos")) << "hidden splitters are skipped";
    // Six keys from the table above plus WindowState make 7, so a stray key for the unnamed
    // splitter would change the count.
    EXPECT_EQ(ConfigIni().ReadSection("config").size(), 7) << "unnamed splitters are skipped";

    TestForm restored("fProductDetail");
    restored.Show();
    RestoreFormPosition(restored.form.get(), "");
    QApplication::processEvents();
    EXPECT_EQ(restored.form->pos(), QPoint(40, 50));
    EXPECT_EQ(restored.form->size(), QSize(520, 410));
    EXPECT_EQ(restored.outer->sizes().at(0), 150);
    EXPECT_EQ(restored.inner->sizes().at(0), 40);
    EXPECT_FALSE(restored.form->isMaximized());
}

// Windows restore their placement while they are built, before they are first shown.
TEST_F(FormPositionTest, RestoreBeforeTheFirstShow)
{
    {
        TestForm saved("fProductDetail");
        saved.Show();
        SetFirstPane(saved.outer, 150);
        SetFirstPane(saved.inner, 40);
        SaveFormPosition(saved.form.get(), "");
    }
    TestForm restored("fProductDetail");
    RestoreFormPosition(restored.form.get(), "");
    // Restoring again before the show: the later request replaces the earlier one, and nothing else is touched.
    ConfigWriteInteger("windows/fProductDetail/PANEL_LEFT_SPLITTER/Pos", 160);
    RestoreFormPosition(restored.form.get(), "");
    restored.Show();
    EXPECT_EQ(restored.form->geometry(), QRect(60, 70, 500, 400));
    // The pane counts are checked first, since the size checks below would be misleading if
    // restoring had added or removed a pane.
    ASSERT_EQ(restored.outer->count(), 2);
    ASSERT_EQ(restored.inner->count(), 2);
    EXPECT_EQ(restored.outer->sizes().at(0), 160);
    EXPECT_EQ(restored.inner->sizes().at(0), 40);
    EXPECT_GT(restored.outer->sizes().at(1), 0) << "the neighbouring pane must not collapse";
    EXPECT_GT(restored.inner->sizes().at(1), 0);
}

TEST_F(FormPositionTest, MinimizedWindowStoresItsNormalBounds)
{
    TestForm form("fOrder");
    form.Show();
    form.form->setGeometry(80, 90, 510, 420);
    QApplication::processEvents();
    // Taken before minimizing, in the same form as the stored values: the position includes the
    // window frame, the size does not.
    const QRect frame(form.form->pos(), form.form->size());
    form.form->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(form.form->isMinimized());
    SaveFormPosition(form.form.get(), "");
    EXPECT_EQ(ConfigReadString("windows/fOrder/WindowState", ""), "Normal");
    EXPECT_EQ(QRect(ConfigReadInteger("windows/fOrder/Left", -1), ConfigReadInteger("windows/fOrder/Top", -1),
                    ConfigReadInteger("windows/fOrder/Width", -1), ConfigReadInteger("windows/fOrder/Height", -1)),
              frame);
}

// A dialog parented to the window is a window of its own: its splitters are not the window's.
TEST_F(FormPositionTest, SplittersOfChildWindowsAreNotTheWindows)
{
    TestForm form("fMain");
    // The Qt::Dialog flag makes this a separate window although it is still a child in the object
    // tree, so a plain search through the children would also find its splitter.
    auto *dialog = new QWidget(form.form.get(), Qt::Dialog);
    auto *splitter = new QSplitter(dialog);
    splitter->setObjectName("DIALOG_SPLITTER");
    splitter->addWidget(new QLabel("a"));
    splitter->addWidget(new QLabel("b"));
    form.Show();
    // The dialog must be visible: otherwise its splitter could be missing from the settings just
    // for being hidden.
    dialog->show();
    QApplication::processEvents();
    SaveFormPosition(form.form.get(), "");
    // The window's own splitter has to be stored, or the missing dialog key would also pass when
    // nothing was saved at all.
    EXPECT_TRUE(Exists("windows/fMain/PANEL_LEFT_SPLITTER/Pos"));
    EXPECT_FALSE(Exists("windows/fMain/DIALOG_SPLITTER/Pos"));
}

TEST_F(FormPositionTest, MaximizedWindowKeepsOnlyItsState)
{
    {
        TestForm saved("fMain");
        saved.form->showMaximized();
        QApplication::processEvents();
        SaveFormPosition(saved.form.get(), "");
    }
    EXPECT_EQ(ConfigReadString("windows/fMain/WindowState", ""), "Maximized");
    for (const char *key : {"windows/fMain/Left", "windows/fMain/Top", "windows/fMain/Width", "windows/fMain/Height"})
        EXPECT_FALSE(Exists(key)) << key;

    ConfigWriteInteger("windows/fMain/Left", 5); // stale bounds from an earlier normal session are not applied
    // Written in capitals on purpose: the state is read without regard to case, although saving
    // writes "Maximized".
    ConfigWriteString("windows/fMain/WindowState", "MAXIMIZED");
    TestForm restored("fMain");
    RestoreFormPosition(restored.form.get(), "");
    EXPECT_TRUE(restored.form->windowState() & Qt::WindowMaximized);
    // The stale Left of 5 is ignored and x stays 60; the window has not been shown, so its
    // geometry is still the one from the constructor.
    EXPECT_EQ(restored.form->geometry(), QRect(60, 70, 500, 400));
}

TEST_F(FormPositionTest, CustomNameStillKeysSplittersByTheWindowsOwnName)
{
    TestForm form("fProductDetail");
    form.Show();
    SetFirstPane(form.outer, 200);
    SaveFormPosition(form.form.get(), "ProductDetail");
    EXPECT_TRUE(Exists("windows/ProductDetail/Left"));
    EXPECT_TRUE(Exists("windows/ProductDetail/WindowState"));
    EXPECT_FALSE(Exists("windows/fProductDetail/Left"));
    EXPECT_EQ(ConfigReadInteger("windows/fProductDetail/PANEL_LEFT_SPLITTER/Pos", -1), 200);
    EXPECT_FALSE(Exists("windows/ProductDetail/PANEL_LEFT_SPLITTER/Pos"));

    // Moves the bar away from the saved place, so the 200 checked below can only come from the
    // settings.
    SetFirstPane(form.outer, 100);
    RestoreFormPosition(form.form.get(), "ProductDetail");
    EXPECT_EQ(form.outer->sizes().at(0), 200);
}

TEST_F(FormPositionTest, StretchingPaneLeavesTheFixedPaneAsTheResizedOne)
{
    // Like a right-hand region beside the catalog centre: the centre stretches, the region keeps its width.
    TestForm form("fMain");
    // With a stretch factor on the first pane the stored position is the size of the second one.
    // If the panes sum to 480, a first pane of 300 stores 180, whereas without stretching 300
    // would be stored.
    form.outer->setStretchFactor(0, 1);
    form.Show();
    const int total = SetFirstPane(form.outer, 300);
    SaveFormPosition(form.form.get(), "");
    EXPECT_EQ(ConfigReadInteger("windows/fMain/PANEL_LEFT_SPLITTER/Pos", -1), total - 300);

    // Makes the second pane 50 pixels wider than the stored one, so restoring has to shrink it
    // again and give the first pane the rest.
    SetFirstPane(form.outer, 250);
    RestoreFormPosition(form.form.get(), "");
    EXPECT_EQ(form.outer->sizes().at(1), total - 300);
    EXPECT_EQ(form.outer->sizes().at(0) + form.outer->sizes().at(1), total);
}

TEST_F(FormPositionTest, NothingStoredKeepsTheCurrentPlacement)
{
    TestForm form("fFresh");
    form.Show();
    // A size set by hand, so that a restore applying some default instead of leaving the splitter
    // alone would show.
    SetFirstPane(form.outer, 180);
    const QRect before = form.form->geometry();
    RestoreFormPosition(form.form.get(), "");
    EXPECT_EQ(form.form->geometry(), before);
    EXPECT_EQ(form.outer->sizes().at(0), 180);
    EXPECT_FALSE(form.form->isMaximized());
}

TEST_F(FormPositionTest, BoundsOffEveryScreenAreMovedOntoTheScreen)
{
    // Only the bounds are stored, with no WindowState, and they still have to be applied.
    ConfigWriteInteger("windows/fLost/Left", -32000);
    ConfigWriteInteger("windows/fLost/Top", -32000);
    ConfigWriteInteger("windows/fLost/Width", 300);
    ConfigWriteInteger("windows/fLost/Height", 200);
    TestForm form("fLost");
    RestoreFormPosition(form.form.get(), "");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Some overlap with the screen is enough here; the exact place is left open. The stored size
    // must survive the move unchanged.
    EXPECT_TRUE(area.intersects(form.form->frameGeometry())) << "window left at " << form.form->x();
    EXPECT_EQ(form.form->size(), QSize(300, 200));
}
