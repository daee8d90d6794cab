#include "macros/input_clipboard_macros.h"

#include "foundation/clipboard.h"
#include "foundation/text_chars.h"
#include "macros/desktop_ports.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"

#include <QCheckBox>

#include <climits>

namespace bvx
{

namespace
{

QString Tr(int Id, const QString &Fallback)
{
    const auto &h = MacroDispatchHooks();
    const QString t = h.TranslateStr ? h.TranslateStr(Id) : QString();
    return t.isEmpty() || t == QString::number(Id) ? Fallback : t;
}

// Runs the input window; false when the user cancelled.
bool AskForInput(const QString &Title, const QString &Default, bool Single, const QString &ReqType,
                 QString &Answer)
{
    std::unique_ptr<TInputForm> form = WindowFactory().Create<TInputForm>();
    if (!form)
        return false;
    form->setWindowTitle(Title.isEmpty() ? Tr(1218, QStringLiteral("Input")) : Title);
    form->SavePosCheck->setText(Tr(1217, QStringLiteral("Save window position")));
    form->SetMode(Single);
    QString def = Default;
    if (!ReqType.isEmpty() && ReqType.compare(u"utNone"_qs, Qt::CaseInsensitive) != 0) {
        const QString m = RegexMatchText(def, ReqType, true);
        if (!m.isEmpty())
            def = m;
        form->ReqType = ReqType;
    }
    form->InputMemo->setPlainText(def);
    form->InputMemo->selectAll();
    QPoint &stored = InputWindowPosition();
    QPoint at;
    bool atPoint = false;
    CalcMacroWindowPos(form->width(), form->height(), stored.x(), stored.y(), at, atPoint);
    form->SavePosCheck->setChecked(atPoint);
    form->move(at);
    BeginMacroWindow();
    const int r = RunModal(*form);
    form->hide();
    EndMacroWindow();
    if (form->SavePosCheck->isChecked())
        stored = form->pos();
    else
        stored = QPoint(INT_MIN, INT_MIN);
    if (r != mrOk)
        return false;
    Answer = form->InputMemo->toPlainText();
    return true;
}
} // namespace

QPoint &InputWindowPosition()
{
    static QPoint p(INT_MIN, INT_MIN);
    return p;
}

bool HandleInputMacro(const QString &P)
{
    const TMacroOptions o =
        ScanMacroOptions(P, {u"-head"_qs, u"-def"_qs, u"-single"_qs, u"-required"_qs});
    const bool any = !o.Values.isEmpty();
    const QString title = any ? o.Value(u"-head"_qs).trimmed() : P.trimmed();
    auto &st = MacroState();
    for (qsizetype i = 0; i < st.AnswerHeads.size() && i < st.AnswerValues.size(); ++i)
        if (st.AnswerHeads[i].compare(title, Qt::CaseInsensitive) == 0) {
            MacroResult = st.AnswerValues[i];
            return true;
        }
    QString def = o.Value(u"-def"_qs);
    const bool last = def.trimmed().compare(u"@last"_qs, Qt::CaseInsensitive) == 0;
    if (last)
        def = ResolveLastValue(P, u"@last"_qs);
    const QString req = o.Has(u"-required"_qs) ? o.Value(u"-required"_qs).trimmed() : u"utNone"_qs;
    QString answer;
    if (!AskForInput(title, def, o.Has(u"-single"_qs), req, answer)) {
        MacroResult.clear();
        MacroError = kMacroErrCancelled;
        return false;
    }
    st.AnswerHeads << title;
    st.AnswerValues << answer;
    if (last)
        StoreLastValue(P, answer);
    MacroResult = answer;
    return true;
}

bool HandleOutputAllMacro(const QString &P)
{
    MacroResult = P;
    return true;
}

bool HandleClipboardMacro(const QString &P)
{
    const auto &ports = MacroDesktopPorts();
    const QString p = P.trimmed().toLower();
    if (p == u"-copy" || p == u"-cut") {
        IgnoreNextClipboardChange = true;
        const auto &send = p == u"-copy" ? ports.SendCopyKeys : ports.SendCutKeys;
        if (send)
            send();
        SaveClipboard(false, false);
    } else {
        RestoreClipboard(false, false);
        if (ports.SendPasteKeys)
            ports.SendPasteKeys();
    }
    MacroResult.clear();
    return true;
}

bool HandleInsertClipboardMacro(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(P, {u"-exec"_qs, u"-item"_qs});
    bool ok = false;
    int item = o.Value(u"-item"_qs).trimmed().toInt(&ok);
    if (!ok)
        item = 0;
    MacroResult.clear();
    bool literalAnyway = false;
    if (item < 1) {
        RestoreClipboard(false, false);
        MacroResult = GetClipboardText();
        MacroResult.replace(u"\r\n"_qs, u"\r"_qs);
    } else {
        const auto &ports = MacroDesktopPorts();
        TCustomQozData *entry = ports.ClipboardHistoryEntry ? ports.ClipboardHistoryEntry(item) : nullptr;
        if (auto *v = dynamic_cast<TQozVariable *>(entry)) {
            MacroResult = QString::number(v->Value());
            v->UpdateValue();
        } else if (auto *ph = dynamic_cast<TQozPhrase *>(entry)) {
            MacroResult = ph->PlainTextForExecution();
            literalAnyway = ph->LiteralTextBody();
        }
    }
    if (!o.Has(u"-exec"_qs) && !literalAnyway)
        EscapeMacroText(MacroResult);
    return true;
}

bool HandleSetClipboardMacro(const QString &P)
{
    QString t = P;
    NormalizeLineBreaks(t);
    SetClipboardText(t);
    SaveClipboard(false, false);
    MacroResult.clear();
    return true;
}

} // namespace bvx
