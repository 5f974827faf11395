// A small plug-in for the host's tests, built several times with another name and id: it writes what happens to it
// (create, start, events, shut-down, destroy, its object freed) as lines to the file named by VELP_TEST_LOG, echoes
// texts through named events and reads and writes settings.
#include "PluginAPI.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace PluginAPI;

#ifndef PROBE_NAME
// The log lines carry the whole text, but GetName shows just its first character. A build may
// define another name, which should begin with an ASCII letter because that one char is widened as
// it is.
#define PROBE_NAME "A"
#endif
#ifndef PROBE_ID
#define PROBE_ID 0xA1
#endif

namespace
{

// Ids of different builds differ in the first field alone: 0xA1 gives 0x7E5700A1. The argument is
// or'ed in, so it has to stay within the low 16 bits to leave the fixed upper half alone.
constexpr TGUID ProbeId(uint32_t Data1)
{
    return {0x7E570000u | Data1, 0x1D2E, 0x4F3A, {0x9B, 0x8C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
}
const TGUID MyId = ProbeId(PROBE_ID);
// The id of the default build, known to each build so that the "settings" event can read what
// probe A stored.
const TGUID IdOfA = ProbeId(0xA1);

void Log(const std::string &Line)
{
    const char *file = std::getenv("VELP_TEST_LOG");
    if (!file || !*file)
        return;
    // Opened for appending and closed again for each line, so several probes loaded side by side
    // can share one log and a line is on its way to the file before the next step runs.
    if (FILE *f = std::fopen(file, "a")) {
        std::fprintf(f, "%s\n", Line.c_str());
        std::fclose(f);
    }
}

// UTF-16 to UTF-8 for the log (unpaired surrogates become U+FFFD).
std::string Utf8(const char16_t *Text)
{
    std::string out;
    const uint32_t n = SysStringLen(Text);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t c = Text[i];
        // A high half followed by a low half is one character, and ++i steps over the low half.
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The test of i + 1 < n keeps a
        // high half at the very end from reading past the text.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        // One to four bytes by size: U+042D is below 0x800 and becomes D0 AD (0xC0 | 0x10, 0x80 |
        // 0x2D).
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        else
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)),
                out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Name()
{
    return PROBE_NAME;
}

// A second handler, registered under a name the probe itself handles first.
class TSecondHandler final : public IGlobalEventHandler
{
public:
    int32_t QueryInterface(const TGUID &, void **Obj) override
    {
        *Obj = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object is a member of TProbe and goes away with it; it must
    // never delete itself.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void OnEvent(BSTR EventName, void *, void *, void *) override { Log("second " + Name() + " " + Utf8(EventName)); }
};

// Counted object that begins with no references; Velmora8PluginCreate adds the first one and hands
// it to the host. It is its own event handler for all the names in Start except the second
// registration of "twice".
class TProbe final : public IPlugin, public IPluginStart, public IPluginShutdown, public IGlobalEventHandler
{
public:
    explicit TProbe(IPluginHost *Host) : FHost(Host) {}
    ~TProbe() { Log("freed " + Name()); }

    int32_t QueryInterface(const TGUID &IID, void **Obj) override
    {
        *Obj = nullptr;
        // Each base has its own address inside the object, so the cast has to name the interface
        // asked for before the pointer turns into void *.
        if (IID == IID_IUnknown || IID == IID_IPlugin)
            *Obj = static_cast<IPlugin *>(this);
        else if (IID == IID_IPluginStart)
            *Obj = static_cast<IPluginStart *>(this);
        else if (IID == IID_IPluginShutdown)
            *Obj = static_cast<IPluginShutdown *>(this);
        if (!*Obj)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    int32_t AddRef() override { return ++FRefs; }
    int32_t Release() override
    {
        // Kept in a local, since the field is gone after delete this.
        const int32_t n = --FRefs;
        if (n == 0)
            delete this;
        return n;
    }

    void GetID(TGUID *Result) override { *Result = MyId; }
    void GetName(BSTR *Result) override
    {
        // The place may already hold a text, which is freed before its pointer is overwritten.
        SysFreeString(*Result);
        const std::u16string name = u"Проба " + std::u16string(1, char16_t(PROBE_NAME[0]));
        *Result = SysAllocStringLen(name.data(), uint32_t(name.size()));
    }
    void GetInfoText2(BSTR *Result) override { SysReAllocStringLen(Result, u"text2", 5); }
    void GetInfoText3(BSTR *Result) override { SysReAllocStringLen(Result, nullptr, 0); }

    void Start() override
    {
        Log("start " + Name());
#ifdef PROBE_THROW_IN_START
        // Thrown before any registration, so this build logs its start but handles no events.
        throw std::runtime_error("start failed");
#endif
        FHost->RegisterEventEx(TOleStr(u"echo"), TOleStr(u"Эхо"), nullptr, this);
        FHost->RegisterEventEx(TOleStr(u"twice"), TOleStr(u"первый"), nullptr, this);
        // Same event name, other handler: the log shows which of the two the host calls, and in
        // which order.
        FHost->RegisterEventEx(TOleStr(u"twice"), TOleStr(u"второй"), nullptr, &FSecond);
        FHost->RegisterEvent(TOleStr(u"settings"), this);
        FHost->RegisterEvent(TOleStr(u"throw"), this);
        FHost->RegisterEvent(TOleStr(u"drop-host"), this);
    }

    void Shutdown() override
    {
        // The reference goes back here, while the object lives on until its last Release.
        Log("shutdown " + Name());
        ReleaseHost();
    }

    // Param1 and Param2 are addresses of text variables.
    void OnEvent(BSTR EventName, void *Reserved, void *Param1, void *Param2) override
    {
        const std::string event = Utf8(EventName);
        // Logged before the branches, so the line is there even when "throw" leaves by an
        // exception.
        Log("event " + Name() + " " + event + (Reserved ? " reserved" : ""));
        BSTR *in = static_cast<BSTR *>(Param1);
        BSTR *out = static_cast<BSTR *>(Param2);
        if (event == "echo") {
            // Back through the result place, and once more through an argument of the host.
            SysReAllocStringLen(out, *in, SysStringLen(*in));
            // After "drop-host" or Shutdown the pointer is null; the echo then goes back through
            // the result place alone.
            if (FHost)
                FHost->NotifyHost(*in);
        } else if (event == "settings") {
            if (!FHost)
                return;
            // Written under the probe's own id but read under A's: in build A both are the same
            // setting, in other builds the read crosses to another plug-in's.
            FHost->WriteSetting(MyId, TOleStr(u"Path"), *in);
            FHost->ReadSetting(out, IdOfA, TOleStr(u"Path"), TOleStr(u"нет"));
        } else if (event == "throw") {
            throw std::runtime_error("event failed");
        } else if (event == "drop-host") {
            ReleaseHost();
        }
    }

private:
    void ReleaseHost()
    {
        if (FHost) {
            // Gives back the one reference taken in Velmora8PluginCreate. Clearing the pointer
            // makes a second call do nothing, as when Shutdown follows "drop-host".
            FHost->Release();
            FHost = nullptr;
        }
    }

    IPluginHost *FHost;
    int32_t FRefs = 0;
    TSecondHandler FSecond;
};

} // namespace

PLUGINAPI_EXPORT void Velmora8PluginCreate(IPlugin **Place, IPluginHost *Host)
{
    Log("create " + Name());
    // The probe keeps the host pointer beyond this call, so it takes a reference of its own;
    // ReleaseHost returns it.
    Host->AddRef();
    auto *probe = new TProbe(Host);
    probe->AddRef();
    *Place = probe;
}

// Frees nothing: the probe goes with its last reference, and the log shows whether "freed" came
// before or after this line.
PLUGINAPI_EXPORT void Velmora8PluginDestroy()
{
    Log("destroy " + Name());
}
