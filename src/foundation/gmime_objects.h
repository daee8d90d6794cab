// What the readers and writers of mail messages share over gmime (for the
// libraries that link it): the one-time set-up of the library and an owned
// object reference.
#pragma once

#include <glib-object.h>
#include <gmime/gmime.h>

#include <mutex>

namespace bvx
{

inline void InitGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// An owned GObject reference.
template <class T> struct TGRef {
    T *P = nullptr;
    explicit TGRef(T *V = nullptr) : P(V) {}
    ~TGRef()
    {
        if (P)
            g_object_unref(P);
    }
    TGRef(const TGRef &) = delete;
    TGRef &operator=(const TGRef &) = delete;
    T *get() const { return P; }
};

} // namespace bvx
