// The plug-in manager with real plug-in libraries: loading a folder, duplicates and failures, start and shut-down
// order, named events with texts across the boundary, settings, the plain C plug-in's view of the host object, and
// hostile libraries.
#include "extensions/PluginRecord.h"
#include "extensions/PluginText.h"
#include "support/PluginTestHost.h"

using namespace PluginManager;
using namespace PluginAPI;

namespace
{

// The id that probe_a answers with. The duplicate test expects it in the failure text, and the
// settings test expects the same digits, without braces and dashes, as the section name.
const QString IdA = QStringLiteral("{7E5700A1-1D2E-4F3A-9B8C-112233445566}");

// Drops the folder, so the order checks don't depend on where the test's temporary folder lies.
QString FileNameOf(TPluginManager &Manager, int Index)
{
    return QFileInfo(Manager.GetPlugin(Index)->GetFileName()).fileName();
}

// Fires a named event with a text in and a result place out; returns the text that came back.
QString Echo(TPluginManager &Manager, const QString &EventName, const QString &Text)
{
    // Both strings belong to this function. The handler gets the addresses of the pointers, so it
    // can put its own string into out. Because out starts as null, the later read gives an empty
    // text and the free does nothing when no handler answered.
    BSTR in = StringToOle(Text);
    BSTR out = nullptr;
    Manager.BroadcastEvent(EventName, &in, &out);
    const QString result = OleToString(out);
    SysFreeString(in);
    SysFreeString(out);
    return result;
}

} // namespace

// These ids are a binary contract: a library built separately asks for an interface by the same
// bytes. A changed constant would still compile, but QueryInterface would no longer match, so each
// id is compared with its written form in both directions.
TEST(PluginInterface, IdsAreThoseOfTheInterfaceTable)
{
    const std::vector<std::pair<TGUID, const char *>> ids = {
        {IID_IPlugin, "{85C4312C-A669-4EA2-8E50-FC0825945D38}"},
        {IID_INotifyEvent, "{AC5DF3F7-66E9-432E-8C04-A46C6D7CDAAE}"},
        {IID_IPluginStart, "{0A8C20FD-5421-497F-935E-5C8DCE990E9B}"},
        {IID_IPluginSettings, "{CAC1F7A2-17E5-473F-82BF-D4D0B38F497C}"},
        {IID_IPluginShutdown, "{ABAA7300-E264-4940-B553-ADB036AB71F5}"},
        {IID_IPluginHost, "{AFBCF52C-51D6-4DD8-806D-93FD9A464CB0}"},
        {IID_IPluginList, "{7138DE5C-1763-4E39-AF3E-2B54520896A7}"},
        {IID_IProviderRegistry, "{799F9F9F-9030-43B1-B184-0950962B09A5}"},
        {IID_IMenuProvider, "{B6230B76-63F1-45F6-8E49-92FEED7E7C84}"},
        {IID_IPluginMenuItem, "{8F7B4C7C-42E5-468F-BBD5-F25BD8B9711E}"},
        {IID_ITabbedMenuProvider, "{93B6B8BE-ACC8-4278-9DE2-BEE474984447}"},
        {IID_IPluginTabToolbar, "{1B0FA402-9C4E-4F1B-AD07-67B25808FFE8}"},
        {IID_IPluginToolbarButton, "{C9CF8B32-0980-466A-9E86-CFFF54C3D3F7}"},
        {IID_IDBQueryProvider, "{CF6E91D9-8948-4D7E-85AD-5E317157737C}"},
        {IID_IDBQuery, "{5FDD101C-38DE-43D6-8A9F-5568B141F28D}"},
        {IID_IXLSReadWriteProvider, "{8F4558F6-401C-4BE5-8D93-17E9F577EA49}"},
        {IID_IXLSReadWrite, "{E02B4797-1FD9-4561-BC41-67B32AF88E4A}"},
        {IID_IPluginFormProvider, "{915451B9-E78E-4226-9D0A-11D570F7DA35}"},
        {IID_IPluginForm, "{A08EEFBC-ED22-4C19-A95A-D815130BD375}"},
        {IID_IObjectRef, "{2F86BE5C-21F7-425B-AF78-0CBAFCFF3C2A}"},
        {IID_IPluginControl, "{3DC38CE6-74FD-4CA8-849C-61A5FA4E7E02}"},
        {IID_IObjectAccess, "{3FEEC8E1-E400-4A24-BCAC-1F01476439B1}"},
    };
    for (const auto &[id, text] : ids) {
        EXPECT_EQ(GuidToText(id), QString::fromLatin1(text));
        // Starts zeroed, so a conversion that reports success without writing the id fails the
        // comparison below.
        TGUID parsed{};
        ASSERT_TRUE(TextToGuid(QString::fromLatin1(text), parsed));
        EXPECT_TRUE(parsed == id) << text;
    }
    // The key form drops the braces and dashes and leaves 32 upper-case digits. Stored settings
    // are found under this form, so changing it would orphan the values already saved.
    EXPECT_EQ(PluginIdKey(IID_IPlugin), QStringLiteral("85C4312CA6694EA28E50FC0825945D38"));
}

TEST(PluginInterface, TextsKeepEveryCodeUnit)
{
    // The cases cover an empty text, plain Cyrillic, characters outside the 16-bit range, a high
    // surrogate without its partner, and 70000 characters, which is more than a 16-bit length
    // could count.
    const QString cases[] = {QString(), QStringLiteral("Привет, мир"), QStringLiteral("нота \U0001D11E и \U0001F600"),
                             QString(QChar(0xD800)) + QStringLiteral("x"), QString(70000, QChar(u'я'))};
    for (const QString &text : cases) {
        BSTR ole = StringToOle(text);
        // An empty text becomes a null BSTR, not an allocated string of length zero. The checks
        // below show that null then reads back as length 0 and as an empty text.
        EXPECT_EQ(ole == nullptr, text.isEmpty());
        // The length counts UTF-16 units, not characters: U+1D11E counts as two on both sides.
        EXPECT_EQ(SysStringLen(ole), uint32_t(text.size()));
        EXPECT_EQ(OleToString(ole), text);
        EXPECT_TRUE(OleEquals(ole, text));
        SysFreeString(ole);
    }
    // A result place that already holds a text gets the new one.
    BSTR place = StringToOle(QStringLiteral("старое"));
    SetOleResult(&place, QStringLiteral("новое"));
    EXPECT_EQ(OleToString(place), QStringLiteral("новое"));
    // An empty text leaves the place null, so the test has nothing to free afterwards.
    SetOleResult(&place, QString());
    EXPECT_EQ(place, nullptr);
    EXPECT_EQ(OleToString(nullptr), QString());
}

TEST_F(TPluginTest, FolderLoadsLibrariesAndSkipsTheRest)
{
    // Installed out of order on purpose: the indexes checked below follow the file names, not the
    // order of installation.
    Install("probe_b");
    Install("probe_a");
    Install("hostile_noentry");
    WriteFile(PluginDir + "/readme.VELP8", "not a library");
    WriteFile(PluginDir + "/notes.txt", "ignored");
    // A folder whose name ends in the plug-in suffix must not be taken for a library. The count of
    // 4 is made up of the three libraries and readme.VELP8, whose upper-case suffix still matches;
    // notes.txt and this folder stay out.
    QDir().mkpath(PluginDir + "/folder.velp8");

    TPluginManager manager;
    ASSERT_NO_THROW(manager.LoadPlugins(PluginDir, ".velp8"));
    ASSERT_EQ(manager.GetCount(), 4);
    EXPECT_EQ(FileNameOf(manager, 0), "hostile_noentry.velp8");
    EXPECT_EQ(FileNameOf(manager, 1), "probe_a.velp8");
    EXPECT_EQ(FileNameOf(manager, 2), "probe_b.velp8");
    EXPECT_EQ(FileNameOf(manager, 3), "readme.VELP8");
    // A library without the entry point and a file that is no library are empty records.
    EXPECT_EQ(manager.GetPlugin(0)->GetName(), QString());
    // The two empty records differ. The library without the entry point was opened and keeps its
    // handle, while the text file could not be opened and has none.
    EXPECT_NE(manager.GetPlugin(0)->GetLibraryHandle(), nullptr);
    EXPECT_EQ(manager.GetPlugin(3)->GetLibraryHandle(), nullptr);
    EXPECT_EQ(manager.GetPlugin(1)->GetName(), QStringLiteral("Проба A"));
    EXPECT_EQ(manager.GetPlugin(1)->GetInfoText2(), QStringLiteral("text2"));
    EXPECT_EQ(GuidToText(manager.GetPlugin(1)->GetID()), IdA);
    EXPECT_EQ(manager.IndexOf(manager.GetPlugin(2)->GetID()), 2);
    EXPECT_EQ(manager.GetPlugin(2)->GetIndex(), 2);
    EXPECT_EQ(manager.GetPlugin(1)->HasSettings(), 0);

    // Loading only creates the plug-ins; starting them is this separate second pass. The log
    // therefore shows both creations before the first start, and the empty records add neither log
    // lines nor reports.
    manager.NotifyAllLoaded();
    EXPECT_EQ(Log(), QStringList({"create A", "create B", "start A", "start B"}));
    EXPECT_TRUE(Reported.isEmpty());
}

TEST_F(TPluginTest, ShutDownRunsLastFirstThenTheLibrariesGo)
{
    Install("probe_a");
    Install("probe_b");
    Install("probe_c");
    TPluginManager manager;
    manager.LoadPlugins(PluginDir, ".velp8");
    manager.NotifyAllLoaded();
    manager.UnloadAll();
    EXPECT_EQ(manager.GetCount(), 0);
    // The first six lines are three creations and three starts. Each plug-in is shut down and
    // freed before the one loaded earlier, and the libraries are destroyed only after the last
    // object is freed, so no library's code disappears while another plug-in is still shutting
    // down.
    EXPECT_EQ(Log().mid(6), QStringList({"shutdown C", "freed C", "shutdown B", "freed B", "shutdown A", "freed A",
                                         "destroy C", "destroy B", "destroy A"}));
    // Nothing is left for a second unload.
    manager.UnloadAll();
    // Six lines before the unload and nine during it make 15; a second unload that repeated any
    // step would add more.
    EXPECT_EQ(Log().size(), 15);
}

TEST_F(TPluginTest, DuplicateIdIsRefusedAndTheScanGoesOn)
{
    const QString first = Install("probe_a");
    const QString second = Install("probe_dup");
    // Renamed so that it sorts after probe_dup. Its presence at index 1 then proves that the scan
    // continued past the refused library.
    Install("probe_b", "zz_probe_b.velp8");
    TPluginManager manager;
    // The message names the file already loaded first and the refused one second. The last
    // argument lists the file names expected to be recorded as failed.
    ExpectLoadFailure(manager,
                      "Один или несколько плагинов не могут быть загружены:\r\n"
                      "probe_dup.velp8: [EDuplicatePluginError] Повторная попытка загрузки плагина.\r\n"
                      "ID: " +
                          IdA + "; Name: Проба D;\r\nFile name 1: " + first + "\r\nFile name 2: " + second + "\r\n",
                      {"probe_dup.velp8"});
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(FileNameOf(manager, 0), "probe_a.velp8");
    EXPECT_EQ(FileNameOf(manager, 1), "zz_probe_b.velp8");
    // The refused library was shut down and unloaded at once.
    EXPECT_EQ(Log(), QStringList({"create A", "create D", "shutdown D", "freed D", "destroy D", "create B"}));
}

TEST_F(TPluginTest, FailingLibrariesAreReportedTogetherAndGoodOnesLoad)
{
    // Installed before hostile_null but reported after it, since the failures are listed in file
    // name order. An exception thrown by the library keeps its class name and message, while a
    // null object gets the manager's own EPluginLoadError.
    Install("hostile_throws");
    Install("hostile_null");
    Install("probe_a");
    TPluginManager manager;
    ExpectLoadFailure(manager,
                      "Один или несколько плагинов не могут быть загружены:\r\n"
                      "hostile_null.velp8: [EPluginLoadError] Плагин не создал свой объект.\r\n"
                      "hostile_throws.velp8: [TPluginFailure] сбой при создании\r\n",
                      {"hostile_null.velp8", "hostile_throws.velp8"});
    // Failed libraries leave no record, unlike the library without an entry point in the folder
    // test, which keeps an empty one.
    ASSERT_EQ(manager.GetCount(), 1);
    manager.NotifyAllLoaded();
    EXPECT_EQ(Log(), QStringList({"create A", "start A"}));
}

TEST_F(TPluginTest, SameFileOrDisabledNameLoadsNothing)
{
    const QString a = Install("probe_a");
    TPluginManager manager;
    TComPtr<PluginManager::IPlugin> plugin;
    manager.LoadPlugin(a, plugin);
    ASSERT_TRUE(plugin);
    // The path differs from the first one only in letter case, so it counts as the file already
    // loaded. The pointer still holds the first plug-in when the call is made, so the check below
    // also shows that a refused load clears it without raising an error.
    manager.LoadPlugin(a.toUpper().replace("PLUGINS", "plugins"), plugin);
    EXPECT_FALSE(plugin);

    // A second folder gives probe_b a path unrelated to the disabled entry. Only the file name is
    // compared, without regard to case: "/somewhere/PROBE_B.velp8" blocks this copy too.
    QTemporaryDir other;
    QFile::copy(QStringLiteral(CATALOG_PLUGIN_DIR "/probe_b.velp8"), other.filePath("probe_b.velp8"));
    manager.DisablePlugin(QStringLiteral("/somewhere/PROBE_B.velp8"));
    manager.LoadPlugin(other.filePath("probe_b.velp8"), plugin);
    EXPECT_FALSE(plugin);
    EXPECT_EQ(manager.GetCount(), 1);

    // Enabling matches by the same rule as disabling, so another folder and other letter case
    // still remove the entry.
    manager.EnablePlugin(QStringLiteral("/SOMEWHERE/probe_b.VELP8"));
    manager.LoadPlugin(other.filePath("probe_b.velp8"), plugin);
    EXPECT_TRUE(plugin);
    EXPECT_EQ(manager.GetCount(), 2);
    // The test's own reference goes before the unload. The explicit UnloadAll matters as well: the
    // folder object was declared after the manager and is destroyed before it, which would remove
    // the file while its library was still loaded.
    plugin.Reset();
    manager.UnloadAll();
}

TEST_F(TPluginTest, DisabledListIsKeptInTheSettingsFile)
{
    TPluginManager manager;
    manager.DisablePlugin("a.velp8");
    manager.DisablePlugin("b.velp8");
    // Disabling a name again moves it to the end instead of adding it twice: a, b becomes b, a.
    // The saved entries are numbered from Plugin0 in that order.
    manager.DisablePlugin("a.velp8");
    manager.SaveDisabledPlugins("Plugins");
    EXPECT_EQ(ConfigIni().ReadString("Plugins\\Disabled plugins", "Plugin0", ""), "b.velp8");
    EXPECT_EQ(ConfigIni().ReadString("Plugins\\Disabled plugins", "Plugin1", ""), "a.velp8");

    // A fresh manager has no list of its own, so what it returns must have come from the settings.
    TPluginManager other;
    other.LoadDisabledPlugins("Plugins");
    EXPECT_EQ(other.DisabledPlugins(), QStringList({"b.velp8", "a.velp8"}));
    // Loading replaces the list instead of adding to it, so a section that doesn't exist leaves it
    // empty.
    other.LoadDisabledPlugins("Nothing");
    EXPECT_TRUE(other.DisabledPlugins().isEmpty());
}

TEST_F(TPluginTest, TextsCrossTheBoundaryBothWays)
{
    Install("probe_a");
    TPluginManager manager;
    Connect(manager);
    manager.LoadPlugins(PluginDir, ".velp8");
    manager.NotifyAllLoaded();
    // The last case holds a low surrogate without its partner. A detour through UTF-8 would
    // replace it, so this text survives only if the UTF-16 units are passed on unchanged.
    const QString cases[] = {QString(), QStringLiteral("Каталог"), QStringLiteral("пара \U0001D11E\U0001F600 конец"),
                             QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b")};
    for (const QString &text : cases) {
        // Cleared for each case, so exactly one note is expected per event, even for the empty
        // text. The text is checked on two routes: the result place and the note the plug-in sends
        // to the host.
        Notes.clear();
        EXPECT_EQ(Echo(manager, "ECHO", text), text);
        EXPECT_EQ(Notes, QStringList({text}));
    }
    // The host called the handler with a null reserved pointer.
    EXPECT_TRUE(Log().contains("event A echo"));
}

TEST_F(TPluginTest, FirstEventOfANameFiresAndAllAreCollected)
{
    Install("probe_a");
    TPluginManager manager;
    manager.LoadPlugins(PluginDir, ".velp8");
    manager.NotifyAllLoaded();
    // The plug-in has two events of this name. FireEvent stops at the first match and returns 1,
    // or returns 0 when the name is unknown, so the second handler must leave no line in the log.
    EXPECT_EQ(manager.GetPlugin(0)->FireEvent("Twice", nullptr, nullptr), 1);
    EXPECT_EQ(manager.GetPlugin(0)->FireEvent("unknown", nullptr, nullptr), 0);
    EXPECT_TRUE(Log().contains("event A twice"));
    EXPECT_FALSE(Log().filter("second").size());

    std::vector<TCollectedEvent> events;
    // Collecting, unlike firing, returns both events in order, and it too ignores the case of the
    // name.
    ASSERT_TRUE(manager.CollectEvents("TWICE", events));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text, "первый");
    EXPECT_EQ(events[1].Text, "второй");
    // A collected event can be run directly through its handler, which is how the second one is
    // reached at all.
    events[1].Event->Handler->OnEvent(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Log().contains("second A "));
    EXPECT_FALSE(manager.CollectEvents("none", events));
}

TEST_F(TPluginTest, SettingsAreKeptUnderThePluginId)
{
    Install("probe_a");
    Install("probe_b");
    TPluginManager manager;
    manager.LoadPlugins(PluginDir, ".velp8");
    manager.NotifyAllLoaded();
    // B reads A's setting before A wrote it, then after.
    BSTR in = StringToOle(QStringLiteral("C:/выгрузка"));
    BSTR out = nullptr;
    // Index 1 is B, which only reads A's setting and answers "нет" while there is none. Index 0 is
    // A, which stores the incoming text and returns it. The same out variable serves every call,
    // so each answer has to replace the text already there.
    manager.GetPlugin(1)->FireEvent("settings", &in, &out);
    EXPECT_EQ(OleToString(out), QStringLiteral("нет"));
    manager.GetPlugin(0)->FireEvent("settings", &in, &out);
    EXPECT_EQ(OleToString(out), QStringLiteral("C:/выгрузка"));
    // The input changes, yet B must still return A's stored value. An answer equal to the new
    // input would mean that B echoed or wrote it.
    SetOleResult(&in, QStringLiteral("другое"));
    manager.GetPlugin(1)->FireEvent("settings", &in, &out);
    EXPECT_EQ(OleToString(out), QStringLiteral("C:/выгрузка"));
    SysFreeString(in);
    SysFreeString(out);
    EXPECT_EQ(ConfigReadString("7E5700A11D2E4F3A9B8C112233445566/Path", ""), QStringLiteral("C:/выгрузка"));
}

TEST_F(TPluginTest, HostKeepsThePluginObjectUntilShutDown)
{
    Install("probe_a");
    TPluginManager manager;
    manager.LoadPlugins(PluginDir, ".velp8");
    manager.NotifyAllLoaded();
    // After this event the plug-in object must still be alive: "freed A" may appear only once
    // UnloadAll has shut the plug-in down.
    manager.BroadcastEvent("drop-host", nullptr, nullptr);
    EXPECT_FALSE(Log().contains("freed A"));
    manager.UnloadAll();
    // Takes only the lines after the event's own, so the comparison doesn't depend on the creation
    // and start lines before it.
    EXPECT_EQ(Log().mid(Log().indexOf("event A drop-host") + 1), QStringList({"shutdown A", "freed A", "destroy A"}));
}

TEST_F(TPluginTest, FailuresInsidePluginsAreReportedOnceAndTheOthersGoOn)
{
    Install("probe_a");
    Install("probe_badstart");
    Install("probe_c");
    TPluginManager manager;
    manager.LoadPlugins(PluginDir, ".velp8");
    manager.NotifyAllLoaded();
    // S logs its start before it fails, and C, which comes after it, still starts. The failure
    // ends up in Reported instead of leaving NotifyAllLoaded.
    EXPECT_EQ(Log().filter("start"), QStringList({"start A", "start S", "start C"}));
    ASSERT_EQ(Reported.size(), 1);
    EXPECT_TRUE(Reported[0].contains("start failed")) << Reported[0].toStdString();

    manager.BroadcastEvent("throw", nullptr, nullptr);
    // One report from the failed start plus two from this broadcast. A handler that throws doesn't
    // stop the broadcast from reaching C.
    EXPECT_EQ(Reported.size(), 3);
    EXPECT_TRUE(Log().contains("event C throw"));
    manager.UnloadAll();
    EXPECT_TRUE(Log().contains("destroy A"));
}

TEST_F(TPluginTest, GarbageAnswersAreSurvived)
{
    Install("hostile_garbage");
    Install("probe_a");
    TPluginManager manager;
    ASSERT_NO_THROW(manager.LoadPlugins(PluginDir, ".velp8"));
    ASSERT_EQ(manager.GetCount(), 2);
    auto garbage = manager.GetPlugin(0);
    // Lone surrogates in a name are kept as they are, neither replaced nor rejected.
    EXPECT_EQ(garbage->GetName(), QString(QChar(0xD800)) + "x" + QChar(0xDFFF));
    EXPECT_EQ(garbage->GetInfoText2(), "ab");
    EXPECT_EQ(garbage->GetInfoText3(), QString());
    EXPECT_EQ(garbage->HasSettings(), 0);
    void *start = nullptr;
    EXPECT_NE(garbage->QueryInterface(IID_IPluginStart, &start), S_OK);
    // This pointer would otherwise still refer to the record when the manager unloads everything.
    garbage.Reset();
    manager.NotifyAllLoaded();
    manager.UnloadAll();
    EXPECT_EQ(Log(), QStringList({"create A", "start A", "shutdown A", "freed A", "destroy A"}));
    EXPECT_TRUE(Reported.isEmpty());
}

TEST_F(TPluginTest, HostObjectAnswersWithItsOwnAndThePluginsInterfaces)
{
    Install("probe_a");
    TPluginManager manager;
    manager.LoadPlugins(PluginDir, ".velp8");
    auto plugin = manager.GetPlugin(0);
    // The record has several COM interfaces as bases. The casts through IPluginHost below choose
    // one of them as the starting point for the queries.
    auto *record = static_cast<TPlugin *>(plugin.Get());
    // The record's own interfaces first, then the plug-in object's.
    auto shutdown =
        TComPtr<PluginAPI::IUnknown>(static_cast<IPluginHost *>(record)).Query<IPluginShutdown>(IID_IPluginShutdown);
    // Both sides are cast to the same base first, because with several bases the address depends
    // on which interface the pointer names.
    EXPECT_EQ(static_cast<void *>(shutdown.Get()), static_cast<void *>(static_cast<IPluginShutdown *>(record)));
    auto start = TComPtr<PluginAPI::IUnknown>(static_cast<IPluginHost *>(record)).Query<IPluginStart>(IID_IPluginStart);
    ASSERT_TRUE(start);
    // This interface was answered by the plug-in object and not by the record, and
    // FindPluginObject finds nothing for it.
    EXPECT_EQ(FindPluginObject(start.Get()), nullptr);
    auto list = TComPtr<PluginAPI::IUnknown>(static_cast<IPluginHost *>(record)).Query<IPluginList>(IID_IPluginList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetPluginCount(), 1);
    TComPtr<PluginAPI::IPlugin> object;
    // The list hands out the object made by the plug-in, not the host's record around it.
    list->GetPluginByIndex(object.Place(), 0);
    EXPECT_EQ(object.Get(), record->PluginObject());
    // Index 5 is out of range. The pointer held the object from index 0, so the check shows that a
    // bad index clears the place instead of leaving the old value.
    list->GetPluginByIndex(object.Place(), 5);
    EXPECT_FALSE(object);
    // No service without a provider of services.
    void *menus = nullptr;
    EXPECT_EQ(record->QueryInterface(IID_IMenuProvider, &menus), E_NOINTERFACE);
    EXPECT_EQ(menus, nullptr);
    // All references go before the unload. The start interface lives in the library's code, so
    // releasing it after the library is gone would call into unmapped memory.
    start.Reset();
    shutdown.Reset();
    list.Reset();
    plugin.Reset();
    manager.UnloadAll();
}

TEST_F(TPluginTest, PlainCPluginSeesTheHostObjectSlotBySlot)
{
    Install("cslots");
    Install("probe_a");
    TPluginManager manager;
    Connect(manager);
    manager.LoadPlugins(PluginDir, ".velp8");
    EXPECT_EQ(manager.GetPlugin(0)->GetName(), QStringLiteral("Плагин на C"));
    EXPECT_EQ(manager.GetPlugin(0)->GetInfoText2(), "slots");
    manager.NotifyAllLoaded();
    // The library sorts first in the folder, so it is index 0 and finds itself at the front of the
    // list of two. The length is that of the application path in UTF-16 units.
    EXPECT_EQ(Notes, QStringList({"host state=1 application=set",
                                  QStringLiteral("host value found=-1 length=%1").arg(AppDir.size()),
                                  "host unknown value found=0 null=1", "host setting same=1",
                                  "host list count=2 first-is-me=1", "no services"}));
    // Both value requests reach the host under the "const:" prefix. The known one is reported as
    // found=-1, the COM form of true, and the unknown one as 0.
    EXPECT_EQ(Asked, QStringList({"const:catalog-app-path", "const:nothing"}));
    EXPECT_EQ(ConfigReadString("C510757C0C0C4C4C8C10751075107501/Имя", ""), QStringLiteral("значение \U0001D11E"));

    Notes.clear();
    // Both strings are null, but their addresses are passed. The handler's "p1=set p2=set" is
    // therefore about the places for the texts, not about texts in them.
    BSTR p1 = nullptr;
    BSTR p2 = nullptr;
    manager.BroadcastEvent("C-EVENT", &p1, &p2);
    EXPECT_EQ(Notes, QStringList({"c-event name=1 reserved=null p1=set p2=set"}));
    manager.UnloadAll();
}
