// Hostile plug-ins for the host's tests, one per build definition: a library without the create entry point, one
// whose create entry point throws an exception of its own class, one that answers with nonsense (interfaces it
// claims but does not give, unpaired surrogates and an odd text length, made-up reference counts) and one that
// creates no plug-in object.
#include "PluginAPI.h"

#include <stdexcept>

using namespace PluginAPI;

namespace
{

#ifdef HOSTILE_THROWS
// An exception class that lives only in this library.
class TPluginFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
#endif

#ifdef HOSTILE_GARBAGE
class TGarbage final : public IPlugin
{
public:
    // Claims every interface but gives none (except IPlugin itself).
    int32_t QueryInterface(const TGUID &IID, void **Obj) override
    {
        *Obj = (IID == IID_IPlugin || IID == IID_IUnknown) ? this : nullptr;
        return S_OK;
    }
    int32_t AddRef() override { return 12345; }
    int32_t Release() override { return -77; }
    void GetID(TGUID *Result) override { *Result = {0x6A5B4C3D, 0x0001, 0x0002, {9, 8, 7, 6, 5, 4, 3, 2}}; }
    void GetName(BSTR *Result) override
    {
        const char16_t units[] = {0xD800, u'x', 0xDFFF};
        SysReAllocStringLen(Result, units, 3);
    }
    // A text whose length prefix is odd: the host reads whole units only.
    void GetInfoText2(BSTR *Result) override
    {
        SysReAllocStringLen(Result, u"abc", 3);
        const uint32_t odd = 5;
        std::memcpy(reinterpret_cast<unsigned char *>(*Result) - 4, &odd, 4);
    }
    // Leaves the result place as it is.
    void GetInfoText3(BSTR *) override {}
};
TGarbage Garbage;
#endif

} // namespace

#ifndef HOSTILE_NO_ENTRY
PLUGINAPI_EXPORT void Velmora8PluginCreate(IPlugin **Place, IPluginHost *)
{
#if defined(HOSTILE_THROWS)
    (void)Place;
    throw TPluginFailure("сбой при создании");
#elif defined(HOSTILE_GARBAGE)
    *Place = &Garbage;
#else
    *Place = nullptr;
#endif
}
#endif

PLUGINAPI_EXPORT void Velmora8PluginDestroy() {}
