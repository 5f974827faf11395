// Helpers of the main window tests: message boxes answered by the test, content frames that record their messages,
// and a data folder with a demo catalog and those frames registered.
#pragma once

#include "DemoCatalog.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "app/frames/uFrameBase.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uFreshen.h"
#include "core/uHttpRequest.h"
#include "core/uImagesUpdate.h"
#include "core/uNativeSQLLite3.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace mainwintest
{

// Answers every message box that opens while it lives, recording the messages.
class TDialogAnswers : public QObject
{
public:
    explicit TDialogAnswers(int Answer = mrOK) : FAnswer(Answer)
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            if (auto *Dialog = qobject_cast<TfDialogHtml *>(QApplication::activeModalWidget())) {
                Messages << Dialog->Message();
                Dialog->done(Dialog->Buttons() == mbOK ? mrOK : FAnswer);
            }
        });
        FTimer.start(10);
    }
    QStringList Messages;

private:
    QTimer FTimer;
    int FAnswer;
};

// A content frame that records the messages it gets.
class TRecordingFrame : public TfFrameBase
{
public:
    using TfFrameBase::TfFrameBase;
    QList<int> Codes;
    void Notify(int Code, QObject *) override { Codes << Code; }
};

// Registers a recording frame for every frame kind.
inline void RegisterRecordingFrames()
{
    TCatalogFrameFactories &F = CatalogFrameFactories();
    auto Make = [](QWidget *Parent, int) -> TfFrameBase * { return new TRecordingFrame(Parent); };
    for (TFrameFactory *Factory :
         {&F.Cart, &F.Attributes, &F.Products, &F.StockSelection, &F.Images, &F.Description, &F.Category, &F.Related,
          &F.Banners, &F.Orders, &F.FileDownload, &F.Information, &F.Tickets})
        *Factory = Make;
}

// Writes a catalog constant (enciphered as catalogs keep it) into a catalog file.
inline void SetCatalogValue(const QString &CatalogFile, TCatalogConst Id, const QString &Value)
{
    TNativeQuerySqlite3 Query(CatalogFile);
    Query.SetSQL("UPDATE const SET fvalue = ? WHERE _id = ?");
    Query.BindString(0, EncryptStoredText(Value));
    Query.BindInteger(1, ConstId(Id));
    Query.ExecSQL();
}

// A data folder (Root/app/) with a small demo catalog and recording frames.
class TMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        AppFolder = Root.path() + "/app";
        ASSERT_TRUE(QDir().mkpath(AppFolder));
        TDemoCatalogOptions Options = TDemoCatalogOptions::Small();
        Options.ServerAddress = "http://127.0.0.1:1/";
        Demo = BuildDemoCatalog(AppFolder, Options);
        InitAppEnv(AppFolder);
        // The constants are process-wide: nothing of an earlier test's local database stays.
        AppConst->LoadLocalConst();
        AppConst->SetSavedServer(QString(), QString());
        FreeCustomer();
        RegisterRecordingFrames();
        SetProgramPackageStepAvailable(false);
    }
    void TearDown() override
    {
        Window.reset();
        CancelUpdateCheck();
        StopUpdateThreads();
        StopRequestThreads();
        WaitWhile([] { return IsUpdateCheckRunning() || RequestThreadCount() > 0; }, 10, 1000);
        CatalogFrameFactories() = TCatalogFrameFactories();
        FreeCustomer();
    }

    // A main window with its top tabs and its catalog window built, shown at Size.
    TfMain &Build(QSize Size = QSize(TfMain::DesignWidth, TfMain::DesignHeight))
    {
        Window = std::make_unique<TfMain>();
        Window->resize(Size);
        Window->BuildTopTabs();
        Window->BuildCatalogWindow();
        Window->show();
        QCoreApplication::processEvents();
        return *Window;
    }
    TRecordingFrame *Frame(const QPointer<TfFrameBase> &Pointer) const
    {
        return static_cast<TRecordingFrame *>(Pointer.data());
    }
    QWidget *Child(const QString &Name) const { return Window->findChild<QWidget *>(Name); }

    QTemporaryDir Root;
    QString AppFolder;
    TDemoCatalogInfo Demo;
    std::unique_ptr<TfMain> Window;
};

} // namespace mainwintest
