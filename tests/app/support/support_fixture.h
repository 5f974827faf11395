// Fixture of the support frames: a small demo catalog (with the ticket list's view), the local database, and the
// exchange server with a registered device; and snapshots of windows for looking at them.
#pragma once

#include "ExchangeServer.h"
#include "TestWait.h"
#include "catalog_fixture.h"
#include "core/uHttpRequest.h"
#include "core/uNativeSQLLite3.h"
#include "core/uServerExchange.h"

#include <QWidget>

class TSupportFramesTest : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey(QStringLiteral("demo-key"));
        AppConst->SetDeviceUid(QStringLiteral("UID-FRAMES"));
        const int Id = Server.RegisterDevice("UID-FRAMES", "WINDOWS");
        AppConst->SetDeviceId(Id);
        AppConst->SetSessionId(QString::fromStdString(Server.SessionOf(Id)));
        Server.Support().SetReceivers({{"1", "Отдел продаж", "1"}, {"2", "Бухгалтерия", "1"}, {"3", "Архив", "0"}});
    }
    void TearDown() override
    {
        Server.ReleaseStalls();
        StopRequestThreads();
        WaitUntil([] { return RequestThreadCount() == 0; }, 2000);
    }

    static void Exec(const QStringList &Statements)
    {
        TNativeQuerySqlite3 Query(OrdersDBFile);
        for (const QString &Statement : Statements) {
            Query.SetSQL(Statement);
            Query.ExecSQL();
        }
    }
    static QString Value(const QString &Sql)
    {
        TNativeQuerySqlite3 Query(OrdersDBFile);
        Query.SetSQL(Sql);
        Query.Open();
        return Query.Eof() ? QString() : Query.AsString(0);
    }
    // Saves a picture of Widget as Name.png into the folder CATALOG_SNAPSHOTS names (nothing without it).
    static void Snapshot(QWidget &Widget, const QString &Name)
    {
        const QString Folder = qEnvironmentVariable("CATALOG_SNAPSHOTS");
        if (Folder.isEmpty())
            return;
        QCoreApplication::processEvents();
        if (!Folder.isEmpty())
            Widget.grab().save(Folder + "/" + Name + ".png");
    }

    exchange::TExchangeServer Server;
};
