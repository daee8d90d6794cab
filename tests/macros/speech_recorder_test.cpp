// Speech into a sample counter instead of the sound device, and the
// recording tool played by a stand-in program found in PATH.
#include "foundation/system_versions.h"
#include "macrodialogs/macro_vars_file.h"
#include "macros/desktop_ports.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/recorder_macros.h"
#include "macros/speech_sound_macros.h"
#include "platform/desktop/speech.h"
#include "qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
struct SampleCounter {
    long Samples = 0;
    SampleCounter()
    {
        SpeechAudioSink = [this](const short *, int N) { Samples += N; };
    }
    ~SampleCounter() { SpeechAudioSink = nullptr; }
    long Say(const QString &Body)
    {
        Samples = 0;
        EXPECT_TRUE(ExecuteMacro(Body)) << Body.toStdString();
        return Samples;
    }
};
} // namespace

TEST(SpeechMacro, RateVoiceAndEmptyText)
{
    SampleCounter c;
    const long normal = c.Say(u"say hello there"_qs);
    EXPECT_GT(normal, 1000);
    // A rate out of range is ignored: the default rate speaks (the voice
    // varies by a few samples between runs).
    EXPECT_NEAR(c.Say(u"say -rate 20 -text hello there"_qs), normal, normal / 100);
    EXPECT_NEAR(c.Say(u"say -text hello there -rate 0"_qs), normal, normal / 100);
    // Slower speech takes more samples, faster fewer.
    EXPECT_GT(c.Say(u"say -rate -10 -text hello there"_qs), normal * 3 / 2);
    EXPECT_LT(c.Say(u"say -rate 10 -text hello there"_qs), normal * 2 / 3);
    // A voice that does not exist is logged, and the text still spoken.
    EXPECT_GT(c.Say(u"say -voice 100000 -text hello"_qs), 0);
    EXPECT_FALSE(ExecuteMacro(u"say"_qs));
    EXPECT_FALSE(ExecuteMacro(u"say -text   "_qs));
    EXPECT_EQ(MacroError, 0);
    EXPECT_EQ(SpeechRateWpm(0), 175);
    EXPECT_EQ(SpeechRateWpm(5), 303);
    EXPECT_EQ(SpeechRateWpm(-10), 80);
    EXPECT_EQ(SpeechRateWpm(10), 450);
    // Sounds never fail the phrase.
    EXPECT_TRUE(ExecuteMacro(u"sound /no/such.wav"_qs));
}

namespace
{
class Recorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitMacroExecution(nullptr);
        MacroState().TempMacroValues.clear();
        savedPath = qgetenv("PATH");
        qputenv("PATH", (bin.path() + u':').toLocal8Bit() + savedPath);
        MacroDesktopPorts().UserDataFolder = [this] { return data.path(); };
        MacroDesktopPorts().SaveMacroVarsFile = [](const QString &F, const QList<std::pair<QString, QString>> &V) {
            return SaveMacroVarsFile(F, V);
        };
        MacroStateHooks().LoadMacroVarsFile = [](const QString &F, const TMacroVarsCallback &S) {
            LoadMacroVarsFile(F, S);
        };
        QFile rec(data.filePath(u"greet.sqx"_qs));
        rec.open(QIODevice::WriteOnly);
        rec.write("recording");
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        MacroDesktopPorts() = TMacroDesktopPorts();
        MacroStateHooks().LoadMacroVarsFile = nullptr;
    }
    QTemporaryDir bin, data;
    QByteArray savedPath;
};
} // namespace

TEST_F(Recorder, OldToolIsNotStarted)
{
    // A tool that says it is 2.0.45.
    const QString tool = bin.filePath(u"sequorix"_qs);
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/bin/sh\ntouch \"$0.started\"\n# BVX-FILE-INFO") + ":FileVersion=2.0.45\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    EXPECT_EQ(StartRecorderTool(), tool);
    EXPECT_EQ(GetFileVersionStr(tool), u"2.0.45"_qs);
    EXPECT_FALSE(ExecuteMacro(u"sequorix greet"_qs));
    EXPECT_FALSE(QFile::exists(tool + u".started"_qs));
    // A recording that does not exist fails without an error text.
    EXPECT_FALSE(ExecuteMacro(u"kestrawl nothing"_qs));
    EXPECT_EQ(MacroError, 0);
}

TEST_F(Recorder, ToolPlaysWithTheValuesAndGivesThemBack)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_FAKE_RECORDER), bin.filePath(u"sequorix"_qs)));
    EXPECT_EQ(GetFileVersionStr(bin.filePath(u"sequorix"_qs)), u"2.0.46"_qs);
    MacroState().TempMacroValues.insert(u"x"_qs, u"before"_qs);
    MacroState().TempMacroValues.insert(u"y"_qs, u"kept"_qs);
    const QString rec = data.filePath(u"greet.sqx"_qs);
    EXPECT_TRUE(ExecuteMacro(u"sequorix greet"_qs));
    EXPECT_EQ(MacroState().TempMacroValues.value(u"x"_qs), u"changed"_qs);
    EXPECT_EQ(MacroState().TempMacroValues.value(u"y"_qs), u"kept"_qs);
    EXPECT_FALSE(QFile::exists(data.filePath(u"greet.dat"_qs)));
    QFile args(rec + u".args"_qs);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList a = QString::fromUtf8(args.readAll()).trimmed().split(u'\n');
    ASSERT_EQ(a.size(), 4);
    EXPECT_EQ(a[0], u"-silent"_qs);
    EXPECT_EQ(a[1], u"-minimized"_qs);
    EXPECT_TRUE(a[2].startsWith(u"-qozver="_qs));
    EXPECT_EQ(a[3], u"-run="_qs + rec);
}
