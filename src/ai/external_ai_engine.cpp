/*
 * Hosts one plug-in library and forwards the engine operations to its C exports. SetLibraryPath
 * fills the handle H, Fn looks an export up through it at each call, and DeInit closes it, after
 * which the operations give their missing-export answers. Text goes out as zero-terminated UTF-16
 * held by TArg and comes back as a pointer that Copy turns into a QString before the method
 * returns. Operations with several outputs hand over addresses of locals that start as null or
 * zero. Translation and image calls go through free helpers, since the classes offering them sit
 * on different branches of the hierarchy.
 */
#include "ai/external_ai_engine.h"

#include "ai/register_plugin.h"

#include <dlfcn.h>

#include <string>

namespace bvx
{

namespace
{

using namespace bvx::plugin;

// A text argument: the program's copy, valid during the call.
struct TArg {
    // A TArg written inside a call is a temporary that lives until the whole call expression ends,
    // so the plug-in may read the text during the call but has to copy what it wants to keep.
    explicit TArg(const QString &S) : Text(S.toStdU16String()) {}
    std::u16string Text;
    // Lets a TArg stand where an export expects a TText. The pointer belongs to Text, so storing
    // it in a variable past the statement would leave it dangling.
    operator TText() const { return Text.c_str(); }
};

// Reads up to the terminating zero and makes a QString of its own, so a result no longer depends
// on the plug-in's buffer. A null pointer gives an empty string instead of being read.
QString Copy(TText P)
{
    return P ? QString::fromUtf16(P) : QString();
}

} // namespace

TExternalAIEngine::~TExternalAIEngine()
{
    // The qualified name says which version runs: virtual calls in a destructor do not reach
    // derived classes, whose parts are already gone here.
    TExternalAIEngine::DeInit();
}

void TExternalAIEngine::SetLibraryPath(const QString &Value)
{
    // Has to come before H is overwritten, because the old library's DeInit export is found
    // through H and the old handle would otherwise never be closed. It also runs on the first
    // load, when only the base part acts.
    DeInit();
    // Kept even if the load fails, so LibraryPath names the last file asked for while HasLibrary
    // tells whether it is loaded.
    fLibraryPath = Value;
    QString why;
    // A null handle means failure, and the reason in why goes only to the log. Name, key and
    // connection settings given earlier are not repeated here; the setters reach just the library
    // loaded when they are called.
    H = OpenCheckedLibrary(Value, why);
    if (!H && AIPluginLog())
        AIPluginLog()(QStringLiteral("Plugin not loaded: ") + Value + QStringLiteral(" (") + why +
                      u')');
}

// Nothing caches the pointer found here. One kept across DeInit would point into a library that is
// already closed.
void *TExternalAIEngine::Export(const char *Name) const
{
    return H ? ::dlsym(H, Name) : nullptr;
}

// An absent export and an export returning null both give an empty string, so callers cannot tell
// them apart.
QString TExternalAIEngine::CallText(const char *Name) const
{
    const auto f = Fn<FnText>(Name);
    return f ? Copy(f()) : QString();
}

QString TExternalAIEngine::CallTextLang(const char *Name, int ALang) const
{
    const auto f = Fn<FnTextLang>(Name);
    return f ? Copy(f(ALang)) : QString();
}

// Missing is the answer for an absent export only. With Missing true, no export gives true, but an
// export returning 0 still gives false.
bool TExternalAIEngine::CallBool(const char *Name, bool Missing) const
{
    const auto f = Fn<FnInt>(Name);
    return f ? f() != 0 : Missing;
}

void TExternalAIEngine::SetClientName(const QString &Value)
{
    // The base class gets the value whether or not the library has the export; the same holds for
    // the key and the connection settings below.
    TAIEngine::SetClientName(Value);
    if (const auto f = Fn<FnVoidText>("SetClientName"))
        f(TArg(Value));
}

void TExternalAIEngine::SetAPIKey(const QString &Value)
{
    TAIEngine::SetAPIKey(Value);
    if (const auto f = Fn<FnVoidText>("SetAPIKey"))
        f(TArg(Value));
}

void TExternalAIEngine::SetConnectionSettings(const QString &AProxyAddr, int AProxyPort,
                                              const QString &AProxyUsr, const QString &AProxyPass,
                                              const QString &AUserAgent)
{
    TAIEngine::SetConnectionSettings(AProxyAddr, AProxyPort, AProxyUsr, AProxyPass, AUserAgent);
    // All four text temporaries stay alive until f returns, so the plug-in sees valid pointers
    // together.
    if (const auto f = Fn<FnInet>("SetInetSettings"))
        f(TArg(AProxyAddr), AProxyPort, TArg(AProxyUsr), TArg(AProxyPass), TArg(AUserAgent));
}

bool TExternalAIEngine::IsLocal()
{
    return CallBool("GetIsLocal", false);
}

// Without the export the answer is true and both output strings keep what the caller had in them.
// With it both are overwritten, whatever the result is.
bool TExternalAIEngine::IsNeededAppInstalled(int ALang, QString &InstURI, QString &MsgText)
{
    const auto f = Fn<FnAppInstalled>("GetIsNeededAppInstalled");
    if (!f)
        return true;
    // Start as null so that a plug-in which sets neither yields empty strings through Copy.
    TText uri = nullptr, msg = nullptr;
    const bool r = f(ALang, &uri, &msg) != 0;
    InstURI = Copy(uri);
    MsgText = Copy(msg);
    return r;
}

bool TExternalAIEngine::ConfigurePython()
{
    // Absent means there is nothing to prepare, hence true, whereas Configure and the two cancel
    // calls report false when the library does not offer them.
    return CallBool("ConfigurePython", true);
}
bool TExternalAIEngine::Configure()
{
    return CallBool("Configure", false);
}
bool TExternalAIEngine::CancelConfigurationTask()
{
    return CallBool("CancelConfigurationTask", false);
}
bool TExternalAIEngine::CancelExecTask()
{
    return CallBool("CancelExecTask", false);
}
QString TExternalAIEngine::GetOptsUI(int ALang)
{
    return CallTextLang("GetOptsUI", ALang);
}

bool TExternalAIEngine::SetOptsValues(const QString &Value)
{
    const auto f = Fn<FnBoolText>("SetOptsValues");
    // A plug-in without options accepts any value: the missing export answers true.
    return f ? f(TArg(Value)) != 0 : true;
}

// Does not use CallBool because the fallback is the base class's own answer, not a fixed value.
bool TExternalAIEngine::IsConfigured()
{
    const auto f = Fn<FnInt>("GetIsConfigured");
    return f ? f() != 0 : TAIEngine::IsConfigured();
}

bool TExternalAIEngine::NeedsAPIKey()
{
    return CallBool("GetNeedsAPIKey", false);
}
bool TExternalAIEngine::IsConfigurable()
{
    return CallBool("GetIsConfigurable", false);
}
bool TExternalAIEngine::HasExtAuthentication()
{
    return CallBool("GetHasExtAuth", false);
}

bool TExternalAIEngine::SetProgressCallback(TExternalProgressCallback ACallback, int ALang)
{
    const auto f = Fn<FnProgress>("SetProgressCallback");
    // The callback goes to the library as it is; false means that it was refused or that the
    // library has no such export.
    return f ? f(ACallback, ALang) != 0 : false;
}

int TExternalAIEngine::APIKeyLength()
{
    const auto f = Fn<FnInt>("GetAPIKeyLength");
    return f ? f() : 0;
}

bool TExternalAIEngine::CheckConnection()
{
    return CallBool("CheckConnection", false);
}
QString TExternalAIEngine::EngineProviderHelpURL()
{
    return CallText("GetEngineProviderHelpURL");
}
QString TExternalAIEngine::EngineProviderWebURL()
{
    return CallText("GetEngineProviderWebURL");
}
QString TExternalAIEngine::EngineProviderName()
{
    return CallText("GetEngineProviderName");
}

TAIEngineType TExternalAIEngine::EngineType()
{
    const auto f = Fn<FnInt>("GetEngineType");
    // Held as an int so that the range check sees the raw number before the cast: 7 stays 7, while
    // -1 and 11 both become 0.
    const int t = f ? f() : 0;
    // A value outside the known range after registration reads as 0.
    return t >= 0 && t <= 10 ? TAIEngineType(t) : 0;
}

QString TExternalAIEngine::EngineDescription(int ALang)
{
    return CallTextLang("GetEngineDescription", ALang);
}
QString TExternalAIEngine::EngineConfigDescription(int ALang)
{
    return CallTextLang("GetEngineConfigDescription", ALang);
}
QString TExternalAIEngine::EngineUsageStats(int ALang)
{
    return CallTextLang("GetEngineUsageStats", ALang);
}
QString TExternalAIEngine::GetLastEngineError()
{
    return CallText("GetLastEngineError");
}

int TExternalAIEngine::GetLastEngineErrorCode()
{
    const auto f = Fn<FnInt>("GetLastEngineErrorCode");
    return f ? f() : 0;
}

// A plug-in without this export needs no start-up, so the answer is true. It is true without a
// library as well, so only HasLibrary tells whether one is loaded.
bool TExternalAIEngine::Init()
{
    return CallBool("Init", true);
}

// The base part runs first and its result counts only if no DeInit export replaces it. A second
// call finds H null and does just the base part, which lets SetLibraryPath and the destructor call
// this freely.
bool TExternalAIEngine::DeInit()
{
    bool r = TAIEngine::DeInit();
    if (!H)
        return r;
    // Must run before dlclose, while the library's code is still mapped.
    if (const auto f = Fn<FnInt>("DeInit"))
        r = f() != 0;
    ::dlclose(H);
    // Makes later lookups answer null and keeps the handle from being closed twice.
    H = nullptr;
    return r;
}

// Text engine ------------------------------------------------------------

bool TExternalAITextEngine::SupportsCustomInstructions()
{
    return CallBool("GetSupportsCustomInstructions", false);
}

// With no export OutStr is left alone. Otherwise it is set even when the result is false, so a
// failing plug-in can still hand over text.
bool TExternalAITextEngine::GenerateText(const QString &S, const QString &Params, QString &OutStr)
{
    const auto f = Fn<FnGenerate>("GenerateText");
    if (!f)
        return false;
    TText out = nullptr;
    const bool r = f(TArg(S), TArg(Params), &out) != 0;
    OutStr = Copy(out);
    return r;
}

void TExternalAITextEngine::StartComplexAction(const QString &Params)
{
    // There is no result to report, so a missing export is passed over silently; AddInput and
    // AddSystemInput do the same.
    if (const auto f = Fn<FnVoidText>("StartComplexAction"))
        f(TArg(Params));
}

// Passes no input of its own, so whatever the plug-in works on must have reached it through
// earlier calls such as StartComplexAction and AddInput.
bool TExternalAITextEngine::ExecComplexAction(QString &OutStr)
{
    const auto f = Fn<FnExec>("ExecComplexAction");
    if (!f)
        return false;
    TText out = nullptr;
    const bool r = f(&out) != 0;
    OutStr = Copy(out);
    return r;
}

void TExternalAITextEngine::AddInput(const QString &S, const QString &Params)
{
    if (const auto f = Fn<FnVoidText2>("AddInput"))
        f(TArg(S), TArg(Params));
}

void TExternalAITextEngine::AddSystemInput(const QString &S, const QString &Params)
{
    if (const auto f = Fn<FnVoidText2>("AddSystemInput"))
        f(TArg(S), TArg(Params));
}

QString TExternalAITextEngine::SupportedModelIDs()
{
    return CallText("GetSupportedModelIDs");
}
QString TExternalAITextEngine::SupportedModelNames()
{
    return CallText("GetSupportedModelNames");
}

QString TExternalAITextEngine::SupportedSettings(const QString &AModel)
{
    const auto f = Fn<FnTextText>("GetSupportedSettings");
    // The default list stands in for a missing export only; an export that returns null gives an
    // empty list.
    return f ? Copy(f(TArg(AModel))) : QStringLiteral("Length,Accuracy,Variation,Model");
}

// Translation, shared by the translation and the full text engines ---------

namespace
{

// Takes the export already looked up, because Fn is a protected member that a free function cannot
// call.
bool Translate(const TExternalAIEngine &, FnTranslate f, const QString &S, const QString &FromLang,
               const QString &ToLang, const QString &Params, QString &OutStr)
{
    if (!f)
        return false;
    TText out = nullptr;
    const bool r = f(TArg(S), TArg(FromLang), TArg(ToLang), TArg(Params), &out) != 0;
    OutStr = Copy(out);
    return r;
}

bool Glossary(FnGlossary f, const QString &Name, const QString &From, const QString &To,
              const QString &Dict)
{
    return f ? f(TArg(Name), TArg(From), TArg(To), TArg(Dict)) != 0 : false;
}

} // namespace

// Defines the translation members for a class. The two users share no base that declares these
// members, so the bodies are generated instead of inherited. The quoted export names,
// UpdateGlosaary included, must match the library's symbols letter for letter.
#define BVX_TRANSLATE_OPS(Class)                                                                   \
    QString Class::SupportedLanguageIDs()                                                          \
    {                                                                                              \
        return CallText("GetSupportedLanguageIDs");                                                \
    }                                                                                              \
    QString Class::SupportedLanguageNames()                                                        \
    {                                                                                              \
        return CallText("GetSupportedLanguageNames");                                              \
    }                                                                                              \
    bool Class::SupportsGlossaries()                                                               \
    {                                                                                              \
        return CallBool("GetSupportsGlossaries", false);                                           \
    }                                                                                              \
    bool Class::SupportsIgnoredWords()                                                             \
    {                                                                                              \
        return CallBool("GetSupportsIgnoredWords", false);                                         \
    }                                                                                              \
    bool Class::SupportsTranslationModelSelection()                                                \
    {                                                                                              \
        return CallBool("GetSupportsTranslationModelSelection", false);                            \
    }                                                                                              \
    bool Class::TranslateText(const QString &S, const QString &FromLang, const QString &ToLang,    \
                              const QString &Params, QString &OutStr)                              \
    {                                                                                              \
        return Translate(*this, Fn<FnTranslate>("TranslateText"), S, FromLang, ToLang, Params,     \
                         OutStr);                                                                  \
    }                                                                                              \
    bool Class::UpdateGlosaary(const QString &AGlossaryName, const QString &AFromLang,             \
                               const QString &AToLang, const QString &ADict)                       \
    {                                                                                              \
        return Glossary(Fn<FnGlossary>("UpdateGlosaary"), AGlossaryName, AFromLang, AToLang,       \
                        ADict);                                                                    \
    }

// A member added to the macro must also be declared in both classes in the header.
BVX_TRANSLATE_OPS(TExternalAITranslateEngine)
BVX_TRANSLATE_OPS(TExternalAIGenTextEngine)
#undef BVX_TRANSLATE_OPS

// Vision and images --------------------------------------------------------

namespace
{

// Serves both GenerateTextFromImage and EditImage, whose exports have the same shape; only the
// meaning of the returned text differs.
bool FromImage(FnFromImage f, const QString &S, const QString &Params, const QString &Img,
               QString &OutStr)
{
    if (!f)
        return false;
    TText out = nullptr;
    const bool r = f(TArg(S), TArg(Params), TArg(Img), &out) != 0;
    OutStr = Copy(out);
    return r;
}

} // namespace

bool TExternalAIGenTextFromTextImageEngine::SupportsVision(const QString &AModel)
{
    const auto f = Fn<FnBoolText>("SupportsVision");
    return f ? f(TArg(AModel)) != 0 : false;
}

bool TExternalAIGenTextFromTextImageEngine::GenerateTextFromImage(const QString &S,
                                                                  const QString &Params,
                                                                  const QString &Img,
                                                                  QString &OutStr)
{
    return FromImage(Fn<FnFromImage>("GenerateTextFromImage"), S, Params, Img, OutStr);
}

QString TExternalAIGenTextImageEngine::SupportedSizes()
{
    return CallText("GetSupportedSizes");
}

bool TExternalAIGenTextImageEngine::SupportsVision(const QString &AModel)
{
    // The qualified name is essential: an unqualified call would enter this same override again
    // without end.
    return TExternalAIGenTextFromTextImageEngine::SupportsVision(AModel);
}

QString TExternalAIGenTextImageEngine::SupportedImageModelIDs()
{
    return CallText("GetSupportedImageModelIDs");
}
QString TExternalAIGenTextImageEngine::SupportedImageModelNames()
{
    return CallText("GetSupportedImageModelNames");
}

bool TExternalAIGenTextImageEngine::GenerateTextFromImage(const QString &S, const QString &Params,
                                                          const QString &Img, QString &OutStr)
{
    return TExternalAIGenTextFromTextImageEngine::GenerateTextFromImage(S, Params, Img, OutStr);
}

bool TExternalAIGenTextImageEngine::GenerateImage(const QString &S, const QString &Params,
                                                  QString &OutImg)
{
    const auto f = Fn<FnGenerate>("GenerateImage");
    if (!f)
        return false;
    TText out = nullptr;
    const bool r = f(TArg(S), TArg(Params), &out) != 0;
    OutImg = Copy(out);
    return r;
}

bool TExternalAIGenTextImageEngine::EditImage(const QString &S, const QString &Params,
                                              const QString &OrigImg, QString &OutImg)
{
    return FromImage(Fn<FnFromImage>("EditImage"), S, Params, OrigImg, OutImg);
}

// Computer use --------------------------------------------------------------

bool TExternalAICUAEngine::ClickPositionForPrompt(const QString &S, const QString &Params,
                                                  const QString &Img, QPoint &Pt, bool &Found)
{
    const auto f = Fn<FnClick>("ClickPositionForPrompt");
    if (!f)
        return false;
    // Zeroed so that a plug-in that writes nothing yields the point (0, 0) and not found.
    int32_t pt[2] = {0, 0};
    int32_t found = 0;
    const bool r = f(TArg(S), TArg(Params), TArg(Img), pt, &found) != 0;
    // Point and flag are passed on even when r is false. For example, pt {120, 45} with found 1
    // gives QPoint(120, 45) and true. Without the export neither output is touched.
    Pt = QPoint(pt[0], pt[1]);
    Found = found != 0;
    return r;
}

QString TExternalAICUAEngine::SupportedModelIDs()
{
    return CallText("GetSupportedModelIDs");
}
QString TExternalAICUAEngine::SupportedModelNames()
{
    return CallText("GetSupportedModelNames");
}

QString TExternalAICUAEngine::SupportedSettings(const QString &AModel)
{
    const auto f = Fn<FnTextText>("GetSupportedSettings");
    // The same default list as in the text engine, repeated because this class does not derive
    // from it; change both together.
    return f ? Copy(f(TArg(AModel))) : QStringLiteral("Length,Accuracy,Variation,Model");
}

} // namespace bvx
