#include "database/db_log.h"

#include <mutex>

namespace bvx {
namespace {
std::mutex gLogLock;
TDBLogWriter &Writer()
{
    static TDBLogWriter w;
    return w;
}
} // namespace

void SetDBLogWriter(TDBLogWriter writer)
{
    std::lock_guard l(gLogLock);
    Writer() = std::move(writer);
}

void WriteDBLog(const QString &line, bool isError)
{
    TDBLogWriter w;
    {
        std::lock_guard l(gLogLock);
        w = Writer();
    }
    if (w)
        w(line, isError ? 8 : 1);
}

} // namespace bvx
