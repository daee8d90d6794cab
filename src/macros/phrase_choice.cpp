#include "macros/phrase_choice.h"

#include "macros/desktop_ports.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "macros/static_expander.h"
#include "macros/wait_macros.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "ui/optional_messages.h"
#include "ui/dialog_windows.h"

#include <QRandomGenerator>

namespace bvx
{

namespace
{
bool MayPaste(TCustomQozData *Node, const QString &TargetTitle, const QString &TargetApp)
{
    return TargetApp.isEmpty() || Node->CanPasteToApp(TargetApp, TargetTitle);
}

int RandomBelow(int N)
{
    return N <= 1 ? 0 : int(QRandomGenerator::global()->bounded(N));
}

TCustomQozData *LinkedOrSelf(TCustomQozData *Node)
{
    if (!Node || !Node->IsLink())
        return Node;
    const auto &h = PhraseLookupHooks();
    return h.FindNodeByPath ? h.FindNodeByPath(Node->GetLinkPath(), false) : nullptr;
}

void AddEntries(TCustomQozData *Node, QList<TCustomQozData *> &Out, const QString &TargetTitle,
                const QString &TargetApp)
{
    Node = LinkedOrSelf(Node);
    if (!Node)
        return;
    if (Node->IsFolder()) {
        auto *f = dynamic_cast<TCustomQozFolder *>(Node);
        if (!f || !f->ShowInPopup() || !f->IsActive(false))
            return;
        Out << Node;
        for (int i = 0; i < f->Count(); ++i)
            AddEntries(f->GetChild(i + 1), Out, TargetTitle, TargetApp);
        return;
    }
    if (!MayPaste(Node, TargetTitle, TargetApp))
        return;
    Out << Node;
}
} // namespace

QString GetPhraseTextForInsert(TCustomQozData *Node, int TextMode)
{
    if (auto *v = dynamic_cast<TQozVariable *>(Node))
        return QString::number(v->Value());
    auto *p = dynamic_cast<TQozPhrase *>(Node);
    if (!p)
        return QString();
    switch (TextMode) {
    case 1: return QString::fromLatin1(p->RichText());
    case 3: return p->HTMLText();
    default: return p->PlainTextForExecution();
    }
}

QList<TCustomQozData *> PhraseChoiceEntries(const QList<TCustomQozData *> &Candidates,
                                            const QString &TargetTitle, const QString &TargetApp)
{
    QList<TCustomQozData *> out;
    if (Candidates.size() == 1 && Candidates[0] && Candidates[0]->IsFolder()) {
        auto *f = dynamic_cast<TCustomQozFolder *>(Candidates[0]);
        for (int i = 0; f && i < f->Count(); ++i)
            AddEntries(f->GetChild(i + 1), out, TargetTitle, TargetApp);
        return out;
    }
    for (TCustomQozData *c : Candidates)
        AddEntries(c, out, TargetTitle, TargetApp);
    return out;
}

TCustomQozData *SelectPhraseToInsert(int &WaitMs, const QList<TCustomQozData *> &Candidates,
                                     int TextMode, const QString &TargetTitle,
                                     const QString &TargetApp, const TPhraseChoiceMenu &Menu,
                                     bool RequireAutoPaste, int Item, int MenuDelayMs)
{
    MacroResult.clear();
    if (Candidates.isEmpty()) {
        WaitMs = 0;
        MacroError = kMacroErrUnknown;
        return nullptr;
    }
    const bool single = Candidates.size() == 1;
    TCustomQozData *first = Candidates[0];
    if ((Item == -2 || Item > 0) && (!single || first->IsFolder())) {
        WaitMs = 0;
        TCustomQozData *picked = nullptr;
        if (Item == -2)
            picked = Candidates[RandomBelow(int(Candidates.size()))];
        else if (Item <= Candidates.size())
            picked = Candidates[Item - 1];
        else if (single)
            picked = first;
        if (picked && picked->IsFolder()) {
            auto *f = dynamic_cast<TCustomQozFolder *>(picked);
            const int n = f ? f->Count() : 0;
            const int at = Item == -2 ? RandomBelow(n) : Item - 1;
            picked = at >= 0 && at < n ? f->GetChild(at + 1) : nullptr;
        }
        if (picked && !picked->IsFolder() && dynamic_cast<TCustomQozPhrase *>(picked) &&
            MayPaste(picked, TargetTitle, TargetApp))
            return picked;
        return nullptr;
    }
    if (single && !MayPaste(first, TargetTitle, TargetApp)) {
        WaitMs = 0;
        return nullptr;
    }
    if (single && !first->IsFolder()) {
        auto *d = dynamic_cast<TQozData *>(first);
        if (!RequireAutoPaste || (d && d->AutoPaste())) {
            MacroResult = GetPhraseTextForInsert(first, TextMode);
            WaitMs = 0;
            return first;
        }
    }
    if (!Menu) {
        WaitMs = 0;
        return nullptr;
    }
    DelayWithMessages(WaitMs);
    WaitMs = MenuDelayMs;
    const QList<TCustomQozData *> entries = PhraseChoiceEntries(Candidates, TargetTitle, TargetApp);
    if (entries.isEmpty()) {
        MacroError = kMacroErrEmptyMenu;
        return nullptr;
    }
    bool cancelled = false;
    TCustomQozData *chosen = Menu(entries, cancelled);
    if (!chosen || cancelled) {
        MacroError = kMacroErrCancelled;
        MacroResult.clear();
        return nullptr;
    }
    MacroResult = GetPhraseTextForInsert(chosen, TextMode);
    return chosen;
}

QString ConvertRefMacroParams(const QString &Name, const QString &Params)
{
    MacroError = 0;
    if (Params.isEmpty())
        return QString();
    const QString n = Name.toLower();
    if (n == u"insert" || n == u"phrase" || n == u"embed" || n == u"var")
        return Params;
    if (n != u"msgbox")
        return QString();
    static const QStringList names = {
        u"-head"_qs,      u"-text"_qs,          u"-yesid"_qs,      u"-noid"_qs, u"-okid"_qs,
        u"-cancelid"_qs,  u"-defaultno"_qs,     u"-defaultcancel"_qs, u"-defaultyes"_qs,
        u"-yes"_qs,       u"-no"_qs,            u"-ok"_qs,         u"-cancel"_qs};
    QString head, text;
    bool defNo = false, defCancel = false, wantCancel = false;
    // Yes, No, OK, Cancel: a phrase id or a text.
    struct TEntry {
        QString Value;
        bool IsText = false;
        bool Given = false;
    } entries[4];
    QString t = Params;
    for (int p = int(t.size()); p >= 1; --p) {
        if (p > 1 && t[p - 2] != u' ')
            continue;
        for (int k = 0; k < names.size(); ++k) {
            const QString &o = names[k];
            if (QStringView(t).mid(p - 1, o.size()).compare(o, Qt::CaseInsensitive) != 0)
                continue;
            const QString value = t.mid(p - 1 + o.size()).trimmed();
            t.truncate(p - 1);
            switch (k) {
            case 0: head = value; break;
            case 1: text = value; break;
            case 2: case 3: case 4: case 5:
                entries[k - 2].Value = value;
                entries[k - 2].Given = true;
                if (k == 5)
                    wantCancel = true;
                break;
            case 6: defNo = true; break;
            case 7: defCancel = true; break;
            case 8: break;
            default:
                entries[k - 9].Value = value;
                entries[k - 9].IsText = true;
                entries[k - 9].Given = true;
                if (k == 12)
                    wantCancel = true;
                break;
            }
            break;
        }
    }
    int flags = MB_OK;
    const bool yesNo = entries[0].Given || entries[1].Given;
    int def = 1;
    if (yesNo) {
        flags = wantCancel ? MB_YESNOCANCEL : MB_YESNO;
        def = defNo ? 2 : (wantCancel && defCancel) ? 3 : 1;
    } else if (wantCancel) {
        flags = MB_OKCANCEL;
        def = defCancel ? 2 : 1;
    }
    if (def == 2)
        flags |= MB_DEFBUTTON2;
    else if (def == 3)
        flags |= MB_DEFBUTTON3;
    BeginMacroWindow();
    const int pressed = AppMessageBox(nullptr, text.left(10000), head.left(10000), flags);
    EndMacroWindow();
    int which = -1;
    switch (pressed) {
    case IDYES: which = 0; break;
    case IDNO: which = 1; break;
    case IDOK: which = 2; break;
    case IDCANCEL: which = 3; break;
    default: break;
    }
    if (which < 0 || (which == 3 && entries[3].Value.isEmpty())) {
        MacroError = kMacroErrCancelled;
        return QString();
    }
    const TEntry &e = entries[which];
    if (e.Value.isEmpty())
        return QString();
    return e.IsText ? e.Value : u"-id "_qs + e.Value;
}

bool HasUnresolvedPhraseRefs(const QString &Text)
{
    const auto &h = PhraseLookupHooks();
    if (!h.FindNodeByPath)
        return false;
    int depth = 0;
    bool inRef = false;
    int macroStart = -1;
    const QStringList &options = PhraseRefOptions();
    for (int p = 1; p <= Text.size(); ++p) {
        if (IsMacroEndAt(Text, p)) {
            if (depth > 0 && --depth == 0)
                inRef = false;
            continue;
        }
        if (IsMacroStartAt(Text, p)) {
            ++depth;
            macroStart = p + 2;
            ++p;
            continue;
        }
        if (depth > 0 && macroStart > 0 && Text[p - 1] == u' ') {
            inRef = IsPhraseRefMacroName(QStringView(Text).mid(macroStart - 1, p - macroStart));
            macroStart = -1;
        }
        if (!inRef)
            continue;
        for (const QString &o : options) {
            if (QStringView(Text).mid(p - 1, o.size()).compare(o, Qt::CaseInsensitive) != 0)
                continue;
            const QString id = Text.mid(p - 1 + o.size(), 36);
            if (!h.FindNodeByPath(id, false))
                return true;
            break;
        }
    }
    return false;
}

} // namespace bvx
