// Commands from other processes, remote commands and recording files.
#include "expansion/main_expansion.h"
#include "macros/macro_state.h"

#include "foundation/text_encoding.h"
#include "foundation/url_encoding.h"
#include "foundation/web_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace bvx
{

namespace
{

int ToIntOr(const QString &S, int Fallback)
{
    bool ok = false;
    const int n = S.trimmed().toInt(&ok);
    return ok ? n : Fallback;
}

} // namespace

TMainExpansion::TMainExpansion(TMainWindowSink &Sink) : fSink(Sink)
{
    // The meter keeps the road's time, so a road on a test clock measures on it.
    fRoad.Speedometer.SetClock([this] { return Clock().Ticks(); });
    // The paste macros (files pasted into the target) go out as phrases do.
    MacroStateHooks().PasteData = [this](const QString &Text, const QString &Rtf, const QString &Html) {
        const int mode = !Html.isEmpty() ? 3 : !Rtf.isEmpty() ? 1 : 0;
        PasteByClipboard(Text, Rtf, true, false, QString(), QString(), mode, nullptr, nullptr, Html);
        return !Text.isEmpty() || !Rtf.isEmpty() || !Html.isEmpty();
    };
}

qint64 TMainExpansion::CopyData(uint32_t Code, const QString &Text)
{
    if (Code == cdRecorderPath) {
        // Only remembered; the program never starts what another process names.
        fRecorderPath = Text;
        return 0;
    }
    fPostponed.push_back({Code, Text});
    fSink.PostToSelf(WM_POSTPONEDCOMMAND);
    return Code == cdRecording ? 1 : 0;
}

void TMainExpansion::ProcessPostponed()
{
    if (fPostponed.empty())
        return;
    const TPostponed cmd = fPostponed.front();
    fPostponed.pop_front();
    if (!fSink.PhraseManagerExists())
        return;
    switch (cmd.Code) {
    case cdImportFile:
        fSink.ImportFile(cmd.Data);
        break;
    case cdOpenFile:
        fSink.OpenPhraseFile(cmd.Data);
        break;
    case cdNewPhrase1:
    case cdNewPhrase2:
    case cdNewPhrase3:
        fSink.AppendNewPhrase(cmd.Data);
        break;
    case cdExecPhrase:
        fSink.ExecPhraseByID(cmd.Data);
        break;
    case cdClose:
        fSink.CloseMainWindow();
        break;
    case cdRemoteCommand:
        ProcRemoteCommand(cmd.Data, TCommandSource::Program);
        break;
    case cdMailData:
        ProcMailData(cmd.Data);
        break;
    case cdLogLine:
        fSink.Log(QStringLiteral("Outlook Plugin: ") + cmd.Data, 0);
        break;
    case cdReloadSettings:
        fSink.ReloadSettings();
        break;
    case cdRecording:
        ProcRecorderFile(cmd.Data);
        break;
    case cdExport:
        fSink.ExportCommand(cmd.Data);
        break;
    case cdCommandLine:
        fSink.ProcInstanceCommand(cmd.Data);
        break;
    default:
        break;
    }
}

bool TMainExpansion::LinkMaySetSetting(const QString &Section, const QString &Name)
{
    // Switches of behaviour and view; never paths, programs, lists, network,
    // update or secret values.
    static const QStringList sections = {QStringLiteral("Auto"), QStringLiteral("Popup"),
                                         QStringLiteral("Search"), QStringLiteral("Edit")};
    static const QStringList general = {
        QStringLiteral("DoStats"), QStringLiteral("AutoSkip"), QStringLiteral("IgnoreCaps"),
        QStringLiteral("SalutaSense"), QStringLiteral("ShowEmptyLevels"),
        QStringLiteral("PopupSearchInline"), QStringLiteral("PopupSearchCase"),
        QStringLiteral("PopupSearchRecurse"), QStringLiteral("PopupSearchMenuText"),
        QStringLiteral("PopupSearchExtended"), QStringLiteral("PopupSearchQJ"),
        QStringLiteral("PopupMaxItems")};
    static const QStringList fonts = {QStringLiteral("PopupFont"), QStringLiteral("SelectedDict"),
                                      QStringLiteral("CustomColors"), QStringLiteral("CustomPhraseColors")};
    QString section = Section;
    section.remove(QLatin1Char(' '));
    if (fonts.contains(Name))
        return false;
    if (sections.contains(section))
        return true;
    if (section == QLatin1String("General"))
        return general.contains(Name);
    if (section == QLatin1String("Dialogs"))
        return Name.startsWith(QLatin1String("Show"));
    return false;
}

void TMainExpansion::ProcRemoteCommand(const QString &Command, TCommandSource Source)
{
    QString cmd = Command;
    if (cmd.endsWith(QLatin1Char('/')))
        cmd.chop(1);
    const int colon = cmd.indexOf(QLatin1Char(':'));
    const bool link = Source == TCommandSource::Link;
    if (colon < 0) {
        if (cmd == QLatin1String("enable"))
            fSink.SetTempDisabled(false);
        else
            fSink.ShowInfoMessage(URLDecode(cmd));
        return;
    }
    const QString verb = cmd.left(colon);
    const QString arg = cmd.mid(colon + 1);
    if (verb == QLatin1String("execphrase")) {
        fSink.ExecPhraseByID(arg);
    } else if (verb == QLatin1String("exectext")) {
        const QString text = BrToCRLF(URLDecode(arg));
        // A web page can open such a link: the text (and its Enter) would go
        // into whatever window has the focus, so the user is asked first.
        if (link) {
            QString shown = text.left(300);
            if (shown.size() < text.size())
                shown += QStringLiteral("…");
            if (!fSink.Confirm(QStringLiteral("A link asks to type this text into the active window:\r\r\"%1\"\r\rType it?")
                                   .arg(shown)))
                return;
        }
        fSink.ExecText(text, link);
    } else if (verb == QLatin1String("setsetting")) {
        const QStringList parts = arg.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() < 2)
            return;
        const QString value = parts.size() >= 3 ? parts[2] : QString();
        const int type = parts.size() >= 4 ? ToIntOr(parts[3], 0) : 0;
        if (link) {
            if (!LinkMaySetSetting(parts[0], parts[1])) {
                fSink.Log(QStringLiteral("Link command refused: setsetting %1/%2").arg(parts[0], parts[1]), 8);
                return;
            }
            if (!fSink.Confirm(QStringLiteral("A link asks to change the setting %1/%2 to \"%3\".\r\rAllow this change?")
                                   .arg(parts[0], parts[1], value)))
                return;
        }
        fSink.ApplyConfigValue(parts[0], parts[1], type, value);
    } else if (verb == QLatin1String("execctrl")) {
        if (link && !fSink.Confirm(QStringLiteral("A link asks to run the program command \"%1\".\r\rRun it?").arg(arg)))
            return;
        fSink.ExecCtrlCommand(arg);
    } else if (verb == QLatin1String("bubblehelp")) {
        fSink.ForgetBalloonPhrase();
        fSink.OpenSettings(ToIntOr(arg, -1), -1);
    } else if (verb == QLatin1String("showopts")) {
        fSink.ForgetBalloonPhrase();
        fSink.OpenSettings(-1, ToIntOr(arg, -1));
    }
}

void TMainExpansion::ProcRecorderFile(const QString &Path)
{
    const QString name = QFileInfo(Path).completeBaseName();
    QString caption = name;
    if (!caption.isEmpty())
        caption[0] = caption[0].toUpper();
    static const QString command = QStringLiteral("sequorix");
    QString target = Path;
    const QString temp = fSink.TempFolder();
    if (!temp.isEmpty() && QFileInfo::exists(temp + name + QStringLiteral(".sqx"))) {
        const QString guid = NewGUIDString();
        const QString copy = temp + guid + QStringLiteral(".sqx");
        QFile::remove(copy);
        QFile::copy(Path, copy);
        target = guid;
    }
    fSink.AddNewPhrase(QStringLiteral("{#") + command + QLatin1Char(' ') + target +
                           QStringLiteral(" -variablename ") + caption + QLatin1Char('}'),
                       caption);
}

} // namespace bvx
