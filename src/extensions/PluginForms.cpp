// The plug-ins' windows and the object references that drive windows and controls by name.
#include "extensions/PluginForms.h"

#include "controls/uAppEnvWindows.h"
#include "core/uAppEnv.h"
#include "core/uSettingsKeys.h"
#include "extensions/PluginControls.h"
#include "extensions/PluginManager.h"
#include "extensions/PluginProperties.h"
#include "extensions/PluginText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

using namespace PluginAPI;

namespace PluginManager
{

namespace
{

// The plug-in interface passes booleans as 32-bit integers, so C++ results are turned into the
// interface's BoolTrue and BoolFalse here.
int32_t Bool(bool Value)
{
    return Value ? BoolTrue : BoolFalse;
}

// "fPluginForm", or with a number when a window of that name exists.
QString UniqueWindowName()
{
    // The name serves as the key under which the window's position is saved and restored, so two
    // live windows must not share it. With "fPluginForm" and "fPluginForm_1" taken, the loop stops
    // at "fPluginForm_2".
    const QString base = QStringLiteral("fPluginForm");
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets())
        names << window->objectName();
    QString name = base;
    for (int i = 1; names.contains(name); ++i)
        name = base + QLatin1Char('_') + QString::number(i);
    return name;
}

// The kinds of object SetParent accepts as a new parent: a plug-in window or a panel.
bool IsContainer(QObject *Object)
{
    return qobject_cast<TfPluginForm *>(Object) || qobject_cast<TvelpPanel *>(Object);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

TfPluginForm::TfPluginForm(TPluginForm *Owner) : QDialog(nullptr), FOwner(Owner)
{
    setObjectName(UniqueWindowName());
    resize(400, 199);
}

// Common first step of both ways to show the window. Centring happens once, while the restore runs
// at each showing and comes second, so that a saved position can replace the centre.
void TfPluginForm::Prepare()
{
    if (!FPlaced) {
        FPlaced = true;
        QWidget *main = PluginManagerExists() ? GetPluginManager().MainWindow() : nullptr;
        const QRect around =
            main ? main->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
        // With the 1024 × 768 fallback, center() is (511, 383); a 400 × 199 window is moved by
        // (200, 99) and lands at (311, 284).
        move(around.center() - QPoint(width() / 2, height() / 2));
    }
    RestoreFormPosition(this, objectName());
}

void TfPluginForm::ShowWindow()
{
    Prepare();
    show();
    raise();
}

int TfPluginForm::ShowWindowModal()
{
    Prepare();
    // Clears the result of an earlier showing; CloseWindow and closeEvent read mrNone as "nobody
    // chose a result" and turn it into mrCancel.
    setResult(mrNone);
    return exec();
}

void TfPluginForm::CloseWindow()
{
    // A hidden window keeps the position saved when it was last closed.
    if (isVisible())
        SaveFormPosition(this, objectName());
    // A modal window has to end through done(), which makes exec() in ShowWindowModal return with
    // the result. A result already set is kept, and only mrNone becomes mrCancel.
    if (isModal() && isVisible())
        done(result() == mrNone ? mrCancel : result());
    else
        hide();
}

void TfPluginForm::closeEvent(QCloseEvent *Event)
{
    // Closing by the window system does not pass through CloseWindow, so the position is saved
    // here too, before done() hides the window.
    SaveFormPosition(this, objectName());
    Event->accept();
    done(result() == mrNone ? mrCancel : result());
}

void TfPluginForm::reject()
{
    // Escape or the window's close button: the modal result is mrCancel, as for any window of the program.
    done(mrCancel);
}

void TfPluginForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The window exists before its reference: TPluginForm builds FWindow first and drops
    // FWindowRef before deleting the window, so the reference may be null here.
    if (FOwner->WindowRef())
        FOwner->WindowRef()->Fire(QStringLiteral("Show"));
}

// ---------------------------------------------------------------------------------------------------------------

TObjectRef::TObjectRef(TPluginForm *Form, QObject *Target, TObjectRef *Parent)
    : TPluginInterfaceObject(IID_IObjectRef), FForm(Form), FTarget(Target), FParent(Parent)
{
}

TObjectRef::~TObjectRef() = default;

// FTarget is a QPointer and turns null when Qt deletes the object, for instance together with the
// panel it stands on. Methods that need the target come through here, so a stale reference raises
// an exception instead of touching freed memory.
QObject *TObjectRef::CheckedTarget() const
{
    if (!FTarget)
        throw EInvalidCast(QStringLiteral("Элемент окна плагина уже удалён"));
    return FTarget;
}

void TObjectRef::Fire(const QString &EventName)
{
    // The reference itself goes along as the sender, so one handler can serve several controls.
    FireNotifyEvent(FHandler, Interface(), EventName);
}

void TObjectRef::GetName(BSTR *Result)
{
    SetOleResult(Result, CheckedTarget()->objectName());
}

void TObjectRef::GetParent(IObjectRef **Result)
{
    *Result = FParent ? FParent->Interface() : nullptr;
}

void TObjectRef::GetPropText(BSTR *Result, BSTR Name)
{
    SetOleResult(Result, PluginProperties::GetText(CheckedTarget(), OleToString(Name)));
}

int32_t TObjectRef::GetPropInteger(BSTR Name)
{
    return PluginProperties::GetOrdinal(CheckedTarget(), OleToString(Name));
}

int32_t TObjectRef::GetPropBoolean(BSTR Name)
{
    // Only ordinal 1 counts as true; any other value gives BoolFalse.
    return Bool(PluginProperties::GetOrdinal(CheckedTarget(), OleToString(Name)) == 1);
}

void TObjectRef::GetPropEnum(BSTR *Result, BSTR Name)
{
    SetOleResult(Result, PluginProperties::GetEnum(CheckedTarget(), OleToString(Name)));
}

void TObjectRef::SetName(BSTR Name)
{
    CheckedTarget()->setObjectName(OleToString(Name));
}

// Moves a control onto another container and records the new parent. With a null Parent, or a
// target that is a window or no widget, nothing moves and only FParent changes. A refused
// container throws before anything has changed.
void TObjectRef::SetParent(IObjectRef *Parent)
{
    TObjectRef *parent = Parent ? HostObjectCast<TObjectRef>(Parent) : nullptr;
    auto *widget = qobject_cast<QWidget *>(FTarget);
    QObject *container = parent ? parent->FTarget.data() : nullptr;
    if (widget && container && widget != container && qobject_cast<QWidget *>(container) &&
        !qobject_cast<TfPluginForm *>(widget)) {
        if (!IsContainer(container))
            throw EInvalidCast(
                QStringLiteral("Элемент \"%1\" не может содержать другие элементы").arg(container->objectName()));
        // Qt hides a widget when its parent changes, so its state is remembered and set again.
        // isHidden() is asked because isVisible() is false for every control while the window
        // itself is hidden.
        const bool visible = !widget->isHidden();
        widget->setParent(static_cast<QWidget *>(container));
        widget->setVisible(visible);
    }
    FParent = parent;
}

void TObjectRef::SetPropText(BSTR Name, BSTR Value)
{
    PluginProperties::SetText(CheckedTarget(), OleToString(Name), OleToString(Value));
}

void TObjectRef::SetPropInteger(BSTR Name, int32_t Value)
{
    PluginProperties::SetOrdinal(CheckedTarget(), OleToString(Name), Value);
}

void TObjectRef::SetPropBoolean(BSTR Name, int32_t Value)
{
    PluginProperties::SetOrdinal(CheckedTarget(), OleToString(Name), Value);
}

void TObjectRef::SetPropEnum(BSTR Name, BSTR Value)
{
    PluginProperties::SetEnum(CheckedTarget(), OleToString(Name), OleToString(Value));
}

void TObjectRef::GetSelf(IObjectRef **Result)
{
    *Result = Interface();
}

void TObjectRef::SetOnEvent(INotifyEvent *Handler)
{
    FHandler.Assign(Handler);
}

void TObjectRef::CallMethod(BSTR Name)
{
    PluginProperties::Invoke(CheckedTarget(), OleToString(Name), {});
}

// Booleans are translated first, since toInt() would turn true into 1 and not into the interface's
// BoolTrue. A result that cannot be read as a number gives 0, the same answer as a missing method.
int32_t TObjectRef::CallFunction(BSTR Name)
{
    QVariant result;
    if (!PluginProperties::Invoke(CheckedTarget(), OleToString(Name), {}, &result))
        return 0;
    if (result.typeId() == QMetaType::Bool)
        return Bool(result.toBool());
    return result.toInt();
}

int32_t TObjectRef::CallMethodText(BSTR Name, BSTR Text)
{
    QVariant result;
    if (!PluginProperties::Invoke(CheckedTarget(), OleToString(Name), {OleToString(Text)}, &result))
        return BoolFalse;
    // Only a real boolean true counts; a method that returns the integer 1 still gives BoolFalse.
    return Bool(result.typeId() == QMetaType::Bool && result.toBool());
}

void TObjectRef::CallMethodIndexText(BSTR *Result, BSTR Name, int32_t Index)
{
    QVariant result;
    // The success flag is not looked at: when the call leaves the result unset, the plug-in gets
    // an empty text.
    PluginProperties::Invoke(CheckedTarget(), OleToString(Name), {QVariant(int(Index))}, &result);
    SetOleResult(Result, result.toString());
}

void TObjectRef::CallMethodTextText(BSTR *Result, BSTR Name, BSTR Text)
{
    QVariant result;
    PluginProperties::Invoke(CheckedTarget(), OleToString(Name), {OleToString(Text)}, &result);
    SetOleResult(Result, result.toString());
}

// ---------------------------------------------------------------------------------------------------------------

TPluginForm::TPluginForm(TPluginFormProvider *Provider, const QString &Name)
    : TPluginInterfaceObject(IID_IPluginForm), FProvider(Provider), FName(Name), FWindow(new TfPluginForm(this))
{
    // The window's own reference has no parent and becomes the parent of the controls that
    // NewControl adds.
    FWindowRef = std::make_unique<TObjectRef>(this, FWindow, nullptr);
}

// Takes things down in the reverse order of their making: controls from the newest to the oldest,
// then the window's reference, then the window. The window has no Qt parent, so this delete is
// what ends it. Each FreeControl call removes one entry, which ends the loop.
TPluginForm::~TPluginForm()
{
    Withdraw();
    while (!FControls.empty())
        FreeControl(FControls.back().get());
    FWindowRef.reset();
    delete FWindow;
}

// With three controls the valid indexes are 0 to 2; -1 and 3 give null. Indexes after a freed
// control move down by one.
TObjectRef *TPluginForm::Control(int Index) const
{
    return Index >= 0 && Index < ControlCount() ? FControls[std::size_t(Index)].get() : nullptr;
}

// Creates the control as a child of the window, then its reference, then ties the two together so
// that the control can fire events through the reference. The pointer stays valid when FControls
// grows, because the vector moves the owning pointers and not the references.
TObjectRef *TPluginForm::NewControl(const QString &ClassName)
{
    const TPluginClassFactory factory = FindPluginClass(ClassName);
    if (!factory)
        return nullptr;
    QObject *instance = factory(FWindow);
    // Qt does not show a child added to a window that is already visible, so it is shown
    // explicitly.
    if (auto *widget = qobject_cast<QWidget *>(instance))
        widget->show();
    FControls.push_back(std::make_unique<TObjectRef>(this, instance, FWindowRef.get()));
    if (auto *control = dynamic_cast<TPluginControl *>(instance))
        control->SetObjectRef(FControls.back().get());
    return FControls.back().get();
}

void TPluginForm::FreeControl(TObjectRef *Ref)
{
    for (auto it = FControls.begin(); it != FControls.end(); ++it)
        if (it->get() == Ref) {
            // The entry leaves the list before the control is deleted, so code that runs during
            // the deletion no longer finds it. The local owner keeps the reference alive until the
            // target is gone.
            std::unique_ptr<TObjectRef> ref = std::move(*it);
            FControls.erase(it);
            // Controls that stand on this one go with it; their references stay until they are deleted.
            if (auto *control = dynamic_cast<TPluginControl *>(ref->Target()))
                control->SetObjectRef(nullptr);
            // The target is null when its container was deleted earlier; the delete then does
            // nothing. The return that follows is needed because the erase has made the iterator
            // invalid.
            delete ref->Target();
            return;
        }
}

void TPluginForm::GetCaption(BSTR *Result)
{
    SetOleResult(Result, FWindow->windowTitle());
}

int32_t TPluginForm::GetEnabled()
{
    return Bool(FWindow->isEnabled());
}

int32_t TPluginForm::GetVisible()
{
    return Bool(FWindow->isVisible());
}

int32_t TPluginForm::GetLeft()
{
    return FWindow->x();
}

int32_t TPluginForm::GetTop()
{
    return FWindow->y();
}

int32_t TPluginForm::GetWidth()
{
    return FWindow->width();
}

int32_t TPluginForm::GetHeight()
{
    return FWindow->height();
}

void TPluginForm::GetControl(IObjectRef **Result, int32_t Index)
{
    TObjectRef *ref = Control(Index);
    *Result = ref ? ref->Interface() : nullptr;
}

void TPluginForm::SetCaption(BSTR Value)
{
    FWindow->setWindowTitle(OleToString(Value));
}

void TPluginForm::SetEnabled(int32_t Value)
{
    FWindow->setEnabled(Value != 0);
}

// Goes through the window's own show and close steps, so the position is restored and saved, and
// hiding a modal window also ends its ShowModal call.
void TPluginForm::SetVisible(int32_t Value)
{
    if (Value != 0)
        FWindow->ShowWindow();
    else
        FWindow->CloseWindow();
}

void TPluginForm::SetLeft(int32_t Value)
{
    FWindow->move(Value, FWindow->y());
}

void TPluginForm::SetTop(int32_t Value)
{
    FWindow->move(FWindow->x(), Value);
}

void TPluginForm::SetWidth(int32_t Value)
{
    // Negative sizes become 0: -5 gives width 0 with the height unchanged.
    FWindow->resize(std::max(0, Value), FWindow->height());
}

void TPluginForm::SetHeight(int32_t Value)
{
    FWindow->resize(FWindow->width(), std::max(0, Value));
}

void TPluginForm::GetFormObjectRef(IObjectRef **Result)
{
    *Result = FWindowRef->Interface();
}

void TPluginForm::Show()
{
    FWindow->ShowWindow();
}

int32_t TPluginForm::ShowModal()
{
    return FWindow->ShowWindowModal();
}

void TPluginForm::Close()
{
    FWindow->CloseWindow();
}

void TPluginForm::CreateControl(IObjectRef **Result, BSTR ClassName, intptr_t)
{
    TObjectRef *ref = NewControl(OleToString(ClassName));
    *Result = ref ? ref->Interface() : nullptr;
}

// Accepts only a reference from this window's FControls. The window's own reference and the
// controls of other windows are refused, since FreeControl would find no entry for them. The
// caller's pointer is cleared before the object behind it goes.
void TPluginForm::DeleteControl(IObjectRef **Place)
{
    if (!Place)
        throw EInvalidCast();
    TObjectRef *ref = HostObjectCast<TObjectRef>(*Place);
    bool listed = false;
    for (const auto &control : FControls)
        listed = listed || control.get() == ref;
    if (!listed)
        throw EInvalidCast();
    *Place = nullptr;
    FreeControl(ref);
}

void TPluginForm::ReadSetting(BSTR *Result, BSTR Name, BSTR Default)
{
    // The key uses the name given to CreateForm, not the window's object name, so two windows
    // created under one name share their settings, though their positions are kept apart.
    SetOleResult(Result, ConfigReadString(WindowSettingKey(FName, OleToString(Name)), OleToString(Default)));
}

void TPluginForm::WriteSetting(BSTR Name, BSTR Value)
{
    ConfigWriteString(WindowSettingKey(FName, OleToString(Name)), OleToString(Value));
}

// ---------------------------------------------------------------------------------------------------------------

TPluginFormProvider::TPluginFormProvider(TPluginManager *Manager, IPlugin *Plugin)
    : TServiceProvider(Manager, Plugin, IID_IPluginFormProvider)
{
    // NewControl looks classes up by name, so they are registered before this provider can create
    // its first window.
    RegisterPluginControlClasses();
}

void TPluginFormProvider::GetForm(IPluginForm **Result, int32_t Index)
{
    TPluginForm *form = FForms.At(Index);
    *Result = form ? form->Interface() : nullptr;
}

void TPluginFormProvider::CreateForm(IPluginForm **Result, BSTR Name)
{
    *Result = FForms.Add(std::make_unique<TPluginForm>(this, OleToString(Name)))->Interface();
}

void TPluginFormProvider::ReleaseForm(IPluginForm **Place)
{
    TPluginForm *form = TakeHostObject<TPluginForm>(Place);
    // The window is freed through the provider that created it, whose list owns it, even when the
    // call arrives at another provider.
    form->Provider()->FreeForm(form);
}

} // namespace PluginManager
