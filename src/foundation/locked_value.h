#pragma once
// A program-wide value that the main thread sets (on a settings load) while
// worker threads read it: every access goes through one mutex.

#include <mutex>
#include <utility>

namespace bvx
{

template <typename T>
class TLockedValue
{
public:
    T Get() const
    {
        std::lock_guard lock(fMutex);
        return fValue;
    }
    void Set(T Value)
    {
        std::lock_guard lock(fMutex);
        fValue = std::move(Value);
    }

private:
    mutable std::mutex fMutex;
    T fValue{};
};

} // namespace bvx
