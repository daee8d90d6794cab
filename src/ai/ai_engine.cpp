/*
 * Keeps the process-wide list of AI engines and finds one by provider name and by the interface it
 * implements. Engines enter through RegisterAIEngine; the typed getters share Lookup, which walks
 * the list in registration order and returns the same object under its interface type. The base
 * class supplies neutral answers for engines that override nothing, and the functions at the end
 * carry QString arguments to the UTF-16 parameter functions and back.
 */
#include "ai/ai_engine.h"

namespace bvx
{

// The casts look at the object's run-time type, so an engine offers an interface simply by
// deriving from it publicly. A new interface needs its own branch here; without one its identity
// gives false even for engines that implement it.
bool TAIEngine::Supports(const TGUID &IID) const
{
    if (IID == IID_IAIEngineText)
        return dynamic_cast<const IAIEngineText *>(this) != nullptr;
    if (IID == IID_IAIEngineTranslate)
        return dynamic_cast<const IAIEngineTranslate *>(this) != nullptr;
    if (IID == IID_IAIModelSelection)
        return dynamic_cast<const IAIModelSelection *>(this) != nullptr;
    if (IID == IID_IAIEngineTextImage)
        return dynamic_cast<const IAIEngineTextImage *>(this) != nullptr;
    if (IID == IID_IAIEngineImage)
        return dynamic_cast<const IAIEngineImage *>(this) != nullptr;
    if (IID == IID_IAIEngineCUA)
        return dynamic_cast<const IAIEngineCUA *>(this) != nullptr;
    return false;
}

// These defaults leave the output strings untouched, and SetProgressCallback returns false without
// keeping the callback.
bool TAIEngine::IsNeededAppInstalled(int, QString &, QString &) { return true; }
QString TAIEngine::GetOptsUI(int) { return {}; }
bool TAIEngine::SetOptsValues(const QString &) { return true; }
bool TAIEngine::SetProgressCallback(TExternalProgressCallback, int) { return false; }
QString TAIEngine::EngineDescription(int) { return {}; }
QString TAIEngine::EngineConfigDescription(int) { return {}; }

void TAIEngine::SetConnectionSettings(const QString &AProxyAddr, int AProxyPort, const QString &AProxyUsr,
                                      const QString &AProxyPass, const QString &AUserAgent)
{
    fProxyAddr = AProxyAddr;
    fProxyPort = AProxyPort;
    fProxyUsr = AProxyUsr;
    fProxyPass = AProxyPass;
    fUserAgent = AUserAgent;
}

std::vector<std::shared_ptr<TAIEngine>> &RegisteredAIEngines()
{
    // Built on the first call, so engines can register during static initialization whatever the
    // order of the source files.
    static std::vector<std::shared_ptr<TAIEngine>> engines;
    return engines;
}

bool RegisterAIEngine(std::shared_ptr<TAIEngine> Engine)
{
    if (!Engine)
        return false;
    RegisteredAIEngines().push_back(std::move(Engine));
    return true;
}

namespace
{

template <class I> std::shared_ptr<I> Lookup(const QString &ProviderName, const TGUID *AlsoIID = nullptr)
{
    for (const std::shared_ptr<TAIEngine> &e : RegisteredAIEngines()) {
        // The result shares ownership with the registry entry, so it stays valid even if the list
        // is emptied meanwhile.
        auto i = std::dynamic_pointer_cast<I>(e);
        if (!i || (AlsoIID && !e->Supports(*AlsoIID)))
            continue;
        // With a text-only engine first and a translating one second, an empty name asked for
        // translation gives the second. Names compare case-sensitively, and among equal names the
        // earliest with the interface wins.
        if (ProviderName.isEmpty() || e->EngineProviderName() == ProviderName)
            return i;
    }
    // A name that no engine with the interface has is not served by another one.
    return nullptr;
}

} // namespace

std::shared_ptr<IAIEngineText> GetTextEngine(const QString &ProviderName)
{
    return Lookup<IAIEngineText>(ProviderName);
}

std::shared_ptr<IAIEngineTranslate> GetTranslateEngine(const QString &ProviderName)
{
    return Lookup<IAIEngineTranslate>(ProviderName);
}

std::shared_ptr<IAIModelSelection> GetModelSelection(const TGUID &IID, const QString &ProviderName)
{
    // IID narrows the search: the translation identity gives only engines that both translate and
    // offer model selection.
    return Lookup<IAIModelSelection>(ProviderName, &IID);
}

// The conversion selects the UTF-16 overload; passing the QString on would call this function
// again without end.
TParamList CreateParamList(const QString &Text) { return CreateParamList(Text.toStdU16String()); }

QString ToParamsText(const TParamList &List) { return QString::fromStdU16String(ParamsText(List)); }

QString GetParamStr(const TParamList &List, const QString &Name, const QString &Default)
{
    return QString::fromStdU16String(GetParamStr(List, Name.toStdU16String(), Default.toStdU16String()));
}

void SetParam(TParamList &List, const QString &Name, const QString &Value)
{
    SetParam(List, Name.toStdU16String(), Value.toStdU16String());
}

QString LanguageNameFromCode(const QString &Code)
{
    return QString::fromStdU16String(LanguageNameFromCode(Code.toStdU16String()));
}

} // namespace bvx
