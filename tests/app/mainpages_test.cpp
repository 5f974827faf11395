// Tests of the main window's pages with the program's own frames: each page's frame and what it shows fill the page
// once its tab is chosen.
#include "app/frames/uFrameDownloads.h"
#include "controls/KoTabs.h"
#include "controls/htmlviewer.h"
#include "support/mainwindow_fixture.h"

using namespace mainwintest;

namespace
{

class MainPagesTest : public TMainWindowTest
{
};

TEST_F(MainPagesTest, OrderFilesFillTheDocumentsPage)
{
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::DocumentsTabEnabled, "1");
    InstallCatalogFrames();
    TfMain &W = Build();
    for (int I = 0; I < W.TopTabs->TabCount(); ++I)
        W.TopTabs->SetTabIndex(I);
    QCoreApplication::processEvents();
    ASSERT_TRUE(W.FrameFileDownload);
    const QWidget *Page = W.FrameFileDownload->parentWidget();
    const auto *Viewer = W.FrameFileDownload->findChild<THtmlViewer *>();
    ASSERT_NE(Viewer, nullptr);
    EXPECT_EQ(W.FrameFileDownload->geometry(), Page->rect());
    EXPECT_EQ(Viewer->geometry(), W.FrameFileDownload->rect());
}

} // namespace
