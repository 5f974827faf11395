// TdmData: the main data module. It owns the image lists that windows and mini-HTML captions draw from (with extra
// icons appended from "addicons.zip"), and it is the plug-in host's service provider: it makes each plug-in's
// services on request, answers the host values plug-ins ask for, and loads and unloads the plug-ins.
#pragma once

#include "controls/uImageList.h"
#include "extensions/PluginManager.h"

#include <QObject>

class TdmData final : public QObject, public PluginManager::IServiceProvider
{
    Q_OBJECT
public:
    // Builds the image lists and appends the extra icons; a damaged icon archive is reported (the built-in pictures
    // stay).
    explicit TdmData(QObject *Parent = nullptr);
    ~TdmData() override;

    TImageList *Icons16;
    TImageList *Toolbar32;
    TImageList *Toolbar16;
    TImageList *LoadingImages;
    TImageList *CheckImages;

    // True once the extra icons were appended; the index of the first extra icon in Icons16.
    bool ExtraIconsLoaded() const { return FExtraIconsLoaded; }
    int FirstExtraIcon() const { return FFirstExtraIcon; }
    // Appends every picture of ResourcesDir + "addicons.zip" to Icons16, in archive order (entries that are no
    // pictures are skipped); nothing without the file. Raises EFormatError for a damaged archive.
    void LoadExtraIcons();

    // Loads the plug-ins of AppDir + "plugins" (host state 1, this module as service provider); every plug-in is
    // told that all are loaded, also when some failed; then the load error, if any, is raised.
    void LoadPlugins();
    void UnloadPlugins();

    // The service provider: a new provider of the asked kind for the plug-in; false for any other id.
    bool QueryService(PluginManager::IPlugin *Plugin, const PluginAPI::TGUID &IID, void **Service) override;
    // The named host value (Name in any letter case); Result -1 when known, else 0 and Value untouched.
    static void ResolvePluginValue(const QString &Name, QString &Value, int &Result);
    static void PluginNotify(const QString &Text);

    // The module is reached by the plug-in manager only through QueryService (never counted).
    int32_t QueryInterface(const PluginAPI::TGUID &IID, void **Obj) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

private:
    bool FExtraIconsLoaded = false;
    int FFirstExtraIcon = 0;
};

// The one data module of the program (null before it is made and after it is gone).
extern TdmData *dmData;
