#include "macroforms/rich_macro_interpreter.h"

#include "foundation/logger.h"
#include "foundation/text_scanning.h"
#include "macroforms/richtext/macro_escapes.h"
#include "macroforms/form_field_builder.h"
#include "macroforms/form_window.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"

#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>

#include <QCheckBox>

#include <algorithm>
#include <climits>

namespace bvx
{

namespace
{

// A walk re-reads the document after a result brought macro code of its
// own; a result that keeps bringing some ends as text after this many.
constexpr int kMaxRewalks = 256;
// Form macros that appear through the values of a form are gathered again,
// this many times at most.
constexpr int kMaxFormReruns = 8;
// Where the user left the fill-in form of a formatted phrase; the lowest
// integer: not yet placed.
QPoint gFormularPos(INT_MIN, INT_MIN);

struct TWalkMacro {
    int Start = 0;
    int End = 0;
    QString Text;
    bool IsVariable = false;
};

// The macros and variable references of the document in document order
// from position From on.
std::vector<TWalkMacro> WalkMacros(RichDocument &Doc, int From)
{
    std::vector<TWalkMacro> out;
    for (const TMacroSpan &s : MacroSpans(Doc))
        if (s.Start >= From)
            out.push_back({s.Start, s.End, s.IsLocalLabel ? StripMacroVariableName(s.Text) : s.Text,
                           false});
    ForEachRichItem(Doc.Document(), [&](const TRichItem &it) {
        if (it.Position >= From && it.Kind == TRichItemKind::Label &&
            it.StyleNo == rvsMacroLabel && it.Tag.startsWith(u"{{") && it.Tag.endsWith(u"}}"))
            out.push_back({it.Position, it.EndPosition(), it.Tag, true});
    });
    std::sort(out.begin(), out.end(),
              [](const TWalkMacro &a, const TWalkMacro &b) { return a.Start < b.Start; });
    return out;
}

bool IsMacroName(const QString &Name, std::initializer_list<const char16_t *> Names)
{
    for (const char16_t *n : Names)
        if (Name == QStringView(n))
            return true;
    return false;
}

// The look of the text at a macro's place, without the macro's own marks.
QTextCharFormat ResultFormat(RichDocument &Doc, int Start)
{
    QTextCursor c(Doc.Document());
    c.setPosition(Start + 1);
    QTextCharFormat f = RichStylePart(c.charFormat());
    f.clearBackground();
    f.setProperty(richprop::Hidden, false);
    f.setProperty(richprop::Tag, QString());
    f.setObjectType(QTextFormat::NoObject);
    return f;
}

} // namespace

void RemoveComments(RichDocument &Doc)
{
    std::vector<std::pair<int, int>> gone;
    ForEachRichItem(Doc.Document(), [&](const TRichItem &it) {
        if (it.Kind == TRichItemKind::Text && it.Hidden && it.Tag.isEmpty())
            gone.emplace_back(it.Position, it.EndPosition());
    });
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        QTextCursor c(Doc.Document());
        c.setPosition(it->first);
        c.setPosition(it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

TRichMacroRun::TRichMacroRun(RichDocument &Doc, const TRichRunCallbacks &Callbacks,
                             TCustomQozData *VarFile, quintptr Target)
    : fDoc(Doc), fCallbacks(Callbacks), fVarFile(VarFile), fTarget(Target)
{
}

void TRichMacroRun::OutputTextBefore(int Start, int End)
{
    QTextCursor &c = fDoc.Caret();
    if (Start > 0) {
        c.setPosition(0);
        c.setPosition(Start, QTextCursor::KeepAnchor);
        QString plain = GetRichViewTextOnly(fDoc);
        const bool formatted = IsSelectionRichFormatted(fDoc) || IsFormatted;
        QByteArray rtf;
        QString html;
        if (plain.contains(u"\\\\\\{#") || plain.contains(u"\\\\\\}") ||
            plain.contains(u"\\(*") || plain.contains(u"\\*)")) {
            // Escaped macro code goes out as the text it stands for.
            RichDocument part;
            part.Caret().insertFragment(c.selection());
            part.AdoptFormats();
            CleanupMacroEscapes(part);
            plain = GetRichViewText(part);
            rtf = GetRichViewRTF(part);
            html = QString::fromUtf8(GetRichViewHTML(part));
        } else {
            rtf = GetSelectionRTF(fDoc);
            html = QString::fromUtf8(GetSelectionHTML(fDoc));
        }
        if (fCallbacks.Paste)
            fCallbacks.Paste(plain, rtf, html, formatted, fTarget);
        ++fPieces;
    }
    c.setPosition(0);
    c.setPosition(End, QTextCursor::KeepAnchor);
    DeleteSelectionClearTags(fDoc, true);
    // Only the first piece gets its first letter upper-cased.
    if (RichMacroSettings().CaseMode == 1)
        RichMacroSettings().CaseMode = 0;
}

int TRichMacroRun::ReplaceWithResult(int Start, int End, const QString &Text)
{
    const QTextCharFormat f = ResultFormat(fDoc, Start);
    QTextCursor &c = fDoc.Caret();
    c.setPosition(Start);
    c.setPosition(End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QString r = Text;
    RemoveMacroComments(r, false, true);
    r.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    if (r.contains(u"{#") || r.contains(u"{{")) {
        c.setCharFormat(f);
        InsertPhraseText(fDoc, r, -1, true);
    } else if (!r.isEmpty()) {
        c.insertText(r, f);
    }
    return c.position() - Start;
}

bool TRichMacroRun::InsertNode(int Start, int End, TCustomQozData *Node, bool SkipExec)
{
    QTextCursor &c = fDoc.Caret();
    c.setPosition(Start);
    c.setPosition(End, QTextCursor::KeepAnchor);
    if (!Node) {
        DeleteSelectionClearTags(fDoc, true);
        return true;
    }
    const QTextCharFormat f = ResultFormat(fDoc, Start);
    c.removeSelectedText();
    if (auto *v = dynamic_cast<TQozVariable *>(Node)) {
        c.insertText(QString::number(v->Value()), f);
        v->SetValue(v->Value() + v->Increment());
        return true;
    }
    auto *p = dynamic_cast<TQozPhrase *>(Node);
    if (!p)
        return true;
    if (p->ViewMode() == 1 && !p->LiteralTextBody()) {
        const QByteArray rich =
            p->RichTextForExecution(SkipExec ? static_cast<TCustomQozData *>(p->ParentFile()) : fVarFile);
        if (!rich.isEmpty() && InsertRVFWithListNumbering(fDoc, rich)) {
            if (!SkipExec && !ParseFormular() && fCallbacks.Stop)
                fCallbacks.Stop();
            return true;
        }
    }
    if (p->ViewMode() > 1 && !(p->ViewMode() == 5 && p->LiteralTextBody())) {
        if (fCallbacks.PasteData)
            fCallbacks.PasteData(p, fTarget);
        return false;
    }
    c.setCharFormat(f);
    InsertPhraseText(fDoc, p->PlainTextForExecution(), -1, true);
    if (!SkipExec && !ParseFormular() && fCallbacks.Stop)
        fCallbacks.Stop();
    return true;
}

void TRichMacroRun::EndListWithPlainParagraph()
{
    QTextDocument *doc = fDoc.Document();
    if (doc->isEmpty())
        return;
    const QTextBlock last = doc->lastBlock();
    if (!last.textList())
        return;
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText(QStringLiteral(" "));
    QTextBlockFormat bf = c.blockFormat();
    bf.setObjectIndex(-1);
    bf.setIndent(0);
    c.setBlockFormat(bf);
    if (QTextList *list = c.block().textList())
        list->remove(c.block());
}

bool TRichMacroRun::ParseMacros(bool SkipExec, bool SimpleInsert)
{
    if (!fCallbacks.Parse)
        return false;
    if (!SkipExec && !ParseFormular()) {
        if (fCallbacks.Stop)
            fCallbacks.Stop();
        WaitForMacroTasks();
        return false;
    }
    std::vector<TWalkMacro> macros = WalkMacros(fDoc, 0);
    size_t next = 0;
    int shift = 0, rewalks = 0, tracked = 0;
    auto trackTail = [&](int Upto) {
        if (Upto <= tracked)
            return;
        QTextCursor c(fDoc.Document());
        c.setPosition(tracked);
        c.setPosition(Upto, QTextCursor::KeepAnchor);
        AppendOutputTail(c.selectedText().replace(QChar::ParagraphSeparator, u'\r'), false);
        tracked = Upto;
    };
    // After a change the rest of the document is read again from Pos on.
    auto rewalk = [&](int Pos) {
        macros = WalkMacros(fDoc, Pos);
        next = 0;
        shift = 0;
    };
    while (next < macros.size() && !IsStopped()) {
        TWalkMacro m = macros[next++];
        m.Start += shift;
        m.End += shift;
        const int oldLength = m.End - m.Start;
        auto replaced = [&](int NewLength, const QString &Result) {
            if ((Result.contains(u"{#") || Result.contains(u"{{")) && ++rewalks <= kMaxRewalks)
                rewalk(m.Start);
            else
                shift += NewLength - oldLength;
            if (tracked > m.Start)
                tracked = m.Start;
        };
        auto cutBefore = [&] {
            OutputTextBefore(m.Start, m.End);
            shift -= m.End;
            tracked = 0;
        };
        if (m.IsVariable) {
            if (SkipExec && !HintMode)
                continue;
            trackTail(m.Start);
            const QString r = fCallbacks.Parse(fVarFile, m.Text, !(SkipExec || SimpleInsert), true,
                                               false, false, false);
            if (IsStopped())
                break;
            replaced(ReplaceWithResult(m.Start, m.End, r), r == m.Text ? QString() : r);
            continue;
        }
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(m.Text, varName, name, normalized, kind, params);
        name = name.toLower();
        const int row = MacroIndexOf(name);
        if (HintMode) {
            // Only what the engine may evaluate without effects.
            if (row < 0 || !IsStaticMacro(row) || kind == 7 || !IsBalancedMacroText(m.Text))
                continue;
            trackTail(m.Start);
            const QString r = fCallbacks.Parse(fVarFile, m.Text, false, true, false, false, false);
            replaced(ReplaceWithResult(m.Start, m.End, r), r == m.Text ? QString() : r);
            continue;
        }
        if (kind == 0 || kind == 7 || !IsBalancedMacroText(m.Text))
            continue;
        const bool exec = !(SkipExec || SimpleInsert);
        if (kind == 3 || kind == 4) {
            if (SkipExec || !fCallbacks.Paste)
                continue;
            cutBefore();
            const bool html = name == u"mail" && params.contains(u" -html");
            const QString evaluated =
                params.trimmed().isEmpty()
                    ? params
                    : fCallbacks.Parse(fVarFile, params, exec, true, false, html, false);
            if (IsStopped())
                break;
            const QString command = evaluated.isEmpty() ? name : name + u' ' + evaluated;
            if (kind == 3) {
                MacroError = 0;
                const bool ok = fCallbacks.ExecuteAction ? fCallbacks.ExecuteAction(command)
                                                         : ExecuteMacro(command);
                if (!ok) {
                    if (fCallbacks.Stop)
                        fCallbacks.Stop();
                    if (MacroError != kMacroErrCancelled && fCallbacks.ShowError) {
                        QString error;
                        GetMacroErrorText(error);
                        fCallbacks.ShowError(error);
                    }
                    return false;
                }
                if (IsFocusChangingMacroName(name) && fCallbacks.ForegroundWindow)
                    fTarget = fCallbacks.ForegroundWindow();
            } else if (fCallbacks.ParseSim) {
                fCallbacks.ParseSim(fVarFile, command, false, true, false, false, false);
                if (fCallbacks.ForegroundWindow)
                    fTarget = fCallbacks.ForegroundWindow();
            }
            continue;
        }
        if (kind == 2 && fCallbacks.InsertPhrase) {
            bool need = false;
            TCustomQozData *node = row == 15 ? nullptr
                                             : fCallbacks.InsertPhrase(m.Text, false, SkipExec, need);
            bool handled = node != nullptr;
            if ((row == 15 || (!node && need)) && fCallbacks.Paste && !SkipExec && !SimpleInsert) {
                // The choice comes after the text before it has gone out.
                cutBefore();
                m.Start = m.End = 0;
                node = fCallbacks.InsertPhrase(m.Text, true, SkipExec, need);
                if (IsStopped())
                    break;
                handled = true;
            }
            if (handled) {
                auto *p = dynamic_cast<TQozPhrase *>(node);
                if (p && p->ViewMode() > 1 && !(p->ViewMode() == 5 && p->LiteralTextBody()) &&
                    !SkipExec && !SimpleInsert && fCallbacks.Paste && m.Start > 0) {
                    cutBefore();
                    m.Start = m.End = 0;
                }
                if (InsertNode(m.Start, m.End, node, SkipExec))
                    rewalk(m.Start);
                else
                    shift -= m.End - m.Start;
                continue;
            }
            // Not resolved to a node here: the engine evaluates it as text.
        }
        const bool interactive = IsInteractiveMacroName(name);
        if (interactive && SkipExec)
            continue;
        if (SimpleInsert &&
            IsMacroName(name, {u"insertclipboard", u"check", u"checktext", u"cond", u"textempty"}))
            continue;
        if (interactive && fCallbacks.Paste) {
            // Its dialog comes after the text before it has gone out.
            cutBefore();
            m.End = m.End - m.Start;
            m.Start = 0;
        }
        trackTail(m.Start);
        const bool skipCond = IsMacroName(name, {u"check", u"checktext", u"cond", u"randomtext"});
        const QString r = fCallbacks.Parse(fVarFile, m.Text, exec, exec && name != u"docgen",
                                           interactive, false, skipCond);
        if (IsStopped())
            break;
        // A macro that gives back its own text is done: it goes.
        replaced(ReplaceWithResult(m.Start, m.End, r == m.Text ? QString() : r),
                 r == m.Text ? QString() : r);
    }
    if (rewalks > kMaxRewalks)
        Log.Add(QStringLiteral("Formatted phrase: macro results repeat themselves, the rest "
                               "stays as text"),
                true, 0);
    if (IsStopped())
        return true;
    EndListWithPlainParagraph();
    return true;
}

bool TRichMacroRun::ParseFormular()
{
    return ParseFormularOnce(0);
}

bool TRichMacroRun::ParseFormularOnce(int Depth)
{
    struct TField {
        int Start, End, Pos;
    };
    auto form = std::make_unique<TFormular>();
    form->Clear(false);
    std::vector<TField> fields;
    for (const TWalkMacro &m : WalkMacros(fDoc, 0)) {
        if (m.IsVariable)
            continue;
        QString varName, name, normalized, embed, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrenceEx(m.Text, varName, name, normalized, kind, embed, params);
        if (kind != 7)
            continue;
        const int type = FormControlTypeOfName(name.toLower());
        if (type == 127)
            continue;
        const int pos = type == -1 ? -1 : form->FormControls();
        form->AddControl(type, params, type == -1 ? QString() : embed);
        fields.push_back({m.Start, m.End, pos});
    }
    if (fields.empty())
        return true;
    if (form->FormControls() == 0) {
        // Only the form's own settings: nothing to ask.
        for (auto it = fields.rbegin(); it != fields.rend(); ++it)
            ReplaceWithResult(it->Start, it->End, QString());
        return true;
    }
    if (gFormularPos.x() != INT_MIN && gFormularPos.y() != INT_MIN)
        form->move(gFormularPos);
    if (form->SavePosCheck)
        form->SavePosCheck->setChecked(true);
    const int result = fCallbacks.ShowForm ? fCallbacks.ShowForm(*form) : form->ProcShowForm();
    if (form->WasShown)
        gFormularPos = form->SavePosCheck && !form->SavePosCheck->isChecked()
                           ? QPoint(INT_MIN, INT_MIN)
                           : form->pos();
    if (result != 1)
        return false;
    // From the last field back, so the places of those before stay.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const QString value = it->Pos >= 0 ? form->GetValueByPos(it->Pos) : QString();
        ReplaceWithResult(it->Start, it->End, value);
    }
    form.reset();
    if (Depth + 1 >= kMaxFormReruns) {
        Log.Add(QStringLiteral("Formatted phrase: form fields keep appearing, the rest stays "
                               "as text"),
                true, 0);
        return true;
    }
    return ParseFormularOnce(Depth + 1);
}

} // namespace bvx
