// lanternai.so, loaded by the host, with a stand-in of the runtime's Python
// package (tests/fixtures/lanternai_stub): scripts, answers, progress, the
// catalogue from a local web service, set-up into a virtual environment and
// cancellation.
#include "plugin_folder.h"

#include "ai/ai_mock_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QJsonDocument>
#include <QJsonObject>

#include <QThread>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Three plain entries and one whose file name climbs out of the model folder. The numbers in the
// form's states follow this order with that entry left out: First 0, Second 1, Third 2.
const char *kCatalogue =
    R"([{"filename":"first.gguf","name":"First"},{"filename":"second.gguf","name":"Second"},
  {"filename":"../x.gguf","name":"Escape"},{"filename":"third.gguf","name":"Third"}])";

// Position, maximum and title of each progress call. The lock is there because the set-up tests
// run ConfigurePython on a second thread.
struct TProgressLog {
    std::mutex Lock;
    std::vector<std::tuple<int, int, QString>> Calls;
};
// One log for the whole process, since the callback is a plain function and has no test object to
// write to. It outlives a test, so a test clears Calls before the step it watches.
TProgressLog &Progress()
{
    static TProgressLog p;
    return p;
}
// The title is copied into a QString at once, so an entry does not depend on how long the caller
// keeps its buffer.
int32_t OnProgress(int32_t Pos, int32_t Max, const char16_t *Title)
{
    std::lock_guard lock(Progress().Lock);
    Progress().Calls.emplace_back(Pos, Max, QString::fromUtf16(Title));
    return 1;
}

// A zombie counts as ended: it has exited and only waits to be collected by its parent. Pid 0,
// which StubPid gives when there is no number, has no entry under /proc and reads as not alive.
bool ProcessAlive(int Pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    // The state letter follows the command name, which stands in brackets and may itself hold
    // spaces or brackets, hence the search from the end. In "42 (python3) S 1" the last bracket is
    // at index 11 and the letter at 13. An empty read gives -1 and counts as ended.
    const int close = s.lastIndexOf(')');
    return close > 0 && s.mid(close + 2, 1) != "Z";
}

// Gives each test its own server, data folder and plug-in folder. Changes to fSettings belong
// before Load, which writes them out; model files may be added before or after it.
class Lanternai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fServer.Answer("/models2.json", 200, kCatalogue);
        QDir().mkpath(ModelDir());
        ::setenv("LANTERNAI_STUB_MODEL_DIR", QFile::encodeName(ModelDir()).constData(), 1);
        ::setenv("PYTHONPATH", BVX_LANTERNAI_STUB, 1);
        ::setenv("LANTERNAI_STUB_PID_FILE", QFile::encodeName(fData.filePath("pid")).constData(),
                 1);
        // Single tests set these with setenv, which lasts for the whole process. Clearing them
        // here keeps a 60-second delay from one test out of the next.
        for (const char *v : {"LANTERNAI_STUB_DOWNLOAD_SECONDS", "LANTERNAI_STUB_GENERATE_SECONDS",
                              "LANTERNAI_STUB_PROGRESS"})
            ::unsetenv(v);
        fSettings = json{{"Interpreter", BVX_PYTHON},
                         {"VenvFolder", (fData.path() + "/venv").toStdString()},
                         {"CatalogueURL", (fServer.Root() + "/models2.json").toStdString()},
                         {"RuntimeSettingsFile", (fData.path() + "/none.ini").toStdString()},
                         {"ModelFolder", (fData.path() + "/no-models").toStdString()}};
    }
    void TearDown() override { ::unsetenv("PYTHONPATH"); }
    // Writes the settings before the library is registered, so that they are in place from its
    // first call. The cast then gives the tests the host class, with its form and set-up calls,
    // instead of the general text interface.
    void Load()
    {
        fFolder.Write("lanternai.json", QByteArray::fromStdString(fSettings.dump()));
        ASSERT_TRUE(RegisterAIPlugin(fFolder.Add(QStringLiteral(BVX_LANTERNAI))))
            << fFolder.Log.join('\n').toStdString();
        fEngine = std::dynamic_pointer_cast<TExternalAIGenTextEngine>(
            EngineOf(GetTextEngine("Lanternai")));
        ASSERT_TRUE(fEngine);
    }
    QString ModelDir() const { return fData.path() + "/models"; }
    // Four bytes stand for a model; the tests go by the file's name and whether it exists.
    void AddModel(const QString &Name) const
    {
        QFile f(ModelDir() + "/" + Name);
        f.open(QIODevice::WriteOnly);
        f.write("GGUF");
    }
    // What reached the runtime, as the stand-in reports it.
    QJsonObject Asked(const QString &Answer) const
    {
        // Text that is not a JSON object gives an empty object, whose fields read as empty
        // strings.
        return QJsonDocument::fromJson(Answer.toUtf8()).object();
    }
    // 0 means that no process has reported yet. A file that exists but is still empty also gives
    // 0, so a waiting loop can poll this.
    int StubPid() const
    {
        QFile f(fData.filePath("pid"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toInt() : 0;
    }

    // Members are destroyed in reverse order: the engine pointer goes first, then fFolder
    // unregisters the plug-ins, and only after that do the data folder and the server disappear.
    TAIMockServer fServer;
    QTemporaryDir fData;
    TPluginFolder fFolder;
    nlohmann::ordered_json fSettings;
    std::shared_ptr<TExternalAIGenTextEngine> fEngine;
    using json = nlohmann::ordered_json;
};

} // namespace

TEST_F(Lanternai, ThePromptReachesTheRuntimeExactly)
{
    AddModel("a.gguf");
    Load();
    EXPECT_EQ(fEngine->EngineType(), 0);
    EXPECT_TRUE(fEngine->IsLocal());
    EXPECT_FALSE(fEngine->NeedsAPIKey());
    // The end of this text would close a Python string in single quotes and begin a call of its
    // own. Together with the backslashes, the newline and both kinds of quote it shows whether the
    // prompt arrives as data or is read as part of the script.
    const QString prompt =
        QString::fromUtf8("It's a \\path\\ and\na new line, \"quoted\" ') + print('x");
    QString out;
    ASSERT_TRUE(fEngine->GenerateText(prompt, "", out))
        << fEngine->GetLastEngineError().toStdString();
    const QJsonObject asked = Asked(out);
    EXPECT_EQ(asked["prompt"].toString(), prompt);
    EXPECT_EQ(asked["model"].toString(), "a.gguf");
    EXPECT_EQ(asked["system"].toString(), "");
    EXPECT_EQ(asked["path"].toString(), ModelDir() + "/");
    // The instruction goes straight in front of the text, with no separator added: "Answer:" and
    // "Hi" arrive as "Answer:Hi".
    ASSERT_TRUE(fEngine->GenerateText("Hi", "Instruction=Answer:", out));
    EXPECT_EQ(Asked(out)["prompt"].toString(), "Answer:Hi");
}

TEST_F(Lanternai, ParametersBecomeKeywordArguments)
{
    AddModel("a.gguf");
    Load();
    struct TCase {
        const char *Params;
        QJsonObject Kwargs;
    };
    // Parameters are separated by a carriage return. Variation runs against the temperature as
    // (100 - value) / 50: 100 gives 0, 50 gives 1 and 0 gives 2; an explicit Temperature wins over
    // it. Length=10 alone becomes 200 tokens, but with MaxTokens=1 beside it no limit is passed at
    // all.
    const TCase cases[] = {
        {"Length=10", {{"max_tokens", 200}}},
        {"MaxTokens=1\rLength=10", {}},
        {"MaxTokens=64", {{"max_tokens", 64}}},
        {"Variation=100", {{"temp", 0}}},
        {"Variation=0", {{"temp", 2}}},
        {"Variation=50", {{"temp", 1}}},
        {"Temperature=0.7\rVariation=0", {{"temp", 0.7}}},
        {"Accuracy=80", {{"repeat_penalty", 1.2}}},
        {"Top_p=0.4\rTop_k=40", {{"top_p", 0.4}, {"top_k", 40}}},
    };
    for (const TCase &c : cases) {
        QString out;
        ASSERT_TRUE(fEngine->GenerateText("Hi", QString::fromUtf8(c.Params), out)) << c.Params;
        // Whole objects are compared, so an argument too many fails the case just as a wrong value
        // does.
        EXPECT_EQ(Asked(out)["kwargs"].toObject(), c.Kwargs)
            << c.Params << ": " << out.toStdString();
    }
}

TEST_F(Lanternai, ModelChoiceAndTheModelList)
{
    // Added out of order and with one file that is no model. The expected list has the falcon file
    // first although a-other.gguf sorts before it, then the others by name, and no notes.txt.
    AddModel("b-other.gguf");
    AddModel("a-other.gguf");
    AddModel("lanternai-falcon-newbpe-q4_0.gguf");
    AddModel("notes.txt");
    Load();
    EXPECT_EQ(fEngine->SupportedModelIDs(),
              "lanternai-falcon-newbpe-q4_0.gguf,a-other.gguf,b-other.gguf");
    struct TCase {
        const char *Model;
        const char *Used;
    };
    // A model that is absent and one given with a path both fall back to the first of the list.
    // The path case does lead to an existing file, so it is the form of the name that rules it
    // out.
    for (const TCase &c : {TCase{"b-other.gguf", "b-other.gguf"},
                           TCase{"absent.gguf", "lanternai-falcon-newbpe-q4_0.gguf"},
                           TCase{"../models/b-other.gguf", "lanternai-falcon-newbpe-q4_0.gguf"}}) {
        QString out;
        ASSERT_TRUE(fEngine->GenerateText("Hi", QStringLiteral("Model=") + c.Model, out))
            << c.Model;
        EXPECT_EQ(Asked(out)["model"].toString(), c.Used) << c.Model;
    }
    // The translation: system inputs in one session, the runtime's token limit.
    QString out;
    // The codes DE and EN have to arrive as the names German and English in the prompt, with the
    // translator's role apart from it as the system text.
    ASSERT_TRUE(fEngine->TranslateText(QString(300, u'a'), "DE", "EN", "", out));
    const QJsonObject asked = Asked(out);
    EXPECT_EQ(asked["kwargs"].toObject()["max_tokens"].toInt(), 500);
    EXPECT_TRUE(asked["system"].toString().startsWith("You are a professional translator.\n"));
    EXPECT_TRUE(asked["prompt"].toString().startsWith(
        "Translate the following text from German to English: \"aaa"));
}

TEST_F(Lanternai, ScriptErrorsAndProgressFromStandardError)
{
    Load();
    // No model file: the runtime's error line is the engine's error.
    QString out = "old";
    EXPECT_FALSE(fEngine->GenerateText("Hi", "", out));
    // A script that fails clears the output, so the caller is not left with the text of an earlier
    // answer.
    EXPECT_EQ(out, "");
    EXPECT_TRUE(fEngine->GetLastEngineError().startsWith("ValueError: Model file does not exist"))
        << fEngine->GetLastEngineError().toStdString();
    // No second Load is needed: the generation below finds a model that was added while the engine
    // was already loaded.
    AddModel("a.gguf");
    ::setenv("LANTERNAI_STUB_PROGRESS", "\\r 12%|#\\r 45%|##", 1);
    Progress().Calls.clear();
    ASSERT_TRUE(fEngine->SetProgressCallback(OnProgress, 9));
    ASSERT_TRUE(fEngine->GenerateText("Hi", "", out));
    {
        std::lock_guard lock(Progress().Lock);
        ASSERT_FALSE(Progress().Calls.empty());
        EXPECT_EQ(std::get<0>(Progress().Calls.back()), 45);
        EXPECT_EQ(std::get<1>(Progress().Calls.back()), 100);
    }
    // Without a callback nothing is called.
    ASSERT_TRUE(fEngine->SetProgressCallback(nullptr, 9));
    Progress().Calls.clear();
    ASSERT_TRUE(fEngine->GenerateText("Hi", "", out));
    EXPECT_TRUE(Progress().Calls.empty());
    // A complex action without a user input prints nothing.
    fEngine->StartComplexAction("");
    fEngine->AddSystemInput("Only a system text", "");
    EXPECT_FALSE(fEngine->ExecComplexAction(out));
}

TEST_F(Lanternai, AGenerationIsEndedByCancelOrTheTimeLimit)
{
    AddModel("a.gguf");
    fSettings["TimeLimitSeconds"] = 2;
    Load();
    ::setenv("LANTERNAI_STUB_GENERATE_SECONDS", "60", 1);
    QString out;
    EXPECT_FALSE(fEngine->GenerateText("Hi", "", out));
    EXPECT_TRUE(fEngine->GetLastEngineError().contains("did not answer within 2 seconds"))
        << fEngine->GetLastEngineError().toStdString();
    // The error alone does not prove the end of the work: the Python process has to be gone too
    // when the call returns.
    EXPECT_FALSE(ProcessAlive(StubPid()));
    // Without this the loop below would stop at once on the first run's number, and the cancel
    // could come before the second process exists.
    QFile::remove(fData.filePath("pid"));
    // GenerateText blocks its caller, so it runs on a second thread while this one waits for the
    // process and cancels.
    auto gen = std::async(std::launch::async, [&] { return fEngine->GenerateText("Hi", "", out); });
    // At most 10 seconds, 500 rounds of 20 ms.
    for (int i = 0; i < 500 && !StubPid(); ++i)
        QThread::msleep(20);
    const int pid = StubPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(fEngine->CancelExecTask());
    // get() waits until the generation has returned, so the process is not looked for too early.
    EXPECT_FALSE(gen.get());
    EXPECT_FALSE(ProcessAlive(pid));
}

TEST_F(Lanternai, TheCatalogueMakesTheOptionsForm)
{
    // One file belongs to a catalogue entry and the other to none. The form therefore ticks index
    // 1, Second, and index 3, own-model, which is added after the three entries.
    AddModel("second.gguf");
    AddModel("own-model.gguf");
    Load();
    EXPECT_TRUE(fEngine->CheckConnection());
    // The entry that names a file outside the folder is left out; the
    // folder's own model file joins the list.
    EXPECT_EQ(fEngine->GetOptsUI(9),
              "<xml>\r <title>Select AI models to download and install.</title>\r"
              " <mslist id=\"1\" states=\"0=0;1=1;2=0;3=1\">First;Second;Third;own-model</mslist>\r"
              "</xml>");
    // The number selects the language: 9 gave the English title above, 7 gives the German one.
    EXPECT_TRUE(fEngine->GetOptsUI(7).contains("Wählen Sie AI Modelle"));
    EXPECT_TRUE(fEngine->IsConfigurable());
    // Only models with a file are named here, so First and Third are missing. second.gguf appears
    // under its catalogue name, own-model.gguf under its file name without the ending.
    EXPECT_EQ(fEngine->SupportedModelNames(), "own-model,Second");
    EXPECT_TRUE(fServer.WaitForRequest("/models2.json"));
}

TEST_F(Lanternai, WithoutTheCatalogueTheBuiltInListServes)
{
    // Replaces the answer from SetUp before the engine is loaded, so the engine meets only the
    // error.
    fServer.Answer("/models2.json", 500, "down");
    AddModel("second.gguf");
    Load();
    fEngine->CheckConnection();
    const QString form = fEngine->GetOptsUI(9);
    EXPECT_TRUE(form.contains(">Lanternai Falcon;Snoozy;")) << form.toStdString();
    // The file is listed last and as "second", its bare file name, because the name Second came
    // from the catalogue that could not be fetched.
    EXPECT_TRUE(form.contains(";EM German Mistral;second</mslist>")) << form.toStdString();
}

TEST_F(Lanternai, TheInterpreterCheck)
{
    Load();
    QString uri, msg;
    EXPECT_TRUE(fEngine->IsNeededAppInstalled(9, uri, msg));
    // A link and a message come back even when the interpreter is there.
    EXPECT_FALSE(uri.isEmpty());
    EXPECT_TRUE(msg.contains("python3-venv"));
    // A provider name that is already registered is refused, so the first engine has to leave
    // before the second Load. That Load also writes the changed interpreter into the settings.
    UnregisterAIPlugins();
    fSettings["Interpreter"] = "/nonexistent/python3";
    Load();
    EXPECT_FALSE(fEngine->IsNeededAppInstalled(7, uri, msg));
    EXPECT_TRUE(msg.contains("python3 und python3-venv")) << msg.toStdString();
}

TEST_F(Lanternai, ASettingsFileThatDoesNotParseIsReportedAtInit)
{
    // Load is not used here, as it would overwrite this text with valid settings. Registration
    // still succeeds, and the error appears only at Init.
    fFolder.Write("lanternai.json", "[1,");
    ASSERT_TRUE(RegisterAIPlugin(fFolder.Add(QStringLiteral(BVX_LANTERNAI))));
    const auto engine = EngineOf(GetTextEngine("Lanternai"));
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->Init());
    EXPECT_TRUE(engine->GetLastEngineError().contains("lanternai.json"));
}

// The set-up installs the package into a virtual environment of its own and
// keeps the model folder to the user's choice.
class LanternaiSetup : public Lanternai
{
protected:
    void SetUp() override
    {
        Lanternai::SetUp();
        // The package is installed from a copy: its build leaves files behind.
        QDir().mkpath(fData.path() + "/stub/lanternai");
        // QFile::copy creates no folders, so the lanternai folder made above has to exist before
        // the two files inside it are copied.
        for (const char *f : {"setup.py", "lanternai/__init__.py", "lanternai/lanternai.py"})
            QFile::copy(QStringLiteral(BVX_LANTERNAI_STUB "/") + f, fData.path() + "/stub/" + f);
        // These are pip's arguments: --no-index keeps it away from any package index and
        // --no-build-isolation lets it build with the tools already installed, so the set-up needs
        // no network. The last one is the folder to install from.
        fSettings["Requirement"] = {"--no-index", "--no-build-isolation",
                                    (fData.path() + "/stub").toStdString()};
        // Nothing from the stand-in's folder: only what the set-up installed.
        ::unsetenv("PYTHONPATH");
    }
    // Runs the set-up on a second thread and waits for its result, so progress calls can arrive
    // from outside the test's thread.
    bool Configure()
    {
        auto task = std::async(std::launch::async, [&] { return fEngine->ConfigurePython(); });
        return task.get();
    }
};

TEST_F(LanternaiSetup, InstallsDownloadsAndDeletesOnlyWhatTheUserUnticked)
{
    AddModel("first.gguf");
    AddModel("never-listed.gguf");
    Load();
    // The catalogue, as the settings load starts it.
    ASSERT_TRUE(fEngine->Init());
    // An empty choice deletes nothing and says why.
    ASSERT_TRUE(fEngine->SetOptsValues("\"1=\""));
    Progress().Calls.clear();
    ASSERT_TRUE(fEngine->SetProgressCallback(OnProgress, 9));
    EXPECT_FALSE(Configure());
    EXPECT_TRUE(
        fEngine->GetLastEngineError().startsWith("No language model has been selected.\r\r"));
    EXPECT_TRUE(QFile::exists(ModelDir() + "/first.gguf"));
    // The environment is there although the run ended with an error, so the next run does not
    // start from nothing.
    EXPECT_TRUE(QFile::exists(fData.path() + "/venv/bin/python"));
    {
        std::lock_guard lock(Progress().Lock);
        ASSERT_FALSE(Progress().Calls.empty());
        EXPECT_EQ(std::get<2>(Progress().Calls.front()), QString::fromUtf8("Preparing…"));
    }
    // The form is shown (first.gguf ticked), the user unticks it and picks
    // Second and a name the catalogue lacks.
    const QString form = fEngine->GetOptsUI(9);
    // Reading the form counts as showing it. From here on never-listed.gguf is a model the user
    // has seen, so its absence from the choice below means unticked.
    ASSERT_TRUE(form.contains("First;Second;Third;never-listed")) << form.toStdString();
    // The number before the equals sign is the id of the list in the form. Fresh has no catalogue
    // entry and is still fetched, under its own name with .gguf added.
    ASSERT_TRUE(fEngine->SetOptsValues("\"1=Second;Fresh;../../etc/x\"|\"2=x\""));
    Progress().Calls.clear();
    ASSERT_TRUE(Configure()) << fEngine->GetLastEngineError().toStdString();
    EXPECT_FALSE(QFile::exists(ModelDir() + "/first.gguf"));
    EXPECT_TRUE(QFile::exists(ModelDir() + "/second.gguf"));
    EXPECT_TRUE(QFile::exists(ModelDir() + "/Fresh.gguf"));
    // A model shown in the form and left unticked goes; one never shown stays.
    EXPECT_FALSE(QFile::exists(ModelDir() + "/never-listed.gguf"));
    EXPECT_FALSE(QFile::exists(fData.path() + "/etc/x.gguf"));
    // The log is searched as a whole, because the number of calls is not fixed; the title and the
    // percentage may come in different calls.
    bool downloading = false, percent = false;
    for (const auto &[pos, max, title] : Progress().Calls) {
        downloading = downloading || title == QString::fromUtf8("Downloading Second…");
        percent = percent || (pos == 12 && max == 100);
    }
    EXPECT_TRUE(downloading);
    EXPECT_TRUE(percent);
    // The scripts now run with the environment's interpreter.
    QString out;
    // PYTHONPATH is unset in this class, so the package is found through the environment that the
    // set-up made.
    ASSERT_TRUE(fEngine->GenerateText("Hi", "Model=second.gguf", out))
        << fEngine->GetLastEngineError().toStdString();
    EXPECT_EQ(Asked(out)["model"].toString(), "second.gguf");
}

TEST_F(LanternaiSetup, CancellingADownloadLeavesNoProcessAndNoPartialFile)
{
    AddModel("first.gguf");
    Load();
    fEngine->CheckConnection();
    // Called for its effect, not its text: the form now counts as shown, with first.gguf ticked.
    fEngine->GetOptsUI(9);
    // The choice is accepted without the quotes used in the test above.
    ASSERT_TRUE(fEngine->SetOptsValues("1=First;Third"));
    ::setenv("LANTERNAI_STUB_DOWNLOAD_SECONDS", "60", 1);
    auto task = std::async(std::launch::async, [&] { return fEngine->ConfigurePython(); });
    // Waits up to 60 seconds, 3000 rounds of 20 ms, since the environment is built and the package
    // installed before the download starts. The file's appearance shows that the download is under
    // way.
    for (int i = 0; i < 3000 && !QFile::exists(ModelDir() + "/third.gguf"); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(ModelDir() + "/third.gguf"))
        << fEngine->GetLastEngineError().toStdString();
    // Read while the download is still running, so that the check after the cancel is about this
    // very process.
    const int pid = StubPid();
    EXPECT_TRUE(fEngine->CancelConfigurationTask());
    EXPECT_FALSE(task.get());
    EXPECT_FALSE(ProcessAlive(pid));
    EXPECT_FALSE(QFile::exists(ModelDir() + "/third.gguf"));
    EXPECT_TRUE(QFile::exists(ModelDir() + "/first.gguf"));
}

TEST_F(LanternaiSetup, CancellingTheInstallationDeletesNothing)
{
    // Neither file is in the choice made below, so a set-up that ran to its end would delete both.
    // Cancelled during the installation, it has to leave them alone.
    AddModel("first.gguf");
    AddModel("second.gguf");
    QDir().mkpath(fData.path() + "/slow");
    QFile::copy(QStringLiteral(BVX_LANTERNAI_SLOW_STUB "/setup.py"),
                fData.path() + "/slow/setup.py");
    fSettings["Requirement"] = {"--no-index", "--no-build-isolation",
                                (fData.path() + "/slow").toStdString()};
    Load();
    fEngine->CheckConnection();
    fEngine->GetOptsUI(9);
    ASSERT_TRUE(fEngine->SetOptsValues("1=Third"));
    auto task = std::async(std::launch::async, [&] { return fEngine->ConfigurePython(); });
    // Once the environment exists the installer runs.
    for (int i = 0; i < 3000 && !QFile::exists(fData.path() + "/venv/bin/python"); ++i)
        QThread::msleep(20);
    // The interpreter appears before the installer starts, so the extra 1.5 seconds move the
    // cancel from the making of the environment into the installation.
    QThread::msleep(1500);
    EXPECT_TRUE(fEngine->CancelConfigurationTask());
    EXPECT_FALSE(task.get());
    EXPECT_TRUE(QFile::exists(ModelDir() + "/first.gguf"));
    EXPECT_TRUE(QFile::exists(ModelDir() + "/second.gguf"));
    EXPECT_FALSE(QFile::exists(ModelDir() + "/third.gguf"));
}
