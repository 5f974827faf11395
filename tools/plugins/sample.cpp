// The sample plug-in the demo installs: a "Сервис" menu item and a toolbar button open its window of the program's
// controls (the priced products grid, a product's pictures, a view choice, a stock filter, a spreadsheet export),
// a "Файл" menu item exports the products; it counts the products through the product query, keeps the export
// folder in its settings and counts again when a catalog was installed. It tells the host what it did through
// NotifyHost ("sample: ..."), which the program ignores and the tests read.
#include "PluginAPI.h"

#include <functional>
#include <string>

using namespace PluginAPI;

namespace
{

// Both GetID and the ExportFolder setting use this id; with another one the plug-in would no
// longer ask for the folder it saved earlier.
constexpr TGUID SampleId = {0x5A3B1E70, 0x2C4D, 0x4E8F, {0x9A, 0x11, 0x7C, 0x3D, 0x52, 0x6E, 0x81, 0x90}};

// The toolbar button's picture, a 16 × 16 PNG.
const unsigned char ButtonPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0xF3, 0xFF, 0x61, 0x00, 0x00, 0x00,
    0x30, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0xA0, 0x16, 0x10, 0xCE, 0xDD, 0xF8, 0x9F, 0x14, 0x4C,
    0x91, 0x66, 0x0C, 0x43, 0xA8, 0x6A, 0x00, 0x21, 0x40, 0x94, 0x01, 0xB8, 0x6C, 0xA4, 0x9F, 0x01, 0xC3, 0xC0,
    0x0B, 0x03, 0x1B, 0x06, 0x03, 0x93, 0x12, 0x29, 0xCE, 0x4C, 0x94, 0x00, 0x00, 0xE4, 0xFB, 0xE1, 0x28, 0x21,
    0x15, 0xDB, 0x28, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

std::u16string Number(double Value)
{
    const std::string text = std::to_string(static_cast<long long>(Value + (Value < 0 ? -0.5 : 0.5)));
    return std::u16string(text.begin(), text.end());
}

// Goes by the stored length rather than a terminator; a null text becomes an empty string.
std::u16string Text(const TOleStr &Ole)
{
    return Ole.Get() ? std::u16string(Ole.Get(), Ole.Length()) : std::u16string();
}

TOleStr Ole(const std::u16string &Text)
{
    return TOleStr(Text.data(), uint32_t(Text.size()));
}

// An event handler that runs a function; counted, freed with its last reference.
class THandler final : public INotifyEvent
{
public:
    explicit THandler(std::function<void(IUnknown *, const std::u16string &)> Run) : FRun(std::move(Run)) {}
    int32_t QueryInterface(const TGUID &IID, void **Obj) override
    {
        *Obj = IID == IID_INotifyEvent || IID == IID_IUnknown ? this : nullptr;
        if (!*Obj)
            return E_NOINTERFACE;
        // The caller gets a reference of its own, to be released apart from the one it already
        // holds.
        AddRef();
        return S_OK;
    }
    int32_t AddRef() override { return ++FRefs; }
    int32_t Release() override
    {
        // The count is copied first, because FRefs cannot be read once the object is deleted.
        const int32_t refs = --FRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    void Notify(IUnknown *Sender, BSTR EventName) override
    {
        // A null name is turned into an empty string here, so the functions passed in never have
        // to test for it.
        FRun(Sender, EventName ? std::u16string(EventName, SysStringLen(EventName)) : std::u16string());
    }

private:
    std::function<void(IUnknown *, const std::u16string &)> FRun;
    // Starts at zero: the first AddRef comes from whoever stores the handler, and that holder's
    // Release frees it.
    int32_t FRefs = 0;
};

// A handler the host holds (with its own reference); the plug-in keeps none.
INotifyEvent *Handler(std::function<void(IUnknown *, const std::u16string &)> Run)
{
    return new THandler(std::move(Run));
}

// Start fetches the host's services and hangs up the menu items and the button; their clicks lead
// to ShowWindow or Export. The window is built on the first ShowWindow and reused afterwards. Each
// service may be missing, and the methods test for the ones they need before they begin.
class TSamplePlugin final : public IPlugin, public IPluginStart, public IPluginShutdown, public IGlobalEventHandler
{
public:
    explicit TSamplePlugin(IPluginHost *Host) : FHost(Host) {}

    int32_t QueryInterface(const TGUID &IID, void **Obj) override
    {
        if (IID == IID_IPlugin || IID == IID_IUnknown)
            *Obj = static_cast<IPlugin *>(this);
        else if (IID == IID_IPluginStart)
            *Obj = static_cast<IPluginStart *>(this);
        else if (IID == IID_IPluginShutdown)
            *Obj = static_cast<IPluginShutdown *>(this);
        else {
            *Obj = nullptr;
            return E_NOINTERFACE;
        }
        ++FRefs;
        return S_OK;
    }
    int32_t AddRef() override { return ++FRefs; }
    int32_t Release() override
    {
        const int32_t refs = --FRefs;
        if (refs == 0)
            delete this;
        return refs;
    }

    void GetID(TGUID *Result) override { *Result = SampleId; }
    // The lengths are counted by hand in UTF-16 units without the terminator, 14 here and 3 for
    // the version; they have to change together with the texts.
    void GetName(BSTR *Result) override { SysReAllocStringLen(Result, u"Пример плагина", 14); }
    void GetInfoText2(BSTR *Result) override { SysReAllocStringLen(Result, u"1.0", 3); }
    void GetInfoText3(BSTR *Result) override { SysReAllocStringLen(Result, nullptr, 0); }

    void Start() override;
    void Shutdown() override;
    // The arguments are ignored because Start registers this handler for a single event. A second
    // registration would need a look at the name.
    void OnEvent(BSTR, void *, void *, void *) override
    {
        Tell(u"catalog installed, " + Number(CountProducts()) + u" products");
    }

private:
    template <class I> TComPtr<I> HostService(const TGUID &IID)
    {
        void *obj = nullptr;
        if (FHost->QueryInterface(IID, &obj) != S_OK)
            return {};
        // QueryInterface has already counted this reference, so it is taken over as it is; adding
        // another would keep the service alive for good. On failure the result is an empty
        // pointer, which callers test.
        return TComPtr<I>::Attach(static_cast<I *>(obj));
    }
    void Tell(const std::u16string &What) { FHost->NotifyHost(Ole(u"sample: " + What)); }
    std::u16string HostValue(const char16_t *Name)
    {
        TOleStr value;
        // Place() lets the host write into the local text, which frees it at the end. A value the
        // host doesn't know reads as an empty string.
        return FHost->GetHostValue(TOleStr(Name), value.Place()) ? Text(value) : std::u16string();
    }
    double CountProducts();
    void ShowWindow();
    void BuildWindow();
    IObjectRef *Add(const char16_t *ClassName, IObjectRef *Parent = nullptr);
    void Export();

    IPluginHost *FHost;
    // Starts at one: this is the reference Velmora8PluginCreate hands over with the pointer, so no
    // AddRef is needed there.
    int32_t FRefs = 1;
    // Held from Start to Shutdown, and empty if the host doesn't offer the service.
    TComPtr<IMenuProvider> FMenus;
    TComPtr<ITabbedMenuProvider> FToolbar;
    TComPtr<IDBQueryProvider> FQueries;
    TComPtr<IXLSReadWriteProvider> FSheets;
    TComPtr<IPluginFormProvider> FForms;
    // Plain pointers without a reference of the plug-in's own; the items, the button and the form
    // go back through the provider that made them.
    IPluginMenuItem *FServiceItem = nullptr;
    IPluginMenuItem *FFileItem = nullptr;
    IPluginToolbarButton *FButton = nullptr;
    // Null until the window is first asked for; ShowWindow takes that as the sign to build it.
    IPluginForm *FForm = nullptr;
    // The controls are filled in by BuildWindow. Handlers attached there reach them through these
    // fields when an event comes, so a field must be set before its handler can run.
    IObjectRef *FGrid = nullptr;
    IObjectRef *FPictures = nullptr;
    IObjectRef *FStock = nullptr;
    IObjectRef *FViews = nullptr;
    IObjectRef *FStatus = nullptr;
    IObjectRef *FPath = nullptr;
};

// The services come first: the click handlers and the product count in the closing message depend
// on them.
void TSamplePlugin::Start()
{
    FMenus = HostService<IMenuProvider>(IID_IMenuProvider);
    FToolbar = HostService<ITabbedMenuProvider>(IID_ITabbedMenuProvider);
    FQueries = HostService<IDBQueryProvider>(IID_IDBQueryProvider);
    FSheets = HostService<IXLSReadWriteProvider>(IID_IXLSReadWriteProvider);
    FForms = HostService<IPluginFormProvider>(IID_IPluginFormProvider);
    if (FMenus) {
        IPluginMenuItem *service = nullptr;
        FMenus->GetServiceMenu(&service);
        // The menu pointer stays null if the host gives none, and the item is then left out.
        if (service) {
            FMenus->AddItem(&FServiceItem, service);
            FServiceItem->SetCaption(TOleStr(u"Пример плагина: товары и цены..."));
            FServiceItem->SetHint(TOleStr(u"Окно примера плагина"));
            // The function captures this without holding a reference, so the item must be removed
            // before the plug-in object is freed; Shutdown does that. The same goes for the other
            // handlers.
            FServiceItem->SetOnClick(Handler([this](IUnknown *, const std::u16string &) { ShowWindow(); }));
        }
        IPluginMenuItem *file = nullptr;
        FMenus->GetFileMenu(&file);
        if (file) {
            FMenus->AddItem(&FFileItem, file);
            FFileItem->SetCaption(TOleStr(u"Пример плагина: выгрузить товары в Excel"));
            FFileItem->SetOnClick(Handler([this](IUnknown *, const std::u16string &) { Export(); }));
        }
    }
    if (FToolbar) {
        IPluginTabToolbar *toolbar = nullptr;
        FToolbar->GetToolbar(&toolbar);
        if (toolbar) {
            FToolbar->AddButton(&FButton, toolbar);
            FButton->SetCaption(TOleStr(u"Пример"));
            FButton->SetHint(TOleStr(u"Окно примера плагина"));
            // Velmora8FindResource compares with this same name, so a change has to be made in
            // both places.
            FButton->LoadGlyph(ThisModule(), TOleStr(u"SAMPLE_BUTTON"));
            FButton->SetOnClick(Handler([this](IUnknown *, const std::u16string &) { ShowWindow(); }));
        }
    }
    // The cast picks the handler base out of the four the class has.
    FHost->RegisterEventEx(TOleStr(CatalogInstalledEvent), TOleStr(u"Пример плагина"), nullptr,
                           static_cast<IGlobalEventHandler *>(this));
    Tell(u"started, " + Number(CountProducts()) + u" products, company " + HostValue(u"const:catalog-company-name"));
}

void TSamplePlugin::Shutdown()
{
    // Form, items and button are given back while their providers are still held; the Reset calls
    // below drop the providers and therefore have to come last.
    if (FForms && FForm)
        FForms->ReleaseForm(&FForm);
    if (FMenus && FServiceItem)
        FMenus->RemoveItem(&FServiceItem);
    if (FMenus && FFileItem)
        FMenus->RemoveItem(&FFileItem);
    if (FToolbar && FButton)
        FToolbar->RemoveButton(&FButton);
    FMenus.Reset();
    FToolbar.Reset();
    FQueries.Reset();
    FSheets.Reset();
    FForms.Reset();
    // Tell needs only the host pointer, so it still works after the services are gone.
    Tell(u"shut down");
}

// Gives 0 both without a query service and without a product table, so callers can show the number
// at any time.
double TSamplePlugin::CountProducts()
{
    if (!FQueries)
        return 0;
    // Before the first catalog is installed there is no product table to count.
    IDBQuery *query = nullptr;
    FQueries->CreateQuery(&query);
    query->SetSQL(TOleStr(u"select count(*) as total from sqlite_master where type = 'table' and name = 'products'"));
    query->Execute();
    // Eof is tested first, so the field is read only when there is a row.
    const bool installed = !query->Eof() && query->FieldAsInteger(TOleStr(u"total")) > 0;
    FQueries->ReleaseQuery(&query);
    if (!installed)
        return 0;
    // The first query was released above, and the same variable now takes a fresh one.
    FQueries->CreateQuery(&query);
    // The row with _id 0 is left out of the count; the window's unfiltered select leaves it out as
    // well.
    query->SetSQL(TOleStr(u"select count(*) as total from products where _id <> 0"));
    query->Execute();
    const double count = query->Eof() ? 0 : query->FieldAsInteger(TOleStr(u"total"));
    FQueries->ReleaseQuery(&query);
    return count;
}

IObjectRef *TSamplePlugin::Add(const char16_t *ClassName, IObjectRef *Parent)
{
    IObjectRef *control = nullptr;
    FForm->CreateControl(&control, TOleStr(ClassName), 0);
    // Without a parent the control stays where CreateControl puts it, as the two panels, the
    // pictures and the grid do.
    if (control && Parent)
        control->SetParent(Parent);
    return control;
}

// Called once, from ShowWindow, after it has checked the form and query services used here. It
// creates the form and its controls and wires their events, but loads no products: ShowWindow does
// that each time.
void TSamplePlugin::BuildWindow()
{
    FForms->CreateForm(&FForm, TOleStr(u"SamplePlugin"));
    FForm->SetCaption(TOleStr(u"Пример плагина: товары и цены"));
    FForm->SetWidth(760);
    FForm->SetHeight(460);

    IObjectRef *top = Add(u"TvelpPanel");
    top->SetPropEnum(TOleStr(u"Align"), TOleStr(u"alTop"));
    top->SetPropInteger(TOleStr(u"Height"), 34);
    IObjectRef *title = Add(u"TvelpHtmlLabel", top);
    title->SetPropText(TOleStr(u"Caption"),
                       TOleStr(u"<p align=\"left\"><IMG src=\"idx:23\" align=\"middle\"></img><font size=\"10px\"> "
                               u"<b>Товары с ценами покупателя</b></font></p>"));
    title->SetPropInteger(TOleStr(u"Left"), 8);
    title->SetPropInteger(TOleStr(u"Top"), 8);
    title->SetPropInteger(TOleStr(u"Width"), 260);
    title->SetPropInteger(TOleStr(u"Height"), 20);
    FViews = Add(u"TvelpComboBox", top);
    FViews->SetPropInteger(TOleStr(u"Left"), 280);
    FViews->SetPropInteger(TOleStr(u"Top"), 6);
    FViews->SetPropInteger(TOleStr(u"Width"), 200);
    IDBQuery *views = nullptr;
    FQueries->CreateQuery(&views);
    views->SetSQL(TOleStr(u"select FTITLE from PRODVIDLIST where FID > 0 order by FORDER"));
    views->Execute();
    for (; !views->Eof(); views->Next()) {
        // A new text for each row, so that every title is freed at the end of its turn.
        TOleStr title;
        views->FieldAsString(title.Place(), TOleStr(u"FTITLE"));
        FViews->CallMethodText(TOleStr(u"ItemAdd"), title);
    }
    FQueries->ReleaseQuery(&views);
    // Chosen before the handler below is attached, since that handler uses FGrid, which is created
    // further down.
    FViews->SetPropInteger(TOleStr(u"ItemIndex"), 0);
    FViews->SetOnEvent(Handler([this](IUnknown *, const std::u16string &) {
        TOleStr title;
        FViews->GetPropText(title.Place(), TOleStr(u"Text"));
        // The view is chosen by its title, the same text the list was filled with; the grid is
        // then loaded again under it.
        FGrid->CallMethodText(TOleStr(u"SetViewPortByName"), title);
        FGrid->CallMethod(TOleStr(u"ExecuteLoad"));
    }));
    FStock = Add(u"TvelpCheckBox", top);
    FStock->SetPropText(TOleStr(u"Caption"), TOleStr(u"Только в наличии"));
    FStock->SetPropInteger(TOleStr(u"Left"), 496);
    FStock->SetPropInteger(TOleStr(u"Top"), 8);
    FStock->SetPropInteger(TOleStr(u"Width"), 140);
    // Ticking the box just runs ShowWindow again: it reads the new state, rewrites the select and
    // reloads the grid.
    FStock->SetOnEvent(Handler([this](IUnknown *, const std::u16string &) { ShowWindow(); }));

    IObjectRef *bottom = Add(u"TvelpPanel");
    bottom->SetPropEnum(TOleStr(u"Align"), TOleStr(u"alBottom"));
    bottom->SetPropInteger(TOleStr(u"Height"), 36);
    FStatus = Add(u"TvelpLabel", bottom);
    FStatus->SetPropInteger(TOleStr(u"Left"), 8);
    FStatus->SetPropInteger(TOleStr(u"Top"), 10);
    FStatus->SetPropInteger(TOleStr(u"Width"), 180);
    FPath = Add(u"TvelpDirectoryEdit", bottom);
    FPath->SetPropInteger(TOleStr(u"Left"), 196);
    FPath->SetPropInteger(TOleStr(u"Top"), 7);
    FPath->SetPropInteger(TOleStr(u"Width"), 260);
    TOleStr folder;
    // The folder saved by an earlier export, or else the host's own value, passed as the fallback.
    FHost->ReadSetting(folder.Place(), SampleId, TOleStr(u"ExportFolder"),
                       Ole(HostValue(u"const:catalog-data-userini")));
    FPath->SetPropText(TOleStr(u"Directory"), folder);
    IObjectRef *exportButton = Add(u"TvelpButton", bottom);
    exportButton->SetPropText(TOleStr(u"Caption"), TOleStr(u"Выгрузить в Excel"));
    exportButton->SetPropInteger(TOleStr(u"Left"), 464);
    exportButton->SetPropInteger(TOleStr(u"Top"), 6);
    exportButton->SetPropInteger(TOleStr(u"Width"), 150);
    exportButton->SetOnEvent(Handler([this](IUnknown *, const std::u16string &) { Export(); }));
    IObjectRef *close = Add(u"TvelpButton", bottom);
    close->SetPropText(TOleStr(u"Caption"), TOleStr(u"Закрыть"));
    close->SetPropInteger(TOleStr(u"Left"), 624);
    close->SetPropInteger(TOleStr(u"Top"), 6);
    close->SetPropInteger(TOleStr(u"Width"), 120);
    // This button gets no handler; it carries a modal result instead.
    close->SetPropInteger(TOleStr(u"ModalResult"), 11);

    FPictures = Add(u"TvelpProductImages");
    FPictures->SetPropEnum(TOleStr(u"Align"), TOleStr(u"alRight"));
    FPictures->SetPropInteger(TOleStr(u"Width"), 220);
    FGrid = Add(u"TvelpGridProducts");
    FGrid->SetPropEnum(TOleStr(u"Align"), TOleStr(u"alClient"));
    TOleStr firstView;
    // Item 0 is the one preselected above, so grid and list start with the same view. Without this
    // the grid would wait for the user's first choice.
    FViews->CallMethodIndexText(firstView.Place(), TOleStr(u"ItemText"), 0);
    FGrid->CallMethodText(TOleStr(u"SetViewPortByName"), firstView);
    // Runs on any event of the grid, so the pictures follow the current row; the event name
    // matters only for the message at the end.
    FGrid->SetOnEvent(Handler([this](IUnknown *, const std::u16string &Event) {
        TOleStr id;
        FGrid->CallMethodTextText(id.Place(), TOleStr(u"GetFieldValueAsString"), TOleStr(u"_id"));
        // An empty id means no product and passes -1 on. Otherwise the decimal digits are added up
        // from the left: "407" goes 4, 40, 407. The loop expects digits only.
        int32_t productId = -1;
        if (!id.Empty()) {
            productId = 0;
            for (uint32_t i = 0; i < id.Length(); ++i)
                productId = productId * 10 + (id.Get()[i] - u'0');
        }
        FPictures->SetPropInteger(TOleStr(u"ProductID"), productId);
        if (Event == u"AfterLoad")
            Tell(u"grid loaded");
    }));
    IObjectRef *window = nullptr;
    // The form is reached as a plain object here because SetOnEvent belongs to that interface.
    FForm->GetFormObjectRef(&window);
    window->SetOnEvent(Handler([this](IUnknown *, const std::u16string &) { Tell(u"window shown"); }));
}

// Serves the menu item, the toolbar button and the stock box alike, so it has to work both for a
// new window and for one already open.
void TSamplePlugin::ShowWindow()
{
    if (!FForms || !FQueries)
        return;
    if (!FForm)
        BuildWindow();
    // The grid's select with the stock filter the window shows.
    TOleStr sql;
    FGrid->GetPropText(sql.Place(), TOleStr(u"SelectSQL"));
    std::u16string text = Text(sql);
    const std::u16string::size_type where = text.find(u" where ");
    // Cuts everything from the first " where " on, with grouping and order, which is why both
    // endings below bring these back. Because the old ending goes first, repeated calls replace
    // the filter and don't pile up conditions. The search is case-sensitive and wants the spaces.
    if (where != std::u16string::npos)
        text.erase(where);
    text += FStock->GetPropBoolean(TOleStr(u"Checked")) ? u" where (p.fstate <> 0) group by p._id order by p.fname"
                                                        : u" where (p._id <> 0) group by p._id order by p.fname";
    FGrid->SetPropText(TOleStr(u"SelectSQL"), Ole(text));
    // The new text takes effect with this load, so it has to follow the line above.
    FGrid->CallMethod(TOleStr(u"ExecuteLoad"));
    FStatus->SetPropText(TOleStr(u"Caption"), Ole(u"Товаров в каталоге: " + Number(CountProducts())));
    FForm->Show();
}

// Reached from the "Файл" menu too, where the window may never have been built. The form service
// is therefore not required, and the folder then comes from the settings.
void TSamplePlugin::Export()
{
    if (!FQueries || !FSheets)
        return;
    std::u16string folder;
    // Set only by BuildWindow, so it tells whether there is a folder field to read. What the user
    // entered there is saved at once and is the default next time.
    if (FPath) {
        TOleStr path;
        FPath->GetPropText(path.Place(), TOleStr(u"Directory"));
        folder = Text(path);
        FHost->WriteSetting(SampleId, TOleStr(u"ExportFolder"), path);
    } else {
        TOleStr path;
        FHost->ReadSetting(path.Place(), SampleId, TOleStr(u"ExportFolder"),
                           Ole(HostValue(u"const:catalog-data-userini")));
        folder = Text(path);
    }
    // "/data" and "/data/" both end up as "/data/sample-products.xlsx". An empty folder gets no
    // slash, as that would turn the bare file name into one in the root directory.
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    IXLSReadWrite *sheet = nullptr;
    FSheets->CreateWriter(&sheet);
    // Column first, then row, both from zero: these three fill the heading row.
    sheet->SetCellText(0, 0, TOleStr(u"Артикул"));
    sheet->SetCellText(1, 0, TOleStr(u"Наименование"));
    sheet->SetCellText(2, 0, TOleStr(u"Цена"));
    IDBQuery *products = nullptr;
    // Comes ready to execute, with the price column among its fields, so no SQL is set here.
    FQueries->CreateProductQuery(&products);
    products->Execute();
    // Row 0 holds the headings. After the loop the number is one past the last row filled: three
    // products fill rows 1 to 3 and leave 4, hence the row - 1 in the message.
    int32_t row = 1;
    for (; !products->Eof(); products->Next(), ++row) {
        TOleStr number, name, price;
        products->FieldAsString(number.Place(), TOleStr(u"fnumber"));
        products->FieldAsString(name.Place(), TOleStr(u"fname"));
        products->FieldAsString(price.Place(), TOleStr(u"FPRICECALC"));
        sheet->SetCellText(0, row, number);
        sheet->SetCellText(1, row, name);
        sheet->SetCellText(2, row, price);
    }
    FQueries->ReleaseQuery(&products);
    // Saved before the writer is given back on the next line, which ends the use of the sheet.
    sheet->SaveToFile(Ole(folder + u"sample-products.xlsx"));
    FSheets->ReleaseObject(&sheet);
    Tell(u"exported " + Number(row - 1) + u" products");
}

} // namespace

// No AddRef here: the object is born with a count of one, and that reference becomes the host's.
PLUGINAPI_EXPORT void Velmora8PluginCreate(IPlugin **Place, IPluginHost *Host)
{
    *Place = new TSamplePlugin(Host);
}

// Nothing is left to free, as the plug-in object deletes itself on its last Release.
PLUGINAPI_EXPORT void Velmora8PluginDestroy() {}

// Returns -1 with Data and Size filled in for the one known name, and 0 with both untouched for
// any other. Data points to the static array, so it holds while the library is loaded and the
// caller must not free it.
PLUGINAPI_EXPORT int32_t Velmora8FindResource(const char16_t *Name, const void **Data, uint32_t *Size)
{
    const char16_t expected[] = u"SAMPLE_BUTTON";
    // The terminator is compared too. "SAMPLE" fails at index 6, where its end meets the
    // underscore, so Name is never read past its end; a longer name fails at index 13, where
    // expected ends.
    for (int i = 0;; ++i) {
        if (Name[i] != expected[i])
            return 0;
        // Both texts ended at the same index, so the names are equal.
        if (!expected[i])
            break;
    }
    *Data = ButtonPicture;
    *Size = sizeof(ButtonPicture);
    return -1;
}
