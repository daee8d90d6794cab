#include "macroforms/richtext/macro_rewriting.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/global_variables.h"

namespace bvx
{

namespace
{

void SetItemText(RichDocument &doc, const TRichItem &it, const QString &text)
{
    QTextCursor c(doc.Document());
    c.setPosition(it.Position);
    c.setPosition(it.EndPosition(), QTextCursor::KeepAnchor);
    c.insertText(text, it.Format);
}

void SetItemTag(RichDocument &doc, const TRichItem &it, const QString &tag)
{
    QTextCursor c(doc.Document());
    c.setPosition(it.Position);
    c.setPosition(it.EndPosition(), QTextCursor::KeepAnchor);
    QTextCharFormat f = it.Format;
    f.setProperty(richprop::Tag, tag);
    c.setCharFormat(f);
}

// Edits of items collected in order and applied from the last.
struct ItemEdit {
    TRichItem Item;
    QString Value;
    bool IsTag;
};
void ApplyEdits(RichDocument &doc, const std::vector<ItemEdit> &edits)
{
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        if (it->IsTag)
            SetItemTag(doc, it->Item, it->Value);
        else
            SetItemText(doc, it->Item, it->Value);
    }
}

// Loads a phrase's content as the macro walks see it.
bool LoadPhraseContent(RichDocument &doc, TQozPhrase *p)
{
    if (p->ViewMode() == 1)
        return LoadRichText(doc, p->RichText(), p->NewRichFormat());
    InsertPhraseText(doc, p->GetPlainText(false), -1);
    return true;
}

void StorePhraseContent(RichDocument &doc, TQozPhrase *p)
{
    if (IsRichFormatted(doc, 0)) {
        const QString plain = GetRichViewText(doc);
        const bool mobile = p->IsMobile();
        const QByteArray rich = mobile ? GetRichViewRTF(doc) : GetRichViewRVF(doc);
        p->SetDataStream(plain, rich, !mobile, false, p->ImageFileName(), p->GraphicExt(), nullptr,
                         nullptr, p->StoredHTML());
    } else {
        p->SetDataStream(GetRichViewText(doc), QByteArray(), false, false, p->ImageFileName(),
                         p->GraphicExt(), nullptr, nullptr, p->StoredHTML());
    }
}

bool LoadVariableContent(RichDocument &doc, TGlobalVariable *v)
{
    if (v->IsRich())
        return LoadRichText(doc, v->RichText(), true);
    InsertPhraseText(doc, v->PlainText(), -1);
    return true;
}

void StoreVariableContent(RichDocument &doc, TGlobalVariable *v)
{
    const QString plain = GetRichViewText(doc);
    v->SetData(plain, QByteArray(), v->IsTemp());
    if (IsRichFormatted(doc, 0))
        v->SetData(plain, GetRichViewRVF(doc), v->IsTemp());
}

QString RenamedReference(const QString &ref, const std::vector<std::pair<QString, QString>> &renames)
{
    if (!ref.startsWith(QLatin1String("{{")) || !ref.endsWith(QLatin1String("}}")) || ref.size() < 4)
        return ref;
    const QString name = ref.mid(2, ref.size() - 4);
    for (const auto &[from, to] : renames)
        if (name.compare(from, Qt::CaseInsensitive) == 0)
            return QStringLiteral("{{") + to + QStringLiteral("}}");
    return ref;
}

} // namespace

bool ReplaceItemTexts(RichDocument &Doc, const TMacroTextCallback &Callback)
{
    std::vector<ItemEdit> edits;
    ForEachRichItem(Doc.Document(), [&](const TRichItem &it) {
        if (it.Kind == TRichItemKind::Text && IsMacroTag(it.Tag)) {
            QString t = it.Text;
            if (Callback(t))
                edits.push_back({it, t, false});
        } else if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabelLocal) {
            QString t = it.Tag;
            if (Callback(t))
                edits.push_back({it, t, true});
        }
    });
    ApplyEdits(Doc, edits);
    return !edits.empty();
}

bool ReplacePhraseTexts(TQozPhrase *Item, const TMacroTextCallback &Callback)
{
    if (!Item || Item->ViewMode() > 1)
        return false;
    try {
        RichDocument doc;
        if (!LoadPhraseContent(doc, Item))
            return false;
        const bool changed = ReplaceItemTexts(doc, Callback);
        StorePhraseContent(doc, Item);
        return changed;
    } catch (const std::exception &) {
        return false;
    }
}

bool ReplacePhraseTexts(TGlobalVariable *Item, const TMacroTextCallback &Callback)
{
    if (!Item)
        return false;
    try {
        RichDocument doc;
        if (!LoadVariableContent(doc, Item))
            return false;
        const bool changed = ReplaceItemTexts(doc, Callback);
        StoreVariableContent(doc, Item);
        return changed;
    } catch (const std::exception &) {
        return false;
    }
}

bool ReplaceMacroTextsInRVF(QByteArray &RVF, const TMacroTextCallback &Callback)
{
    try {
        RichDocument doc;
        if (!LoadRichText(doc, RVF, true))
            return false;
        std::vector<TMacroSpan> spans = MacroSpans(doc);
        // The callback sees the macros in order; the changes go in from the last.
        std::vector<TMacroSpan> changes;
        for (TMacroSpan &sp : spans) {
            QString t = sp.Text;
            if (Callback(t)) {
                sp.Text = t;
                changes.push_back(sp);
            }
        }
        const bool changed = !changes.empty();
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            const QString &t = it->Text;
            if (it->IsLocalLabel) {
                QTextCursor c(doc.Document());
                c.setPosition(it->Start);
                c.setPosition(it->End, QTextCursor::KeepAnchor);
                QTextCharFormat f = c.charFormat();
                f.setProperty(richprop::Tag, t);
                c.setCharFormat(f);
            } else {
                QTextCursor &c = doc.Caret();
                c.setPosition(it->Start);
                c.setPosition(it->End, QTextCursor::KeepAnchor);
                InsertPhraseText(doc, t, -1, true);
            }
        }
        if (changed)
            RVF = GetRichViewRVF(doc);
        return changed;
    } catch (const std::exception &) {
        return false;
    }
}

bool RenameVariableRefsInRich(QByteArray &Rich, bool IsRVF,
                              const std::vector<std::pair<QString, QString>> &Renames)
{
    RichDocument doc;
    if (Rich.isEmpty() || !LoadRichText(doc, Rich, IsRVF))
        return false;
    std::vector<ItemEdit> edits;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabel && it.Tag != VarTag()) {
            const QString t = RenamedReference(it.Tag, Renames);
            if (t != it.Tag)
                edits.push_back({it, t, true});
        } else if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabelLocal) {
            QString t = it.Tag;
            if (RenameVariableRefsIn(t, Renames))
                edits.push_back({it, t, true});
        } else if (it.Kind == TRichItemKind::Text && it.Tag == VarTag()) {
            const QString t = RenamedReference(it.Text, Renames);
            if (t != it.Text)
                edits.push_back({it, t, false});
        } else if (it.Kind == TRichItemKind::Text && IsMacroTag(it.Tag)) {
            QString t = it.Text;
            if (RenameVariableRefsIn(t, Renames))
                edits.push_back({it, t, false});
        }
    });
    if (edits.empty())
        return false;
    ApplyEdits(doc, edits);
    Rich = IsRVF || IsNativeRTF(Rich) ? GetRichViewRVF(doc) : GetRichViewRTF(doc);
    return true;
}

bool ConvertVariablesToEmbeds(QByteArray &Rich, bool IsRVF, const std::map<QString, QString> &Embeds)
{
    if (Rich.isEmpty() || Embeds.empty())
        return false;
    try {
        RichDocument doc;
        if (!LoadRichText(doc, Rich, IsRVF))
            return false;
        const auto embedOf = [&](const QString &Ref) -> const QString * {
            if (Ref.size() < 5 || !Ref.startsWith(QLatin1String("{{")) || !Ref.endsWith(QLatin1String("}}")))
                return nullptr;
            const auto it = Embeds.find(Ref.mid(2, Ref.size() - 4).toCaseFolded());
            return it == Embeds.end() ? nullptr : &it->second;
        };
        enum class Change { Text, Tag, ToLocalLabel, ToRun };
        struct Edit {
            TRichItem Item;
            QString Value;
            Change Kind;
        };
        // The macro's own colour behind it, or none.
        const auto SetMacroBackground = [](QTextCharFormat &f, const QString &Macro) {
            const quint32 back = GetMacroHighlightColor(Macro);
            if (back == kRichNoColor)
                f.clearBackground();
            else
                f.setBackground(RichColor(back));
        };
        std::vector<Edit> edits;
        ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
            if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabel) {
                if (const QString *m = embedOf(it.Tag))
                    edits.push_back({it, *m, Change::ToLocalLabel});
            } else if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabelLocal) {
                QString t = it.Tag;
                if (EmbedVariableRefsIn(t, Embeds))
                    edits.push_back({it, t, Change::Tag});
            } else if (it.Kind == TRichItemKind::Text && it.Tag == VarTag()) {
                // The legacy item becomes a whole macro run of its own.
                if (const QString *m = embedOf(it.Text))
                    edits.push_back({it, *m, Change::ToRun});
            } else if (it.HasText() && !it.Hidden && (it.Tag.isEmpty() || IsMacroTag(it.Tag))) {
                QString t = it.Text;
                if (EmbedVariableRefsIn(t, Embeds))
                    edits.push_back({it, t, Change::Text});
            }
        });
        if (edits.empty())
            return false;
        for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
            const TRichItem &it = e->Item;
            QTextCursor c(doc.Document());
            c.setPosition(it.Position);
            c.setPosition(it.EndPosition(), QTextCursor::KeepAnchor);
            switch (e->Kind) {
            case Change::Tag:
                SetItemTag(doc, it, e->Value);
                break;
            case Change::ToLocalLabel: {
                QTextCharFormat f = it.Format;
                f.setProperty(richprop::ItemStyle, rvsMacroLabelLocal);
                f.setProperty(richprop::Tag, e->Value);
                SetMacroBackground(f, e->Value);
                c.setCharFormat(f);
                break;
            }
            case Change::ToRun: {
                // One line, so the last line of a stretch of its own.
                QTextCharFormat f = it.Format;
                f.setProperty(richprop::Tag, MacroTagPrefix() + QStringLiteral("11") +
                                                 QString::number(NextMacroStretchNumber()));
                SetMacroBackground(f, e->Value);
                c.insertText(e->Value, f);
                break;
            }
            case Change::Text:
                if (it.Tag.isEmpty()) {
                    // Plain text: the embed macro goes in as a run.
                    doc.Caret() = c;
                    doc.SetCurTextStyleNo(it.StyleNo);
                    InsertPhraseText(doc, e->Value, -1, true);
                } else {
                    SetItemText(doc, it, e->Value);
                }
                break;
            }
        }
        Rich = IsRVF || IsNativeRTF(Rich) ? GetRichViewRVF(doc) : GetRichViewRTF(doc);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void ReplaceTextInContent(QString &PlainText, QByteArray &RichText, const QString &OldText,
                          bool IsRVF, const QString &NewText)
{
    if (OldText == NewText || OldText.isEmpty())
        return;
    if (RichText.isEmpty()) {
        PlainText.replace(OldText, NewText, Qt::CaseSensitive);
        return;
    }
    try {
        RichDocument doc;
        if (!LoadRichText(doc, RichText, IsRVF))
            return;
        std::vector<ItemEdit> edits;
        ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
            if (it.HasText() && it.Text.contains(OldText)) {
                edits.push_back({it, QString(it.Text).replace(OldText, NewText), false});
            } else if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabelLocal &&
                       (it.Tag.mid(2, 7) == u"insert " || it.Tag.mid(2, 6) == u"embed ")) {
                const qsizetype at = it.Tag.indexOf(OldText);
                if (at >= 0)
                    edits.push_back({it, QString(it.Tag).replace(at, OldText.size(), NewText), true});
            }
        });
        ApplyEdits(doc, edits);
        PlainText = GetRichViewText(doc);
        RichText = IsRVF || IsNativeRTF(RichText) ? GetRichViewRVF(doc) : GetRichViewRTF(doc);
    } catch (const std::exception &) {
    }
}

} // namespace bvx
