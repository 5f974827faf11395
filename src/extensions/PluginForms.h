// The plug-ins' windows: the window service of one plug-in, the windows it hands out (an empty window the plug-in
// fills with controls by class name) and the object references through which a plug-in drives windows and controls
// by property and method names and receives their events.
#pragma once

#include "extensions/PluginObjects.h"
#include "extensions/PluginProvider.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

namespace PluginManager
{

class TPluginForm;
class TPluginFormProvider;

// A plug-in window: empty, 400 × 199, centred on the main window when first shown. Closing it only hides it.
class TfPluginForm final : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
public:
    explicit TfPluginForm(TPluginForm *Owner);

    // Shows the window without waiting (its position restored, then "Show").
    void ShowWindow();
    // Shows it modally; the modal result (mrCancel when the user closed it).
    int ShowWindowModal();
    // Saves the position and hides the window.
    void CloseWindow();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void Prepare();

    TPluginForm *FOwner;
    bool FPlaced = false;
};

// A window or control as a plug-in sees it.
class TObjectRef final : public TPluginInterfaceObject<PluginAPI::IObjectRef>
{
public:
    TObjectRef(TPluginForm *Form, QObject *Target, TObjectRef *Parent);
    ~TObjectRef() override;

    TPluginForm *Form() const { return FForm; }
    QObject *Target() const { return FTarget; }
    TObjectRef *Parent() const { return FParent; }
    // Fires EventName to the plug-in's handler (nothing without one).
    void Fire(const QString &EventName);

    void GetName(PluginAPI::BSTR *Result) override;
    void GetParent(PluginAPI::IObjectRef **Result) override;
    void GetPropText(PluginAPI::BSTR *Result, PluginAPI::BSTR Name) override;
    int32_t GetPropInteger(PluginAPI::BSTR Name) override;
    int32_t GetPropBoolean(PluginAPI::BSTR Name) override;
    void GetPropEnum(PluginAPI::BSTR *Result, PluginAPI::BSTR Name) override;
    void SetName(PluginAPI::BSTR Name) override;
    void SetParent(PluginAPI::IObjectRef *Parent) override;
    void SetPropText(PluginAPI::BSTR Name, PluginAPI::BSTR Value) override;
    void SetPropInteger(PluginAPI::BSTR Name, int32_t Value) override;
    void SetPropBoolean(PluginAPI::BSTR Name, int32_t Value) override;
    void SetPropEnum(PluginAPI::BSTR Name, PluginAPI::BSTR Value) override;
    void GetSelf(PluginAPI::IObjectRef **Result) override;
    void SetOnEvent(PluginAPI::INotifyEvent *Handler) override;
    void CallMethod(PluginAPI::BSTR Name) override;
    // The method's integer result (booleans -1 and 0); 0 when Target has no such method.
    int32_t CallFunction(PluginAPI::BSTR Name) override;
    int32_t CallMethodText(PluginAPI::BSTR Name, PluginAPI::BSTR Text) override;
    void CallMethodIndexText(PluginAPI::BSTR *Result, PluginAPI::BSTR Name, int32_t Index) override;
    void CallMethodTextText(PluginAPI::BSTR *Result, PluginAPI::BSTR Name, PluginAPI::BSTR Text) override;

private:
    QObject *CheckedTarget() const;

    TPluginForm *FForm;
    QPointer<QObject> FTarget;
    TObjectRef *FParent;
    TPluginRef<PluginAPI::INotifyEvent> FHandler;
};

class TPluginForm final : public TPluginInterfaceObject<PluginAPI::IPluginForm>
{
public:
    TPluginForm(TPluginFormProvider *Provider, const QString &Name);
    ~TPluginForm() override;

    TPluginFormProvider *Provider() const { return FProvider; }
    const QString &Name() const { return FName; }
    TfPluginForm *Window() const { return FWindow; }
    TObjectRef *WindowRef() const { return FWindowRef.get(); }
    int ControlCount() const { return int(FControls.size()); }
    TObjectRef *Control(int Index) const;
    // A control of a registered class on the window; null for an unknown class.
    TObjectRef *NewControl(const QString &ClassName);
    void FreeControl(TObjectRef *Ref);

    void GetCaption(PluginAPI::BSTR *Result) override;
    int32_t GetEnabled() override;
    int32_t GetVisible() override;
    int32_t GetLeft() override;
    int32_t GetTop() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    int32_t GetControlCount() override { return ControlCount(); }
    void GetControl(PluginAPI::IObjectRef **Result, int32_t Index) override;
    void SetCaption(PluginAPI::BSTR Value) override;
    void SetEnabled(int32_t Value) override;
    void SetVisible(int32_t Value) override;
    void SetLeft(int32_t Value) override;
    void SetTop(int32_t Value) override;
    void SetWidth(int32_t Value) override;
    void SetHeight(int32_t Value) override;
    void GetFormObjectRef(PluginAPI::IObjectRef **Result) override;
    void Show() override;
    int32_t ShowModal() override;
    void Close() override;
    int32_t Reserved21(int32_t, int32_t B) override { return B; }
    int32_t Reserved22(int32_t A) override { return A; }
    int32_t Reserved23(int32_t A) override { return A; }
    void CreateControl(PluginAPI::IObjectRef **Result, PluginAPI::BSTR ClassName, intptr_t Ignored) override;
    void DeleteControl(PluginAPI::IObjectRef **Place) override;
    // Text settings under "windows/" + the window's name + "/" + Name.
    void ReadSetting(PluginAPI::BSTR *Result, PluginAPI::BSTR Name, PluginAPI::BSTR Default) override;
    void WriteSetting(PluginAPI::BSTR Name, PluginAPI::BSTR Value) override;

private:
    TPluginFormProvider *FProvider;
    QString FName;
    TfPluginForm *FWindow;
    std::unique_ptr<TObjectRef> FWindowRef;
    std::vector<std::unique_ptr<TObjectRef>> FControls;
};

class TPluginFormProvider final : public TServiceProvider<PluginAPI::IPluginFormProvider>
{
public:
    TPluginFormProvider(TPluginManager *Manager, IPlugin *Plugin);

    int32_t GetLastIndex() override { return FForms.Count() - 1; }
    void GetForm(PluginAPI::IPluginForm **Result, int32_t Index) override;
    void CreateForm(PluginAPI::IPluginForm **Result, PluginAPI::BSTR Name) override;
    void ReleaseForm(PluginAPI::IPluginForm **Place) override;

    void ReleaseObjects() override { FForms.Clear(); }
    void FreeForm(TPluginForm *Form) { FForms.Free(Form); }

private:
    ~TPluginFormProvider() override = default;

    TOwnedObjects<TPluginForm> FForms;
};

} // namespace PluginManager
