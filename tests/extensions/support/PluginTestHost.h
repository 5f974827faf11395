// Plug-in host tests: a program folder in a temporary folder with chosen plug-in libraries in its "plugins" folder,
// the lines the probe plug-ins write (VELP_TEST_LOG), the texts plug-ins send to the host, and the errors reported
// through the program's error handler.
#pragma once

#include "TestFiles.h"
#include "TestPrint.h"
#include "core/uAppEnv.h"
#include "extensions/PluginManager.h"
#include "platform/uExceptionHandler.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef CATALOG_PLUGIN_DIR
#error "the plug-in tests need CATALOG_PLUGIN_DIR"
#endif

class TPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        InitAppEnv(Root.path());
        PluginDir = Root.filePath(QStringLiteral("plugins"));
        QDir().mkpath(PluginDir);
        LogFile = Root.filePath(QStringLiteral("probe.log"));
        qputenv("VELP_TEST_LOG", QFile::encodeName(LogFile));
        SetExceptionHandler([this](std::exception_ptr Error) { Reported << ExceptionMessage(Error); });
    }

    void TearDown() override
    {
        qunsetenv("VELP_TEST_LOG");
        SetExceptionHandler({});
    }

    // Copies a built plug-in ("probe_a") into the plug-ins folder, under another file name when one is given.
    QString Install(const QString &Name, const QString &FileName = QString())
    {
        const QString source = QStringLiteral(CATALOG_PLUGIN_DIR "/") + Name + QStringLiteral(".velp8");
        const QString target = PluginDir + QLatin1Char('/') + (FileName.isEmpty() ? Name + ".velp8" : FileName);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
        return target;
    }

    // The lines the probes wrote so far.
    QStringList Log() const
    {
        return QString::fromUtf8(ReadFile(LogFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Loads the plug-ins folder, expecting the one error of the scan; checks its message and failed names.
    void ExpectLoadFailure(PluginManager::TPluginManager &Manager, const QString &Message, const QStringList &Names)
    {
        try {
            Manager.LoadPlugins(PluginDir, QStringLiteral(".velp8"));
            ADD_FAILURE() << "no error";
        } catch (const PluginManager::EPluginsLoadError &e) {
            EXPECT_EQ(e.Message(), Message);
            EXPECT_EQ(e.FailedNames(), Names);
        }
    }

    // A manager whose notifier and resolver write here.
    void Connect(PluginManager::TPluginManager &Manager)
    {
        Manager.RegisterServiceProvider(
            nullptr,
            [this](const QString &Name, QString &Value, int &Handled) {
                Asked << Name;
                if (Name == QStringLiteral("const:catalog-app-path")) {
                    Value = AppDir;
                    Handled = -1;
                }
            },
            [this](const QString &Text) { Notes << Text; });
    }

    QTemporaryDir Root;
    QString PluginDir;
    QString LogFile;
    QStringList Reported; // errors given to the program's error handler
    QStringList Notes;    // texts plug-ins sent with NotifyHost
    QStringList Asked;    // host value names asked for
};
