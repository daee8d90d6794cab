// The macro interpreter of the output: walks a phrase text, evaluates its
// macros (most through the dispatcher) and outputs the result piece by piece
// or collects it for an enclosing macro.
#include "expansion/main_expansion.h"

#include "foundation/text_scanning.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"

namespace bvx
{

namespace
{
constexpr int kMaxDepth = 20;
constexpr int kMaxReplacements = 1000;
enum : int {
    rowCursor = 1, rowPasteOptions = 26, rowCond = 53, rowAutotext = 55, rowPrefix = 56,
    rowPostfix = 57, rowCheck = 104, rowCheckText = 121, rowTextEmpty = 136, rowSet = 132
};

// The value of the option Name (searched from the end), without it.
QString TakeOption(QString &Params, const QString &Name)
{
    const qsizetype at = Params.lastIndexOf(Name, -1, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    qsizetype end = Params.indexOf(QLatin1String(" -"), at + Name.size());
    if (end < 0)
        end = Params.size();
    const QString value = Params.mid(at + Name.size(), end - at - Name.size()).trimmed();
    Params.remove(at, end - at);
    return value;
}
} // namespace

void TMainExpansion::OutputText(const QString &Text, int Mode, bool AllUpper)
{
    if (Text.isEmpty() || fRoad.PasteCanceled)
        return;
    if (Mode == 0)
        PasteByClipboard(Text, QString(), false, AllUpper, QString(), QString(), 0, nullptr,
                         nullptr, QString());
    else
        PasteKeyByKey(Text, QString(), AllUpper, QString());
}

int TMainExpansion::RunFormPass(QString &Text)
{
    bool isVar = false;
    for (int a = FindNextMacroStart(Text, 1, isVar); a > 0;) {
        const int b = FindMacroEnd(Text, a + 2, isVar);
        if (b <= 0)
            break;
        if (!isVar && MacroKindOf(QStringView(Text).mid(a + 1, b - a - 2)) == 7) {
            // The fill-in form comes with the form window; until then a form
            // counts as cancelled.
            if (!Views().ShowForm(Text)) {
                fSink.Log(QStringLiteral("Form cancelled"), 0);
                return 0;
            }
            return 2;
        }
        a = FindNextMacroStart(Text, (isVar ? b + 1 : b) + 1, isVar);
    }
    return 1;
}

void TMainExpansion::InsertPhrase(TCustomQozData *Data, int Depth, const QString &Text, int Mode,
                                  TSimRec *Sequence, const QString &ParentMacro, bool FirstUpper,
                                  bool AllUpper, const QString &Postfix, const QString &Prefix,
                                  bool IsHTML, bool Interactive, QString &Result)
{
    Q_UNUSED(ParentMacro);
    Q_UNUSED(IsHTML);
    Result.clear();
    if (Depth > kMaxDepth)
        return;
    QString text = Text;
    RemoveMacroComments(text, false, true);
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    const int savedKeyDelay = fRoad.KeyDelay;
    if (Depth <= 1)
        fRoad.KeyDelay = RoadSettings.KeyDelay;
    if (Mode != -1) {
        text += Postfix;
        if (FirstUpper && !text.isEmpty())
            text[0] = text[0].toUpper();
        text = Prefix + text;
        bool isVar = false;
        if (FindNextMacroStart(text, 1, isVar) == 0) {
            OutputText(text, Mode, AllUpper);
            fRoad.KeyDelay = savedKeyDelay;
            return;
        }
        if (Interactive && RunFormPass(text) == 0) {
            fRoad.KeyDelay = savedKeyDelay;
            return;
        }
    }
    auto flush = [&](const QString &Before) {
        if (Mode == -1) {
            Result += Before;
        } else {
            OutputText(Result + Before, Mode, AllUpper);
            Result.clear();
        }
    };
    auto evaluate = [&](const QString &Params, const QString &Name, TSimRec *Seq) {
        QString r;
        InsertPhrase(Data, Depth + 1, Params, -1, Seq, Name, false, AllUpper, QString(), QString(),
                     IsHTML, Interactive, r);
        return r;
    };

    int replacements = 0;
    bool isVar = false;
    for (int a = FindNextMacroStart(text, 1, isVar); a > 0 && !fRoad.PasteCanceled;
         a = FindNextMacroStart(text, 1, isVar)) {
        int b = FindMacroEnd(text, a + 2, isVar);
        if (b <= 0)
            break;
        if (isVar)
            b = qMin(b + 1, int(text.size()));
        const QString before = text.left(a - 1);
        const QString occ = text.mid(a - 1, b - a + 1);
        text.remove(0, a - 1); // the occurrence now starts the text
        if (isVar) {
            // Global variables need the phrase files' variables; kept as text.
            flush(before + occ);
            text.remove(0, occ.size());
            continue;
        }
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(occ, varName, name, normalized, kind, params);
        name = name.toLower();
        const int row = MacroIndexOf(name);
        const bool quiet = (kind == 1 || kind == 6 || row == rowSet) && !IsInteractiveMacroName(name);
        if (Mode == -1 || quiet)
            Result += before;
        else
            flush(before);

        auto remove = [&] { text.remove(0, occ.size()); };
        bool rescan = false;
        QString res;
        if (!Interactive && (row < 0 || !IsStaticMacro(row))) {
            Result += occ;
            remove();
            continue;
        }
        if (row == rowCursor) {
            fRoad.CursorOffset = 0;
            remove();
            continue;
        }
        if (kind == 0 || row < 0) {
            Result += occ;
            remove();
            continue;
        }
        if (row == rowCond || row == rowCheck || row == rowCheckText || row == rowTextEmpty ||
            kind == 5) {
            // These evaluate their raw parameters themselves.
            if (ExecuteMacro(name + u' ' + params))
                GetMacroResult(res);
            rescan = true;
        } else if (kind == 4) {
            TSimRec rec;
            const QString p = evaluate(params, name, &rec);
            if (ParseKeyMacro(name, p, rec) && !Sequence)
                SendKeySequence(rec);
            remove();
            continue;
        } else if (kind == 2) {
            const QString p = evaluate(params, name, nullptr);
            const auto ip = ParseInsertParams(p);
            QList<TQozData *> candidates;
            if (!ip[5].isEmpty() && fPorts.FindById) {
                if (TQozData *n = fPorts.FindById(ip[5]))
                    candidates.append(n);
            } else if (fPorts.FindAutotext) {
                candidates = fPorts.FindAutotext(ip[0].trimmed());
            }
            TQozData *node = candidates.isEmpty() ? nullptr : Views().SelectPhraseToInsert(candidates);
            if (node) {
                if (Mode != -1) {
                    OutputPhrase(node, false, false, QString(), QString(), AllUpper);
                } else if (auto *ph = dynamic_cast<TQozPhrase *>(node)) {
                    Result += evaluate(ph->PlainTextForExecution(), QString(), nullptr);
                } else if (auto *v = dynamic_cast<TQozVariable *>(node)) {
                    Result += QString::number(v->Value());
                    v->SetValue(v->Value() + v->Increment());
                }
            }
            remove();
            continue;
        } else if (row == rowPasteOptions) {
            QString p = evaluate(params, name, nullptr);
            const QString speed = TakeOption(p, QStringLiteral("-pastespeed"));
            const QString method = TakeOption(p, QStringLiteral("-method")).toLower();
            if (!speed.isEmpty())
                fRoad.KeyDelay = speed.toInt();
            if (method == u"kbk" && Mode != -1)
                Mode = 1;
            else if (method == u"cb" && Mode != -1)
                Mode = 0;
            remove();
            continue;
        } else if (row == rowAutotext || row == rowPrefix || row == rowPostfix) {
            TQozData *now = fRoad.PhraseOutputNow;
            res = row == rowAutotext ? fRoad.TriggerValue
                  : !now             ? QString()
                  : row == rowPrefix ? now->fLastExecPrefix
                                     : now->fLastExecPostfix;
            rescan = true;
        } else if (row == rowSet || kind == 6 || kind == 1 || kind == 3) {
            const QString p = evaluate(params, name, nullptr);
            if (fRoad.PasteCanceled)
                break;
            const bool ok = ExecuteMacro(p.isEmpty() ? name : name + u' ' + p);
            if (ok) {
                GetMacroResult(res);
            } else if (kind == 3 || MacroError == kMacroErrCancelled) {
                if (kind == 3 && MacroError != 0 && MacroError != kMacroErrCancelled) {
                    QString err;
                    GetMacroErrorText(err);
                    if (!err.isEmpty())
                        Views().ShowMessage(err);
                }
                fRoad.PasteCanceled = true;
                break;
            }
            if (kind == 3) {
                remove();
                continue;
            }
            rescan = true;
        } else {
            remove(); // form fields left after the form pass
            continue;
        }
        if (rescan) {
            if (res == occ || ++replacements > kMaxReplacements) {
                fSink.Log(QStringLiteral("Macro output repeats itself, rest output as text: ") + name, 0);
                text.replace(0, occ.size(), res);
                Result += text;
                text.clear();
                break;
            }
            text.replace(0, occ.size(), res);
        }
    }
    if (!fRoad.PasteCanceled) {
        if (Mode == -1) {
            Result += text;
        } else {
            OutputText(Result + text, Mode, AllUpper);
            Result.clear();
        }
    }
    if (Depth <= 1)
        fRoad.KeyDelay = savedKeyDelay;
}

} // namespace bvx
