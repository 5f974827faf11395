// A small demo catalog in a temporary data folder, its constants loaded, and a way to change one of them.
#pragma once

#include "DemoCatalog.h"
#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class TCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        BuildDemoCatalog(Root.path(), TDemoCatalogOptions::Small());
        InitAppEnv(Root.path());
        AppConst->LoadCatalogConst();
    }

    // The value of a catalog constant as the builder wrote it.
    static QString DemoValue(TCatalogConst Id)
    {
        for (const TDemoConstant &Constant : DemoCatalogConstants(TDemoCatalogOptions::Small()))
            if (Constant.Id == Id)
                return Constant.Value;
        return QString();
    }

    // Replaces a catalog constant (enciphered as the catalog keeps it) and reads the constants again.
    static void SetCatalogConst(TCatalogConst Id, const QString &Value, bool Enciphered = true)
    {
        {
            TNativeQuerySqlite3 Query(CatalogDBFile);
            Query.SetSQL("UPDATE const SET fvalue = ? WHERE _id = ?");
            Query.BindString(0, Enciphered ? EncryptStoredText(Value) : Value);
            Query.BindInteger(1, ConstId(Id));
            Query.ExecSQL();
        }
        AppConst->LoadCatalogConst();
    }

    QTemporaryDir Root;
};
