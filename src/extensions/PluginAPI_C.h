/* The plug-in binary interface of PluginAPI.h for plain C (C11): the same method tables as structs of function
   pointers, each taking the interface pointer first, with the same ids, BSTR helpers and entry points. The rules
   (result places, booleans, texts, references, errors, threads) are those written at the top of PluginAPI.h. */
#ifndef PLUGINAPI_C_H
#define PLUGINAPI_C_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Puts the marked function in the shared library's dynamic symbol table even when the plug-in is
   built with -fvisibility=hidden, so that it can still be looked up by name. */
#define PLUGINAPI_C_EXPORT __attribute__((visibility("default")))

/* The members take 4 + 2 + 2 + 8 = 16 bytes and leave no padding between them. GuidEquals relies
   on that, and so do WriteSetting and ReadSetting of IPluginHost, which pass the struct by value. */
typedef struct TGUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} TGUID;

/* Points at the first UTF-16 unit, 4 bytes after the start of the allocated block. A plain
   char16_t array has the same C type but no length in front of it, so it must not be given to
   SysStringLen or SysFreeString. */
typedef char16_t *BSTR;

#define PLUGINAPI_S_OK 0
/* The cast makes the code a negative int32_t (-2147467262), so it compares equal to what
   QueryInterface returns in its signed result. */
#define PLUGINAPI_E_NOINTERFACE ((int32_t)0x80004002u)
/* True has all bits set, while a C comparison yields 1. Test a received boolean against 0, and
   turn a C condition into one of these two values before handing it over. */
#define PLUGINAPI_TRUE (-1)
#define PLUGINAPI_FALSE 0

/* Comparing raw bytes is enough because TGUID has no padding that could differ between equal ids.
   Both pointers must be valid; null is not checked. */
static inline int GuidEquals(const TGUID *A, const TGUID *B)
{
    return memcmp(A, B, sizeof(TGUID)) == 0;
}

/* ---- BSTR: a 32-bit byte length, the UTF-16 units, a 0 unit; on the C heap ---- */

static inline BSTR SysAllocStringLen(const char16_t *Text, uint32_t Length)
{
    /* The result points behind the length prefix, so it is released with SysFreeString and not
       with free. It is null when Length is too large or memory runs out. */
    unsigned char *block;
    uint32_t prefix;
    char16_t *text;
    /* The limit is 2147483643 units. At that length the text takes 4294967286 bytes and the whole
       block 4294967292, so both the prefix and the block size still fit in 32 bits, even where
       size_t is that narrow. */
    if (Length > (UINT32_MAX - 8) / 2)
        return NULL;
    /* Prefix, text and closing unit: a text of 3 units takes 4 + 6 + 2 = 12 bytes. The cast to
       size_t comes before the multiplication, so the product is computed in the wider type. */
    block = (unsigned char *)malloc(4 + (size_t)Length * 2 + 2);
    if (!block)
        return NULL;
    /* The prefix counts bytes, not units, and leaves out the closing 0: a text of 3 units stores
       6. */
    prefix = Length * 2;
    memcpy(block, &prefix, 4);
    text = (char16_t *)(block + 4);
    /* Exactly Length units are copied, zeros among them included, so Text must have that many to
       read. With a null Text the caller gets a zeroed buffer of the wanted length to fill in. */
    if (Text)
        memcpy(text, Text, (size_t)Length * 2);
    else
        memset(text, 0, (size_t)Length * 2);
    /* Lets the text be read as an ordinary 0-terminated string too. For a length of 0 this is the
       only unit in the block. */
    text[Length] = 0;
    return text;
}

/* Counts units up to the first 0, so a character outside the basic plane counts as 2 and a null
   pointer gives 0. For a BSTR that may hold zeros inside, SysStringLen gives the full length and
   this does not. */
static inline uint32_t StrLen16(const char16_t *Text)
{
    uint32_t n = 0;
    if (Text)
        while (Text[n])
            ++n;
    return n;
}

/* Null stays null, but an empty text becomes a real 6-byte block with a prefix of 0, which has to
   be freed like any other. The text ends at its first 0 unit; to keep zeros inside it, call
   SysAllocStringLen with the length. */
static inline BSTR SysAllocString(const char16_t *Text)
{
    return Text ? SysAllocStringLen(Text, StrLen16(Text)) : NULL;
}

/* Steps back over the prefix to the address malloc returned. The text must therefore come from the
   two allocating helpers or from code that uses the same layout and the same C heap. Null is
   ignored. */
static inline void SysFreeString(BSTR Text)
{
    if (Text)
        free((unsigned char *)Text - 4);
}

/* Reads the stored byte count instead of scanning, so zeros inside the text are counted: a prefix
   of 6 gives 3 units. Null counts as empty. The parameter type accepts any char16_t pointer, but
   only a BSTR has the 4 bytes read here. */
static inline uint32_t SysStringLen(const char16_t *Text)
{
    uint32_t prefix;
    if (!Text)
        return 0;
    memcpy(&prefix, (const unsigned char *)Text - 4, 4);
    return prefix / 2;
}

/* ---- ids ---- */

static const TGUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/* The ids are static, so each source file that includes this header has its own copies. Compare
   them by content with GuidEquals; the addresses differ between files and between the program and
   a plug-in. */
static const TGUID IID_IPlugin = {0x85C4312C, 0xA669, 0x4EA2, {0x8E, 0x50, 0xFC, 0x08, 0x25, 0x94, 0x5D, 0x38}};
static const TGUID IID_INotifyEvent = {0xAC5DF3F7, 0x66E9, 0x432E, {0x8C, 0x04, 0xA4, 0x6C, 0x6D, 0x7C, 0xDA, 0xAE}};
static const TGUID IID_IPluginStart = {0x0A8C20FD, 0x5421, 0x497F, {0x93, 0x5E, 0x5C, 0x8D, 0xCE, 0x99, 0x0E, 0x9B}};
static const TGUID IID_IPluginSettings = {0xCAC1F7A2, 0x17E5, 0x473F, {0x82, 0xBF, 0xD4, 0xD0, 0xB3, 0x8F, 0x49, 0x7C}};
static const TGUID IID_IPluginShutdown = {0xABAA7300, 0xE264, 0x4940, {0xB5, 0x53, 0xAD, 0xB0, 0x36, 0xAB, 0x71, 0xF5}};
static const TGUID IID_IPluginHost = {0xAFBCF52C, 0x51D6, 0x4DD8, {0x80, 0x6D, 0x93, 0xFD, 0x9A, 0x46, 0x4C, 0xB0}};
static const TGUID IID_IPluginList = {0x7138DE5C, 0x1763, 0x4E39, {0xAF, 0x3E, 0x2B, 0x54, 0x52, 0x08, 0x96, 0xA7}};
static const TGUID IID_IProviderRegistry = {
    0x799F9F9F, 0x9030, 0x43B1, {0xB1, 0x84, 0x09, 0x50, 0x96, 0x2B, 0x09, 0xA5}};
static const TGUID IID_IMenuProvider = {0xB6230B76, 0x63F1, 0x45F6, {0x8E, 0x49, 0x92, 0xFE, 0xED, 0x7E, 0x7C, 0x84}};
static const TGUID IID_IPluginMenuItem = {0x8F7B4C7C, 0x42E5, 0x468F, {0xBB, 0xD5, 0xF2, 0x5B, 0xD8, 0xB9, 0x71, 0x1E}};
static const TGUID IID_ITabbedMenuProvider = {
    0x93B6B8BE, 0xACC8, 0x4278, {0x9D, 0xE2, 0xBE, 0xE4, 0x74, 0x98, 0x44, 0x47}};
static const TGUID IID_IPluginTabToolbar = {
    0x1B0FA402, 0x9C4E, 0x4F1B, {0xAD, 0x07, 0x67, 0xB2, 0x58, 0x08, 0xFF, 0xE8}};
static const TGUID IID_IPluginToolbarButton = {
    0xC9CF8B32, 0x0980, 0x466A, {0x9E, 0x86, 0xCF, 0xFF, 0x54, 0xC3, 0xD3, 0xF7}};
static const TGUID IID_IDBQueryProvider = {
    0xCF6E91D9, 0x8948, 0x4D7E, {0x85, 0xAD, 0x5E, 0x31, 0x71, 0x57, 0x73, 0x7C}};
static const TGUID IID_IDBQuery = {0x5FDD101C, 0x38DE, 0x43D6, {0x8A, 0x9F, 0x55, 0x68, 0xB1, 0x41, 0xF2, 0x8D}};
static const TGUID IID_IXLSReadWriteProvider = {
    0x8F4558F6, 0x401C, 0x4BE5, {0x8D, 0x93, 0x17, 0xE9, 0xF5, 0x77, 0xEA, 0x49}};
static const TGUID IID_IXLSReadWrite = {0xE02B4797, 0x1FD9, 0x4561, {0xBC, 0x41, 0x67, 0xB3, 0x2A, 0xF8, 0x8E, 0x4A}};
static const TGUID IID_IPluginFormProvider = {
    0x915451B9, 0xE78E, 0x4226, {0x9D, 0x0A, 0x11, 0xD5, 0x70, 0xF7, 0xDA, 0x35}};
static const TGUID IID_IPluginForm = {0xA08EEFBC, 0xED22, 0x4C19, {0xA9, 0x5A, 0xD8, 0x15, 0x13, 0x0B, 0xD3, 0x75}};
static const TGUID IID_IObjectRef = {0x2F86BE5C, 0x21F7, 0x425B, {0xAF, 0x78, 0x0C, 0xBA, 0xFC, 0xFF, 0x3C, 0x2A}};
static const TGUID IID_IPluginControl = {0x3DC38CE6, 0x74FD, 0x4CA8, {0x84, 0x9C, 0x61, 0xA5, 0xFA, 0x4E, 0x7E, 0x02}};
static const TGUID IID_IObjectAccess = {0x3FEEC8E1, 0xE400, 0x4A24, {0xBC, 0xAC, 0x1F, 0x01, 0x47, 0x64, 0x39, 0xB1}};

/* ---- method tables ---- */

/* Every interface: a pointer to its table; the table starts with the three IUnknown slots. */
#define PLUGINAPI_UNKNOWN_SLOTS(T)                                                                                     \
    int32_t (*QueryInterface)(T * This, const TGUID *IID, void **Obj);                                                 \
    int32_t (*AddRef)(T * This);                                                                                       \
    int32_t (*Release)(T * This);

/* Declares the object type and its table type by name, so IPlugin gets IPluginVtbl. The object is
   just a pointer to its table: an implementation puts lpVtbl first in its own struct and casts
   This back to reach its data. A call names the object twice, as in p->lpVtbl->GetName(p, &text). */
#define PLUGINAPI_INTERFACE(T)                                                                                         \
    typedef struct T T;                                                                                                \
    typedef struct T##Vtbl T##Vtbl;                                                                                    \
    struct T {                                                                                                         \
        const T##Vtbl *lpVtbl;                                                                                         \
    };

/* All the names are declared before the first table because tables refer to types whose own tables
   come later, such as IDBQueryProviderVtbl to IDBQuery. A new interface needs its line here ahead
   of its struct. */
PLUGINAPI_INTERFACE(IUnknown)
PLUGINAPI_INTERFACE(IPlugin)
PLUGINAPI_INTERFACE(INotifyEvent)
PLUGINAPI_INTERFACE(IPluginStart)
PLUGINAPI_INTERFACE(IPluginSettings)
PLUGINAPI_INTERFACE(IPluginShutdown)
PLUGINAPI_INTERFACE(IGlobalEventHandler)
PLUGINAPI_INTERFACE(IPluginHost)
PLUGINAPI_INTERFACE(IPluginList)
PLUGINAPI_INTERFACE(IProviderRegistry)
PLUGINAPI_INTERFACE(IObjectAccess)
PLUGINAPI_INTERFACE(IMenuProvider)
PLUGINAPI_INTERFACE(IPluginMenuItem)
PLUGINAPI_INTERFACE(ITabbedMenuProvider)
PLUGINAPI_INTERFACE(IPluginTabToolbar)
PLUGINAPI_INTERFACE(IPluginToolbarButton)
PLUGINAPI_INTERFACE(IDBQueryProvider)
PLUGINAPI_INTERFACE(IDBQuery)
PLUGINAPI_INTERFACE(IXLSReadWriteProvider)
PLUGINAPI_INTERFACE(IXLSReadWrite)
PLUGINAPI_INTERFACE(IPluginFormProvider)
PLUGINAPI_INTERFACE(IPluginForm)
PLUGINAPI_INTERFACE(IObjectRef)
PLUGINAPI_INTERFACE(IPluginControl)

struct IUnknownVtbl {
    /* These three slots open every table, which is what lets any interface pointer be used as an
       IUnknown. With 8-byte pointers they fill bytes 0 to 23, so an interface's own first method
       sits at offset 24. Calls go by position, so reordering, inserting or removing a slot breaks
       plug-ins already built. */
    PLUGINAPI_UNKNOWN_SLOTS(IUnknown)
};

/* The id and the texts are written through a Result pointer instead of being returned, so the
   caller must supply a place for each of them. */
struct IPluginVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPlugin)
    void (*GetID)(IPlugin *This, TGUID *Result);
    void (*GetName)(IPlugin *This, BSTR *Result);
    void (*GetInfoText2)(IPlugin *This, BSTR *Result);
    void (*GetInfoText3)(IPlugin *This, BSTR *Result);
};

/* Sender arrives only as an IUnknown. A handler that needs more, such as the control's object
   reference, asks it through QueryInterface with the id of that interface. */
struct INotifyEventVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(INotifyEvent)
    void (*Notify)(INotifyEvent *This, IUnknown *Sender, BSTR EventName);
};

/* Start is not a slot of IPluginVtbl. It belongs to an interface with an id of its own, as
   ShowSettings and Shutdown do, and is asked for with IID_IPluginStart. */
struct IPluginStartVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginStart)
    void (*Start)(IPluginStart *This);
};

struct IPluginSettingsVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginSettings)
    void (*ShowSettings)(IPluginSettings *This);
};

struct IPluginShutdownVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginShutdown)
    void (*Shutdown)(IPluginShutdown *This);
};

/* The only interface here with a table but no IID constant: a handler is handed over as a typed
   pointer, through RegisterEvent or RegisterEventEx. Nothing in the signature tells what Param1
   and Param2 point to, so a handler has to go by Name before it uses them. */
struct IGlobalEventHandlerVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IGlobalEventHandler)
    void (*OnEvent)(IGlobalEventHandler *This, BSTR Name, void *Reserved, void *Param1, void *Param2);
};

struct IPluginHostVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginHost)
    int32_t (*GetHostState)(IPluginHost *This);
    /* An integer as wide as a pointer, so a handle of either kind fits without being cut off. */
    uintptr_t (*GetAppHandle)(IPluginHost *This);
    void *(*GetApplication)(IPluginHost *This);
    void (*ProcessMessages)(IPluginHost *This);
    /* Result comes last here, and the method also returns a number. In ReadSetting and the other
       methods with a Result it directly follows This. */
    int32_t (*GetHostValue)(IPluginHost *This, BSTR Name, BSTR *Result);
    void (*RegisterEvent)(IPluginHost *This, BSTR Name, IGlobalEventHandler *Handler);
    /* ID is passed by value, unlike the id given to QueryInterface or filled in by GetID.
       Declaring it as a pointer on one side would change how the arguments are passed and garble
       the ones after it. */
    void (*WriteSetting)(IPluginHost *This, TGUID ID, BSTR Name, BSTR Value);
    /* Result stands before ID, so the arguments do not line up with those of WriteSetting. */
    void (*ReadSetting)(IPluginHost *This, BSTR *Result, TGUID ID, BSTR Name, BSTR Default);
    void (*NotifyHost)(IPluginHost *This, BSTR Text);
    /* Name, Text1 and Text2 share one type, so the compiler does not notice when they are swapped. */
    void (*RegisterEventEx)(IPluginHost *This, BSTR Name, BSTR Text1, BSTR Text2, IGlobalEventHandler *Handler);
};

struct IPluginListVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginList)
    int32_t (*GetPluginCount)(IPluginList *This);
    void (*GetPluginByIndex)(IPluginList *This, IPlugin **Result, int32_t Index);
};

/* One slot takes any kind of provider because it is typed as IUnknown. What the provider offers
   can only be found out by asking it through QueryInterface. */
struct IProviderRegistryVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IProviderRegistry)
    void (*RegisterProvider)(IProviderRegistry *This, IUnknown *Provider);
};

/* The result is an untyped pointer, not an interface: it gives the caller no table to call
   through, so AddRef and Release cannot be applied to it. */
struct IObjectAccessVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IObjectAccess)
    void *(*GetObject)(IObjectAccess *This);
};

struct IMenuProviderVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IMenuProvider)
    void (*GetFileMenu)(IMenuProvider *This, IPluginMenuItem **Result);
    void (*GetServiceMenu)(IMenuProvider *This, IPluginMenuItem **Result);
    void (*AddItem)(IMenuProvider *This, IPluginMenuItem **Result, IPluginMenuItem *Parent);
    /* Takes the address of the caller's pointer, not the item itself, so that the callee can
       change that variable. RemoveButton, ReleaseQuery, ReleaseObject, ReleaseForm and
       DeleteControl have the same shape. */
    void (*RemoveItem)(IMenuProvider *This, IPluginMenuItem **Place);
};

/* The five getters come first and their setters follow in the same order, so a setter is always
   five slots after its getter. Booleans travel as int32_t. */
struct IPluginMenuItemVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginMenuItem)
    void (*GetCaption)(IPluginMenuItem *This, BSTR *Result);
    int32_t (*GetChecked)(IPluginMenuItem *This);
    int32_t (*GetEnabled)(IPluginMenuItem *This);
    int32_t (*GetVisible)(IPluginMenuItem *This);
    void (*GetHint)(IPluginMenuItem *This, BSTR *Result);
    void (*SetCaption)(IPluginMenuItem *This, BSTR Value);
    void (*SetChecked)(IPluginMenuItem *This, int32_t Value);
    void (*SetEnabled)(IPluginMenuItem *This, int32_t Value);
    void (*SetVisible)(IPluginMenuItem *This, int32_t Value);
    void (*SetHint)(IPluginMenuItem *This, BSTR Value);
    /* The handler is an INotifyEvent, so the click reaches it through its Notify slot. */
    void (*SetOnClick)(IPluginMenuItem *This, INotifyEvent *Handler);
};

struct ITabbedMenuProviderVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(ITabbedMenuProvider)
    void (*GetToolbar)(ITabbedMenuProvider *This, IPluginTabToolbar **Result);
    void (*AddButton)(ITabbedMenuProvider *This, IPluginToolbarButton **Result, IPluginTabToolbar *Toolbar);
    void (*RemoveButton)(ITabbedMenuProvider *This, IPluginToolbarButton **Place);
};

struct IPluginTabToolbarVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginTabToolbar)
    int32_t (*GetEnabled)(IPluginTabToolbar *This);
    int32_t (*GetVisible)(IPluginTabToolbar *This);
    void (*SetEnabled)(IPluginTabToolbar *This, int32_t Value);
    void (*SetVisible)(IPluginTabToolbar *This, int32_t Value);
};

/* Close to IPluginMenuItemVtbl but not interchangeable with it. The second own method is
   GetEnabled here and GetChecked there, so calling through a pointer cast from one to the other
   would run the wrong method. */
struct IPluginToolbarButtonVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginToolbarButton)
    void (*GetCaption)(IPluginToolbarButton *This, BSTR *Result);
    int32_t (*GetEnabled)(IPluginToolbarButton *This);
    int32_t (*GetVisible)(IPluginToolbarButton *This);
    void (*GetHint)(IPluginToolbarButton *This, BSTR *Result);
    int32_t (*GetWidth)(IPluginToolbarButton *This);
    void (*SetCaption)(IPluginToolbarButton *This, BSTR Value);
    void (*SetEnabled)(IPluginToolbarButton *This, int32_t Value);
    void (*SetVisible)(IPluginToolbarButton *This, int32_t Value);
    void (*SetHint)(IPluginToolbarButton *This, BSTR Value);
    void (*SetWidth)(IPluginToolbarButton *This, int32_t Value);
    void (*SetOnClick)(IPluginToolbarButton *This, INotifyEvent *Handler);
    void (*LoadGlyph)(IPluginToolbarButton *This, void *Module, BSTR ResourceName);
};

/* The three create methods all hand out the same IDBQuery type, so a caller cannot tell from the
   pointer which of them made a query. */
struct IDBQueryProviderVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IDBQueryProvider)
    void (*CreateQuery)(IDBQueryProvider *This, IDBQuery **Result);
    void (*CreateExecQuery)(IDBQueryProvider *This, IDBQuery **Result);
    void (*CreateProductQuery)(IDBQueryProvider *This, IDBQuery **Result);
    void (*ReleaseQuery)(IDBQueryProvider *This, IDBQuery **Place);
};

struct IDBQueryVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IDBQuery)
    void (*GetSQL)(IDBQuery *This, BSTR *Result);
    void (*SetSQL)(IDBQuery *This, BSTR Text);
    int32_t (*Eof)(IDBQuery *This);
    /* The number in a reserved name is the position among the interface's own methods, counted
       from 1 after the IUnknown slots. This one is the 4th, hence the 7th pointer of the table. It
       must keep its place, or Eof would be followed by the wrong method and every later call would
       shift by one. */
    int32_t (*Reserved4)(IDBQuery *This);
    void (*FieldAsString)(IDBQuery *This, BSTR *Result, BSTR Name);
    int32_t (*FieldAsInteger)(IDBQuery *This, BSTR Name);
    double (*FieldAsFloat)(IDBQuery *This, BSTR Name);
    void (*ParamString)(IDBQuery *This, BSTR Name, BSTR Value);
    void (*ParamInteger)(IDBQuery *This, BSTR Name, int32_t Value);
    void (*ParamFloat)(IDBQuery *This, BSTR Name, double Value);
    void (*Next)(IDBQuery *This);
    void (*Close)(IDBQuery *This);
    void (*Execute)(IDBQuery *This);
    int32_t (*RecordCount)(IDBQuery *This);
    int32_t (*FieldIndex)(IDBQuery *This, BSTR Name);
    /* The ByIndex methods take a number where the earlier ones take a name. FieldIndex is the slot
       that goes from a name to a number. */
    void (*FieldAsStringByIndex)(IDBQuery *This, BSTR *Result, int32_t Index);
    int32_t (*FieldAsIntegerByIndex)(IDBQuery *This, int32_t Index);
    double (*FieldAsFloatByIndex)(IDBQuery *This, int32_t Index);
    int32_t (*Reserved19)(IDBQuery *This, int32_t A, int32_t B);
    int32_t (*FieldIsEmpty)(IDBQuery *This, BSTR Name);
    int32_t (*Reserved21)(IDBQuery *This, int32_t A, IUnknown *B);
};

struct IXLSReadWriteProviderVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IXLSReadWriteProvider)
    void (*CreateReader)(IXLSReadWriteProvider *This, IXLSReadWrite **Result);
    void (*CreateWriter)(IXLSReadWriteProvider *This, IXLSReadWrite **Result);
    void (*ReleaseObject)(IXLSReadWriteProvider *This, IXLSReadWrite **Place);
};

struct IXLSReadWriteVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IXLSReadWrite)
    int32_t (*Reserved1)(IXLSReadWrite *This);
    int32_t (*Reserved2)(IXLSReadWrite *This, int32_t Value);
    int32_t (*LastCol)(IXLSReadWrite *This);
    int32_t (*LastRow)(IXLSReadWrite *This);
    /* Column comes before row, here and in the two cell methods below. Both are int32_t, so
       swapped arguments still compile. */
    void (*GetCellText)(IXLSReadWrite *This, BSTR *Result, int32_t Col, int32_t Row);
    double (*GetCellFloat)(IXLSReadWrite *This, int32_t Col, int32_t Row);
    void (*SetCellText)(IXLSReadWrite *This, int32_t Col, int32_t Row, BSTR Text);
    void (*Open)(IXLSReadWrite *This, BSTR FileName);
    void (*SaveToFile)(IXLSReadWrite *This, BSTR FileName);
    int32_t (*RowCount)(IXLSReadWrite *This);
    int32_t (*MaxColumnIndex)(IXLSReadWrite *This);
    int32_t (*Reserved12)(IXLSReadWrite *This);
};

struct IPluginFormProviderVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginFormProvider)
    int32_t (*GetLastIndex)(IPluginFormProvider *This);
    void (*GetForm)(IPluginFormProvider *This, IPluginForm **Result, int32_t Index);
    void (*CreateForm)(IPluginFormProvider *This, IPluginForm **Result, BSTR Name);
    void (*ReleaseForm)(IPluginFormProvider *This, IPluginForm **Place);
};

struct IPluginFormVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginForm)
    void (*GetCaption)(IPluginForm *This, BSTR *Result);
    int32_t (*GetEnabled)(IPluginForm *This);
    int32_t (*GetVisible)(IPluginForm *This);
    int32_t (*GetLeft)(IPluginForm *This);
    int32_t (*GetTop)(IPluginForm *This);
    int32_t (*GetWidth)(IPluginForm *This);
    int32_t (*GetHeight)(IPluginForm *This);
    int32_t (*GetControlCount)(IPluginForm *This);
    /* A control is handed out as an IObjectRef, so its properties and methods are reached by name
       and no control class needs a table of its own. */
    void (*GetControl)(IPluginForm *This, IObjectRef **Result, int32_t Index);
    void (*SetCaption)(IPluginForm *This, BSTR Value);
    void (*SetEnabled)(IPluginForm *This, int32_t Value);
    void (*SetVisible)(IPluginForm *This, int32_t Value);
    void (*SetLeft)(IPluginForm *This, int32_t Value);
    void (*SetTop)(IPluginForm *This, int32_t Value);
    void (*SetWidth)(IPluginForm *This, int32_t Value);
    void (*SetHeight)(IPluginForm *This, int32_t Value);
    void (*GetFormObjectRef)(IPluginForm *This, IObjectRef **Result);
    void (*Show)(IPluginForm *This);
    int32_t (*ShowModal)(IPluginForm *This);
    void (*Close)(IPluginForm *This);
    int32_t (*Reserved21)(IPluginForm *This, int32_t A, int32_t B);
    int32_t (*Reserved22)(IPluginForm *This, int32_t A);
    int32_t (*Reserved23)(IPluginForm *This, int32_t A);
    /* The last argument is pointer-sized and still has to be passed, since the signature is part
       of the binary interface. */
    void (*CreateControl)(IPluginForm *This, IObjectRef **Result, BSTR ClassName, intptr_t Ignored);
    void (*DeleteControl)(IPluginForm *This, IObjectRef **Place);
    /* Unlike the settings methods of IPluginHost, this pair takes no plug-in id. */
    void (*ReadSetting)(IPluginForm *This, BSTR *Result, BSTR Name, BSTR Default);
    void (*WriteSetting)(IPluginForm *This, BSTR Name, BSTR Value);
};

/* Properties are read and written by name, and the method chosen fixes the type in which the value
   travels. Numbers and booleans are returned directly, while texts, enum values and object
   references go through Result. */
struct IObjectRefVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IObjectRef)
    void (*GetName)(IObjectRef *This, BSTR *Result);
    void (*GetParent)(IObjectRef *This, IObjectRef **Result);
    void (*GetPropText)(IObjectRef *This, BSTR *Result, BSTR Name);
    int32_t (*GetPropInteger)(IObjectRef *This, BSTR Name);
    int32_t (*GetPropBoolean)(IObjectRef *This, BSTR Name);
    void (*GetPropEnum)(IObjectRef *This, BSTR *Result, BSTR Name);
    void (*SetName)(IObjectRef *This, BSTR Name);
    void (*SetParent)(IObjectRef *This, IObjectRef *Parent);
    void (*SetPropText)(IObjectRef *This, BSTR Name, BSTR Value);
    void (*SetPropInteger)(IObjectRef *This, BSTR Name, int32_t Value);
    void (*SetPropBoolean)(IObjectRef *This, BSTR Name, int32_t Value);
    void (*SetPropEnum)(IObjectRef *This, BSTR Name, BSTR Value);
    void (*GetSelf)(IObjectRef *This, IObjectRef **Result);
    void (*SetOnEvent)(IObjectRef *This, INotifyEvent *Handler);
    void (*CallMethod)(IObjectRef *This, BSTR Name);
    int32_t (*CallFunction)(IObjectRef *This, BSTR Name);
    /* Returns a number, whereas CallMethodTextText takes the same two texts but writes a text
       through Result. */
    int32_t (*CallMethodText)(IObjectRef *This, BSTR Name, BSTR Text);
    void (*CallMethodIndexText)(IObjectRef *This, BSTR *Result, BSTR Name, int32_t Index);
    void (*CallMethodTextText)(IObjectRef *This, BSTR *Result, BSTR Name, BSTR Text);
};

struct IPluginControlVtbl {
    PLUGINAPI_UNKNOWN_SLOTS(IPluginControl)
    void (*GetObjectRef)(IPluginControl *This, IObjectRef **Result);
    void (*SetObjectRef)(IPluginControl *This, IObjectRef *Ref);
};

/* ---- entry points ---- */

typedef void (*TPluginCreate)(IPlugin **Place, IPluginHost *Host);
/* Takes no argument, so the plug-in has to remember for itself what it set up in its create
   function. */
typedef void (*TPluginDestroy)(void);
/* Name is a plain const char16_t pointer, not a BSTR, so an implementation must not count on a
   length prefix in front of it. Data is handed out as const, so the caller may only read it. */
typedef int32_t (*TFindResource)(const char16_t *Name, const void **Data, uint32_t *Size);

#ifdef __cplusplus
}
#endif

#endif /* PLUGINAPI_C_H */
