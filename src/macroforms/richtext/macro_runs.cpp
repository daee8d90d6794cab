#include "macroforms/richtext/macro_runs.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

#include <algorithm>

namespace bvx
{

int FindMacroEndInText(QStringView Text, int Start, int &Depth)
{
    const int n = int(Text.size());
    int vars = 0;
    int p = qMax(1, Start);
    while (p <= n) {
        if (MatchUnescapedAt(u"{{", Text, p, u"\\")) {
            ++vars;
            p += 2;
            continue;
        }
        if (vars > 0) {
            if (MatchUnescapedAt(u"}}", Text, p, u"\\")) {
                vars = 0;
                p += 2;
            } else {
                ++p;
            }
            continue;
        }
        if (MatchUnescapedAt(u"}", Text, p, u"\\\\\\")) {
            if (Depth < 1)
                return p;
            --Depth;
        } else if (MatchUnescapedAt(u"{#", Text, p, u"\\\\\\")) {
            ++Depth;
            p += 2;
            continue;
        }
        ++p;
    }
    return 0;
}

int FindMacroOpen(QStringView Text, int Start, int &Depth)
{
    const int n = int(Text.size());
    int p = Start < 1 ? n : qMin(Start, n);
    for (int examined = 0; p >= 1 && examined < qMax(Start, n); --p, ++examined) {
        if (MatchUnescapedAt(u"{{", Text, p, u"\\\\\\"))
            Depth -= 2;
        else if (MatchUnescapedAt(u"}", Text, p, u"\\\\\\"))
            ++Depth;
        else if (MatchUnescapedAt(u"{#", Text, p, u"\\\\\\")) {
            if (Depth < 1)
                return p;
            --Depth;
        }
    }
    return 0;
}

bool IsMacroStartItem(const TRichItem &Item)
{
    if (!IsMacroTag(Item.Tag))
        return false;
    if (!IsMacroRunTag(Item.Tag))
        return true;
    return Item.Text.startsWith(QLatin1String("{#"));
}

bool IsMacroEndItem(const TRichItem &Item)
{
    if (!IsMacroTag(Item.Tag))
        return false;
    if (!IsMacroRunTag(Item.Tag))
        return true;
    return !Item.Text.isEmpty() && Item.Text.endsWith(u'}');
}

QString GetMacroTextAt(const TRichItemList &Items, int ItemNo, int &EndItemNo, int &EndPosition,
                       const QString &Separator)
{
    QString text;
    if (ItemNo < 0 || ItemNo >= int(Items.size()))
        return text;
    EndItemNo = ItemNo;
    bool inRun = false;
    for (int i = ItemNo; i < int(Items.size()); ++i) {
        const TRichItem &it = Items[size_t(i)];
        if (it.Kind == TRichItemKind::Label &&
            (it.StyleNo == rvsMacroLabel || it.StyleNo == rvsMacroLabelLocal)) {
            if (!text.isEmpty() && !it.SamePara)
                text += Separator;
            text += it.Tag;
            if (!inRun) {
                EndItemNo = i;
                EndPosition = it.EndPosition();
                return text;
            }
            continue;
        }
        if (it.HasText()) {
            if (!IsMacroTag(it.Tag))
                break;
            if (!IsMacroRunTag(it.Tag)) {
                if (i == ItemNo) {
                    text = it.Tag.mid(8);
                    EndPosition = it.EndPosition();
                    return text;
                }
                break;
            }
            EndItemNo = i;
            if (!text.isEmpty() && !it.SamePara)
                text += Separator;
            text += it.Text;
            inRun = true;
            int depth = 0;
            if (FindMacroEndInText(text, 3, depth) == int(text.size()))
                break;
            continue;
        }
        if (!inRun)
            break;
        if (!text.isEmpty())
            text += Separator;
    }
    EndPosition = Items[size_t(EndItemNo)].EndPosition();
    return text;
}

namespace
{

// Items of every document data (top level, then cells), each list with its items in order.
void ForEachData(const TRichItemList &items, const std::function<void(const TRichItemList &)> &f)
{
    f(items);
    ForEachRichCell(items, [&](const QTextTableCell &cell) { ForEachData(RichCellItems(cell), f); });
}

struct Replacement {
    int Start, End;
    QString Text;
    int Kind; // 0 macro text, 1 variable label, 2 phrase text
};

// Applies replacements from the last to the first, so earlier positions stay valid.
void Apply(RichDocument &doc, std::vector<Replacement> reps)
{
    std::sort(reps.begin(), reps.end(), [](const Replacement &a, const Replacement &b) { return a.Start > b.Start; });
    QTextCursor &c = doc.Caret();
    for (const Replacement &r : reps) {
        c.setPosition(r.Start);
        c.setPosition(r.End, QTextCursor::KeepAnchor);
        QTextCursor probe(doc.Document());
        probe.setPosition(r.Start);
        probe.setPosition(r.Start + 1 <= r.End ? r.Start + 1 : r.Start, QTextCursor::KeepAnchor);
        const QTextCharFormat base = probe.charFormat();
        c.removeSelectedText();
        const int style = base.hasProperty(richprop::TextStyle) ? base.intProperty(richprop::TextStyle) : 0;
        doc.SetCurTextStyleNo(style);
        if (r.Kind == 1)
            InsertMacroLabel(doc, r.Text);
        else if (r.Kind == 2)
            InsertPhraseText(doc, r.Text, -1, true);
        else
            InsertMacroText(doc, r.Text, style, false);
    }
}

} // namespace

void UpdateMacroDisplay(RichDocument &View)
{
    std::vector<Replacement> reps;
    ForEachData(RichItems(View.Document()), [&](const TRichItemList &items) {
        for (int i = 0; i < int(items.size()); ++i)
            if (IsCompactMacroItem(items[size_t(i)])) {
                int endNo = i, endPos = 0;
                const QString text = GetMacroTextAt(items, i, endNo, endPos);
                reps.push_back({items[size_t(i)].Position, endPos, text, 0});
            }
    });
    Apply(View, std::move(reps));
}

bool ConvertLegacyMacroLabels(RichDocument &View)
{
    std::vector<Replacement> reps;
    ForEachData(RichItems(View.Document()), [&](const TRichItemList &items) {
        for (const TRichItem &it : items)
            if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabelLegacy)
                reps.push_back({it.Position, it.EndPosition(), it.Tag, 0});
    });
    const bool any = !reps.empty();
    Apply(View, std::move(reps));
    return any;
}

void ConvertMacroItems(RichDocument &Edit)
{
    const TRichMacroSettings &s = RichMacroSettings();
    std::vector<Replacement> reps;
    QTextDocument *doc = Edit.Document();
    ForEachData(RichItems(doc), [&](const TRichItemList &items) {
        // Stretches of ordinary text, joined over paragraph breaks.
        size_t i = 0;
        while (i < items.size()) {
            auto ordinary = [&](const TRichItem &it) {
                if (it.Kind != TRichItemKind::Text || it.Hidden)
                    return false;
                if (IsMacroTag(it.Tag))
                    return s.FullMacros && !s.OldPlainView;
                return true;
            };
            if (items[i].Kind == TRichItemKind::Label && items[i].StyleNo == rvsMacroLabelLocal &&
                s.OldPlainView) {
                reps.push_back({items[i].Position, items[i].EndPosition(), items[i].Tag, 0});
                ++i;
                continue;
            }
            if (!ordinary(items[i])) {
                ++i;
                continue;
            }
            const int from = items[i].Position;
            int to = items[i].EndPosition();
            size_t j = i + 1;
            while (j < items.size() && ordinary(items[j]) &&
                   (items[j].SamePara ? items[j].Position == to : items[j].Position == to + 1)) {
                to = items[j].EndPosition();
                ++j;
            }
            i = j;
            QTextCursor c(doc);
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            QString text = c.selectedText();
            text.replace(QChar(0x2029), u'\r');
            bool isVar = false;
            int p = FindNextMacroStart(text, 1, isVar);
            while (p > 0) {
                const int end = FindMacroEnd(text, p + 2, isVar);
                if (end <= 0)
                    break;
                const int closeLen = isVar ? 2 : 1;
                const QString construct = text.mid(p - 1, end + closeLen - p);
                const int a = from + p - 1, b = from + end + closeLen - 1;
                if (isVar) {
                    if (FindMacroVariable(construct.mid(2, construct.size() - 4)))
                        reps.push_back({a, b, construct, 1});
                } else if (!s.OldPlainView) {
                    reps.push_back({a, b, construct, 0});
                }
                p = FindNextMacroStart(text, end + closeLen, isVar);
            }
        }
    });
    Apply(Edit, std::move(reps));
}

std::vector<TMacroSpan> MacroSpans(RichDocument &Doc)
{
    std::vector<TMacroSpan> out;
    ForEachData(RichItems(Doc.Document()), [&](const TRichItemList &items) {
        for (int i = 0; i < int(items.size()); ++i) {
            const TRichItem &it = items[size_t(i)];
            if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabelLocal &&
                !IsMacroTag(it.Tag)) {
                out.push_back({it.Position, it.EndPosition(), it.Tag, true});
                continue;
            }
            if (it.Kind == TRichItemKind::Text && IsMacroTag(it.Tag)) {
                int endNo = i, endPos = 0;
                const QString text = GetMacroTextAt(items, i, endNo, endPos);
                out.push_back({it.Position, endPos, text, false});
                i = endNo;
            }
        }
    });
    std::sort(out.begin(), out.end(), [](const TMacroSpan &a, const TMacroSpan &b) { return a.Start < b.Start; });
    return out;
}

} // namespace bvx
