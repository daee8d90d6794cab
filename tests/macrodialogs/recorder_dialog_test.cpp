// Making a recording for the recording macros: the parameters, the version
// gate, the tool's command line, the received file (only a regular file is
// taken) and the runner's rows with the stand-in tool and without any.
#include "macrodialogs/frame_registration.h"
#include "macrodialogs/recorder_dialog.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_state.h"
#include "macros/recorder_macros.h"
#include "phrasedata/test_doubles.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// The answers the message boxes got and what they said.
struct TMessages {
    TMessages(int Answer)
    {
        SetMessageSink([this, Answer](QWidget *, const QString &Text, const QString &, int) {
            Texts << Text;
            return Answer;
        });
    }
    ~TMessages() { SetMessageSink({}); }
    QStringList Texts;
};

void Write(const QString &Path, const QByteArray &Data)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

struct TToolSetup {
    TToolSetup(const QString &Tool, int Version)
    {
        savedFinder = RecorderToolFinder();
        savedVersion = RecorderToolVersion();
        RecorderToolFinder() = [Tool] { return Tool; };
        if (Version)
            RecorderToolVersion() = [Version](const QString &) { return Version; };
    }
    ~TToolSetup()
    {
        RecorderToolFinder() = savedFinder;
        RecorderToolVersion() = savedVersion;
    }
    std::function<QString()> savedFinder;
    std::function<int(const QString &)> savedVersion;
};
} // namespace

TEST(RecorderDialog, ParametersNameTheFileAndTheVariable)
{
    struct TCase {
        const char *Text, *Back;
    };
    const TCase cases[] = {
        {"abc", "abc -variablename abc"},
        {"abc -variablename Other", "abc -variablename Other"},
        {"", ""},
        {"  ", ""},
    };
    for (const TCase &c : cases) {
        TMacroDlgSQ d;
        d.SetRecordingParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(d.GetRecordingParameters(), QString::fromUtf8(c.Back)) << c.Text;
    }
}

TEST(RecorderDialog, VersionGateAndCommandLine)
{
    EXPECT_FALSE(TMacroDlgSQ::AcceptsVersion(2000045));
    EXPECT_TRUE(TMacroDlgSQ::AcceptsVersion(2000046));
    EXPECT_EQ(TMacroDlgSQ::CommandLine(QStringLiteral("/tmp/x y"), 3001002, QStringLiteral("/tmp/x y/r.sqx")),
              (QStringList{QStringLiteral("-exportexit"), QStringLiteral("-exportpath=\"/tmp/x y\""),
                           QStringLiteral("-qozver=\"3001002\""), QStringLiteral("-open=\"/tmp/x y/r.sqx\"")}));
    EXPECT_EQ(TMacroDlgSQ::CommandLine(QStringLiteral("/t"), 1, QString()).size(), 3);

    QTemporaryDir tmp;
    const QString tool = tmp.path() + QStringLiteral("/tool");
    Write(tool, "#!/bin/sh\n");
    TToolSetup setup(tool, 2000045);
    TMessages messages(IDNO);
    bool hidden = false;
    auto savedHide = MacroDialogHooks().HideMainWindow;
    MacroDialogHooks().HideMainWindow = [&hidden] { hidden = true; };
    TMacroDlgSQ d;
    d.TempFolder = tmp.path() + QStringLiteral("/temp");
    EXPECT_FALSE(d.RecBtnClick());
    MacroDialogHooks().HideMainWindow = savedHide;
    // A refused tool never takes the main window away.
    EXPECT_FALSE(hidden);
    EXPECT_EQ(d.Outcome, int(mrCancel));
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].contains(QStringLiteral("2.0.46"))) << messages.Texts[0].toStdString();
}

TEST(RecorderDialog, OnlyARegularFileIsReceived)
{
    QTemporaryDir tmp;
    const QString temp = tmp.path() + QStringLiteral("/temp");
    const QString rec = tmp.path() + QStringLiteral("/My recording.sqx");
    Write(rec, "keys");
    {
        TMacroDlgSQ d;
        d.TempFolder = temp;
        ASSERT_TRUE(d.ReceiveRecording(rec));
        const QString id = d.FileEdit->currentText();
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(d.LocalName, QStringLiteral("My recording"));
        EXPECT_EQ(d.Outcome, int(mrOk));
        QFile copy(QDir(temp).filePath(id + QStringLiteral(".sqx")));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("keys"));
        EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
        EXPECT_EQ(d.GetRecordingParameters(), id + QStringLiteral(" -variablename My recording"));
    }
    const QString link = tmp.path() + QStringLiteral("/link.sqx");
    ASSERT_TRUE(QFile::link(rec, link));
    for (const QString &bad : {link, tmp.path(), tmp.path() + QStringLiteral("/missing.sqx")}) {
        TMessages messages(IDOK);
        TMacroDlgSQ d;
        d.TempFolder = temp;
        EXPECT_FALSE(d.ReceiveRecording(bad)) << bad.toStdString();
        EXPECT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(d.Outcome, 0);
    }
}

namespace
{
// What the recording did to the main window, in order.
struct TMainWindowSteps {
    TMainWindowSteps()
    {
        TMacroDialogHooks &h = MacroDialogHooks();
        savedHide = h.HideMainWindow;
        savedShow = h.ShowMainWindow;
        h.HideMainWindow = [this] { Steps << QStringLiteral("hide"); };
        h.ShowMainWindow = [this] { Steps << QStringLiteral("show"); };
    }
    ~TMainWindowSteps()
    {
        MacroDialogHooks().HideMainWindow = savedHide;
        MacroDialogHooks().ShowMainWindow = savedShow;
    }
    QStringList Steps;
    std::function<void()> savedHide, savedShow;
};
} // namespace

TEST(RecorderDialog, RowsWithoutAToolAskAndInsertNothing)
{
    InstallMacroDialogs();
    TMainWindowSteps window;
    TToolSetup setup(QString(), 0);
    TMessages messages(IDNO);
    QString result;
    EXPECT_FALSE(ShowMacroDialog(116, true, false, result, 0, false, QString(), QString(), QString()));
    EXPECT_TRUE(result.isEmpty());
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], AppLanguage().TranslateStr(2067));
    // Nothing was recorded: the main window stayed where it was.
    EXPECT_TRUE(window.Steps.isEmpty());
}

TEST(RecorderDialog, RowsRecordWithTheStandInTool)
{
    InstallMacroDialogs();
    QTemporaryDir tmp;
    const QString temp = tmp.path() + QStringLiteral("/BrevantixTemp");
    auto savedTemp = MacroStateHooks().TempFolder;
    MacroStateHooks().TempFolder = [temp] { return temp; };
    TToolSetup setup(QStringLiteral(BVX_FAKE_RECORDER), 0);
    TMainWindowSteps window;
    QString result;
    ASSERT_TRUE(ShowMacroDialog(116, true, false, result, 0, false, QString(), QString(), QString()));
    // The main window made room for the tool and came back after it.
    EXPECT_EQ(window.Steps, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
    // A new GUID names the file; the recording's own name is the variable.
    const QRegularExpression re(QStringLiteral(R"(^\{#kestrawl ([0-9a-fA-F-]{36}) -variablename Recorded macro\}$)"));
    const QRegularExpressionMatch m = re.match(result);
    ASSERT_TRUE(m.hasMatch()) << result.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(temp).filePath(m.captured(1) + QStringLiteral(".sqx"))).isFile());
    QFile args(QDir(temp).filePath(QStringLiteral("recorder.args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("-exportexit"));
    EXPECT_EQ(lines[1], QStringLiteral("-exportpath=\"%1\"").arg(QDir::cleanPath(temp)));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("-qozver=\"")));
    MacroStateHooks().TempFolder = savedTemp;
}
