// The plug-in host against real libraries: the fixtures built beside this
// test and the two engine libraries of the program.
#include "plugin_folder.h"

#include "ai/ai_registry.h"

#include <gtest/gtest.h>

#include <QPoint>

#include <atomic>
#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace
{

QString Fixture(const char *Name)
{
    return QStringLiteral(BVX_FIXTURE_PLUGINS "/") + QLatin1String(Name) + ".so";
}

// Searches every registered engine by its exact provider name, whatever its type, whereas
// GetTextEngine and GetTranslateEngine look for one kind. Gives null when no engine has the name.
std::shared_ptr<TAIEngine> Registered(const QString &Name)
{
    for (const auto &e : RegisteredAIEngines())
        if (e->EngineProviderName() == Name)
            return e;
    return nullptr;
}

} // namespace

TEST(PluginHost, ALibraryWithOnlyTypeAndNameIsATextEngineWithTheMissingAnswers)
{
    TPluginFolder folder;
    ASSERT_TRUE(RegisterAIPlugin(folder.Add(Fixture("fixture_text"))));
    const auto engine = Registered("Fixture Text");
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->EngineType(), 2);
    const auto text = std::dynamic_pointer_cast<IAIEngineText>(engine);
    const auto models = std::dynamic_pointer_cast<IAIModelSelection>(engine);
    ASSERT_TRUE(text && models);
    EXPECT_FALSE(std::dynamic_pointer_cast<IAIEngineTranslate>(engine));
    QString out = "untouched";
    EXPECT_FALSE(text->GenerateText("prompt", "Length=10", out));
    // Where the library has no such export the call fails and leaves the output as it was.
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(models->SupportedSettings("any/model"), "Length,Accuracy,Variation,Model");
    EXPECT_FALSE(engine->NeedsAPIKey());
    EXPECT_FALSE(engine->IsConfigured());
    engine->SetAPIKey("k-123");
    // The key alone makes the engine configured, although it has just said that it needs none.
    EXPECT_TRUE(engine->IsConfigured());
    EXPECT_EQ(engine->APIKey(), "k-123");
    // The answer for a missing export is not always a failure: Init and ConfigurePython succeed,
    // while SetProgressCallback reports false.
    EXPECT_TRUE(engine->Init());
    EXPECT_TRUE(engine->ConfigurePython());
    EXPECT_FALSE(engine->SetProgressCallback(nullptr, 9));
    // The lookup has to return the registered object itself, not a second host for the same
    // library.
    EXPECT_EQ(GetTextEngine("Fixture Text"), text);
}

TEST(PluginHost, TypesWithoutAHostClassAreRefusedAndUnloaded)
{
    TPluginFolder folder;
    const QString four = folder.Add(Fixture("fixture_type4"));
    EXPECT_FALSE(RegisterAIPlugin(four));
    EXPECT_FALSE(Registered("Fixture Four"));
    // The library had to be loaded before it could be asked for its type, so a refusal also has to
    // take it out of the process again.
    EXPECT_FALSE(Mapped(four));
    EXPECT_TRUE(folder.Log.join('\n').contains("engine type 4"))
        << folder.Log.join('\n').toStdString();

    // Type 1: only the translation lookup finds it.
    ASSERT_TRUE(RegisterAIPlugin(folder.Add(Fixture("fixture_translate"))));
    EXPECT_FALSE(GetTextEngine("Fixture Translate"));
    const auto tr = GetTranslateEngine("Fixture Translate");
    ASSERT_TRUE(tr);
    QString out = "untouched";
    EXPECT_FALSE(tr->TranslateText("Hallo", "DE", "EN", "", out));
    EXPECT_EQ(out, "untouched");
    // Looks at the whole registry as well, so the name cannot sit on an engine with the text
    // interface that the lookup above merely failed to return.
    for (const auto &e : RegisteredAIEngines()) {
        if (std::dynamic_pointer_cast<IAIEngineText>(e)) {
            EXPECT_NE(e->EngineProviderName(), "Fixture Translate");
        }
    }
}

TEST(PluginHost, BooleansAnyNonZeroValueAndOutputPointers)
{
    TPluginFolder folder;
    ASSERT_TRUE(RegisterAIPlugin(folder.Add(Fixture("fixture_cua"))));
    const auto engine = Registered("Fixture CUA");
    ASSERT_TRUE(engine);
    // 1, -1 and 256 all read as true.
    EXPECT_TRUE(engine->NeedsAPIKey());
    EXPECT_TRUE(engine->IsLocal());
    EXPECT_TRUE(engine->IsConfigurable());
    EXPECT_FALSE(engine->HasExtAuthentication());
    // The link starts with a text because the fixture answers with a null pointer, which has to
    // come out as an empty string and not as the old value.
    QString uri = "old", msg;
    EXPECT_FALSE(engine->IsNeededAppInstalled(9, uri, msg));
    EXPECT_EQ(uri, "");
    EXPECT_EQ(msg, "Install it first");
    const auto cua = std::dynamic_pointer_cast<IAIEngineCUA>(engine);
    ASSERT_TRUE(cua);
    QPoint pt;
    // Starts as true because the fixture writes 0; a flag that was never passed on would fail the
    // check.
    bool found = true;
    // The result of the call and the found flag are separate. The fixture returns 1 and sets the
    // flag to 0, so the call succeeds, nothing counts as found, and the position 12, 34 is still
    // handed over.
    EXPECT_TRUE(cua->ClickPositionForPrompt("the OK button", "", "", pt, found));
    EXPECT_FALSE(found);
    EXPECT_EQ(pt, QPoint(12, 34));
}

TEST(PluginHost, BrokenAndUntrustedLibrariesAreRefusedWithAReason)
{
    TPluginFolder folder;
    struct TCase {
        const char *Why;
        QString Path;
        const char *Logged;
    };
    // A copy of a real library cut short.
    const QString cut = folder.Add(QStringLiteral(BVX_ROUTELUME), "cut.so");
    // The 2000 bytes that remain still include the ELF header at the start, so the file begins
    // like a real library and its length has to give it away.
    QFile::resize(cut, 2000);
    // Add sets the mode of its copy to 0755, so the wider mode can only be given afterwards.
    const QString open = folder.Add(Fixture("fixture_text"), "open.so");
    ::chmod(QFile::encodeName(open).constData(), 0666);
    const QString link = folder.Path() + "/link.so";
    // The target is a sound copy in the same folder, which leaves the link itself as the reason
    // for the refusal.
    QFile::link(folder.Add(Fixture("fixture_text"), "target.so"), link);
    const TCase cases[] = {
        {"no GetEngineType", folder.Add(Fixture("fixture_notype")), "no GetEngineType"},
        {"no provider name", folder.Add(Fixture("fixture_noname")), "no provider name"},
        {"truncated", cut, "cut short"},
        {"writable by others", open, "writable by others"},
        {"symbolic link", link, "link.so"},
        {"missing", folder.Path() + "/none.so", "none.so"},
    };
    const size_t before = RegisteredAIEngines().size();
    for (const TCase &c : cases) {
        // Cleared for each case, so the reason found belongs to this library and not to the one
        // before.
        folder.Log.clear();
        EXPECT_FALSE(RegisterAIPlugin(c.Path)) << c.Why;
        EXPECT_TRUE(folder.Log.join('\n').contains(c.Logged))
            << c.Why << ": " << folder.Log.join('\n').toStdString();
    }
    EXPECT_EQ(RegisteredAIEngines().size(), before);
    // A folder others may write to is refused as a whole.
    ::chmod(QFile::encodeName(folder.Path()).constData(), 0777);
    // target.so has no defect of its own, so it is the folder's mode that decides here.
    EXPECT_FALSE(RegisterAIPlugin(folder.Path() + "/target.so"));
    ::chmod(QFile::encodeName(folder.Path()).constData(), 0700);
}

TEST(PluginHost, ANameOfARegisteredEngineInAnyCaseIsRefused)
{
    RegisterBuiltInAIEngines();
    TPluginFolder folder;
    // Counted after the built-in engines are registered, so that later differences come from
    // plug-ins alone.
    const size_t before = RegisteredAIEngines().size();
    // "openai" against the built-in "OpenAI": it would be handed that key.
    EXPECT_FALSE(RegisterAIPlugin(folder.Add(Fixture("fixture_openai"))));
    EXPECT_TRUE(folder.Log.join('\n').contains("already registered"))
        << folder.Log.join('\n').toStdString();
    ASSERT_TRUE(RegisterAIPlugin(folder.Add(Fixture("fixture_text"))));
    // A different file name does not help: the provider name decides, and the copy registered just
    // before has taken it. The count therefore grows by one and not by two.
    EXPECT_FALSE(RegisterAIPlugin(folder.Add(Fixture("fixture_text"), "again.so")));
    EXPECT_EQ(RegisteredAIEngines().size(), before + 1);
    UnregisterAIPlugins();
    EXPECT_EQ(RegisteredAIEngines().size(), before);
    EXPECT_TRUE(BuiltInOpenAIEngine());
}

TEST(PluginHost, TheProgramsLibrariesExportExactlyTheirContractNames)
{
    const std::set<std::string> contract(std::begin(plugin::kAllExports),
                                         std::end(plugin::kAllExports));
    struct TCase {
        const char *Library;
        size_t Count;
    };
    // The count notices an export that was lost, the comparison with the contract one that does
    // not belong. Adding or removing an export in either library means changing its number here.
    for (const TCase &c : {TCase{BVX_ROUTELUME, 39}, TCase{BVX_LANTERNAI, 35}}) {
        const std::set<std::string> names = DefinedSymbols(QString::fromUtf8(c.Library));
        std::set<std::string> outside;
        for (const std::string &n : names)
            if (!contract.count(n))
                outside.insert(n);
        EXPECT_EQ(names.size(), c.Count) << c.Library;
        // The message is evaluated only when the check fails, and then the set has a first element
        // to show.
        EXPECT_TRUE(outside.empty()) << c.Library << ": " << *outside.begin();
    }
}

TEST(PluginHost, ALoadAfterAnUnloadHasAFreshEngine)
{
    TPluginFolder folder;
    const QString lib = folder.Add(QStringLiteral(BVX_ROUTELUME));
    // Used without the registry, so that the test itself decides when the library is loaded and
    // released.
    TExternalAIGenTextFromTextImageEngine host;
    host.SetLibraryPath(lib);
    ASSERT_TRUE(host.HasLibrary());
    EXPECT_FALSE(host.IsConfigured());
    host.SetAPIKey("sk-earlier");
    EXPECT_TRUE(host.IsConfigured());
    EXPECT_TRUE(host.DeInit());
    EXPECT_FALSE(host.HasLibrary());
    EXPECT_FALSE(Mapped(lib));
    // Without a library every answer is the missing one.
    EXPECT_EQ(host.EngineProviderName(), "");
    EXPECT_EQ(host.EngineType(), 0);
    host.SetLibraryPath(lib);
    ASSERT_TRUE(host.HasLibrary());
    EXPECT_EQ(host.EngineProviderName(), "Routelume");
    // The library's engine is new: the key it had is gone.
    EXPECT_FALSE(host.IsConfigured());
    // Both answers are held at the same time, so the first has to survive the second call.
    EXPECT_EQ(host.EngineDescription(9), host.EngineDescription(9));
}

TEST(PluginHost, TwoThreadsNeverReadEachOthersTexts)
{
    TPluginFolder folder;
    TExternalAIGenTextFromTextImageEngine host;
    host.SetLibraryPath(folder.Add(QStringLiteral(BVX_ROUTELUME)));
    ASSERT_TRUE(host.HasLibrary());
    // Fetched one after the other before the threads start, as undisturbed answers to compare
    // with. They have to differ, or a text from the wrong thread would go unnoticed.
    const QString english = host.EngineDescription(9), german = host.EngineDescription(7);
    ASSERT_NE(english, german);
    // Both threads add to this count, and it is checked once after they have joined.
    std::atomic<int> wrong{0};
    const auto ask = [&](int Lang, const QString &Expected) {
        for (int i = 0; i < 3000; ++i)
            if (host.EngineDescription(Lang) != Expected)
                ++wrong;
    };
    std::thread a(ask, 9, english), b(ask, 7, german);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
