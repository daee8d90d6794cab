#include "macros/macro_state.h"

#include "macros/macro_dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>

namespace bvx
{

TMacroState &MacroState()
{
    static TMacroState s;
    return s;
}

TMacroStateHooks &MacroStateHooks()
{
    static TMacroStateHooks h;
    return h;
}

TCustomQozData *GetMacroDataContext(bool Outer)
{
    auto &s = MacroState();
    return (Outer && s.OuterContext) ? s.OuterContext : s.CurrentContext;
}

TCustomQozData *SetMacroDataContext(TCustomQozData *Node, bool Outer)
{
    (Outer ? MacroState().OuterContext : MacroState().CurrentContext) = Node;
    return Node;
}

bool IsMacroPreviewMode()
{
    return MacroState().PreviewMode;
}

void SetMacroPreviewMode(bool On, bool KeepTempValues)
{
    auto &s = MacroState();
    if (On == s.PreviewMode)
        return;
    s.PreviewMode = On;
    if (!KeepTempValues)
        return;
    if (On) {
        s.SavedTempMacroValues = s.TempMacroValues;
    } else {
        for (auto it = s.SavedTempMacroValues.cbegin(); it != s.SavedTempMacroValues.cend(); ++it)
            s.TempMacroValues.insert(it.key(), it.value());
    }
}

void IncTempNesting()
{
    ++MacroState().TempNesting;
}

void DecTempNesting()
{
    --MacroState().TempNesting;
}

void InitMacroExecution(void *Container)
{
    WaitForMacroTasks();
    auto &s = MacroState();
    s.MacroTasksClosing = false;
    s.OleContainer = Container;
    s.AnswerHeads.clear();
    s.AnswerValues.clear();
    s.InheritedRefs.clear();
    s.InheritedNodes.clear();
    ResetMacroCacheCounter();
    if (!s.KeepMacroCaches) {
        s.MacroValueCache.clear();
        s.MacroChoiceCache.clear();
    }
    s.OutputTail.clear();
    s.TempNesting = 0;
    s.CursorMarker = -1;
    s.OutputSavedClipboard = false;
    s.ExecFileType = 0;
    s.OutsideActionAnswer = 0;
    auto &h = MacroStateHooks();
    if (h.ResetUndoCounters)
        h.ResetUndoCounters();
    if (h.ClearSavedClipboard)
        h.ClearSavedClipboard();
}

void FinishMacroExecution()
{
    auto &s = MacroState();
    auto &h = MacroStateHooks();
    if (h.CloseSpreadsheet)
        h.CloseSpreadsheet();
    s.KeepMacroCaches = false;
    if (h.UpdateUndoThreshold)
        h.UpdateUndoThreshold();
    if (s.OutputSavedClipboard && h.RestoreClipboard)
        h.RestoreClipboard();
    s.OutputSavedClipboard = false;
}

void WaitForMacroTasks()
{
    auto &s = MacroState();
    s.MacroTasksClosing = true;
    for (;;) {
        auto &tasks = s.MacroTasks;
        std::erase_if(tasks, [](const std::shared_future<void> &f) {
            return !f.valid() ||
                   f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        if (tasks.empty())
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        bool all = true;
        for (auto &f : tasks)
            if (f.wait_until(until) != std::future_status::ready) {
                all = false;
                break;
            }
        if (all) {
            tasks.clear();
            return;
        }
        QCoreApplication::processEvents();
    }
}

void AppendOutputTail(const QString &Text, bool CutAtOption)
{
    QString t = Text;
    if (CutAtOption) {
        // The last "-" followed by at least one non-blank and then a blank.
        for (qsizetype i = t.size() - 1; i >= 0; --i) {
            if (t[i] != u'-')
                continue;
            qsizetype j = i + 1;
            while (j < t.size() && t[j] != u' ')
                ++j;
            if (j > i + 1 && j < t.size()) {
                t = t.mid(j + 1);
                break;
            }
        }
    }
    auto &tail = MacroState().OutputTail;
    tail += t;
    if (tail.size() > 4)
        tail = tail.right(4);
}

QString ApplyAutoCase(const QString &Tail, const QString &Text)
{
    if (Text.isEmpty())
        return Text;
    bool upper = Tail.isEmpty();
    if (!upper) {
        const QChar last = Tail.back();
        if (last == u'\r' || last == u'\n')
            upper = true;
        else if (last == u' ' && Tail.size() >= 2) {
            const QChar b = Tail[Tail.size() - 2];
            upper = b == u'.' || b == u'!' || b == u'?';
        }
    }
    QString r = Text;
    const QString first = r.left(1);
    r.replace(0, 1, upper ? first.toUpper() : first.toLower());
    return r;
}

void StoreTempValue(const QString &Name, const QString &Value)
{
    MacroState().TempMacroValues.insert(Name, Value);
}

void ImportMacroVarsFile()
{
    auto &h = MacroStateHooks();
    if (!h.TempFolder || !h.LoadMacroVarsFile)
        return;
    const QString file = QDir(h.TempFolder()).filePath(u"NewMacroQOZVars.dat"_qs);
    if (!QFile::exists(file))
        return;
    try {
        h.LoadMacroVarsFile(file, StoreTempValue);
    } catch (...) {
    }
    QFile::remove(file);
}

void SetMacroDialogOpen(bool Open)
{
    MacroState().MacroDialogOpen = Open;
    if (MacroStateHooks().EnableMainActions)
        MacroStateHooks().EnableMainActions(!Open);
}

QString BoundValueName(int Index)
{
    return QStringLiteral(":bvxarg%1").arg(Index);
}

} // namespace bvx
