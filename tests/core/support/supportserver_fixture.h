// Test fixture of the support tasks: a fresh local database and the exchange server on 127.0.0.1 with a device
// registered, so device-bound requests carry a token the server accepts.
#pragma once

#include "ExchangeServer.h"
#include "core/uConst.h"
#include "core/uHttpRequest.h"
#include "core/uServerExchange.h"
#include "localdb_fixture.h"
#include "platform/uThread.h"

class TSupportServerTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        AppConst->LoadLocalConst();
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey(QStringLiteral("demo-key"));
        AppConst->SetDeviceUid(QStringLiteral("UID-SUPPORT"));
        const int Id = Server.RegisterDevice("UID-SUPPORT", "WINDOWS");
        AppConst->SetDeviceId(Id);
        AppConst->SetSessionId(QString::fromStdString(Server.SessionOf(Id)));
    }
    void TearDown() override
    {
        StopRequestThreads();
        WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500);
    }

    exchange::TExchangeServer Server;
};
