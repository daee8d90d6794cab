#include "aiplugins/common/plugin_engine.h"

namespace bvx::plug
{

u16 TPluginEngine::APIKey() const
{
    std::lock_guard lock(fLock);
    return fAPIKey;
}

void TPluginEngine::SetAPIKey(const u16 &Value)
{
    std::lock_guard lock(fLock);
    fAPIKey = Value;
}

u16 TPluginEngine::GetLastEngineError() const
{
    std::lock_guard lock(fLock);
    return fLastError;
}

void TPluginEngine::SetLastError(const u16 &Text)
{
    std::lock_guard lock(fLock);
    fLastError = Text;
}

TPluginEngine::TComplex &TPluginEngine::ThreadComplex()
{
    std::lock_guard lock(fLock);
    return fComplex[std::this_thread::get_id()];
}

namespace
{
std::atomic<TBvxPluginProgress> gProgress{nullptr};
std::atomic<int> gLang{0};
} // namespace

void SetProgress(TBvxPluginProgress Callback, int Lang)
{
    gLang = Lang;
    gProgress = Callback;
}

int DisplayLanguage()
{
    return gLang;
}
bool HasProgress()
{
    return gProgress.load() != nullptr;
}

void ReportProgress(int Pos, int Max, const u16 &Title)
{
    // The answer is advisory: a task stops only through its cancel export.
    if (const TBvxPluginProgress cb = gProgress.load())
        cb(Pos, Max, Title.c_str());
}

} // namespace bvx::plug
