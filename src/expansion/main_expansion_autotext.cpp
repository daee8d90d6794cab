// Which phrases the text left of the caret triggers, how many typed
// characters an expansion removes, and whether a phrase is typed or pasted.
#include "expansion/main_expansion.h"

#include "expansion/event_monitor.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"

namespace bvx
{

namespace
{
TQozData *NodeOf(const TTriggerEvent *T)
{
    return T ? dynamic_cast<TQozData *>(static_cast<TCustomQozData *>(T->Data)) : nullptr;
}

bool Usable(TQozData *Node, const TTriggerEvent *T)
{
    return Node && Node->IsActive(false) && Node->IsCurrentTriggerLevel(T->Level);
}

// Inserts by execution count, highest first, when counts decide the order.
void AddFound(QList<TQozData *> &List, TQozData *Node, bool SortByCount)
{
    const int count = SortByCount ? Node->GetExecCount() : 0;
    if (count == 0) {
        List.append(Node);
        return;
    }
    int lo = 0, hi = int(List.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = List[mid]->GetExecCount();
        if (c == count) {
            lo = mid;
            break;
        }
        if (c < count)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    List.insert(lo, Node);
}

// Characters that never count as letters for the case adaptation.
bool IsDelimiterChar(QChar C)
{
    return C.isDigit() || C == u'\r' || C == u'\n' ||
           (C.unicode() < 128 && (C.isPunct() || C.isSymbol() || C == u' '));
}
} // namespace

int TMainExpansion::CheckAutotext(QList<TQozData *> *FoundList, const QString &Text,
                                  bool &ExecDirect, TAutotextEvent *&PendingEvent, bool DoPartial,
                                  int SentenceLength, const QString &LastWord,
                                  const QString &WndTitle, const QString &AppExe)
{
    Q_UNUSED(SentenceLength);
    Q_UNUSED(LastWord);
    ExecDirect = true;
    PendingEvent = nullptr;
    int result = 0;
    if (!FoundList)
        return 0;
    FoundList->clear();
    if (Text.isEmpty())
        return 0;
    const TRoadSettings &s = RoadSettings;
    const QString &prefix = s.GlobalPrefix;
    const int prefixLen = int(prefix.size());
    const int textLen = int(Text.size());
    const int n = qMin(textLen, s.MaxAutotextLength);
    int direct = 0, pending = 0;
    int timingKind = -1;
    bool mixedTiming = false;
    constexpr bool sortByCount = false; // statistics are not counted yet

    // Regular-expression autotexts.
    std::vector<std::unique_ptr<TStringData>> rx;
    Monitor().FindRegExValue(Text.right(n), rx, true);
    for (auto it = rx.rbegin(); it != rx.rend(); ++it) {
        auto *t = static_cast<TTriggerEvent *>((*it)->Data);
        TQozData *node = NodeOf(t);
        if (!Usable(node, t) || (OfferWithheld && OfferWithheld(node)))
            continue;
        if (!node->CanPasteToApp(AppExe, WndTitle)) {
            SetIgnoredPhrase(node);
            continue;
        }
        if (FoundList->contains(node))
            continue;
        if (node->IsFolder() || !t->AutoPaste)
            ExecDirect = false;
        else
            ++direct;
        AddFound(*FoundList, node, sortByCount);
        node->fLastExecAutotext = (*it)->Value;
        node->fLastExecPostfix.clear();
        node->fLastExecPrefix.clear();
        node->SetRemoveExecChar(true);
        if (auto *r = dynamic_cast<TRegExAutotextEvent *>(t))
            node->SetReplaceAutotext(r->ReplaceAutotext);
        if (t->AutoPaste) {
            node->fLastExecPos = textLen;
            fRoad.TmpExecList.append(t);
        } else {
            node->fLastExecPos = 0;
        }
        result = qMax(result, int((*it)->Value.size()));
    }

    // Steps 4 (ending at the caret) and 5 (followed by the delimiter just typed).
    auto visit = [&](bool WithDelimiter) {
        const int minL = prefixLen + (WithDelimiter ? 2 : 1);
        for (int L = n; L >= minL; --L) {
            const int start = textLen - L; // 0-based
            const QString span = Text.mid(start, L);
            if (prefixLen > 0 && !span.startsWith(prefix))
                continue;
            const int candLen = L - prefixLen - (WithDelimiter ? 1 : 0);
            const QString cand = span.mid(prefixLen, candLen);
            const bool partial = !WithDelimiter && DoPartial && L >= s.MinRefineLength;
            QList<PStringData> recs;
            Monitor().FindAutotextValue(cand, recs, true, partial,
                                        WithDelimiter ? 0 : s.MinRefineDif);
            const QString prev = start > 0 ? QString(Text[start - 1]) : QString(QChar(0));
            const QString next = WithDelimiter ? QString(Text[textLen - 1]) : QString(QChar(0));
            for (PStringData rec : recs) {
                auto *t = dynamic_cast<TAutotextEvent *>(static_cast<TTriggerEvent *>(rec->Data));
                TQozData *node = NodeOf(t);
                if (!t || !Usable(node, t) || (OfferWithheld && OfferWithheld(node)))
                    continue;
                if (!WithDelimiter) {
                    const bool p = t->IsPartialAutotextMode();
                    if (p ? t->AValue.size() <= cand.size() : t->AValue.size() != cand.size())
                        continue;
                }
                if (t->CaseSensitive && !t->AValue.startsWith(cand, Qt::CaseSensitive))
                    continue;
                bool bad = false;
                const bool posOk = t->CheckAutotextPosition(prev, next, bad);
                if (WithDelimiter && !posOk)
                    continue;
                if (!node->CanPasteToApp(AppExe, WndTitle)) {
                    // Matches, but may not be used here.
                    if (posOk)
                        SetIgnoredPhrase(node);
                    continue;
                }
                if (posOk && !FoundList->contains(node)) {
                    if (!t->IsPartialAutotextMode()) {
                        if (node->IsFolder() || !t->AutoPaste)
                            ExecDirect = false;
                        else
                            ++direct;
                    }
                    if (dynamic_cast<TCustomQozPhrase *>(node) && t->TimingEnabled) {
                        if (timingKind < 0)
                            timingKind = t->TimingType;
                        else if (timingKind != t->TimingType)
                            mixedTiming = true;
                    }
                    AddFound(*FoundList, node, sortByCount);
                    node->fLastExecAutotext = t->AValue.left(cand.size());
                    node->fLastExecPostfix = next == QString(QChar(0)) ? QString() : next;
                    node->fLastExecPrefix = prev == QString(QChar(0)) ? QString() : prev;
                    node->SetRemoveExecChar(t->RemoveExecChar);
                    node->SetReplaceAutotext(t->ReplaceAutotext);
                    if (t->AutoPaste) {
                        node->fLastExecPos = textLen;
                        fRoad.TmpExecList.append(t);
                    } else {
                        node->fLastExecPos = 0;
                    }
                    result = qMax(result, int(cand.size()) + (t->RightAutoCharsMode != 0 ? 1 : 0));
                } else if (!WithDelimiter && !posOk && bad) {
                    ++pending;
                    PendingEvent = pending == 1 ? t : nullptr;
                }
            }
        }
    };
    visit(false);
    visit(true);
    ExecDirect = ExecDirect && direct == 1;
    if (mixedTiming && FoundList->size() == 2)
        ExecDirect = true;
    return result;
}

QString TMainExpansion::GetLastExecAutotext(TQozData *Data) const
{
    if (fRoad.LastPopup == 2)
        return {};
    const TQozData *item = ExecutionContextItem(Data);
    return item ? item->fLastExecAutotext : QString();
}

int TMainExpansion::GetAutotextRemoval(TQozData *Data, const QString &Typed, int Mode,
                                       bool &FirstCap, bool &AllCaps)
{
    if (Typed.isEmpty())
        return 0;
    AllCaps = FirstCap = false;
    Data = ExecutionContextItem(Data);
    if (!Data)
        return 0;
    const int typedLen = int(Typed.size());
    QString autotext = Data->fLastExecAutotext;
    QString postfix = Data->fLastExecPostfix;
    ExecutionContext.LastAutotext = autotext;
    ExecutionContext.LastPostfix = postfix;
    const int execPos = Data->fLastExecPos > 0 ? Data->fLastExecPos : typedLen;
    if (postfix == QString(QChar(0))) {
        postfix.clear();
        ExecutionContext.LastPostfix.clear();
    }
    if (!Data->ReplaceAutotext())
        autotext.clear();
    int count = typedLen - execPos;
    if (Data->ReplaceAutotext() && !postfix.isEmpty())
        autotext += postfix;
    const QChar first = autotext.isEmpty() ? QChar() : autotext[0];
    count += int(autotext.size());
    const bool swallowed = RoadSettings.BlockEnter && (postfix == u"\r" || postfix == u"\t");
    if (swallowed)
        --count;
    if (Mode == -1 && execPos < typedLen)
        postfix += Typed.mid(execPos);
    const int start = swallowed ? typedLen - count : typedLen - count + 1; // 1-based
    if (start >= 1 && start <= typedLen) {
        count += int(RoadSettings.GlobalPrefix.size());
        const QChar at = Typed[start - 1];
        FirstCap = !IsDelimiterChar(at) && at.isUpper() && first.isLower();
        const int k = RoadSettings.AutoCapsCount;
        if (RoadSettings.DoAutoCaps && !Data->CaseSensitive() && typedLen >= start + k - 1 &&
            autotext.size() >= k) {
            AllCaps = true;
            for (int i = 0; i < k; ++i) {
                const QChar tc = Typed[start - 1 + i], ac = autotext[i];
                if (IsDelimiterChar(tc) || !tc.isUpper() || IsDelimiterChar(ac) || !ac.isLower()) {
                    AllCaps = false;
                    break;
                }
            }
        }
        Data->SetSkipAutotextText(autotext);
        if (Data->RemoveExecChar())
            postfix.clear();
    }
    // The delimiter typed again after the phrase.
    fRoad.TypedAfter = postfix;
    fRoad.TriggerValue = Data->fLastExecAutotext;
    return count;
}

TQozData *TMainExpansion::ExecutionContextItem(TQozData *Data) const
{
    const TExecutionContext &c = ExecutionContext;
    if (c.Mode == 2)
        return c.Fixed;
    if (c.Mode != 1)
        return Data;
    for (TCustomQozData *d = Data; d; d = d->ParentData())
        if (c.List.contains(d))
            return dynamic_cast<TQozData *>(d);
    return nullptr;
}

void TMainExpansion::SetExecutionContext(const QList<TCustomQozData *> &Listed)
{
    ExecutionContext.Mode = 1;
    ExecutionContext.List = Listed;
    ExecutionContext.Fixed = nullptr;
}

void TMainExpansion::SetExecutionContext(TQozData *MenuFolder)
{
    ExecutionContext.Mode = MenuFolder ? 2 : 0;
    ExecutionContext.List.clear();
    ExecutionContext.Fixed = MenuFolder;
}

void TMainExpansion::ResetExecutionContext()
{
    ExecutionContext.Mode = 0;
    ExecutionContext.List.clear();
    ExecutionContext.Fixed = nullptr;
}

bool TMainExpansion::GetCurrentPasteMethod(TQozData *Phrase, int &Method, bool IsRich, int Length)
{
    const int clb = RoadSettings.UseClbFrom;
    const TWnd target = TWnd(MacroTargetWindow);
    Method = RoadSettings.KeyByKeyPasteMethod;
    if (OutWindows->WindowClass(target).startsWith(QLatin1String("gdkWindow")))
        Method = 1;
    bool result;
    if (WordOutputActive) {
        result = false;
    } else if (fRoad.ForcedMethod >= 0) {
        result = fRoad.ForcedMethod == 1;
    } else {
        if (Phrase) {
            if (Length > 0 && clb < Length)
                result = false;
            else if (auto *p = dynamic_cast<TQozPhrase *>(Phrase))
                result = !p->IsRichPhrase() && p->PlainTextForExecution().size() <= clb;
            else if (auto *snippet = dynamic_cast<TTEData *>(Phrase))
                result = snippet->SnippetPlainText().size() <= clb;
            else
                result = true;
        } else if (IsRich) {
            result = clb > 99998 && clb >= Length;
        } else {
            result = clb >= Length;
        }
        if (TakesNoPasteKeys(target))
            result = true;
        if (AppMethodsOn) {
            auto it = fAppMethodList.constFind(OutWindows->WindowExe(target).toLower());
            if (it != fAppMethodList.constEnd()) {
                // 0 and 1 force the clipboard; 2..4 type with key mode 0..2,
                // higher numbers with the configured key mode.
                result = *it > 1;
                Method = *it >= 2 && *it <= 4 ? *it - 2 : RoadSettings.KeyByKeyPasteMethod;
            }
        }
    }
    KeyMode = Method;
    return result;
}

} // namespace bvx
