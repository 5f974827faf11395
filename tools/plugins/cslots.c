/* A plug-in in plain C that checks the method tables of the host from the other side: it calls the host object
   and every service by slot position through PluginAPI_C.h and reports each result as a line through NotifyHost
   ("host state=1", "query x=1.5 ...", ...), so that a test compares the lines with known answers. Without the
   services (a bare plug-in manager) it reports "no services". */
#include "PluginAPI_C.h"

#include <stdio.h>

/* The plug-in's identity: returned by GetID, used as the owner of its settings and compared with
   the first entry of the host's plug-in list. */
static const TGUID CSlotsId = {0xC510757C, 0x0C0C, 0x4C4C, {0x8C, 0x10, 0x75, 0x10, 0x75, 0x10, 0x75, 0x01}};

/* One object with three interfaces. Each of the first three members holds its own table pointer,
   and the member's address is the interface pointer given to the host. Refs is shared by Plugin
   and Start; Handler keeps no count. Host is borrowed: no reference is taken on it. */
typedef struct TCPlugin {
    IPlugin Plugin;
    IPluginStart Start;
    IGlobalEventHandler Handler;
    int32_t Refs;
    IPluginHost *Host;
} TCPlugin;

/* The only instance, set by Velmora8PluginCreate before the host can call any method. The methods
   use it instead of This, because This points to a different member for each interface. */
static TCPlugin *Self;

/* ---- reporting ---- */

static void SayText(const char16_t *Text)
{
    /* The string belongs to this function: it is freed as soon as the call returns, so the host
       may use it only during the call. */
    BSTR text = SysAllocString(Text);
    Self->Host->lpVtbl->NotifyHost(Self->Host, text);
    SysFreeString(text);
}

/* Widens byte by byte, which is right for ASCII only; Cyrillic results are therefore reported as
   comparisons, not as text. Longer lines are cut at 511 characters to leave room for the closing
   zero. */
static void Say(const char *Ascii)
{
    char16_t wide[512];
    size_t i = 0;
    for (; Ascii[i] && i < 511; ++i)
        wide[i] = (unsigned char)Ascii[i];
    wide[i] = 0;
    SayText(wide);
}

/* Comparing the lengths first also finds texts that differ after an embedded zero. A NULL BSTR has
   length 0 and equals an empty text; the n == 0 test keeps memcmp away from that NULL. Lengths are
   in 16-bit units, hence n * 2 bytes. */
static int SameText(BSTR A, const char16_t *B)
{
    uint32_t n = StrLen16(B);
    return SysStringLen(A) == n && (n == 0 || memcmp(A, B, n * 2) == 0);
}

/* ---- IPlugin, IPluginStart, IGlobalEventHandler (one object, three tables) ---- */

static int32_t QueryAny(TCPlugin *P, const TGUID *IID, void **Obj)
{
    *Obj = NULL;
    /* IUnknown gives the Plugin pointer whichever interface was asked, as COM requires for
       comparing identities. The event handler is not offered here, since the host receives it
       through RegisterEventEx. */
    if (GuidEquals(IID, &IID_IUnknown) || GuidEquals(IID, &IID_IPlugin))
        *Obj = &P->Plugin;
    else if (GuidEquals(IID, &IID_IPluginStart))
        *Obj = &P->Start;
    if (!*Obj)
        return PLUGINAPI_E_NOINTERFACE;
    /* The caller receives a counted reference and has to release it. */
    ++P->Refs;
    return PLUGINAPI_S_OK;
}

static int32_t PluginQuery(IPlugin *This, const TGUID *IID, void **Obj)
{
    (void)This;
    return QueryAny(Self, IID, Obj);
}
static int32_t PluginAddRef(IPlugin *This)
{
    (void)This;
    return ++Self->Refs;
}
/* Only counts. The object is static, so nothing is freed when the count reaches zero. */
static int32_t PluginRelease(IPlugin *This)
{
    (void)This;
    return --Self->Refs;
}
static void PluginGetID(IPlugin *This, TGUID *Result)
{
    (void)This;
    *Result = CSlotsId;
}
/* Result is replaced, not just filled: the old string is freed first, so the caller must pass NULL
   or a valid BSTR, not an uninitialised variable. */
static void PluginGetName(IPlugin *This, BSTR *Result)
{
    (void)This;
    SysFreeString(*Result);
    *Result = SysAllocString(u"Плагин на C");
}
static void PluginGetText2(IPlugin *This, BSTR *Result)
{
    (void)This;
    SysFreeString(*Result);
    *Result = SysAllocString(u"slots");
}
static void PluginGetText3(IPlugin *This, BSTR *Result)
{
    (void)This;
    /* Returns NULL, the BSTR form of an empty text, so the host also meets a string result without
       a buffer. */
    SysFreeString(*Result);
    *Result = NULL;
}

static int32_t StartQuery(IPluginStart *This, const TGUID *IID, void **Obj)
{
    (void)This;
    return QueryAny(Self, IID, Obj);
}
static int32_t StartAddRef(IPluginStart *This)
{
    (void)This;
    return ++Self->Refs;
}
static int32_t StartRelease(IPluginStart *This)
{
    (void)This;
    return --Self->Refs;
}

static int32_t HandlerQuery(IGlobalEventHandler *This, const TGUID *IID, void **Obj)
{
    (void)This;
    (void)IID;
    *Obj = NULL;
    return PLUGINAPI_E_NOINTERFACE;
}
/* A constant count: the handler lives as long as the static object, so its references need no
   tracking. */
static int32_t HandlerAddRef(IGlobalEventHandler *This)
{
    (void)This;
    return 1;
}
static int32_t HandlerRelease(IGlobalEventHandler *This)
{
    (void)This;
    return 1;
}
/* Called by the host for the event registered in CheckHost. The line tells only whether each
   pointer is set, because addresses would differ from run to run and could not be compared with
   known answers. */
static void HandlerOnEvent(IGlobalEventHandler *This, BSTR Name, void *Reserved, void *Param1, void *Param2)
{
    char line[160];
    (void)This;
    snprintf(line, sizeof line, "c-event name=%d reserved=%s p1=%s p2=%s", SameText(Name, u"c-event"),
             Reserved ? "set" : "null", Param1 ? "set" : "null", Param2 ? "set" : "null");
    Say(line);
}

/* ---- the checks ---- */

static void CheckHost(IPluginHost *Host)
{
    char line[256];
    BSTR value = NULL;
    BSTR name;
    BSTR text;
    BSTR read = NULL;
    void *list = NULL;
    int32_t found;

    snprintf(line, sizeof line, "host state=%d application=%s", Host->lpVtbl->GetHostState(Host),
             Host->lpVtbl->GetApplication(Host) ? "set" : "null");
    Say(line);
    (void)Host->lpVtbl->GetAppHandle(Host);
    /* Called without a result to report; a wrong table position would show as a crash or as wrong
       lines later. */
    Host->lpVtbl->ProcessMessages(Host);

    /* The blanks around the name and its mixed case are deliberate input for the host's lookup.
       The line carries the value's length, not the path itself. */
    name = SysAllocString(u"  CONST:Catalog-App-Path ");
    found = Host->lpVtbl->GetHostValue(Host, name, &value);
    SysFreeString(name);
    snprintf(line, sizeof line, "host value found=%d length=%u", found, SysStringLen(value));
    Say(line);
    SysFreeString(value);
    /* Cleared because the next call takes the same variable as its result place, and the line
       after it reports whether it is still NULL. */
    value = NULL;
    name = SysAllocString(u"const:nothing");
    found = Host->lpVtbl->GetHostValue(Host, name, &value);
    SysFreeString(name);
    snprintf(line, sizeof line, "host unknown value found=%d null=%d", found, value == NULL);
    Say(line);

    /* A Cyrillic text with a surrogate pair (U+1D11E) through the settings, the id going by value. */
    name = SysAllocString(u"Имя");
    text = SysAllocString(u"значение \U0001D11E");
    Host->lpVtbl->WriteSetting(Host, CSlotsId, name, text);
    /* The text is 11 units long, as the last character takes two, so SameText compares 22 bytes. A
       host that cuts or converts the pair gives same=0. */
    Host->lpVtbl->ReadSetting(Host, &read, CSlotsId, name, NULL);
    snprintf(line, sizeof line, "host setting same=%d", SameText(read, u"значение \U0001D11E"));
    Say(line);
    SysFreeString(read);
    SysFreeString(name);
    SysFreeString(text);

    name = SysAllocString(u"c-event");
    text = SysAllocString(u"Текст1");
    /* Passes the address of the Handler member, so the host calls HandlerOnEvent directly. Both
       strings are freed right after, so the host can't go on using these pointers. */
    Host->lpVtbl->RegisterEventEx(Host, name, text, NULL, &Self->Handler);
    SysFreeString(name);
    SysFreeString(text);

    if (Host->lpVtbl->QueryInterface(Host, &IID_IPluginList, &list) == PLUGINAPI_S_OK && list) {
        IPluginList *plugins = (IPluginList *)list;
        IPlugin *first = NULL;
        TGUID id;
        int32_t count = plugins->lpVtbl->GetPluginCount(plugins);
        plugins->lpVtbl->GetPluginByIndex(plugins, &first, 0);
        /* Cleared so that the comparison below reads defined bytes even if the list returns no
           first plug-in. */
        memset(&id, 0, sizeof id);
        if (first) {
            first->lpVtbl->GetID(first, &id);
            /* Gives back the reference received from GetPluginByIndex; the list itself is released
               below in the same way. */
            first->lpVtbl->Release(first);
        }
        snprintf(line, sizeof line, "host list count=%d first-is-me=%d", count, GuidEquals(&id, &CSlotsId));
        Say(line);
        plugins->lpVtbl->Release(plugins);
    }
}

/* Returns a reference that the caller must release, or NULL when the host does not offer the
   service. */
static void *Service(IPluginHost *Host, const TGUID *IID)
{
    void *obj = NULL;
    if (Host->lpVtbl->QueryInterface(Host, IID, &obj) != PLUGINAPI_S_OK)
        return NULL;
    return obj;
}

static void CheckQueries(IDBQueryProvider *Provider)
{
    char line[256];
    IDBQuery *q = NULL;
    /* Needs no table, so the answers don't depend on the catalog: x is 1.5, n is 7, s is 'abc',
       and p is the 42 bound below. Each column has its own value, so a mixed-up getter shows in
       the line. */
    BSTR sql = SysAllocString(u"select 1.5 as x, 7 as n, 'abc' as s, :p as p");
    BSTR x = SysAllocString(u"x");
    BSTR n = SysAllocString(u"n");
    BSTR s = SysAllocString(u"s");
    BSTR p = SysAllocString(u"p");
    BSTR none = SysAllocString(u"nothing");
    BSTR text = NULL;
    int32_t eof;
    double fx;
    int32_t in, ip, index, r19, r21, empty;

    Provider->lpVtbl->CreateQuery(Provider, &q);
    q->lpVtbl->SetSQL(q, sql);
    q->lpVtbl->ParamInteger(q, p, 42);
    q->lpVtbl->Execute(q);
    eof = q->lpVtbl->Eof(q);
    fx = q->lpVtbl->FieldAsFloat(q, x);
    in = q->lpVtbl->FieldAsInteger(q, n);
    q->lpVtbl->FieldAsString(q, &text, s);
    /* Looks up the position first and reads by it, so the two index methods are checked against
       each other whatever number counting starts from. */
    index = q->lpVtbl->FieldIndex(q, p);
    ip = q->lpVtbl->FieldAsIntegerByIndex(q, index);
    /* The reserved slots are called as well: they take up places in the table, and a table shifted
       by one would give wrong results here or in the neighbouring methods. */
    r19 = q->lpVtbl->Reserved19(q, 1, 2);
    r21 = q->lpVtbl->Reserved21(q, 5, NULL);
    /* Asks about a column the query does not have. */
    empty = q->lpVtbl->FieldIsEmpty(q, none);
    snprintf(line, sizeof line, "query eof=%d x=%.2f n=%d s=%d p=%d index=%d r19=%d r21=%d empty=%d", eof, fx, in,
             SameText(text, u"abc"), ip, index, r19, r21, empty);
    Say(line);
    /* The query goes back through its provider, not through Release. The address is passed so that
       the provider can clear the pointer, which the next line reports. */
    Provider->lpVtbl->ReleaseQuery(Provider, &q);
    snprintf(line, sizeof line, "query released=%d", q == NULL);
    Say(line);
    SysFreeString(text);
    SysFreeString(sql);
    SysFreeString(x);
    SysFreeString(n);
    SysFreeString(s);
    SysFreeString(p);
    SysFreeString(none);
}

static void CheckSheets(IXLSReadWriteProvider *Provider)
{
    char line[256];
    IXLSReadWrite *w = NULL;
    BSTR text = SysAllocString(u"текст");
    BSTR read = NULL;
    Provider->lpVtbl->CreateWriter(Provider, &w);
    /* The two cell numbers differ, so arguments taken in the wrong order show up in the reported
       column and row. */
    w->lpVtbl->SetCellText(w, 2, 5, text);
    w->lpVtbl->GetCellText(w, &read, 2, 5);
    /* C leaves the order of these calls open, so only calls that don't affect one another may
       stand in one argument list. */
    snprintf(line, sizeof line, "sheet col=%d row=%d same=%d max=%d r1=%d r2=%d rows=%d", w->lpVtbl->LastCol(w),
             w->lpVtbl->LastRow(w), SameText(read, u"текст"), w->lpVtbl->MaxColumnIndex(w), w->lpVtbl->Reserved1(w),
             w->lpVtbl->Reserved2(w, 9), w->lpVtbl->RowCount(w));
    Say(line);
    Provider->lpVtbl->ReleaseObject(Provider, &w);
    snprintf(line, sizeof line, "sheet released=%d", w == NULL);
    Say(line);
    SysFreeString(text);
    SysFreeString(read);
}

static void CheckForms(IPluginFormProvider *Provider)
{
    char line[256];
    IPluginForm *form = NULL;
    IObjectRef *button = NULL;
    BSTR name = SysAllocString(u"CForm");
    BSTR cls = SysAllocString(u"TvelpButton");
    BSTR caption = SysAllocString(u"Caption");
    BSTR enabled = SysAllocString(u"Enabled");
    BSTR value = SysAllocString(u"Кнопка");
    BSTR read = NULL;
    /* Read before and after creating the form and once more after its release, so the lines show
       how the counter moves. */
    int32_t before = Provider->lpVtbl->GetLastIndex(Provider);
    int32_t top, count, same, on, r21, r22, r23, after;

    Provider->lpVtbl->CreateForm(Provider, &form, name);
    form->lpVtbl->SetTop(form, 120);
    top = form->lpVtbl->GetTop(form);
    form->lpVtbl->CreateControl(form, &button, cls, 0);
    /* Writes a property by name and reads it back, which checks both the property name and the
       Cyrillic value on their way through the host. */
    button->lpVtbl->SetPropText(button, caption, value);
    button->lpVtbl->GetPropText(button, &read, caption);
    same = SameText(read, u"Кнопка");
    /* Sets the value to 0, so the reported 0 shows that the setter reached the control, provided
       that controls start enabled. */
    button->lpVtbl->SetPropBoolean(button, enabled, 0);
    on = button->lpVtbl->GetPropBoolean(button, enabled);
    count = form->lpVtbl->GetControlCount(form);
    r21 = form->lpVtbl->Reserved21(form, 3, 4);
    r22 = form->lpVtbl->Reserved22(form, 5);
    r23 = form->lpVtbl->Reserved23(form, 6);
    after = Provider->lpVtbl->GetLastIndex(Provider);
    snprintf(line, sizeof line, "form before=%d after=%d top=%d caption=%d enabled=%d controls=%d r=%d,%d,%d", before,
             after, top, same, on, count, r21, r22, r23);
    Say(line);
    /* Deleted while the form still exists; the count is read again before ReleaseForm, after which
       the form pointer must not be used. */
    form->lpVtbl->DeleteControl(form, &button);
    count = form->lpVtbl->GetControlCount(form);
    Provider->lpVtbl->ReleaseForm(Provider, &form);
    snprintf(line, sizeof line, "form deleted=%d controls=%d released=%d last=%d", button == NULL, count, form == NULL,
             Provider->lpVtbl->GetLastIndex(Provider));
    Say(line);
    SysFreeString(read);
    SysFreeString(name);
    SysFreeString(cls);
    SysFreeString(caption);
    SysFreeString(enabled);
    SysFreeString(value);
}

static void CheckMenus(IMenuProvider *Menus, ITabbedMenuProvider *Tabs)
{
    char line[256];
    IPluginMenuItem *service = NULL;
    IPluginMenuItem *item = NULL;
    IPluginTabToolbar *toolbar = NULL;
    IPluginToolbarButton *button = NULL;
    BSTR caption = SysAllocString(u"Пункт на C");
    BSTR read = NULL;
    int32_t enabled, checked, width, visible;

    Menus->lpVtbl->GetServiceMenu(Menus, &service);
    Menus->lpVtbl->AddItem(Menus, &item, service);
    item->lpVtbl->SetCaption(item, caption);
    item->lpVtbl->GetCaption(item, &read);
    /* Read without setting it first, so the line shows the state a new item starts with. */
    enabled = item->lpVtbl->GetEnabled(item);
    item->lpVtbl->SetChecked(item, 1);
    checked = item->lpVtbl->GetChecked(item);
    /* Everything to report is copied into local variables before this call, because the item can't
       be asked afterwards. read is a separate string and stays valid. */
    Menus->lpVtbl->RemoveItem(Menus, &item);
    snprintf(line, sizeof line, "menu caption=%d enabled=%d checked=%d removed=%d", SameText(read, u"Пункт на C"),
             enabled, checked, item == NULL);
    Say(line);

    /* The same round for the toolbar: add a button, set a width, read it back, remove the button. */
    Tabs->lpVtbl->GetToolbar(Tabs, &toolbar);
    Tabs->lpVtbl->AddButton(Tabs, &button, toolbar);
    button->lpVtbl->SetWidth(button, 77);
    width = button->lpVtbl->GetWidth(button);
    visible = toolbar->lpVtbl->GetVisible(toolbar);
    Tabs->lpVtbl->RemoveButton(Tabs, &button);
    snprintf(line, sizeof line, "toolbar width=%d visible=%d removed=%d", width, visible, button == NULL);
    Say(line);
    SysFreeString(caption);
    SysFreeString(read);
}

/* Runs all the checks in a fixed order, so a test can compare the lines in sequence. The host
   checks come first because they need no service. */
static void StartStart(IPluginStart *This)
{
    IPluginHost *host = Self->Host;
    IDBQueryProvider *queries;
    IXLSReadWriteProvider *sheets;
    IPluginFormProvider *forms;
    IMenuProvider *menus;
    ITabbedMenuProvider *tabs;
    (void)This;

    CheckHost(host);
    /* The query service decides for the rest: without it the host counts as a bare plug-in manager
       and nothing more is tried. Each later service is optional and is skipped silently. */
    queries = (IDBQueryProvider *)Service(host, &IID_IDBQueryProvider);
    if (!queries) {
        Say("no services");
        return;
    }
    CheckQueries(queries);
    queries->lpVtbl->Release(queries);
    if ((sheets = (IXLSReadWriteProvider *)Service(host, &IID_IXLSReadWriteProvider))) {
        CheckSheets(sheets);
        sheets->lpVtbl->Release(sheets);
    }
    if ((forms = (IPluginFormProvider *)Service(host, &IID_IPluginFormProvider))) {
        CheckForms(forms);
        forms->lpVtbl->Release(forms);
    }
    /* CheckMenus needs both services, so both are fetched before it runs. They are released
       separately, since one may be present without the other. */
    menus = (IMenuProvider *)Service(host, &IID_IMenuProvider);
    tabs = (ITabbedMenuProvider *)Service(host, &IID_ITabbedMenuProvider);
    if (menus && tabs)
        CheckMenus(menus, tabs);
    if (menus)
        menus->lpVtbl->Release(menus);
    if (tabs)
        tabs->lpVtbl->Release(tabs);
    /* The last line of a full run; if it is missing, the checks stopped on the way. */
    Say("done");
}

/* The entries are matched by position, so their order must follow the table in PluginAPI_C.h.
   Swapping two functions of the same type, such as PluginGetText2 and PluginGetText3, would still
   compile. */
static const IPluginVtbl PluginTable = {PluginQuery,   PluginAddRef,   PluginRelease, PluginGetID,
                                        PluginGetName, PluginGetText2, PluginGetText3};
static const IPluginStartVtbl StartTable = {StartQuery, StartAddRef, StartRelease, StartStart};
static const IGlobalEventHandlerVtbl HandlerTable = {HandlerQuery, HandlerAddRef, HandlerRelease, HandlerOnEvent};

/* Static storage: the object outlives every pointer the host holds while the library is loaded. */
static TCPlugin Plugin;

/* The entry point the host calls. The tables and Self are set before the pointer is handed out, as
   the host may call methods at once. Refs starts at 1 for the reference given through Place. A
   second call sets up the same object again and does not create another. */
PLUGINAPI_C_EXPORT void Velmora8PluginCreate(IPlugin **Place, IPluginHost *Host)
{
    Self = &Plugin;
    Plugin.Plugin.lpVtbl = &PluginTable;
    Plugin.Start.lpVtbl = &StartTable;
    Plugin.Handler.lpVtbl = &HandlerTable;
    Plugin.Refs = 1;
    Plugin.Host = Host;
    *Place = &Plugin.Plugin;
}
