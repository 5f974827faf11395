// The binary interface between the catalog program and its plug-in libraries, for plug-in authors: the two entry
// points, the interface ids, every method table in its fixed order, OLE wide strings and the reference rules.
// Self-contained C++17 (no Qt, no program header); PluginAPI_C.h mirrors the same tables for plain C.
//
// A plug-in is a shared library with the extension ".velp8" in the folder "plugins" of the program folder. It
// exports Velmora8PluginCreate (required) and Velmora8PluginDestroy (optional), both with C linkage:
//
//     PLUGINAPI_EXPORT void Velmora8PluginCreate(PluginAPI::IPlugin **Place, PluginAPI::IPluginHost *Host);
//     PLUGINAPI_EXPORT void Velmora8PluginDestroy();
//
// Create stores the plug-in object in Place with one reference for the host. Destroy is called without arguments
// just before the library is unloaded. Everything else goes through the interfaces below.
//
// Method tables. An interface pointer points to a pointer to a table of functions: QueryInterface, AddRef and
// Release first, then the interface's own methods in the order declared here. The declarations are plain virtual
// functions of single-inheritance structs without data and without virtual destructors, so a C++ compiler of the
// Itanium ABI (GCC, Clang) lays the table out exactly so; PluginAPI_C.h spells the same tables as structs of function
// pointers. The program runs on 64-bit x86 and ARM Linux, where every method (including the few that the Windows
// original called "own convention") uses the one C calling convention of the platform with the interface pointer
// as its first argument.
//
// Results. A text, interface or 16-byte id result is never returned: the caller passes the address of a place right
// after the interface pointer and the callee writes the result there. Integers are 32-bit; booleans are integers
// (the host returns -1 for true and 0 for false and takes any value other than 0 as true); floating-point values are
// doubles; an id passed as an argument goes by value.
//
// Texts (BSTR) are UTF-16 with a 32-bit byte length in front of the first code unit and a 0 code unit after the
// last, made and freed by SysAllocStringLen / SysFreeString below (on the C heap, which every module of the process
// shares). A null BSTR is an empty text. A text argument is only read by the callee. A text result place holds null
// or a valid BSTR when the call is made; the callee frees what it held and stores the result; the caller frees what
// it receives.
//
// References. The plug-in object, the host object and the service providers are counted as in COM: a reference
// written into a result place carries one reference for the caller. The objects that services hand out (menu items,
// the tab toolbar, toolbar buttons, queries, spreadsheets, windows, object references) are not counted: their AddRef
// and Release do nothing and return -1; they live until the plug-in gives them back through the service's remove or
// release method (which takes the address of the plug-in's variable and sets it to null) or until the service
// provider is destroyed. Event handlers (INotifyEvent) given to the host are held with a reference; the handler of a
// named event (IGlobalEventHandler) is held without one, so the plug-in keeps it alive while it is loaded.
//
// Errors. The interfaces have no error results. A host method that fails (an object of the wrong kind given back,
// a missing resource, an SQL error) throws a C++ exception derived from std::exception whose what() is the UTF-8
// message; it travels back through the call into the plug-in. An exception that leaves a plug-in method is caught
// by the host where the host called the plug-in and reported there; it never ends the program.
//
// Threads. Every call in both directions happens on the program's main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(void *) == 8, "the plug-in interface is defined for 64-bit Linux");

#define PLUGINAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace PluginAPI
{

// ---------------------------------------------------------------------------------------------------------------
// Ids, texts and results

// A 16-byte interface or plug-in id in the Windows GUID layout.
struct TGUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(TGUID) == 16, "a GUID takes 16 bytes");

inline bool operator==(const TGUID &A, const TGUID &B)
{
    return std::memcmp(&A, &B, sizeof(TGUID)) == 0;
}
inline bool operator!=(const TGUID &A, const TGUID &B)
{
    return !(A == B);
}

// An OLE wide string (see the header comment).
using BSTR = char16_t *;
static_assert(sizeof(char16_t) == 2, "texts are UTF-16");

// Results of QueryInterface.
constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = int32_t(0x80004002u);
// Booleans across the interface.
constexpr int32_t BoolTrue = -1;
constexpr int32_t BoolFalse = 0;

// A new BSTR holding Length code units of Text (Text may be null: the units are then zero); null when Length is too
// large for the 32-bit byte length or memory runs out.
inline BSTR SysAllocStringLen(const char16_t *Text, uint32_t Length)
{
    if (Length > (UINT32_MAX - 8) / 2)
        return nullptr;
    const size_t bytes = size_t(Length) * 2;
    auto *block = static_cast<unsigned char *>(std::malloc(4 + bytes + 2));
    if (!block)
        return nullptr;
    const uint32_t prefix = uint32_t(bytes);
    std::memcpy(block, &prefix, 4);
    auto *text = reinterpret_cast<char16_t *>(block + 4);
    if (Text)
        std::memcpy(text, Text, bytes);
    else
        std::memset(text, 0, bytes);
    text[Length] = 0;
    return text;
}

// Length of a 0-terminated UTF-16 text.
inline uint32_t StrLen16(const char16_t *Text)
{
    uint32_t n = 0;
    if (Text)
        while (Text[n])
            ++n;
    return n;
}

// A new BSTR copied from a 0-terminated text; null for a null text.
inline BSTR SysAllocString(const char16_t *Text)
{
    return Text ? SysAllocStringLen(Text, StrLen16(Text)) : nullptr;
}

inline void SysFreeString(BSTR Text)
{
    if (Text)
        std::free(reinterpret_cast<unsigned char *>(Text) - 4);
}

// Number of code units of a BSTR; 0 for null.
inline uint32_t SysStringLen(const char16_t *Text)
{
    if (!Text)
        return 0;
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<const unsigned char *>(Text) - 4, 4);
    return prefix / 2;
}

// Replaces the BSTR in Place by a copy of Length units of Text; false (Place unchanged) when memory runs out.
inline bool SysReAllocStringLen(BSTR *Place, const char16_t *Text, uint32_t Length)
{
    BSTR fresh = SysAllocStringLen(Text, Length);
    if (!fresh && Length)
        return false;
    SysFreeString(*Place);
    *Place = fresh;
    return true;
}

// An owned BSTR for plug-in code: made from a UTF-16 literal, handed to the host as an argument, or used as a result
// place (Place() frees the old text first).
class TOleStr
{
public:
    TOleStr() = default;
    TOleStr(const char16_t *Text) : FText(SysAllocString(Text)) {}
    TOleStr(const char16_t *Text, uint32_t Length) : FText(SysAllocStringLen(Text, Length)) {}
    ~TOleStr() { SysFreeString(FText); }
    TOleStr(const TOleStr &Other) : FText(SysAllocStringLen(Other.FText, SysStringLen(Other.FText))) {}
    TOleStr &operator=(const TOleStr &Other)
    {
        if (this != &Other)
            SysReAllocStringLen(&FText, Other.FText, SysStringLen(Other.FText));
        return *this;
    }
    TOleStr(TOleStr &&Other) noexcept : FText(Other.FText) { Other.FText = nullptr; }
    TOleStr &operator=(TOleStr &&Other) noexcept
    {
        if (this != &Other) {
            SysFreeString(FText);
            FText = Other.FText;
            Other.FText = nullptr;
        }
        return *this;
    }

    operator BSTR() const { return FText; }
    BSTR Get() const { return FText; }
    BSTR *Place()
    {
        SysFreeString(FText);
        FText = nullptr;
        return &FText;
    }
    uint32_t Length() const { return SysStringLen(FText); }
    bool Empty() const { return Length() == 0; }
    // True when the text equals a 0-terminated UTF-16 text.
    bool Equals(const char16_t *Text) const
    {
        const uint32_t n = StrLen16(Text);
        return n == Length() && (n == 0 || std::memcmp(FText, Text, n * 2) == 0);
    }

private:
    BSTR FText = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// Interface ids

constexpr TGUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr TGUID IID_IPlugin = {0x85C4312C, 0xA669, 0x4EA2, {0x8E, 0x50, 0xFC, 0x08, 0x25, 0x94, 0x5D, 0x38}};
constexpr TGUID IID_INotifyEvent = {0xAC5DF3F7, 0x66E9, 0x432E, {0x8C, 0x04, 0xA4, 0x6C, 0x6D, 0x7C, 0xDA, 0xAE}};
constexpr TGUID IID_IPluginStart = {0x0A8C20FD, 0x5421, 0x497F, {0x93, 0x5E, 0x5C, 0x8D, 0xCE, 0x99, 0x0E, 0x9B}};
constexpr TGUID IID_IPluginSettings = {0xCAC1F7A2, 0x17E5, 0x473F, {0x82, 0xBF, 0xD4, 0xD0, 0xB3, 0x8F, 0x49, 0x7C}};
constexpr TGUID IID_IPluginShutdown = {0xABAA7300, 0xE264, 0x4940, {0xB5, 0x53, 0xAD, 0xB0, 0x36, 0xAB, 0x71, 0xF5}};
constexpr TGUID IID_IPluginHost = {0xAFBCF52C, 0x51D6, 0x4DD8, {0x80, 0x6D, 0x93, 0xFD, 0x9A, 0x46, 0x4C, 0xB0}};
constexpr TGUID IID_IPluginList = {0x7138DE5C, 0x1763, 0x4E39, {0xAF, 0x3E, 0x2B, 0x54, 0x52, 0x08, 0x96, 0xA7}};
constexpr TGUID IID_IProviderRegistry = {0x799F9F9F, 0x9030, 0x43B1, {0xB1, 0x84, 0x09, 0x50, 0x96, 0x2B, 0x09, 0xA5}};
constexpr TGUID IID_IMenuProvider = {0xB6230B76, 0x63F1, 0x45F6, {0x8E, 0x49, 0x92, 0xFE, 0xED, 0x7E, 0x7C, 0x84}};
constexpr TGUID IID_IPluginMenuItem = {0x8F7B4C7C, 0x42E5, 0x468F, {0xBB, 0xD5, 0xF2, 0x5B, 0xD8, 0xB9, 0x71, 0x1E}};
constexpr TGUID IID_ITabbedMenuProvider = {
    0x93B6B8BE, 0xACC8, 0x4278, {0x9D, 0xE2, 0xBE, 0xE4, 0x74, 0x98, 0x44, 0x47}};
constexpr TGUID IID_IPluginTabToolbar = {0x1B0FA402, 0x9C4E, 0x4F1B, {0xAD, 0x07, 0x67, 0xB2, 0x58, 0x08, 0xFF, 0xE8}};
constexpr TGUID IID_IPluginToolbarButton = {
    0xC9CF8B32, 0x0980, 0x466A, {0x9E, 0x86, 0xCF, 0xFF, 0x54, 0xC3, 0xD3, 0xF7}};
constexpr TGUID IID_IDBQueryProvider = {0xCF6E91D9, 0x8948, 0x4D7E, {0x85, 0xAD, 0x5E, 0x31, 0x71, 0x57, 0x73, 0x7C}};
constexpr TGUID IID_IDBQuery = {0x5FDD101C, 0x38DE, 0x43D6, {0x8A, 0x9F, 0x55, 0x68, 0xB1, 0x41, 0xF2, 0x8D}};
constexpr TGUID IID_IXLSReadWriteProvider = {
    0x8F4558F6, 0x401C, 0x4BE5, {0x8D, 0x93, 0x17, 0xE9, 0xF5, 0x77, 0xEA, 0x49}};
constexpr TGUID IID_IXLSReadWrite = {0xE02B4797, 0x1FD9, 0x4561, {0xBC, 0x41, 0x67, 0xB3, 0x2A, 0xF8, 0x8E, 0x4A}};
constexpr TGUID IID_IPluginFormProvider = {
    0x915451B9, 0xE78E, 0x4226, {0x9D, 0x0A, 0x11, 0xD5, 0x70, 0xF7, 0xDA, 0x35}};
constexpr TGUID IID_IPluginForm = {0xA08EEFBC, 0xED22, 0x4C19, {0xA9, 0x5A, 0xD8, 0x15, 0x13, 0x0B, 0xD3, 0x75}};
constexpr TGUID IID_IObjectRef = {0x2F86BE5C, 0x21F7, 0x425B, {0xAF, 0x78, 0x0C, 0xBA, 0xFC, 0xFF, 0x3C, 0x2A}};
constexpr TGUID IID_IPluginControl = {0x3DC38CE6, 0x74FD, 0x4CA8, {0x84, 0x9C, 0x61, 0xA5, 0xFA, 0x4E, 0x7E, 0x02}};
constexpr TGUID IID_IObjectAccess = {0x3FEEC8E1, 0xE400, 0x4A24, {0xBC, 0xAC, 0x1F, 0x01, 0x47, 0x64, 0x39, 0xB1}};

// The named event that the program broadcasts when a catalog installation has finished.
constexpr const char16_t *CatalogInstalledEvent = u"418C421B-46C1-4857-ACE6-AE4299BCEA88";

// ---------------------------------------------------------------------------------------------------------------
// Interfaces (own methods numbered from 1 after QueryInterface, AddRef and Release)

struct IUnknown {
    virtual int32_t QueryInterface(const TGUID &IID, void **Obj) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
};

struct IPlugin;
struct IPluginMenuItem;
struct IPluginTabToolbar;
struct IPluginToolbarButton;
struct IDBQuery;
struct IXLSReadWrite;
struct IPluginForm;
struct IObjectRef;

// --- implemented by the plug-in ---

// The plug-in object: its id (which also keys its settings), its name and two further texts of its own.
struct IPlugin : IUnknown {
    virtual void GetID(TGUID *Result) = 0;
    virtual void GetName(BSTR *Result) = 0;
    virtual void GetInfoText2(BSTR *Result) = 0;
    virtual void GetInfoText3(BSTR *Result) = 0;
};

// An event handler. Sender: a menu item's or toolbar button's base interface, or a window's or control's
// IObjectRef. EventName: "Click", "Change", "Select", "AfterLoad", "AfterScroll" or "Show".
struct INotifyEvent : IUnknown {
    virtual void Notify(IUnknown *Sender, BSTR EventName) = 0;
};

// Optional: called once after every plug-in of the folder is loaded.
struct IPluginStart : IUnknown {
    virtual void Start() = 0;
};

// Optional: shows the plug-in's own settings.
struct IPluginSettings : IUnknown {
    virtual void ShowSettings() = 0;
};

// Optional on the plug-in object (called before the host releases it); also on the host object (runs the host's
// shut-down of this plug-in).
struct IPluginShutdown : IUnknown {
    virtual void Shutdown() = 0;
};

// The handler of a named event (no id; the host only calls OnEvent). Reserved is always null; Param1 and Param2
// are those of the broadcast (for the catalog-installed event: addresses of two empty BSTR variables).
struct IGlobalEventHandler : IUnknown {
    virtual void OnEvent(BSTR Name, void *Reserved, void *Param1, void *Param2) = 0;
};

// --- the host object, one per loaded plug-in ---

struct IPluginHost : IUnknown {
    virtual int32_t GetHostState() = 0;
    // The main window's native window id (0 while it has none).
    virtual uintptr_t GetAppHandle() = 0;
    // The host's application object (opaque).
    virtual void *GetApplication() = 0;
    virtual void ProcessMessages() = 0;
    // -1 when the host wrote the value of Name into Result, 0 when it knows no such value. Names:
    // "const:catalog-company-name", "const:catalog-company-inn", "const:catalog-app-path",
    // "const:catalog-data-userini", "const:catalog-pictire-path", "const:client-email".
    virtual int32_t GetHostValue(BSTR Name, BSTR *Result) = 0;
    virtual void RegisterEvent(BSTR Name, IGlobalEventHandler *Handler) = 0;
    // Settings of a plug-in, kept by the program under the plug-in's id and the name.
    virtual void WriteSetting(TGUID ID, BSTR Name, BSTR Value) = 0;
    virtual void ReadSetting(BSTR *Result, TGUID ID, BSTR Name, BSTR Default) = 0;
    virtual void NotifyHost(BSTR Text) = 0;
    virtual void RegisterEventEx(BSTR Name, BSTR Text1, BSTR Text2, IGlobalEventHandler *Handler) = 0;
};

struct IPluginList : IUnknown {
    virtual int32_t GetPluginCount() = 0;
    // The other plug-in's own plug-in object with one reference (null when that library has none).
    virtual void GetPluginByIndex(IPlugin **Result, int32_t Index) = 0;
};

// Used by the host's own service objects only.
struct IProviderRegistry : IUnknown {
    virtual void RegisterProvider(IUnknown *Provider) = 0;
};

// Used by the host only: the object behind an interface the plug-in hands back.
struct IObjectAccess : IUnknown {
    virtual void *GetObject() = 0;
};

// --- services (QueryInterface on the host object or on any service object) ---

// Menu items under the main menu's "Файл" and "Сервис" entries.
struct IMenuProvider : IUnknown {
    virtual void GetFileMenu(IPluginMenuItem **Result) = 0;
    virtual void GetServiceMenu(IPluginMenuItem **Result) = 0;
    // A new item at the end of Parent's submenu: empty caption, enabled, visible.
    virtual void AddItem(IPluginMenuItem **Result, IPluginMenuItem *Parent) = 0;
    virtual void RemoveItem(IPluginMenuItem **Place) = 0;
};

struct IPluginMenuItem : IUnknown {
    virtual void GetCaption(BSTR *Result) = 0;
    virtual int32_t GetChecked() = 0;
    virtual int32_t GetEnabled() = 0;
    virtual int32_t GetVisible() = 0;
    virtual void GetHint(BSTR *Result) = 0;
    virtual void SetCaption(BSTR Value) = 0;
    virtual void SetChecked(int32_t Value) = 0;
    virtual void SetEnabled(int32_t Value) = 0;
    virtual void SetVisible(int32_t Value) = 0;
    virtual void SetHint(BSTR Value) = 0;
    // Replaces the click handler (null removes it).
    virtual void SetOnClick(INotifyEvent *Handler) = 0;
};

// Buttons on the main window's plug-in toolbar.
struct ITabbedMenuProvider : IUnknown {
    virtual void GetToolbar(IPluginTabToolbar **Result) = 0;
    virtual void AddButton(IPluginToolbarButton **Result, IPluginTabToolbar *Toolbar) = 0;
    virtual void RemoveButton(IPluginToolbarButton **Place) = 0;
};

struct IPluginTabToolbar : IUnknown {
    virtual int32_t GetEnabled() = 0;
    virtual int32_t GetVisible() = 0;
    virtual void SetEnabled(int32_t Value) = 0;
    virtual void SetVisible(int32_t Value) = 0;
};

struct IPluginToolbarButton : IUnknown {
    virtual void GetCaption(BSTR *Result) = 0;
    virtual int32_t GetEnabled() = 0;
    virtual int32_t GetVisible() = 0;
    virtual void GetHint(BSTR *Result) = 0;
    virtual int32_t GetWidth() = 0;
    virtual void SetCaption(BSTR Value) = 0;
    virtual void SetEnabled(int32_t Value) = 0;
    virtual void SetVisible(int32_t Value) = 0;
    virtual void SetHint(BSTR Value) = 0;
    virtual void SetWidth(int32_t Value) = 0;
    virtual void SetOnClick(INotifyEvent *Handler) = 0;
    // A PNG picture from the plug-in's resources becomes the button's glyph. Module: any address inside the
    // plug-in library (ThisModule() below). The library exports Velmora8FindResource (see TFindResource), which
    // finds the resource's bytes by name; a name it does not hold throws "Resource <name> not found". Bytes that do
    // not decode to a picture of some size leave the button without a glyph.
    virtual void LoadGlyph(void *Module, BSTR ResourceName) = 0;
};

// Queries on the catalog database.
struct IDBQueryProvider : IUnknown {
    virtual void CreateQuery(IDBQuery **Result) = 0;
    virtual void CreateExecQuery(IDBQuery **Result) = 0;
    // The product select with the current customer's prices (FPRICECALC) per row.
    virtual void CreateProductQuery(IDBQuery **Result) = 0;
    virtual void ReleaseQuery(IDBQuery **Place) = 0;
};

struct IDBQuery : IUnknown {
    virtual void GetSQL(BSTR *Result) = 0;
    virtual void SetSQL(BSTR Text) = 0;
    virtual int32_t Eof() = 0;
    virtual int32_t Reserved4() = 0;
    virtual void FieldAsString(BSTR *Result, BSTR Name) = 0;
    virtual int32_t FieldAsInteger(BSTR Name) = 0;
    virtual double FieldAsFloat(BSTR Name) = 0;
    virtual void ParamString(BSTR Name, BSTR Value) = 0;
    virtual void ParamInteger(BSTR Name, int32_t Value) = 0;
    virtual void ParamFloat(BSTR Name, double Value) = 0;
    virtual void Next() = 0;
    virtual void Close() = 0;
    virtual void Execute() = 0;
    virtual int32_t RecordCount() = 0;
    virtual int32_t FieldIndex(BSTR Name) = 0;
    virtual void FieldAsStringByIndex(BSTR *Result, int32_t Index) = 0;
    virtual int32_t FieldAsIntegerByIndex(int32_t Index) = 0;
    virtual double FieldAsFloatByIndex(int32_t Index) = 0;
    virtual int32_t Reserved19(int32_t A, int32_t B) = 0;
    virtual int32_t FieldIsEmpty(BSTR Name) = 0;
    virtual int32_t Reserved21(int32_t A, IUnknown *B) = 0;
};

// Spreadsheet files (.xlsx, .xls, CSV) to read or write.
struct IXLSReadWriteProvider : IUnknown {
    virtual void CreateReader(IXLSReadWrite **Result) = 0;
    virtual void CreateWriter(IXLSReadWrite **Result) = 0;
    // "Release" in the original tables: gives a spreadsheet object back.
    virtual void ReleaseObject(IXLSReadWrite **Place) = 0;
};

// Columns and rows count from 0, the column first.
struct IXLSReadWrite : IUnknown {
    virtual int32_t Reserved1() = 0;
    virtual int32_t Reserved2(int32_t Value) = 0;
    virtual int32_t LastCol() = 0;
    virtual int32_t LastRow() = 0;
    virtual void GetCellText(BSTR *Result, int32_t Col, int32_t Row) = 0;
    virtual double GetCellFloat(int32_t Col, int32_t Row) = 0;
    virtual void SetCellText(int32_t Col, int32_t Row, BSTR Text) = 0;
    virtual void Open(BSTR FileName) = 0;
    virtual void SaveToFile(BSTR FileName) = 0;
    virtual int32_t RowCount() = 0;
    virtual int32_t MaxColumnIndex() = 0;
    virtual int32_t Reserved12() = 0;
};

// Windows of the plug-in built from the program's controls.
struct IPluginFormProvider : IUnknown {
    virtual int32_t GetLastIndex() = 0;
    virtual void GetForm(IPluginForm **Result, int32_t Index) = 0;
    virtual void CreateForm(IPluginForm **Result, BSTR Name) = 0;
    virtual void ReleaseForm(IPluginForm **Place) = 0;
};

struct IPluginForm : IUnknown {
    virtual void GetCaption(BSTR *Result) = 0;
    virtual int32_t GetEnabled() = 0;
    virtual int32_t GetVisible() = 0;
    virtual int32_t GetLeft() = 0;
    virtual int32_t GetTop() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetControlCount() = 0;
    virtual void GetControl(IObjectRef **Result, int32_t Index) = 0;
    virtual void SetCaption(BSTR Value) = 0;
    virtual void SetEnabled(int32_t Value) = 0;
    virtual void SetVisible(int32_t Value) = 0;
    virtual void SetLeft(int32_t Value) = 0;
    virtual void SetTop(int32_t Value) = 0;
    virtual void SetWidth(int32_t Value) = 0;
    virtual void SetHeight(int32_t Value) = 0;
    virtual void GetFormObjectRef(IObjectRef **Result) = 0;
    virtual void Show() = 0;
    virtual int32_t ShowModal() = 0;
    virtual void Close() = 0;
    virtual int32_t Reserved21(int32_t A, int32_t B) = 0;
    virtual int32_t Reserved22(int32_t A) = 0;
    virtual int32_t Reserved23(int32_t A) = 0;
    // A control by class name (TvelpButton, TvelpLabel, TvelpHtmlLabel, TvelpPanel, TvelpImage,
    // TvelpProductImages, TvelpCheckBox, TvelpSpeedButton, TOpenFileDialog, TvelpGrid, TvelpGridProducts,
    // TvelpComboBox, TvelpDirectoryEdit, TvelpFileNameEdit); null for an unknown class.
    virtual void CreateControl(IObjectRef **Result, BSTR ClassName, intptr_t Ignored) = 0;
    virtual void DeleteControl(IObjectRef **Place) = 0;
    virtual void ReadSetting(BSTR *Result, BSTR Name, BSTR Default) = 0;
    virtual void WriteSetting(BSTR Name, BSTR Value) = 0;
};

// A window or control driven by property and method names.
struct IObjectRef : IUnknown {
    virtual void GetName(BSTR *Result) = 0;
    virtual void GetParent(IObjectRef **Result) = 0;
    virtual void GetPropText(BSTR *Result, BSTR Name) = 0;
    virtual int32_t GetPropInteger(BSTR Name) = 0;
    virtual int32_t GetPropBoolean(BSTR Name) = 0;
    virtual void GetPropEnum(BSTR *Result, BSTR Name) = 0;
    virtual void SetName(BSTR Name) = 0;
    virtual void SetParent(IObjectRef *Parent) = 0;
    virtual void SetPropText(BSTR Name, BSTR Value) = 0;
    virtual void SetPropInteger(BSTR Name, int32_t Value) = 0;
    virtual void SetPropBoolean(BSTR Name, int32_t Value) = 0;
    virtual void SetPropEnum(BSTR Name, BSTR Value) = 0;
    virtual void GetSelf(IObjectRef **Result) = 0;
    virtual void SetOnEvent(INotifyEvent *Handler) = 0;
    virtual void CallMethod(BSTR Name) = 0;
    virtual int32_t CallFunction(BSTR Name) = 0;
    virtual int32_t CallMethodText(BSTR Name, BSTR Text) = 0;
    virtual void CallMethodIndexText(BSTR *Result, BSTR Name, int32_t Index) = 0;
    virtual void CallMethodTextText(BSTR *Result, BSTR Name, BSTR Text) = 0;
};

struct IPluginControl : IUnknown {
    virtual void GetObjectRef(IObjectRef **Result) = 0;
    virtual void SetObjectRef(IObjectRef *Ref) = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Entry points and helpers

using TPluginCreate = void (*)(IPlugin **Place, IPluginHost *Host);
using TPluginDestroy = void (*)();
// Optional export for LoadGlyph: finds a resource of the library by name; -1 with its bytes, 0 when there is none.
using TFindResource = int32_t (*)(const char16_t *Name, const void **Data, uint32_t *Size);

constexpr const char *PluginCreateName = "Velmora8PluginCreate";
constexpr const char *PluginDestroyName = "Velmora8PluginDestroy";
constexpr const char *FindResourceName = "Velmora8FindResource";
constexpr const char *PluginExtension = ".velp8";

namespace
{
// An address inside the library that includes this header: the Module argument of LoadGlyph.
inline void *ThisModule()
{
    static const char Anchor = 0;
    return const_cast<char *>(&Anchor);
}
} // namespace

// A counted interface reference for plug-in code: releases what it holds; Place() gives a result place.
template <class T> class TComPtr
{
public:
    TComPtr() = default;
    TComPtr(T *Object) : FObject(Object)
    {
        if (FObject)
            FObject->AddRef();
    }
    TComPtr(const TComPtr &Other) : TComPtr(Other.FObject) {}
    TComPtr(TComPtr &&Other) noexcept : FObject(Other.FObject) { Other.FObject = nullptr; }
    ~TComPtr() { Reset(); }
    TComPtr &operator=(TComPtr Other) noexcept
    {
        T *old = FObject;
        FObject = Other.FObject;
        Other.FObject = old;
        return *this;
    }
    // Takes over a reference that was already counted for the caller.
    static TComPtr Attach(T *Object)
    {
        TComPtr result;
        result.FObject = Object;
        return result;
    }
    void Reset()
    {
        if (FObject) {
            T *old = FObject;
            FObject = nullptr;
            old->Release();
        }
    }
    T **Place()
    {
        Reset();
        return &FObject;
    }
    T *Get() const { return FObject; }
    T *operator->() const { return FObject; }
    explicit operator bool() const { return FObject != nullptr; }
    // The object's interface I through QueryInterface; empty when it has none.
    template <class I> TComPtr<I> Query(const TGUID &IID) const
    {
        void *obj = nullptr;
        if (FObject && FObject->QueryInterface(IID, &obj) == S_OK && obj)
            return TComPtr<I>::Attach(static_cast<I *>(obj));
        return {};
    }

private:
    T *FObject = nullptr;
};

} // namespace PluginAPI
