// Plug-in service tests: a small demo catalog in a temporary data folder with its constants loaded, a plug-in
// manager, services made as the data module makes them for a plug-in, and texts as a plug-in passes them.
#pragma once

#include "DemoCatalog.h"
#include "TestPrint.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "extensions/PluginProvider.h"
#include "extensions/PluginText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A text as a plug-in passes it (owned OLE string).
inline PluginAPI::TOleStr Ole(const QString &Text)
{
    return PluginAPI::TOleStr(reinterpret_cast<const char16_t *>(Text.utf16()), uint32_t(Text.size()));
}

// The text a call wrote into a result place.
template <class F> QString OleResult(F &&Call)
{
    PluginAPI::TOleStr result;
    Call(result.Place());
    return OleToString(result);
}

class TPluginServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        BuildDemoCatalog(Root.path(), TDemoCatalogOptions::Small());
        InitAppEnv(Root.path());
        AppConst->LoadLocalConst();
        AppConst->LoadCatalogConst();
    }

    // A new service of provider kind T with one reference for the test, as a plug-in gets it.
    template <class T, class I> PluginAPI::TComPtr<I> Service()
    {
        return PluginAPI::TComPtr<I>::Attach(static_cast<I *>(PluginManager::NewServiceProvider<T>(&Manager, nullptr)));
    }

    QTemporaryDir Root;
    PluginManager::TPluginManager Manager;
};
