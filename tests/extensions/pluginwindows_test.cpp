// The services plug-ins use for the screen: menu items under the main window's anchors, toolbar buttons, plug-in
// windows with controls made by class name and driven by property and method names, their events and settings.
#include "ExchangeServer.h"
#include "controls/uAlignHost.h"
#include "controls/uImageList.h"
#include "extensions/PluginControls.h"
#include "extensions/PluginForms.h"
#include "extensions/PluginMenus.h"
#include "extensions/PluginObjects.h"
#include "platform/uExceptionHandler.h"
#include "platform/uThread.h"
#include "support/PluginServiceHost.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

using namespace PluginManager;
using namespace PluginAPI;

namespace
{

// A picture of one colour as PNG bytes.
QByteArray Png(QColor Color, QSize Size)
{
    // A new QImage holds uninitialised pixels until fill() is called, so the fill must come before
    // the save.
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A left click in the middle of the widget, as the user makes it.
void Click(QWidget *Widget)
{
    // The events carry both the local and the global position, so the centre is mapped to the
    // screen. A widget of 100 by 30 is clicked at (50, 15).
    const QPointF centre = QRectF(Widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, Widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The release names the left button as the one that changed but lists no button as still held,
    // which is how Qt reports letting go of the last button.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, Widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent() delivers at once instead of queuing, so the handlers have run when Click()
    // returns and a test can check their effect on the next line.
    QApplication::sendEvent(Widget, &press);
    QApplication::sendEvent(Widget, &release);
}

// A plug-in's event handler: writes "sender event" lines; counts its references.
class TRecorder final : public INotifyEvent
{
public:
    // A match gives the caller a counted reference. For any other interface the pointer is set to
    // null and the count stays as it was.
    int32_t QueryInterface(const TGUID &IID, void **Obj) override
    {
        *Obj = IID == IID_INotifyEvent || IID == IID_IUnknown ? this : nullptr;
        return *Obj ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    int32_t AddRef() override { return ++Refs; }
    // Dropping to zero deletes nothing: the recorder lives on the test's stack, and the count only
    // shows how many references the host holds.
    int32_t Release() override { return --Refs; }
    void Notify(IUnknown *Sender, BSTR EventName) override
    {
        // The pointer is kept without a reference of its own, so it may be used only while the
        // host keeps the sender alive.
        Senders << Sender;
        Events << OleToString(EventName);
    }

    // Starts at 0, not 1, so that a count of 0 later means the host has let go of every reference
    // it took.
    int Refs = 0;
    QList<IUnknown *> Senders;
    QStringList Events;
};

// Fixture with a small main window, a menu and a toolbar set up as the anchors the plug-in
// services work on. Exceptions that reach the program's handler are collected as texts.
class TPluginWindowTest : public TPluginServiceTest
{
protected:
    void SetUp() override
    {
        TPluginServiceTest::SetUp();
        Main.setObjectName("fMain");
        ServiceAction = Menu.addAction("Сервис");
        // The anchors are reached through PluginAnchors() and not handed to the services, so they
        // are set here, before a test asks a provider for them.
        PluginAnchors().FileMenu = new TPluginMenuItem(nullptr, &Main, Menu.addAction("Файл"));
        PluginAnchors().ServiceMenu = new TPluginMenuItem(nullptr, &Main, ServiceAction);
        PluginAnchors().Toolbar = new TPluginTabToolbar(&Main);
        // The toolbar test counts on this width: its last aligned widget has to end at 600.
        PluginAnchors().Toolbar->resize(600, 30);
        SetExceptionHandler([this](std::exception_ptr Error) { Reported << ExceptionMessage(Error); });
    }
    // The handler captures the fixture, so it is taken out before the fixture is destroyed.
    void TearDown() override { SetExceptionHandler({}); }

    // Returns a bare pointer. The window lives until ReleaseForm() or the end of its provider, so
    // the pointer must not be used after either.
    IPluginForm *NewForm(TComPtr<IPluginFormProvider> &Provider, const QString &Name)
    {
        IPluginForm *form = nullptr;
        Provider->CreateForm(&form, Ole(Name));
        return form;
    }
    static IObjectRef *Control(IPluginForm *Form, const QString &ClassName)
    {
        // Starts as null, so a class name for which no control is made comes back as null.
        IObjectRef *ref = nullptr;
        Form->CreateControl(&ref, Ole(ClassName), 0);
        return ref;
    }
    // Goes from the interface to the Qt object behind it. Callers cast the result to the widget
    // class they asked for by name, and it is good only as long as the control exists.
    static QObject *Target(IObjectRef *Ref) { return HostObjectCast<TObjectRef>(Ref)->Target(); }

    QWidget Main;
    QMenu Menu;
    // Owned by Menu, which made it.
    QAction *ServiceAction = nullptr;
    QStringList Reported;
};

} // namespace

// Follows a menu item through its life: added under the anchor, captioned, clicked through its
// QAction, and taken away by RemoveItem() or with its provider.
TEST_F(TPluginWindowTest, MenuItemsGoUnderTheAnchorsInOrderAndClickOnlyWhenEnabled)
{
    auto menus = Service<TMenuProvider, IMenuProvider>();
    IPluginMenuItem *service = nullptr;
    menus->GetServiceMenu(&service);
    ASSERT_TRUE(service);
    EXPECT_EQ(OleResult([&](BSTR *r) { service->GetCaption(r); }), "Сервис");
    IPluginMenuItem *first = nullptr, *second = nullptr;
    menus->AddItem(&first, service);
    menus->AddItem(&second, service);
    first->SetCaption(Ole("Первый"));
    second->SetCaption(Ole("Второй"));
    // The captions were set after both items were added, so the order seen here is that of the
    // AddItem() calls.
    const QList<QAction *> actions = ServiceAction->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Первый");
    EXPECT_EQ(actions[1]->text(), "Второй");
    EXPECT_EQ(first->GetEnabled(), BoolTrue);
    EXPECT_EQ(first->GetVisible(), BoolTrue);
    EXPECT_EQ(OleResult([&](BSTR *r) { first->GetCaption(r); }), "Первый");

    TRecorder handler;
    first->SetOnClick(&handler);
    // Setting the handler takes one reference, which the removal of the item has to give back
    // further down.
    EXPECT_EQ(handler.Refs, 1);
    actions[0]->trigger();
    // This stops the test on failure because the next check reads Senders[0], which exists only if
    // the event came.
    ASSERT_EQ(handler.Events, QStringList({"Click"}));
    // The Sender answers as the menu item it is.
    void *item = nullptr;
    ASSERT_EQ(handler.Senders[0]->QueryInterface(IID_IPluginMenuItem, &item), S_OK);
    EXPECT_EQ(item, first);
    first->SetEnabled(0);
    // QAction::trigger() does nothing on a disabled action, so the count stays at 1 once
    // SetEnabled(0) has reached the action.
    actions[0]->trigger();
    EXPECT_EQ(handler.Events.size(), 1);

    // Only items this provider added can be removed by it; the item's handler is let go.
    IPluginMenuItem *anchor = service;
    EXPECT_THROW(menus->RemoveItem(&anchor), EInvalidCast);
    // A second provider works on the same anchors but did not add these items, so it must refuse
    // them.
    auto others = Service<TMenuProvider, IMenuProvider>();
    IPluginMenuItem *foreign = second;
    EXPECT_THROW(others->RemoveItem(&foreign), EInvalidCast);
    menus->RemoveItem(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(handler.Refs, 0);
    // Two items less the removed one leaves the second.
    EXPECT_EQ(ServiceAction->menu()->actions().size(), 1);
    // The provider's end takes its remaining items away.
    menus.Reset();
    EXPECT_TRUE(ServiceAction->menu()->actions().isEmpty());
}

TEST_F(TPluginWindowTest, ToolbarButtonsLineUpAndTakeGlyphs)
{
    Main.show();
    auto tabs = Service<TTabbedMenuProvider, ITabbedMenuProvider>();
    IPluginTabToolbar *toolbar = nullptr;
    tabs->GetToolbar(&toolbar);
    ASSERT_TRUE(toolbar);
    // The main window's notice takes the room right of the buttons.
    auto *notice = new QWidget(PluginAnchors().Toolbar);
    // Client alignment gives the notice whatever the buttons leave free, so its left edge shows
    // where the last button ends.
    SetAlign(notice, TAlign::Client);
    notice->show();
    IPluginToolbarButton *buttons[3] = {};
    // Loops by reference, so that AddButton() writes each new button into the array itself.
    for (auto *&button : buttons) {
        tabs->AddButton(&button, toolbar);
        button->SetCaption(Ole("Кнопка"));
    }
    // Events posted while the buttons were added are handled before any position is read.
    QApplication::processEvents();
    auto *b0 = HostObjectCast<TPluginToolbarButton>(buttons[0]);
    auto *b1 = HostObjectCast<TPluginToolbarButton>(buttons[1]);
    auto *b2 = HostObjectCast<TPluginToolbarButton>(buttons[2]);
    EXPECT_EQ(buttons[0]->GetWidth(), 100);
    EXPECT_LT(b0->x(), b1->x());
    EXPECT_LT(b1->x(), b2->x());
    EXPECT_EQ(b1->x() - b0->x(), 100);
    // With the first button at x, the others stand at x + 100 and x + 200. The notice begins at x
    // + 300 and fills the toolbar up to 600.
    EXPECT_EQ(notice->x(), b2->x() + 100);
    EXPECT_EQ(notice->x() + notice->width(), 600);
    EXPECT_TRUE(b0->Flat());

    TRecorder handler;
    buttons[1]->SetOnClick(&handler);
    Click(b1);
    EXPECT_EQ(handler.Events, QStringList({"Click"}));
    buttons[1]->SetEnabled(0);
    // The same click that counted before must now leave the count at 1.
    Click(b1);
    EXPECT_EQ(handler.Events.size(), 1);

    // Pictures: a PNG becomes the glyph; an empty or broken one leaves none; a missing resource is an error.
    b0->SetGlyphPng(Png(Qt::red, QSize(8, 8)));
    EXPECT_EQ(b0->Glyph().size(), QSize(8, 8));
    // The red glyph is still set at this point, so a null glyph afterwards shows that broken bytes
    // clear the old picture instead of keeping it.
    b0->SetGlyphPng(QByteArray("not a picture"));
    EXPECT_TRUE(b0->Glyph().isNull());
    // The first argument is merely some address inside this program. The name is what cannot be
    // found, and unlike a broken picture that raises.
    EXPECT_THROW(buttons[0]->LoadGlyph(reinterpret_cast<void *>(&ExceptionMessage), Ole("nosuch")), EResNotFound);
}

TEST_F(TPluginWindowTest, WindowKeepsBoundsSettingsAndControlsInOrder)
{
    auto forms = Service<TPluginFormProvider, IPluginFormProvider>();
    // The last index is the number of windows less one: -1 with none, 1 after two are made, and 0
    // again once one is released.
    EXPECT_EQ(forms->GetLastIndex(), -1);
    IPluginForm *form = NewForm(forms, "Export");
    NewForm(forms, "Second");
    EXPECT_EQ(forms->GetLastIndex(), 1);
    // Nothing has set a size yet, so these are the measures a new window starts with.
    EXPECT_EQ(form->GetWidth(), 400);
    EXPECT_EQ(form->GetHeight(), 199);
    form->SetTop(120);
    EXPECT_EQ(form->GetTop(), 120);
    form->SetCaption(Ole("Выгрузка"));
    EXPECT_EQ(OleResult([&](BSTR *r) { form->GetCaption(r); }), "Выгрузка");

    form->WriteSetting(Ole("Path"), Ole("/tmp/каталог"));
    // The key is made of the name given to CreateForm() and the setting's own name. The caption,
    // changed just before, plays no part in it.
    EXPECT_EQ(ConfigReadString("windows/Export/Path", ""), "/tmp/каталог");
    EXPECT_EQ(OleResult([&](BSTR *r) { form->ReadSetting(r, Ole("Path"), Ole("x")); }), "/tmp/каталог");
    // The default comes back only for a setting that was never written; the stored "Path" wins
    // over it.
    EXPECT_EQ(OleResult([&](BSTR *r) { form->ReadSetting(r, Ole("Other"), Ole("x")); }), "x");

    IObjectRef *first = Control(form, "TvelpButton");
    // Class names are matched without regard to case, so this makes a second button.
    IObjectRef *second = Control(form, "tvelpbutton");
    // An unknown class gives null and adds nothing, which is why the count below is 2 and not 3.
    EXPECT_EQ(Control(form, "TNoSuchControl"), nullptr);
    EXPECT_EQ(form->GetControlCount(), 2);
    form->DeleteControl(&first);
    EXPECT_EQ(first, nullptr);
    ASSERT_EQ(form->GetControlCount(), 1);
    IObjectRef *got = nullptr;
    form->GetControl(&got, 0);
    // Deleting the first control moves the second to index 0, still as the same reference object.
    EXPECT_EQ(got, second);
    // The window's own reference is no control of it.
    IObjectRef *windowRef = nullptr;
    form->GetFormObjectRef(&windowRef);
    EXPECT_THROW(form->DeleteControl(&windowRef), EInvalidCast);
    IObjectRef *parent = nullptr;
    second->GetParent(&parent);
    // A new control has the window as its parent, and GetParent() gives the very object that
    // GetFormObjectRef() gave, so references can be compared by pointer.
    EXPECT_EQ(parent, windowRef);
    // A click on a button without a handler does nothing.
    Click(static_cast<QWidget *>(Target(second)));
    EXPECT_TRUE(Reported.isEmpty());
    forms->ReleaseForm(&form);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(forms->GetLastIndex(), 0);
}

TEST_F(TPluginWindowTest, PropertiesAndMethodsByName)
{
    auto forms = Service<TPluginFormProvider, IPluginFormProvider>();
    IPluginForm *form = NewForm(forms, "Props");
    IObjectRef *check = Control(form, "TvelpCheckBox");
    check->SetPropText(Ole("Caption"), Ole("Только в наличии"));
    // Set as "Caption" and read as "caption": property names ignore case too.
    EXPECT_EQ(OleResult([&](BSTR *r) { check->GetPropText(r, Ole("caption")); }), "Только в наличии");
    check->SetPropBoolean(Ole("Checked"), 1);
    EXPECT_EQ(check->GetPropBoolean(Ole("Checked")), BoolTrue);
    check->SetPropBoolean(Ole("Checked"), 0);
    EXPECT_EQ(check->GetPropBoolean(Ole("Checked")), BoolFalse);
    check->SetPropInteger(Ole("Left"), 12);
    check->SetPropInteger(Ole("Top"), 34);
    check->SetPropInteger(Ole("Width"), 150);
    // Left, Top and Width go straight to the widget's geometry. The height was not set, so the
    // expected value is taken from the widget.
    EXPECT_EQ(static_cast<QWidget *>(Target(check))->geometry(),
              QRect(12, 34, 150, Target(check)->property("height").toInt()));
    check->SetPropText(Ole("Hint"), Ole("подсказка"));
    EXPECT_EQ(static_cast<QWidget *>(Target(check))->toolTip(), "подсказка");
    check->SetName(Ole("cbStock"));
    EXPECT_EQ(OleResult([&](BSTR *r) { check->GetName(r); }), "cbStock");
    // An unknown property raises, whereas an unknown method, further down, only answers false or
    // empty.
    EXPECT_THROW(check->GetPropInteger(Ole("NoSuchProperty")), EPropertyError);

    IObjectRef *panel = Control(form, "TvelpPanel");
    panel->SetPropEnum(Ole("Align"), Ole("alBottom"));
    EXPECT_EQ(OleResult([&](BSTR *r) { panel->GetPropEnum(r, Ole("Align")); }), "alBottom");
    // The same property can be read by name or as a number: "alBottom" is 2.
    EXPECT_EQ(panel->GetPropInteger(Ole("Align")), 2);
    check->SetParent(panel);
    EXPECT_EQ(static_cast<QWidget *>(Target(check))->parentWidget(), Target(panel));
    IObjectRef *label = Control(form, "TvelpLabel");
    // A label cannot hold other controls, so it is refused as a parent, unlike the panel above.
    EXPECT_THROW(check->SetParent(label), EInvalidCast);

    IObjectRef *combo = Control(form, "TvelpComboBox");
    combo->CallMethodText(Ole("ItemAdd"), Ole("Первый"));
    combo->CallMethodText(Ole("itemadd"), Ole("Второй"));
    EXPECT_EQ(combo->CallFunction(Ole("ItemsCount")), 2);
    // Items are counted from 0, so index 1 is the second one added.
    EXPECT_EQ(OleResult([&](BSTR *r) { combo->CallMethodIndexText(r, Ole("ItemText"), 1); }), "Второй");
    EXPECT_EQ(OleResult([&](BSTR *r) { combo->CallMethodIndexText(r, Ole("NoSuch"), 1); }), "");
    EXPECT_EQ(combo->CallMethodText(Ole("NoSuch"), Ole("x")), BoolFalse);
    // CallMethod() has no result to show that the name is unknown; the test only needs it not to
    // raise.
    combo->CallMethod(Ole("NoSuchMethod"));
    combo->CallMethod(Ole("ItemsClear"));
    EXPECT_EQ(combo->CallFunction(Ole("ItemsCount")), 0);

    IObjectRef *dialog = Control(form, "TOpenFileDialog");
    // A dialog is made like a control but is no widget, so its target must not be cast to QWidget.
    EXPECT_FALSE(qobject_cast<QWidget *>(Target(dialog)));
    // Stands in for the file dialog, so that no window opens. It gives a path only if the
    // plug-in's filter arrives in Qt's form: "name|masks" pairs become "name (masks)" joined by
    // ";;", and the ";" between masks becomes a blank.
    TOpenFileDialog::AskFile = [](const QString &, const QString &, const QString &Filter) {
        return Filter == "Таблицы (*.xlsx *.xls);;Все (*.*)" ? QStringLiteral("/tmp/a.xlsx") : QString();
    };
    dialog->SetPropText(Ole("Filter"), Ole("Таблицы|*.xlsx;*.xls|Все|*.*"));
    EXPECT_EQ(dialog->CallFunction(Ole("ExecuteDialog")), BoolTrue);
    EXPECT_EQ(OleResult([&](BSTR *r) { dialog->GetPropText(r, Ole("FileName")); }), "/tmp/a.xlsx");

    IObjectRef *grid = Control(form, "TvelpGrid");
    // The grid has no data here: an unknown view is answered with false and a field's value with
    // an empty text, without an exception.
    EXPECT_EQ(grid->CallMethodText(Ole("SetViewPortByName"), Ole("нет такого")), BoolFalse);
    EXPECT_EQ(OleResult([&](BSTR *r) { grid->CallMethodTextText(r, Ole("GetFieldValueAsString"), Ole("fname")); }), "");
    forms->ReleaseForm(&form);
}

TEST_F(TPluginWindowTest, ControlsAndWindowRaiseTheirEvents)
{
    auto forms = Service<TPluginFormProvider, IPluginFormProvider>();
    IPluginForm *form = NewForm(forms, "Events");
    // One recorder serves the window and all three controls, so its lists also show the order of
    // events across senders.
    TRecorder handler;
    IObjectRef *windowRef = nullptr;
    form->GetFormObjectRef(&windowRef);
    windowRef->SetOnEvent(&handler);
    IObjectRef *button = Control(form, "TvelpButton");
    button->SetOnEvent(&handler);
    IObjectRef *combo = Control(form, "TvelpComboBox");
    combo->SetOnEvent(&handler);
    IObjectRef *edit = Control(form, "TvelpFileNameEdit");
    edit->SetOnEvent(&handler);
    form->Show();
    Click(static_cast<QWidget *>(Target(button)));
    auto *box = static_cast<QComboBox *>(Target(combo));
    box->addItem("a");
    // Qt emits activated() only for a choice made by the user, not when items are added from code,
    // so the test emits it itself.
    emit box->activated(0);
    // Setting the file name from code raises "Change" as well, not only typing it.
    edit->SetPropText(Ole("FileName"), Ole("/tmp/x.csv"));
    EXPECT_EQ(handler.Events, QStringList({"Show", "Click", "Select", "Change"}));
    EXPECT_EQ(handler.Senders, QList<IUnknown *>({windowRef, button, combo, edit}));
    // The exact number of references is left open here. What counts is that it is 0 after the
    // provider's end.
    EXPECT_GT(handler.Refs, 0);
    // A button with a modal result closes the window (only hidden) with that result.
    button->SetPropInteger(Ole("ModalResult"), mrOk);
    // ShowModal() does not return until the window is closed, so the click is queued beforehand
    // and runs inside the modal loop.
    QTimer::singleShot(0, [&] { Click(static_cast<QWidget *>(Target(button))); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->GetVisible(), BoolFalse);
    // Closed by the user: mrCancel.
    QTimer::singleShot(0, [&] { HostObjectCast<TPluginForm>(form)->Window()->close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // Ends the provider without ReleaseForm(), so the window and its controls have to give their
    // handler references back on this path too.
    forms.Reset();
    EXPECT_EQ(handler.Refs, 0);
}

TEST_F(TPluginWindowTest, ImageFetchesAMissingPictureFromItsAddress)
{
    exchange::TExchangeServer server;
    server.Start();
    server.SetImage("picture.png", Png(Qt::green, QSize(40, 20)).toStdString());
    // The picture's name comes last in the address, so appending a name chooses the picture, or
    // one the server does not have.
    const QString address = QString::fromStdString(server.EndpointUrl()) + "/get_image&pass=demo-key&w=-1&n=";

    auto forms = Service<TPluginFormProvider, IPluginFormProvider>();
    IPluginForm *form = NewForm(forms, "Images");
    IObjectRef *ref = Control(form, "TvelpImage");
    auto *control = static_cast<TvelpImage *>(Target(ref));
    control->resize(100, 100);
    // The address alone fetches nothing.
    ref->SetPropText(Ole("FileNameLink"), Ole(address + "picture.png"));
    EXPECT_FALSE(control->Fetching());
    const QString target = Root.filePath("picture.png");
    // Naming a file that does not exist yet, with the address already set, is what starts the
    // fetch.
    ref->SetPropText(Ole("FileName"), Ole(target));
    // The fetch goes on after the property is set, so the test waits for it to end before looking
    // at the picture and the file.
    ASSERT_TRUE(WaitWhile([&] { return control->Fetching(); }, 10, 500));
    EXPECT_TRUE(control->HasPicture());
    // The fetched picture is also stored under the file name, not just shown.
    EXPECT_TRUE(QFileInfo::exists(target));

    ref->SetPropText(Ole("FileNameLink"), Ole(address + "nosuch.png"));
    ref->SetPropText(Ole("FileName"), Ole(Root.filePath("nosuch.png")));
    ASSERT_TRUE(WaitWhile([&] { return control->Fetching(); }, 10, 500));
    // The control had a picture from the first fetch, so this also shows that a failed fetch drops
    // the old one. No empty file is left behind either.
    EXPECT_FALSE(control->HasPicture());
    EXPECT_FALSE(QFileInfo::exists(Root.filePath("nosuch.png")));
    // A control freed while its fetch runs is never called back.
    ref->SetPropText(Ole("FileName"), Ole(Root.filePath("late.png")));
    form->DeleteControl(&ref);
    forms.Reset();
    // Gives a late answer of the abandoned fetch the chance to arrive, so that a call to the freed
    // control would show here.
    QApplication::processEvents();
    EXPECT_TRUE(Reported.isEmpty());
}
