// The plug-ins' menu items and toolbar buttons.
#include "extensions/PluginMenus.h"

#include "controls/uAlignHost.h"
#include "extensions/PluginText.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <algorithm>
#include <dlfcn.h>

using namespace PluginAPI;

namespace PluginManager
{

namespace
{

int32_t Bool(bool Value)
{
    return Value ? BoolTrue : BoolFalse;
}

// The bytes of resource Name of the plug-in library holding the address Module; raises EResNotFound when the
// library does not export its resource finder or holds no such resource.
QByteArray PluginResource(void *Module, const QString &Name)
{
    // One exception object serves all three failures below, so a plug-in sees the same message
    // whether the address, the library or the resource was at fault.
    const EResNotFound notFound(QStringLiteral("Resource %1 not found").arg(Name));
    Dl_info info{};
    // dladdr maps an address to the file that contains it, so Module may be any address inside the
    // library and need not be a dlopen handle.
    if (!Module || !dladdr(Module, &info) || !info.dli_fname)
        throw notFound;
    // RTLD_NOLOAD returns a handle only when the library is already in the process, so asking for
    // a resource never loads one. The handle counts as one more reference, which the dlclose below
    // gives back.
    void *library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        throw notFound;
    auto find = reinterpret_cast<TFindResource>(dlsym(library, FindResourceName));
    const void *data = nullptr;
    uint32_t size = 0;
    const bool found = find && find(reinterpret_cast<const char16_t *>(Name.utf16()), &data, &size) != 0;
    dlclose(library);
    if (!found)
        throw notFound;
    // QByteArray copies the bytes here, so the result stays valid after the library is unloaded.
    return QByteArray(static_cast<const char *>(data), qsizetype(size));
}

// Takes an object the provider made from the plug-in's variable (clearing it), forgets and frees it; an object of
// the main window or of another provider is refused.
template <class T, class I, class P> void RemoveOwnObject(std::vector<QPointer<T>> &List, I **Place, P *Provider)
{
    if (!Place)
        throw EInvalidCast();
    T *object = HostObjectCast<T>(*Place);
    // Checked before the plug-in's variable is cleared, so a refused call leaves both the variable
    // and the object as they were.
    if (object->Provider() != Provider)
        throw EInvalidCast();
    *Place = nullptr;
    // The entry must go before the delete: afterwards its QPointer would be null and no longer
    // match object. Entries of children deleted along with a menu item stay behind as nulls, which
    // DeleteAll passes over.
    List.erase(std::remove(List.begin(), List.end(), object), List.end());
    delete object;
}

// Frees the objects still there, the last made first.
template <class T> void DeleteAll(std::vector<QPointer<T>> &List)
{
    // With item A added first and B then added under A, B is deleted before A. Had A gone first,
    // B's QPointer would be null and its delete would do nothing. Each entry is popped before its
    // object is destroyed, so the list never ends on an object being deleted.
    while (!List.empty()) {
        QPointer<T> object = List.back();
        List.pop_back();
        delete object.data();
    }
}

} // namespace

TPluginAnchors &PluginAnchors()
{
    static TPluginAnchors anchors;
    return anchors;
}

// ---------------------------------------------------------------------------------------------------------------

TPluginMenuItem::TPluginMenuItem(TMenuProvider *Provider, QObject *Parent, QAction *Action)
    : QObject(Parent), TPluginInterfaceObject(IID_IPluginMenuItem), FProvider(Provider), FAction(Action),
      FOwnsAction(Action == nullptr)
{
    if (!FAction)
        FAction = new QAction();
    // Passing this as the receiver ends the connection with the item, which matters for a window's
    // action that lives on after it.
    connect(FAction.data(), &QAction::triggered, this, &TPluginMenuItem::Click);
}

TPluginMenuItem::~TPluginMenuItem()
{
    Withdraw();
    // The children go first, so that the submenu they stand in is still there.
    qDeleteAll(findChildren<TPluginMenuItem *>(QString(), Qt::FindDirectChildrenOnly));
    // An owned action is deleted, which also takes it out of the menus showing it. A window's
    // action survives and only loses the submenu made here; a menu the window gave it stays
    // attached.
    if (FOwnsAction)
        delete FAction.data();
    else if (FAction && FSubMenu && FAction->menu() == FSubMenu)
        FAction->setMenu(nullptr);
    // QAction::setMenu takes no ownership and the menu has no parent, so it must be freed here.
    // FSubMenu is still null when SubMenu found a menu already on the action.
    delete FSubMenu;
}

QMenu *TPluginMenuItem::SubMenu()
{
    // A menu already attached to the action is preferred, so plug-in items join the entries the
    // window put there instead of replacing them.
    if (FAction && FAction->menu())
        return FAction->menu();
    if (!FSubMenu) {
        FSubMenu = new QMenu();
        if (FAction)
            FAction->setMenu(FSubMenu);
    }
    return FSubMenu;
}

TPluginMenuItem *TPluginMenuItem::AddChild(TMenuProvider *Provider)
{
    // The new item is a QObject child of this one, which is what ties its lifetime to it;
    // QMenu::addAction only displays the action and does not own it.
    auto *item = new TPluginMenuItem(Provider, this);
    SubMenu()->addAction(item->Action());
    return item;
}

void TPluginMenuItem::GetCaption(BSTR *Result)
{
    // FAction becomes null if the window destroys its action first; the getters then answer empty
    // text or false, and the setters do nothing.
    SetOleResult(Result, FAction ? FAction->text() : QString());
}

int32_t TPluginMenuItem::GetChecked()
{
    return Bool(FAction && FAction->isChecked());
}

int32_t TPluginMenuItem::GetEnabled()
{
    return Bool(FAction && FAction->isEnabled());
}

int32_t TPluginMenuItem::GetVisible()
{
    return Bool(FAction && FAction->isVisible());
}

void TPluginMenuItem::GetHint(BSTR *Result)
{
    // Read from the status tip because QAction::toolTip falls back to the caption when no tool tip
    // is set, so an item without a hint would report its caption.
    SetOleResult(Result, FAction ? FAction->statusTip() : QString());
}

void TPluginMenuItem::SetCaption(BSTR Value)
{
    if (FAction)
        FAction->setText(OleToString(Value));
}

void TPluginMenuItem::SetChecked(int32_t Value)
{
    if (!FAction)
        return;
    // The item becomes checkable at the first true value and stays so: 1 and then 0 leaves it
    // checkable but unchecked. From then on Qt toggles the mark on a click before triggered is
    // emitted, so the plug-in's handler reads the new state.
    FAction->setCheckable(FAction->isCheckable() || Value != 0);
    FAction->setChecked(Value != 0);
}

void TPluginMenuItem::SetEnabled(int32_t Value)
{
    if (FAction)
        FAction->setEnabled(Value != 0);
}

void TPluginMenuItem::SetVisible(int32_t Value)
{
    if (FAction)
        FAction->setVisible(Value != 0);
}

void TPluginMenuItem::SetHint(BSTR Value)
{
    if (!FAction)
        return;
    FAction->setStatusTip(OleToString(Value));
    FAction->setToolTip(FAction->statusTip());
}

void TPluginMenuItem::SetOnClick(INotifyEvent *Handler)
{
    FOnClick.Assign(Handler);
}

void TPluginMenuItem::Click()
{
    if (FAction && FAction->isEnabled())
        FireNotifyEvent(FOnClick, Interface(), QStringLiteral("Click"));
}

// ---------------------------------------------------------------------------------------------------------------

TPluginTabToolbar::TPluginTabToolbar(QWidget *Parent) : QWidget(Parent), TPluginInterfaceObject(IID_IPluginTabToolbar)
{
    setObjectName(QStringLiteral("PluginTabToolbar"));
}

int32_t TPluginTabToolbar::GetEnabled()
{
    return Bool(isEnabled());
}

int32_t TPluginTabToolbar::GetVisible()
{
    // isVisible would also be false while the window around the toolbar is not shown; isHidden
    // reflects the toolbar's own state.
    return Bool(!isHidden());
}

void TPluginTabToolbar::SetEnabled(int32_t Value)
{
    setEnabled(Value != 0);
}

void TPluginTabToolbar::SetVisible(int32_t Value)
{
    setVisible(Value != 0);
}

void TPluginTabToolbar::AddButton(QWidget *Button)
{
    // Docked to the left from beyond the screen's width: the new button stands right of the buttons already there.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Does nothing for a plug-in button, which is created with this parent. Qt hides a widget
    // whose parent does change, so the caller has to show it afterwards.
    Button->setParent(this);
    // Must precede SetAlign, since the position decides the docking order: on a 1920 wide screen
    // the button starts at 1920, beyond those docked at 0 and 100. 4096 stands in when there is no
    // screen.
    Button->setGeometry(screen ? screen->geometry().width() : 4096, 0, Button->width(), height());
    SetAlign(Button, TAlign::Left);
}

// ---------------------------------------------------------------------------------------------------------------

TPluginToolbarButton::TPluginToolbarButton(TTabbedMenuProvider *Provider, TPluginTabToolbar *Toolbar)
    : TSpeedButtonEx(Toolbar), TPluginInterfaceObject(IID_IPluginToolbarButton), FProvider(Provider)
{
    SetFlat(true);
    // Sized before AddButton, which keeps the button's current width when it places it.
    resize(100, Toolbar->height());
    Toolbar->AddButton(this);
}

void TPluginToolbarButton::GetCaption(BSTR *Result)
{
    SetOleResult(Result, Caption());
}

int32_t TPluginToolbarButton::GetEnabled()
{
    return Bool(isEnabled());
}

int32_t TPluginToolbarButton::GetVisible()
{
    return Bool(!isHidden());
}

void TPluginToolbarButton::GetHint(BSTR *Result)
{
    SetOleResult(Result, toolTip());
}

int32_t TPluginToolbarButton::GetWidth()
{
    return width();
}

void TPluginToolbarButton::SetCaption(BSTR Value)
{
    // Qualified because the interface method of the same name hides the base class's SetCaption.
    TSpeedButtonEx::SetCaption(OleToString(Value));
}

void TPluginToolbarButton::SetEnabled(int32_t Value)
{
    setEnabled(Value != 0);
}

void TPluginToolbarButton::SetVisible(int32_t Value)
{
    setVisible(Value != 0);
}

void TPluginToolbarButton::SetHint(BSTR Value)
{
    setToolTip(OleToString(Value));
}

void TPluginToolbarButton::SetWidth(int32_t Value)
{
    // The plug-in's number is forced into the range Qt accepts, so -5 gives width 0.
    resize(std::clamp(Value, 0, QWIDGETSIZE_MAX), height());
}

void TPluginToolbarButton::SetOnClick(INotifyEvent *Handler)
{
    FOnClick.Assign(Handler);
}

void TPluginToolbarButton::LoadGlyph(void *Module, BSTR ResourceName)
{
    // A missing resource raises before SetGlyphPng is reached, so the button keeps its old glyph;
    // a resource that is found but does not decode clears it.
    SetGlyphPng(PluginResource(Module, OleToString(ResourceName)));
}

void TPluginToolbarButton::SetGlyphPng(const QByteArray &Png)
{
    const QImage image = QImage::fromData(Png, "PNG");
    SetGlyph(image.width() > 0 && image.height() > 0 ? QPixmap::fromImage(image) : QPixmap());
}

void TPluginToolbarButton::Click()
{
    TSpeedButtonEx::Click();
    // Tested after the base class has handled the click, so a button disabled during that handling
    // does not call the plug-in.
    if (isEnabled())
        FireNotifyEvent(FOnClick, Interface(), QStringLiteral("Click"));
}

// ---------------------------------------------------------------------------------------------------------------

TMenuProvider::TMenuProvider(TPluginManager *Manager, IPlugin *Plugin)
    : TServiceProvider(Manager, Plugin, IID_IMenuProvider)
{
}

TMenuProvider::~TMenuProvider()
{
    // Items keep a plain pointer to their provider, so they must not outlive it. If ReleaseObjects
    // has already run, the list is empty and this does nothing.
    ReleaseObjects();
}

void TMenuProvider::GetFileMenu(IPluginMenuItem **Result)
{
    TPluginMenuItem *item = PluginAnchors().FileMenu;
    *Result = item ? item->Interface() : nullptr;
}

void TMenuProvider::GetServiceMenu(IPluginMenuItem **Result)
{
    TPluginMenuItem *item = PluginAnchors().ServiceMenu;
    *Result = item ? item->Interface() : nullptr;
}

void TMenuProvider::AddItem(IPluginMenuItem **Result, IPluginMenuItem *Parent)
{
    TPluginMenuItem *parent = HostObjectCast<TPluginMenuItem>(Parent);
    TPluginMenuItem *item = parent->AddChild(this);
    // The item belongs to its parent, not to this list, and may go earlier, for example when the
    // window destroys its menus; the QPointer then turns null.
    FItems.emplace_back(item);
    *Result = item->Interface();
}

void TMenuProvider::RemoveItem(IPluginMenuItem **Place)
{
    RemoveOwnObject<TPluginMenuItem>(FItems, Place, this);
}

void TMenuProvider::ReleaseObjects()
{
    DeleteAll(FItems);
}

// ---------------------------------------------------------------------------------------------------------------

TTabbedMenuProvider::TTabbedMenuProvider(TPluginManager *Manager, IPlugin *Plugin)
    : TServiceProvider(Manager, Plugin, IID_ITabbedMenuProvider)
{
}

TTabbedMenuProvider::~TTabbedMenuProvider()
{
    ReleaseObjects();
}

void TTabbedMenuProvider::GetToolbar(IPluginTabToolbar **Result)
{
    TPluginTabToolbar *toolbar = PluginAnchors().Toolbar;
    *Result = toolbar ? toolbar->Interface() : nullptr;
}

void TTabbedMenuProvider::AddButton(IPluginToolbarButton **Result, IPluginTabToolbar *Toolbar)
{
    auto *button = new TPluginToolbarButton(this, HostObjectCast<TPluginTabToolbar>(Toolbar));
    FButtons.emplace_back(button);
    // Qt does not show a child added to a parent that is already visible, so without this call the
    // button would stay hidden.
    button->show();
    *Result = button->Interface();
}

void TTabbedMenuProvider::RemoveButton(IPluginToolbarButton **Place)
{
    RemoveOwnObject<TPluginToolbarButton>(FButtons, Place, this);
}

void TTabbedMenuProvider::ReleaseObjects()
{
    // Buttons the toolbar has already destroyed as its child widgets are null here and are
    // skipped.
    DeleteAll(FButtons);
}

} // namespace PluginManager
