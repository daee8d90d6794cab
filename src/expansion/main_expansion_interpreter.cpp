// The macro interpreter of the output: walks a phrase text, evaluates its
// macros (most through the dispatcher) and outputs the result piece by piece
// or collects it for an enclosing macro.
#include "expansion/main_expansion.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include "foundation/text_scanning.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "macros/phrase_choice.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

#include <utility>

namespace bvx
{

namespace
{
constexpr int kMaxDepth = 20;
constexpr int kMaxReplacements = 1000;
enum : int {
    rowCursor = 1, rowMsgBox = 15, rowSetVar = 16, rowSetPhrase = 17, rowPasteOptions = 26, rowCond = 53,
    rowExplode = 54, rowAutotext = 55, rowPrefix = 56, rowPostfix = 57, rowBalloon = 65,
    rowParse = 73, rowDictionary = 79, rowOutput = 94, rowQsText = 99, rowSetQsText = 100,
    rowCheck = 104, rowCheckText = 121, rowFlushClipboard = 123, rowSet = 132,
    rowTextEmpty = 136, rowSql = 138, rowAutoCase = 139, rowEmbed = 144, rowSetLevel = 149
};

// The parameters of a sql macro with each nested macro (and variable)
// replaced by a placeholder; their evaluated texts go to Values in order.
template <typename TEvaluate>
QString BindNestedMacros(const QString &Params, const QString &Name, QStringList &Values, TEvaluate &&Evaluate)
{
    QString out, rest = Params;
    bool isVar = false;
    for (int a = FindNextMacroStart(rest, 1, isVar); a > 0; a = FindNextMacroStart(rest, 1, isVar)) {
        int b = FindMacroEnd(rest, a + 2, isVar);
        if (b <= 0)
            break;
        if (isVar)
            b = qMin(b + 1, int(rest.size()));
        out += rest.left(a - 1);
        Values << Evaluate(rest.mid(a - 1, b - a + 1), Name, nullptr);
        out += BoundValueName(int(Values.size() - 1));
        rest.remove(0, b);
    }
    return out + rest;
}

// The phrase file whose global variables apply: Data, else the file of the
// current macro data context.
TQozFile *VariableFile(TCustomQozData *Data)
{
    TCustomQozData *d = Data ? Data : GetMacroDataContext(false);
    if (!d)
        return nullptr;
    if (auto *f = dynamic_cast<TQozFile *>(d))
        return f;
    return dynamic_cast<TQozFile *>(d->ParentFile());
}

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

// Cuts the last " -count " option outside nested macros off Params (with
// the blank before it); OptionText is the option with its value. The count
// is 1 when the value is no number.
int LoopCountOption(QString &Params, QString &OptionText)
{
    static const QString option = QStringLiteral(" -count ");
    OptionText.clear();
    int p = int(Params.size()) + 1;
    bool found = false;
    while (!found && PrevTopLevelPos(Params, p))
        found = QStringView(Params).mid(p - 1).startsWith(option);
    if (!found)
        return 1;
    OptionText = Params.mid(p);
    Params.truncate(p - 1);
    bool ok = false;
    const int count = OptionText.mid(7).trimmed().toInt(&ok);
    return ok ? count : 1;
}
} // namespace

void TMainExpansion::OutputText(const QString &Text, int Mode, bool AllUpper)
{
    if (Text.isEmpty() || fRoad.PasteCanceled)
        return;
    if (fRoad.Document) {
        *fRoad.Document += AllUpper ? Text.toUpper() : Text;
        return;
    }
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
            text.remove(0, occ.size());
            const QString varName = occ.mid(2, occ.size() - 4);
            TQozFile *file = VariableFile(Data);
            TGlobalVariable *v = file ? file->GetVar(varName) : nullptr;
            if (!v) {
                Result += before + occ;
                continue;
            }
            Result += before;
            if (v->IsEmpty() && !RoadSettings.AllowEmptyVars) {
                Result += occ;
            } else if (v->SingleMacroMode()) {
                // Its macro is evaluated next.
                if (++replacements > kMaxReplacements) {
                    fSink.Log(QStringLiteral("Macro output repeats itself, rest output as text: ") + varName, 0);
                    Result += v->PlainText() + text;
                    text.clear();
                    break;
                }
                text.prepend(v->PlainText());
            } else {
                QString r;
                InsertPhrase(Data, Depth + 1, v->PlainText(), -1, Sequence, QString(), false,
                             AllUpper, QString(), QString(), IsHTML, Interactive, r);
                Result += r;
            }
            continue;
        }
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(occ, varName, name, normalized, kind, params);
        name = name.toLower();
        const int row = MacroIndexOf(name);
        // Outside a form an embedded phrase is output as an inserted one
        // (a variable turned into a phrase is referred to this way).
        if (row == rowEmbed)
            kind = 2;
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
        if (row == rowCond || row == rowCheck || row == rowCheckText) {
            // These evaluate their raw parameters themselves.
            if (ExecuteMacro(name + u' ' + params))
                GetMacroResult(res);
            rescan = true;
        } else if (kind == 5) {
            // The count is evaluated once; the body is repeated as it stands
            // and its macros run per repetition when the result is rescanned.
            QString body = params, option;
            LoopCountOption(body, option);
            const QString count = evaluate(option, name, Sequence);
            if (ExecuteMacro(name + u' ' + body + u' ' + count))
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
            QString p = evaluate(params, name, nullptr);
            if (row == rowMsgBox) {
                // The pressed button's phrase reference, or its text.
                p = ConvertRefMacroParams(name, p);
                if (MacroError == kMacroErrCancelled) {
                    fRoad.PasteCanceled = true;
                    break;
                }
                if (!p.startsWith(u"-id "_qs)) {
                    Result += p;
                    remove();
                    continue;
                }
            }
            const auto ip = ParseInsertParams(p);
            QList<TQozData *> candidates;
            if (!ip[5].isEmpty() && fPorts.FindById) {
                if (TQozData *n = fPorts.FindById(ip[5]))
                    candidates.append(n);
            } else if (fPorts.FindAutotext) {
                candidates = fPorts.FindAutotext(ip[0].trimmed());
            }
            // -random picks at random, -item n the n-th, else the user chooses.
            const int item = !ip[1].isEmpty() ? -2 : qMax(0, ip[4].trimmed().toInt());
            if (item == 0 && (candidates.size() > 1 || (candidates.size() == 1 && candidates.first()->IsFolder())))
                Views().PlayEventSound(1);
            // Typed output may still be on its way into the target: a menu
            // waits for it before it takes the keyboard.
            const int wait = Mode == 1 && KeyByKeyChars > 0 ? KeyByKeyChars + RoadSettings.FocusDelay : 0;
            KeyByKeyChars = 0;
            MacroError = 0;
            TQozData *node = nullptr;
            if (!candidates.isEmpty()) {
                AutoWordRec &b = GetInputBuffer();
                node = Views().SelectPhraseToInsert(candidates, item, Windows().WindowText(b.MainWindow),
                                                    b.AppExe, wait);
            }
            if (!node && MacroError == kMacroErrCancelled) {
                // The user closed the choice: the rest of the text is not output.
                fRoad.PasteCanceled = true;
                break;
            }
            if (node) {
                if (Mode != -1) {
                    OutputPhrase(node, false, false, QString(), QString(), AllUpper);
                } else if (auto *ph = dynamic_cast<TQozPhrase *>(node)) {
                    Result += evaluate(ph->PlainTextForExecution(), QString(), nullptr);
                } else if (auto *v = dynamic_cast<TQozVariable *>(node)) {
                    Result += QString::number(v->Value());
                    v->UpdateValue();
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
            // While collecting (a formatted phrase's macros, a reference's
            // parameters) there is no running text to switch: the method
            // holds for the rest of this output instead.
            const int wanted = method == u"kbk" ? 1 : method == u"cb" ? 0 : -1;
            if (wanted >= 0) {
                if (Mode != -1)
                    Mode = wanted;
                else
                    fRoad.ForcedMethod = wanted;
            }
            remove();
            continue;
        } else if (row == rowAutotext || row == rowPrefix || row == rowPostfix) {
            TQozData *now = fRoad.PhraseOutputNow;
            res = row == rowAutotext ? fRoad.TriggerValue
                  : !now             ? QString()
                  : row == rowPrefix ? now->fLastExecPrefix
                                     : now->fLastExecPostfix;
            rescan = true;
        } else if (row == rowOutput) {
            OutputMacro(Data, params, AllUpper);
            remove();
            continue;
        } else if (row == rowBalloon) {
            Views().ShowMacroNotification(params);
            remove();
            continue;
        } else if (row == rowTextEmpty) {
            QString p = params;
            const QString fallback = TakeOption(p, QStringLiteral(" -output "));
            InsertPhrase(Data, 2, p, -1, nullptr, name, false, AllUpper, QString(), QString(),
                         IsHTML, Interactive, res);
            if (res.isEmpty())
                res = fallback;
            rescan = true;
        } else if (row == rowSet || kind == 6) {
            const QString p = evaluate(params, name, nullptr);
            if (fRoad.PasteCanceled)
                break;
            switch (row) {
            case rowSetVar: SetVarMacro(p); break;
            case rowSetPhrase: SetPhraseMacro(p); break;
            case rowExplode: ExplodeMacro(p); break;
            case rowParse:
                ParseMacroText(p, res, Depth, AllUpper, Interactive);
                rescan = true;
                break;
            case rowDictionary: {
                QString n = p.trimmed();
                const bool readOnly = n.endsWith(QLatin1String("-readonly"), Qt::CaseInsensitive);
                if (readOnly)
                    n.chop(9);
                Views().OpenDictionary(n.trimmed(), readOnly);
                break;
            }
            case rowQsText:
                res = Views().QuickSearchText();
                rescan = true;
                break;
            case rowSetQsText: {
                QString q = u' ' + p;
                const QString qsText = TakeOption(q, QStringLiteral(" -text"));
                const QString autotext = TakeOption(q, QStringLiteral(" -autotext"));
                if (!autotext.isEmpty())
                    Views().SetQuickSearchText(autotext, qsText);
                break;
            }
            case rowFlushClipboard: fSink.FlushClipboardCache(); break;
            case rowSet:
                res = SetGlobalVarMacro(Data, p);
                rescan = true;
                break;
            case rowAutoCase:
                res = ApplyAutoCase(MacroState().OutputTail, p);
                rescan = true;
                break;
            case rowSetLevel: SetLevelMacro(p.trimmed()); break;
            default: break;
            }
            if (!rescan) {
                remove();
                continue;
            }
        } else if (kind == 1 || kind == 3) {
            // A row without a handler is named to the user instead of
            // vanishing from the output.
            if (!MacroRow(row).MacroProc) {
                OnModalBegin();
                Views().ShowMessage(QStringLiteral("Unknown macro: %1").arg(name));
                OnModalEnd();
                fSink.Log(QStringLiteral("Unknown macro: ") + name, 8);
                fRoad.PasteCanceled = true;
                break;
            }
            // The results of macros nested in a sql macro are bound to its
            // query as values, never spliced into the SQL text.
            QStringList bound;
            const QString p = row == rowSql ? BindNestedMacros(params, name, bound, evaluate)
                                            : evaluate(params, name, nullptr);
            if (fRoad.PasteCanceled)
                break;
            MacroState().BoundMacroValues = bound;
            const bool ok = ExecuteMacro(p.isEmpty() ? name : name + u' ' + p);
            MacroState().BoundMacroValues.clear();
            const bool reported = kind == 3 || ReportsMacroFailure(row);
            if (ok) {
                GetMacroResult(res);
            } else if (reported || MacroError == kMacroErrCancelled) {
                if (reported && MacroError != kMacroErrCancelled) {
                    QString err;
                    GetMacroErrorText(err);
                    // Without the language data the error keeps its number
                    // and its detail.
                    if (err.isEmpty() && MacroError > 0)
                        err = MacroErrorDetail.isEmpty()
                                  ? QStringLiteral("Error %1").arg(MacroError)
                                  : QStringLiteral("Error %1: %2").arg(MacroError).arg(MacroErrorDetail);
                    if (!err.isEmpty()) {
                        fSink.Log(QStringLiteral("Macro %1 failed: %2").arg(name, err), 8);
                        // Answered like any macro window: the output's keyboard
                        // block is lifted while the message is up.
                        OnModalBegin();
                        Views().ShowMessage(err);
                        OnModalEnd();
                    }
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

namespace bvx
{

QString TMainExpansion::SetGlobalVarMacro(TCustomQozData *Data, const QString &Params)
{
    const auto s = ParseSetParams(Params); // name, content, save, output
    TQozFile *file = VariableFile(Data);
    TGlobalVariable *v = file ? file->GetOrAddVar(s[0].trimmed(), fRoad.PhraseOutputNow) : nullptr;
    if (!v)
        return QString();
    QString value = s[1];
    Unescape(value);
    v->SetData(value, {}, v->IsTemp());
    // Only this variable is stored (its own row in a database).
    if (s[2] == u"1")
        fSink.Log(file->SaveVariable(v) ? QStringLiteral("Variable stored: ") + v->Name()
                                        : QStringLiteral("Variable not stored: ") + v->Name(),
                  0);
    return s[3] == u"1" ? v->PlainText() : QString();
}

void TMainExpansion::SetVarMacro(const QString &Params)
{
    const auto s = ParseSetVarParams(Params); // name, value, increment
    if (!fPorts.FindAutotext || s[0].isEmpty())
        return;
    for (TQozData *n : fPorts.FindAutotext(s[0])) {
        auto *v = dynamic_cast<TQozVariable *>(n);
        if (!v)
            continue;
        if (!s[1].isEmpty())
            v->SetValue(s[1].toInt());
        if (!s[2].isEmpty()) {
            bool ok = false;
            const int inc = s[2].toInt(&ok);
            v->SetIncrement(ok ? inc : 1);
        }
        // A database keeps the new value in its row.
        if (v->IsSQL())
            v->SaveAllSQL(false);
        return;
    }
}

void TMainExpansion::SetLevelMacro(const QString &Name)
{
    TQozFile *file = VariableFile(nullptr);
    auto *main = file ? dynamic_cast<TMainFile *>(file->ParentMainFile()) : nullptr;
    if (TQozLevel *l = main ? main->LevelByNameForFile(Name, file) : nullptr)
        file->SetCurPhraseLevel(l->LID());
}

void TMainExpansion::OutputMacro(TCustomQozData *Data, const QString &Params, bool AllUpper)
{
    const TMacroOptions o = ScanMacroOptions(
        Params, {QStringLiteral("-target"), QStringLiteral("-content"), QStringLiteral("-basefile"),
                 QStringLiteral("-source"), QStringLiteral("-filetemplate"), QStringLiteral("-open")});
    QString target = o.Value(QStringLiteral("-target")).trimmed();
    QString content = o.Value(QStringLiteral("-content"));
    if (!o.Has(QStringLiteral("-target")))
        target = o.Value(QStringLiteral("-source")).trimmed();
    if (!o.Has(QStringLiteral("-content")))
        content = o.Value(QStringLiteral("-filetemplate"));
    if (!o.Value(QStringLiteral("-basefile")).trimmed().isEmpty()) {
        fSink.Log(QStringLiteral("Word output failed: a base document cannot be read here"), 0);
        return;
    }
    QString document;
    {
        QString *saved = std::exchange(fRoad.Document, &document);
        QString ignored;
        InsertPhrase(Data, 1, content, 0, nullptr, QString(), false, AllUpper, QString(), QString(),
                     false, true, ignored);
        fRoad.Document = saved;
    }
    if (fRoad.PasteCanceled)
        return;
    QString path;
    InsertPhrase(Data, 2, target, -1, nullptr, QString(), false, false, QString(), QString(), false,
                 true, path);
    Unescape(path);
    path = path.trimmed();
    QFileInfo fi(path);
    if (path.isEmpty() || fi.fileName().isEmpty() || (fi.path() == u"." && !path.contains(u'/'))) {
        path = Views().AskSavePath(path, fi.suffix());
        if (path.isEmpty())
            return;
        fi = QFileInfo(path);
    }
    const QString ext = fi.suffix().toLower();
    QByteArray bytes;
    if (ext == u"txt") {
        bytes = document.toUtf8();
    } else if (ext == u"htm" || ext == u"html") {
        RichDocument doc;
        doc.InsertText(document);
        bytes = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>" + WriteHTML(doc) +
                "</body></html>\n";
    } else if (ext == u"rtf") {
        RichDocument doc;
        doc.InsertText(document);
        bytes = WriteRTF(doc, {}, false, false);
    } else if (WriteWordDocument && (ext == u"docx" || ext == u"doc" || ext == u"odt" || ext == u"pdf")) {
        QString error;
        if (!QDir().mkpath(fi.absolutePath()))
            fSink.Log(QStringLiteral("Word output failed: cannot create ") + fi.absolutePath(), 0);
        else if (!WriteWordDocument(fi.absoluteFilePath(), document, error))
            fSink.Log(QStringLiteral("Word output failed: ") + error, 0);
        return;
    } else {
        fSink.Log(QStringLiteral("Word output failed: no writer for \".%1\" files").arg(ext), 0);
        return;
    }
    if (!QDir().mkpath(fi.absolutePath())) {
        fSink.Log(QStringLiteral("Word output failed: cannot create ") + fi.absolutePath(), 0);
        return;
    }
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fSink.Log(QStringLiteral("Word output failed: ") + f.errorString(), 0);
}

void TMainExpansion::ParseMacroText(const QString &Params, QString &Result, int Depth,
                                    bool AllUpper, bool Interactive)
{
    static const QString delimiters = QStringLiteral(".;!?\t\r\n");
    Result.clear();
    QString app, title;
    {
        AutoWordRec &b = GetInputBuffer();
        app = b.AppExe;
        title = Windows().WindowText(b.MainWindow);
    }
    auto evaluate = [&](const QString &Text) {
        QString r;
        InsertPhrase(nullptr, Depth, Text, -1, nullptr, QString(), false, AllUpper, QString(),
                     QString(), false, Interactive, r);
        return r;
    };
    const QList<TTriggerEvent *> savedExec = std::exchange(fRoad.TmpExecList, {});
    const int n = int(Params.size());
    int start = 0;
    int sinceDelimiter = 0;
    for (int i = 0; i < n; ++i) {
        ++sinceDelimiter;
        const bool atDelimiter = delimiters.contains(Params[i]);
        if (!atDelimiter && sinceDelimiter < 128)
            continue;
        sinceDelimiter = 0;
        // The candidate ends after this character.
        const QString span = Params.mid(start, i + 1 - start);
        QList<TQozData *> found;
        bool direct = false;
        TAutotextEvent *pending = nullptr;
        CheckAutotext(&found, span, direct, pending, false, 0, QString(), title, app);
        fRoad.TmpExecList.clear();
        if (found.isEmpty())
            continue;
        if (found.size() > 1 || found.first()->IsFolder())
            Views().PlayEventSound(1);
        TQozData *node = Views().SelectPhraseToInsert(found, 0, title, app);
        auto *phrase = dynamic_cast<TCustomQozPhrase *>(node);
        if (!phrase)
            continue;
        fRoad.FromMenuMode = 0;
        fRoad.TypedAfter.clear();
        bool firstCap = false, allCaps = false;
        const int removed = GetAutotextRemoval(node, span, -1, firstCap, allCaps);
        // The text before the abbreviation and what stays of it.
        Result += evaluate(span.left(qMax(0, int(span.size()) - removed)));
        auto *p = dynamic_cast<TQozPhrase *>(node);
        QString text = p ? p->PlainTextForExecution() : phrase->AsText();
        if (allCaps)
            text = text.toUpper();
        else if (firstCap && !text.isEmpty())
            text[0] = text[0].toUpper();
        Result += text;
        Result += std::exchange(fRoad.TypedAfter, {});
        start = i + 1;
    }
    fRoad.TmpExecList = savedExec;
    Result += Params.mid(start);
}

} // namespace bvx

namespace bvx
{

namespace
{
// Where new phrases of the set and explode macros go without a folder: the
// main phrase file, else the file of the current data context.
TCustomQozFolder *DefaultFolder()
{
    TQozFile *file = VariableFile(nullptr);
    if (auto *main = file ? dynamic_cast<TMainFile *>(file->ParentMainFile()) : nullptr)
        if (TQozFile *f = main->MainPhraseFile())
            return f;
    return file;
}

TQozPhrase *NewPhrase(TCustomQozFolder *Folder, const QString &Description, const QString &Content)
{
    TQozMainFile *main = Folder->ParentMainFile();
    auto *p = dynamic_cast<TQozPhrase *>(Folder->InsertNew(
        Folder->LastChild(), dtPhrase, Description, main ? main->GetUserName() : QString(), true));
    if (p)
        p->SetDataStream(Content, {}, false, false, {}, {}, nullptr, nullptr, {});
    return p;
}

// The description of a phrase made from a text: its first line.
QString DescriptionOf(const QString &Text)
{
    return Text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed().left(64);
}
} // namespace

void TMainExpansion::SetPhraseMacro(const QString &Params)
{
    // folder, description, content, autotext, folder id, id
    const auto s = ParseSetPhraseParams(Params);
    auto lookup = [&](const QString &Key, bool ByPath) -> TQozData * {
        if (Key.isEmpty())
            return nullptr;
        const auto &f = ByPath && fPorts.FindByPath ? fPorts.FindByPath : fPorts.FindById;
        return f ? f(Key) : nullptr;
    };
    auto *folder = dynamic_cast<TCustomQozFolder *>(lookup(s[0].trimmed(), true));
    if (!folder)
        folder = dynamic_cast<TCustomQozFolder *>(lookup(s[4].trimmed(), false));
    if (!folder)
        folder = DefaultFolder();
    if (!folder)
        return;
    const QString description = s[1].trimmed();
    TQozPhrase *phrase = dynamic_cast<TQozPhrase *>(lookup(s[5].trimmed(), false));
    if (!phrase && !description.isEmpty())
        for (TCustomQozData *c = folder->FirstChild(); c && !phrase; c = c->NextData())
            if (c->Description() == description)
                phrase = dynamic_cast<TQozPhrase *>(c);
    if (phrase) {
        if (!s[2].isEmpty()) {
            if (!description.isEmpty())
                phrase->SetDescription(description);
            phrase->SetDataStream(s[2], {}, false, false, {}, {}, nullptr, nullptr, {});
        }
        return;
    }
    if (TQozPhrase *p = NewPhrase(folder, description.isEmpty() ? DescriptionOf(s[2]) : description, s[2]))
        if (!s[3].trimmed().isEmpty())
            p->SetAutotext(s[3].trimmed());
}

void TMainExpansion::ExplodeMacro(const QString &Params)
{
    QStringList items;
    QString name;
    ParseExplodeParams(Params, items, name);
    if (name.isEmpty())
        return;
    TCustomQozFolder *folder = nullptr;
    if (fPorts.FindAutotext)
        for (TQozData *n : fPorts.FindAutotext(name))
            if ((folder = dynamic_cast<TCustomQozFolder *>(n)))
                break;
    if (!folder) {
        TCustomQozFolder *main = DefaultFolder();
        if (!main)
            return;
        TQozMainFile *mf = main->ParentMainFile();
        folder = dynamic_cast<TCustomQozFolder *>(main->InsertNew(
            main->LastChild(), dtFolder, name, mf ? mf->GetUserName() : QString(), true));
        if (!folder)
            return;
        folder->SetAutotext(name);
    }
    // The parts come from the end of the text.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (!it->isEmpty())
            NewPhrase(folder, DescriptionOf(*it), *it);
}

} // namespace bvx
