#pragma once
// The frame every plug-in library shares: one engine object from load to
// unload, the exports that forward to it, the texts they hand back (one slot
// per export and calling thread, valid until that thread calls the export
// again) and the Boolean answers (-1 true, 0 false). No error leaves an
// export as an exception: it ends with the failure answer and its message
// becomes the engine's last error.

#include "aiplugins/common/plugin_engine.h"
#include "aiplugins/common/text_utils.h"

#include <exception>

#define BVX_EXPORT extern "C" __attribute__((visibility("default")))

namespace bvx::plug
{

using TText = const char16_t *;

// The engine of this library (defined by BVX_PLUGIN_LIBRARY).
TPluginEngine &Engine();
// Keeps Text in the slot of export Slot for the calling thread.
TText Keep(const void *Slot, u16 Text);
// Makes the library-wide stores before the engine, so they outlive it.
void PrepareLibraryStores();
void FreeLibraryStores();

inline int32_t B(bool V)
{
    return V ? -1 : 0;
}
inline u16 Arg(TText P)
{
    return P ? u16(P) : u16();
}

// Hands back an output text through Result, kept in the slot of export Slot:
// -1 exactly when the text is not empty.
int32_t Out(const void *Slot, u16 Text, TText *Result);

template <class R, class F> R Guard(R Fail, F Work)
{
    try {
        return Work();
    } catch (const std::exception &e) {
        Engine().SetLastError(FromUtf8(e.what()));
    } catch (...) {
        Engine().SetLastError(u"Unexpected error");
    }
    return Fail;
}

} // namespace bvx::plug

// The library's engine of class Class, created when the library is loaded
// and freed when it is unloaded.
#define BVX_PLUGIN_LIBRARY(Class)                                                                  \
    namespace                                                                                      \
    {                                                                                              \
    struct TEngineHolder {                                                                         \
        TEngineHolder()                                                                            \
        {                                                                                          \
            ::bvx::plug::PrepareLibraryStores();                                                   \
            Engine = new Class();                                                                  \
        }                                                                                          \
        ~TEngineHolder()                                                                           \
        {                                                                                          \
            delete Engine;                                                                         \
            Engine = nullptr;                                                                      \
            ::bvx::plug::FreeLibraryStores();                                                      \
        }                                                                                          \
        Class *Engine = nullptr;                                                                   \
    } gEngineHolder;                                                                               \
    }                                                                                              \
    ::bvx::plug::TPluginEngine & ::bvx::plug::Engine()                                             \
    {                                                                                              \
        return *gEngineHolder.Engine;                                                              \
    }

// Export helpers: the name of the export, then the engine operation.
#define BVX_SLOT static const char slot = 0
#define BVX_TEXT(Name, Expr)                                                                       \
    BVX_EXPORT ::bvx::plug::TText Name()                                                           \
    {                                                                                              \
        BVX_SLOT;                                                                                  \
        return ::bvx::plug::Keep(&slot,                                                            \
                                 ::bvx::plug::Guard<::bvx::plug::u16>({}, [&] { return Expr; }));  \
    }
#define BVX_TEXT_LANG(Name, Op)                                                                    \
    BVX_EXPORT ::bvx::plug::TText Name(int32_t ALang)                                              \
    {                                                                                              \
        BVX_SLOT;                                                                                  \
        return ::bvx::plug::Keep(&slot, ::bvx::plug::Guard<::bvx::plug::u16>(                      \
                                            {}, [&] { return ::bvx::plug::Engine().Op(ALang); })); \
    }
#define BVX_BOOL(Name, Expr)                                                                       \
    BVX_EXPORT int32_t Name()                                                                      \
    {                                                                                              \
        return ::bvx::plug::Guard<int32_t>(0, [&] { return ::bvx::plug::B(Expr); });               \
    }
#define BVX_INT(Name, Expr)                                                                        \
    BVX_EXPORT int32_t Name()                                                                      \
    {                                                                                              \
        return ::bvx::plug::Guard<int32_t>(0, [&] { return int32_t(Expr); });                      \
    }
