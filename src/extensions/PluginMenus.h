// The plug-ins' menu items and toolbar buttons: the menu service adds items under the main window's "Файл" and
// "Сервис" entries, the tab toolbar service adds buttons to the main window's plug-in toolbar.
#pragma once

#include "controls/uSpeedButtonEx.h"
#include "extensions/PluginObjects.h"
#include "extensions/PluginProvider.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class QAction;
class QMenu;

namespace PluginManager
{

class TMenuProvider;
class TTabbedMenuProvider;

// A menu item: a menu action with a submenu made when its first child is added. Items made by a menu service
// belong to their parent item (they go when it goes); the main window's own items have no provider.
class TPluginMenuItem final : public QObject, public TPluginInterfaceObject<PluginAPI::IPluginMenuItem>
{
    Q_OBJECT
public:
    // An item with a new action (owned) or, for the main window's entries, an action that the window owns.
    explicit TPluginMenuItem(TMenuProvider *Provider, QObject *Parent = nullptr, QAction *Action = nullptr);
    ~TPluginMenuItem() override;

    TMenuProvider *Provider() const { return FProvider; }
    QAction *Action() const { return FAction; }
    // The item's submenu (made on the first call).
    QMenu *SubMenu();
    // A new item at the end of this item's submenu, belonging to this item.
    TPluginMenuItem *AddChild(TMenuProvider *Provider);

    void GetCaption(PluginAPI::BSTR *Result) override;
    int32_t GetChecked() override;
    int32_t GetEnabled() override;
    int32_t GetVisible() override;
    void GetHint(PluginAPI::BSTR *Result) override;
    void SetCaption(PluginAPI::BSTR Value) override;
    void SetChecked(int32_t Value) override;
    void SetEnabled(int32_t Value) override;
    void SetVisible(int32_t Value) override;
    void SetHint(PluginAPI::BSTR Value) override;
    void SetOnClick(PluginAPI::INotifyEvent *Handler) override;

    // A click: the action's own handling has run; the plug-in's handler follows when the item is enabled.
    void Click();

private:
    TMenuProvider *FProvider;
    QPointer<QAction> FAction;
    bool FOwnsAction;
    QMenu *FSubMenu = nullptr;
    TPluginRef<PluginAPI::INotifyEvent> FOnClick;
};

// The main window's plug-in toolbar: a panel without caption and border whose buttons dock to the left, each new one
// right of those already there (the main window's own buttons and notice stand on it too).
class TPluginTabToolbar final : public QWidget, public TPluginInterfaceObject<PluginAPI::IPluginTabToolbar>
{
    Q_OBJECT
public:
    explicit TPluginTabToolbar(QWidget *Parent = nullptr);

    int32_t GetEnabled() override;
    int32_t GetVisible() override;
    void SetEnabled(int32_t Value) override;
    void SetVisible(int32_t Value) override;

    // Places a button right of the buttons already there.
    void AddButton(QWidget *Button);
};

// A button of the plug-in toolbar: a flat speed button, 100 wide, docked left.
class TPluginToolbarButton final : public TSpeedButtonEx, public TPluginInterfaceObject<PluginAPI::IPluginToolbarButton>
{
    Q_OBJECT
public:
    TPluginToolbarButton(TTabbedMenuProvider *Provider, TPluginTabToolbar *Toolbar);

    TTabbedMenuProvider *Provider() const { return FProvider; }

    void GetCaption(PluginAPI::BSTR *Result) override;
    int32_t GetEnabled() override;
    int32_t GetVisible() override;
    void GetHint(PluginAPI::BSTR *Result) override;
    int32_t GetWidth() override;
    void SetCaption(PluginAPI::BSTR Value) override;
    void SetEnabled(int32_t Value) override;
    void SetVisible(int32_t Value) override;
    void SetHint(PluginAPI::BSTR Value) override;
    void SetWidth(int32_t Value) override;
    void SetOnClick(PluginAPI::INotifyEvent *Handler) override;
    // The PNG resource ResourceName of the library that holds Module becomes the glyph.
    void LoadGlyph(void *Module, PluginAPI::BSTR ResourceName) override;

    // The PNG bytes become the glyph; bytes that decode to no picture of some size leave no glyph.
    void SetGlyphPng(const QByteArray &Png);
    void Click() override;

private:
    TTabbedMenuProvider *FProvider;
    TPluginRef<PluginAPI::INotifyEvent> FOnClick;
};

// The main window's anchors for the services: its "Файл" and "Сервис" items and its plug-in toolbar (null until the
// window sets them).
struct TPluginAnchors {
    QPointer<TPluginMenuItem> FileMenu;
    QPointer<TPluginMenuItem> ServiceMenu;
    QPointer<TPluginTabToolbar> Toolbar;
};
TPluginAnchors &PluginAnchors();

class TMenuProvider final : public TServiceProvider<PluginAPI::IMenuProvider>
{
public:
    TMenuProvider(TPluginManager *Manager, IPlugin *Plugin);

    void GetFileMenu(PluginAPI::IPluginMenuItem **Result) override;
    void GetServiceMenu(PluginAPI::IPluginMenuItem **Result) override;
    void AddItem(PluginAPI::IPluginMenuItem **Result, PluginAPI::IPluginMenuItem *Parent) override;
    // Removes an item this provider added (an item of the main window or of another provider is refused).
    void RemoveItem(PluginAPI::IPluginMenuItem **Place) override;

    void ReleaseObjects() override;

private:
    ~TMenuProvider() override;

    std::vector<QPointer<TPluginMenuItem>> FItems;
};

class TTabbedMenuProvider final : public TServiceProvider<PluginAPI::ITabbedMenuProvider>
{
public:
    TTabbedMenuProvider(TPluginManager *Manager, IPlugin *Plugin);

    void GetToolbar(PluginAPI::IPluginTabToolbar **Result) override;
    void AddButton(PluginAPI::IPluginToolbarButton **Result, PluginAPI::IPluginTabToolbar *Toolbar) override;
    // Removes a button this provider added (another provider's button is refused).
    void RemoveButton(PluginAPI::IPluginToolbarButton **Place) override;

    void ReleaseObjects() override;

private:
    ~TTabbedMenuProvider() override;

    std::vector<QPointer<TPluginToolbarButton>> FButtons;
};

} // namespace PluginManager
