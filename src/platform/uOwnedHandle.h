// Ownership of the handles of C libraries (SQLite connections and statements, curl handles, zip archives): one
// small owner type per kind of handle frees it exactly once, on every path out of the scope that holds it.
#pragma once

#include <memory>

// Owns one handle of type T and frees it with Free (a function taking T *; its result is ignored). Converts to the
// raw handle, so the library's own functions take it as they are; ownership moves, it is never copied.
template <class T, auto Free> class TOwnedHandle
{
public:
    TOwnedHandle() = default;
    // Takes Handle over (null is allowed and owns nothing).
    explicit TOwnedHandle(T *Handle) : FHandle(Handle) {}

    operator T *() const { return FHandle.get(); }
    T *get() const { return FHandle.get(); }
    // Frees the current handle and takes Handle over.
    void reset(T *Handle = nullptr) { FHandle.reset(Handle); }
    // Gives the handle up without freeing it (for a library call that frees it itself).
    T *release() { return FHandle.release(); }

private:
    struct TFree {
        void operator()(T *Handle) const { Free(Handle); }
    };
    std::unique_ptr<T, TFree> FHandle;
};
