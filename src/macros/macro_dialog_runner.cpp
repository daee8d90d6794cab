#include "macros/macro_dialog_runner.h"

#include "macros/macro_menu.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"
#include "ui/language.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QWidget>

#include <memory>

namespace bvx
{

namespace
{
struct TFrameRows {
    const char *Class;
    std::initializer_list<int> Rows;
};
const TFrameRows kFrameRows[] = {
    {"TInputMForm", {0}}, {"TAscForm", {2}}, {"TRndForm", {3}}, {"TCalcDlg", {4}}, {"TLDAPForm", {5}},
    {"TMailForm", {6}}, {"TClipboardForm", {7}}, {"TMacroDlgInsertClb", {8}},
    {"TMacroDlgText", {9, 29, 31, 32, 33, 36, 37, 38, 39, 73, 87, 88, 139, kCustomMacroEntry}},
    {"TInsertForm", {10, 144}}, {"TDateTimeForm", {11}}, {"TCalendarForm", {14, 48}}, {"TMsgBoxDlg", {15}},
    {"TSetVarForm", {16}}, {"TSetPhForm", {17}}, {"TRunForm", {18}},
    {"TOpenForm", {19, 27, 28, 75, 76, 77, 78, 92, 95}}, {"TFolderDlg", {20}}, {"TUrlForm", {21}},
    {"TEnvForm", {22}}, {"TFocusForm", {23}}, {"TSleepForm", {24}}, {"TMacroDlgLoop", {25}},
    {"TPasteOptsForm", {26}}, {"TMacroDlgTextCopy", {30}}, {"TMacroDlgTextReplace", {34, 71}},
    {"TMacroDlgTextPos", {35, 70}}, {"TSimKeyForm", {40}}, {"TMacroDlgForm", {41}}, {"TMacroDlgLabel", {42}},
    {"TMacroDlgEdit", {44}}, {"TMacroDlgCheckbox", {45}}, {"TMacroDlgRadio", {46}}, {"TMacroDlgCombo", {47}},
    {"TMacroDlgPhraseCombo", {49}}, {"TLayoutForm", {50}}, {"TCondDlg", {53}}, {"TExplodeForm", {54}},
    {"TSimMouseForm", {58}}, {"TMousePosForm", {59}}, {"TMacroDlgBubble", {65}}, {"TMacroDlgRegExGet", {69}},
    {"TMacroDlgBitly", {72}}, {"TMacroDlgTwitter", {74}}, {"TMacroDictDlg", {79}},
    {"TMacroDlgOpenDlg", {80, 103}}, {"TMacroDlgTranslate", {81, 137}}, {"TMacroDlgWaitFor", {83}},
    {"TDDEForm", {84, 85}}, {"TDDESetForm", {86}}, {"TMacroDlgOlData", {89}}, {"TMacroDlgDocgen", {93}},
    {"TMacroDlgOutput", {94}}, {"TMacroDlgExtractCell", {97}}, {"TMacroDlgExtractXML", {98}},
    {"TMacroDlgHttp", {102}}, {"TMacroDlgCheckText", {104, 121}}, {"TMacroDlgRndText", {105}},
    {"TMacroDlgLastPos", {106}}, {"TMacroDlgSetTemp", {109, 132}}, {"TMacroDlgGetTemp", {110}},
    {"TMacroDlgNum", {117, 118}}, {"TMacroDlgGroup", {119}}, {"TMacroDlgCheckCombo", {120}},
    {"TMacroDlgFindXLS", {126, 127}}, {"TMacroDlgExtractXLS", {128, 129}}, {"TMacroDlgXLS", {130, 131}},
    {"TMacroDlgSuperForm", {134}}, {"TMacroDlgHeadFoot", {135}}, {"TMacroDlgTextEmpty", {136}},
    {"TMacroDlgSQL", {138}}, {"TMacroDlgDateCalc", {140}}, {"TMacroDlgMTGender", {145}},
    {"TMacroDlgNumList", {146}}, {"TMacroDlgOpenAI", {147}}, {"TMacroDlgTimeCalc", {148}},
    {"TSetLevelForm", {149}},
};

bool IsRecordingRow(int Row)
{
    return Row == 116 || Row == 133;
}

bool ValidRow(int Row)
{
    return (Row >= 0 && Row < kMacroCount) || Row == kCustomMacroEntry;
}

QString Tr(int Id)
{
    return AppLanguage().TranslateStr(Id);
}

QString Join(std::initializer_list<int> Ids)
{
    QStringList parts;
    for (int id : Ids)
        parts << Tr(id);
    return parts.join(u'|');
}

void Pump(int Ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (t.elapsed() < Ms)
            QThread::msleep(10);
    } while (t.elapsed() < Ms);
}
} // namespace

QString MacroFrameClassOf(int Row)
{
    for (const TFrameRows &f : kFrameRows)
        for (int r : f.Rows)
            if (r == Row)
                return QString::fromLatin1(f.Class);
    return {};
}

std::function<QWidget *()> &MacroFrameSlot(const QString &ClassName)
{
    static QHash<QString, std::function<QWidget *()>> frameSlots;
    return frameSlots[ClassName];
}

QWidget *CreateMacroFrame(int Row)
{
    if (!ValidRow(Row))
        return nullptr;
    const QString cls = MacroFrameClassOf(Row);
    if (cls.isEmpty())
        return nullptr;
    const std::function<QWidget *()> &slot = MacroFrameSlot(cls);
    return slot ? slot() : nullptr;
}

TMacroDialogHooks &MacroDialogHooks()
{
    static TMacroDialogHooks hooks;
    return hooks;
}

void VariableMacroText(const QString &Name, QString &Text, QString &Embed)
{
    const TMacroDialogHooks &h = MacroDialogHooks();
    Text = h.VariablePlainText ? h.VariablePlainText(Name) : QString();
    Embed.clear();
    const qsizetype m = Text.indexOf(QLatin1String("%[%QOZ_EMBED_PARAMS%]%"));
    if (m >= 0) {
        Embed = Text.mid(m);
        Text.truncate(m);
    }
}

QString GetMacroFileFilter(int Row)
{
    switch (Row) {
    case 18: return Join({2075, 2077});
    case 19:
    case 78: return Join({2077, 2070, 2071, 2072, 2073, 2074});
    case 27: return Join({2070, 2077});
    case 28: return Join({2071, 2077});
    case 75: return Join({2072, 2077});
    case 76: return Join({2073, 2077});
    case 77: return Join({2074, 2077});
    case 79: return Join({2076, 2077});
    default: return {};
    }
}

QString GetFileFilterForExt(const QString &Ext)
{
    if (Ext.isEmpty())
        return Tr(2077);
    const QString needle = QStringLiteral("*.%1;").arg(Ext);
    for (int id = 2070; id <= 2076; ++id) {
        const QString f = Tr(id);
        if ((f + u';').contains(needle, Qt::CaseInsensitive))
            return f;
    }
    if (const QString f = Tr(2079); (f + u';').contains(needle, Qt::CaseInsensitive))
        return f;
    return QStringLiteral("%1|*.%2").arg(Ext.left(1).toUpper() + Ext.mid(1), Ext);
}

bool ShowMacroDialog(int Row, bool AllowVariable, bool InMacroEmbed, QString &Result, int HostFlag,
                     bool OuterEmbedMode, const QString &EmbedParams, const QString &VariableName,
                     const QString &Params)
{
    Result.clear();
    if (!ValidRow(Row))
        return false;
    TMacroDialogHooks &hooks = MacroDialogHooks();
    const bool custom = Row == kCustomMacroEntry;
    QString rowName = custom ? QString() : MacroRow(Row).MacroWideString;
    const QString defParam = custom ? QString() : MacroRow(Row).DefParam;
    std::unique_ptr<QWidget> frame(CreateMacroFrame(Row));
    QString params, varName, embed;
    const bool recording = IsRecordingRow(Row) && hooks.StartRecording;
    if (frame || recording) {
        TMacroDialogRun run;
        run.Row = Row;
        run.Frame = frame.get();
        run.Caption = custom ? QStringLiteral("Custom macro") : Tr(MacroRow(Row).Name);
        run.HelpKeyword = Row == 147 ? QStringLiteral("ai_macro") : rowName;
        run.HostFlag = HostFlag;
        run.OuterEmbedMode = OuterEmbedMode;
        run.AllowVariable = AllowVariable || !VariableName.isEmpty();
        run.VariableName = VariableName;
        run.EmbedParams = EmbedParams;
        // What the dialog shows first.
        QString shown = Params;
        if (!VariableName.isEmpty() && FindMacroVariable(VariableName)) {
            QString single;
            const bool isThisRow = !InMacroEmbed && VariableSingleMacroHook &&
                                   VariableSingleMacroHook(VariableName, single) && single == rowName;
            if (!isThisRow) {
                const QString plain = hooks.VariablePlainText ? hooks.VariablePlainText(VariableName) : QString();
                shown = defParam.size() > 1 ? defParam + u' ' + plain : plain;
            }
        } else if (VariableName.isEmpty() && InMacroEmbed && !Params.isEmpty()) {
            shown = defParam.size() == 1 ? Params : defParam + u' ' + Params;
        }
        run.Params = shown;
        if (recording) {
            // The recording tool sees the temporary values through a file.
            const QString folder = MacroStateHooks().TempFolder ? MacroStateHooks().TempFolder() : QDir::tempPath();
            const QString file = QDir(folder).filePath(QStringLiteral("NewMacroQOZVars.dat"));
            if (hooks.SaveTempValues)
                hooks.SaveTempValues(file);
            run.ModalResult = 0;
            if (!hooks.StartRecording(run))
                return false;
            SetMacroDialogOpen(true);
            Pump(1400);
            bool seen = false;
            for (;;) {
                const bool exists = hooks.RecordingToolWindowExists && hooks.RecordingToolWindowExists();
                if (exists)
                    seen = true;
                else if (seen)
                    break;
                if (run.ModalResult != 0 || (hooks.RecordingFinished && hooks.RecordingFinished()))
                    break;
                Pump(100);
            }
            if (hooks.ShowMainWindow) {
                hooks.ShowMainWindow();
            } else {
                // Without a main window's command the recording minimised the
                // program's windows: they come back as they were.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isMinimized())
                        w->showNormal();
            }
            SetMacroDialogOpen(false);
            if (hooks.ReadRecording)
                hooks.ReadRecording(run);
            if (run.Params.isEmpty())
                return false;
            ImportMacroVarsFile();
            params = run.Params;
            varName = run.VariableName;
            embed = run.EmbedParams;
        } else {
            if (!hooks.RunHost)
                return false;
            hooks.RunHost(run);
            if (run.ModalResult == 5) {
                if (hooks.OpenSettings)
                    hooks.OpenSettings(-1, 16);
                return false;
            }
            if (run.ModalResult != 1)
                return false;
            // A frame serving several rows may have switched the macro.
            if (run.Row != Row && run.Row >= 0 && run.Row < kMacroCount)
                rowName = MacroRow(run.Row).MacroWideString;
            params = run.Params;
            varName = run.VariableName;
            embed = run.EmbedParams;
        }
    } else {
        params = Params;
        if (params.isEmpty()) {
            const QString caption = Tr(MacroCaptionIdOf(Row));
            params = QStringLiteral("-variablename ") +
                     (PrepareVariableNameHook ? PrepareVariableNameHook(caption) : caption);
        }
    }
    Result = QStringLiteral("{#") + rowName + (!params.isEmpty() && !rowName.isEmpty() ? QStringLiteral(" ") : QString()) +
             params + u'}';
    if (!varName.isEmpty()) {
        const QString single = custom ? MacroNameOf(params) : rowName;
        const QString data = Result + embed;
        if (!hooks.GetOrAddMacroVariable || !hooks.GetOrAddMacroVariable(varName, single, data)) {
            Result.clear();
            return false;
        }
        Result = QStringLiteral("{{") + varName + QStringLiteral("}}");
        if (hooks.VariableChanged)
            hooks.VariableChanged(varName);
    } else if (!embed.isEmpty() && hooks.ResolveEmbedParams) {
        Result = hooks.ResolveEmbedParams(Result + embed);
    }
    return !Result.isEmpty();
}

bool ShowVariableMacroDialog(const QString &VariableName, const QString &SingleMacroName,
                             const QString &SingleMacroText, const QString &SingleMacroEmbedParams, int Row,
                             int HostFlag, QString &Result)
{
    QString params;
    const bool single = Row < 0;
    if (single) {
        Row = MacroIndexOf(SingleMacroName);
        QString body = SingleMacroText;
        if (body.startsWith(QLatin1String("{#")))
            body = body.mid(2);
        if (body.endsWith(u'}'))
            body.chop(1);
        params = MacroParamsOf(body);
    }
    return ShowMacroDialog(Row, true, false, Result, HostFlag, false, single ? SingleMacroEmbedParams : QString(),
                           VariableName, params);
}

} // namespace bvx
