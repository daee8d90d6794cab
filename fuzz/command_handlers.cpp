// What arrives behind the command socket's framing: the copy-data commands
// of other processes (remote commands, the forwarded command line, the mail
// data XML, recording files) and "qoz://" links, handled by the expansion
// with every effect on the main window replaced by a recording stand-in.
#include "fuzz_target.h"

#include "expansion/null_sink.h"

#include <QStringList>

using namespace bvx;

namespace
{

// Records what the handlers asked of the main window; a question is
// answered yes, so that what a confirmed link does is reached too.
class TRecordingSink : public test::TNullMainWindowSink
{
public:
    bool PhraseManagerExists() const override { return true; }
    bool Confirm(const QString &Question) override
    {
        Calls << QStringLiteral("Confirm: ") + Question;
        return true;
    }
    void ExecText(const QString &Text, bool Literal) override
    {
        Calls << QStringLiteral("ExecText %1: ").arg(Literal) + Text;
    }
    void ApplyConfigValue(const QString &Section, const QString &Name, int Type,
                          const QString &Value) override
    {
        Calls << QStringLiteral("Config %1/%2 %3: %4").arg(Section, Name).arg(Type).arg(Value);
    }
    void ExecCtrlCommand(const QString &Command) override { Calls << QStringLiteral("Ctrl: ") + Command; }
    void AddNewPhrase(const QString &Text, const QString &Caption) override
    {
        Calls << QStringLiteral("New phrase: ") + Caption + QLatin1Char('|') + Text;
    }
    void ProcInstanceCommand(const QString &Line) override { Calls << QStringLiteral("Command line: ") + Line; }
    void OpenPhraseFile(const QString &Path) override { Calls << QStringLiteral("Open: ") + Path; }
    void ImportFile(const QString &Path) override { Calls << QStringLiteral("Import: ") + Path; }
    void ShowInfoMessage(const QString &Text) override { Calls << QStringLiteral("Info: ") + Text; }
    QStringList Calls;
};

} // namespace

BVX_FUZZ_TARGET
{
    TRecordingSink sink;
    TMainExpansion exp(sink);
    const QString text = fuzz::Utf8(Data, Size);
    fuzz::Refusable([&] { exp.ProcRemoteCommand(text, TCommandSource::Program); });
    fuzz::Refusable([&] { exp.ProcRemoteCommand(text, TCommandSource::Link); });
    fuzz::Refusable([&] { exp.ProcMailData(text); });
    // A copy-data command: its code from the first byte, its text the rest.
    if (Size > 0) {
        const QString rest = fuzz::Utf8(Data + 1, Size - 1);
        fuzz::Refusable([&] {
            exp.CopyData(uint32_t(Data[0] % 20), rest);
            exp.ProcessPostponed();
        });
    }
    return 0;
}
