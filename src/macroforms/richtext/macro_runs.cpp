#include "macroforms/richtext/macro_runs.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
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
    ForEachRichCell(items,
                    [&](const QTextTableCell &cell) { ForEachData(RichCellItems(cell), f); });
}

struct Replacement {
    int Start, End;
    QString Text;
    int Kind; // 0 macro text, 1 variable label, 2 phrase text
};

// Applies replacements from the last to the first, so earlier positions stay valid.
void Apply(RichDocument &doc, std::vector<Replacement> reps)
{
    const TRichEditBlock edit(doc.Document());
    std::sort(reps.begin(), reps.end(),
              [](const Replacement &a, const Replacement &b) { return a.Start > b.Start; });
    QTextCursor &c = doc.Caret();
    for (const Replacement &r : reps) {
        c.setPosition(r.Start);
        c.setPosition(r.End, QTextCursor::KeepAnchor);
        QTextCursor probe(doc.Document());
        probe.setPosition(r.Start);
        probe.setPosition(r.Start + 1 <= r.End ? r.Start + 1 : r.Start, QTextCursor::KeepAnchor);
        const QTextCharFormat base = probe.charFormat();
        c.removeSelectedText();
        const int style =
            base.hasProperty(richprop::TextStyle) ? base.intProperty(richprop::TextStyle) : 0;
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
    std::sort(out.begin(), out.end(),
              [](const TMacroSpan &a, const TMacroSpan &b) { return a.Start < b.Start; });
    return out;
}

// ------------------------------------------------------------ item places

int OffsetBeforeItem(const TRichItem &Item)
{
    return Item.Kind == TRichItemKind::Text ? 1 : 0;
}

int OffsetAfterItem(const TRichItem &Item)
{
    return Item.Kind == TRichItemKind::Text ? Item.Length + 1 : 1;
}

int RichItemPosition(const TRichItemList &Items, int ItemNo, int ItemOffs)
{
    if (Items.empty())
        return 0;
    ItemNo = qBound(0, ItemNo, int(Items.size()) - 1);
    const TRichItem &it = Items[size_t(ItemNo)];
    if (it.Kind != TRichItemKind::Text)
        return ItemOffs > 0 ? it.EndPosition() : it.Position;
    return it.Position + qBound(0, ItemOffs - 1, it.Length);
}

bool RichItemAt(const TRichItemList &Items, int Position, bool AtEnd, int &ItemNo, int &ItemOffs)
{
    int found = -1;
    for (int i = 0; i < int(Items.size()); ++i) {
        const TRichItem &it = Items[size_t(i)];
        if (Position < it.Position)
            break;
        if (Position > it.EndPosition())
            continue;
        found = i;
        // At a boundary inside a line: the end of this item or the start of the next.
        const bool boundary = Position == it.EndPosition() && i + 1 < int(Items.size()) &&
                              Items[size_t(i + 1)].Position == Position;
        if (!boundary || AtEnd)
            break;
    }
    if (found < 0)
        return false;
    const TRichItem &it = Items[size_t(found)];
    ItemNo = found;
    if (it.Kind == TRichItemKind::Text)
        ItemOffs = Position - it.Position + 1;
    else
        ItemOffs = Position > it.Position ? 1 : 0;
    return true;
}

TRichItemList CaretItems(RichDocument &Edit)
{
    const QTextCursor &c = Edit.Caret();
    if (QTextTable *t = c.currentTable()) {
        // The innermost table's cell: a cell may hold a table of its own.
        const QTextTableCell cell = t->cellAt(c);
        if (cell.isValid())
            return RichCellItems(cell);
    }
    return RichItems(Edit.Document());
}

void GetMacroBounds(const TRichItemList &Items, int &StartItemNo, int &StartItemOffs,
                    int &EndItemNo, int &EndItemOffs)
{
    if (EndItemNo < 0 || EndItemNo >= int(Items.size()))
        return;
    auto isRun = [&](int i) {
        const TRichItem &it = Items[size_t(i)];
        return it.Kind == TRichItemKind::Text && IsMacroRunTag(it.Tag);
    };
    if (!isRun(EndItemNo)) {
        if (StartItemNo < 0 || StartItemNo >= int(Items.size()))
            StartItemNo = EndItemNo;
        StartItemOffs = OffsetBeforeItem(Items[size_t(StartItemNo)]);
        EndItemOffs = OffsetAfterItem(Items[size_t(EndItemNo)]);
        return;
    }
    // Backwards to the "{#" that opens the macro around the end.
    const int from = StartItemOffs;
    StartItemNo = EndItemNo;
    int depth = 0;
    int open = 0;
    for (int i = EndItemNo; i >= 0; --i) {
        const TRichItem &it = Items[size_t(i)];
        if (!it.HasText())
            continue;
        if (!isRun(i))
            break;
        StartItemNo = i;
        const int len = int(it.Text.size());
        const int scanFrom = i == EndItemNo ? (from >= 1 && from < len ? from : len - 1) : len;
        open = FindMacroOpen(it.Text, scanFrom, depth);
        StartItemOffs = open;
        if (open > 0)
            break;
    }
    if (open <= 0)
        StartItemOffs = 1;
    // Forwards to the "}" that closes it.
    depth = 0;
    for (int i = StartItemNo; i < int(Items.size()); ++i) {
        const TRichItem &it = Items[size_t(i)];
        if (!it.HasText())
            continue;
        if (!isRun(i))
            break;
        EndItemNo = i;
        const int close =
            FindMacroEndInText(it.Text, i == StartItemNo ? StartItemOffs + 1 : 1, depth);
        if (close > 0) {
            EndItemOffs = close + 1;
            return;
        }
        EndItemOffs = OffsetAfterItem(it);
    }
}

void GetMacroBoundsAt(const TRichItemList &Items, int &ItemNo, int &StartItemOffs, int &EndItemNo,
                      int &EndItemOffs)
{
    EndItemNo = ItemNo;
    GetMacroBounds(Items, ItemNo, StartItemOffs, EndItemNo, EndItemOffs);
}

void GetItemSelection(RichDocument &Edit, int &StartItemNo, int &StartItemOffs, int &EndItemNo,
                      int &EndItemOffs, bool Normalized)
{
    const TRichItemList items = CaretItems(Edit);
    const QTextCursor &c = Edit.Caret();
    int a = c.anchor(), b = c.position();
    if (Normalized && a > b)
        std::swap(a, b);
    StartItemNo = EndItemNo = -1;
    StartItemOffs = EndItemOffs = 0;
    // A collapsed caret stands at the end of the item before it, as typing
    // continues that item; a range starts in the item after its start.
    const bool collapsed = a == b;
    RichItemAt(items, a, collapsed || a > b, StartItemNo, StartItemOffs);
    RichItemAt(items, b, collapsed || b > a, EndItemNo, EndItemOffs);
}

void GetMacroSelectionBounds(RichDocument &Edit, int &StartItemNo, int &StartItemOffs,
                             int &EndItemNo, int &EndItemOffs)
{
    GetItemSelection(Edit, StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, false);
    const TRichItemList items = CaretItems(Edit);
    // At the end of a plain item right before a run the caret is at the run's start.
    if (EndItemNo >= 0 && EndItemNo + 1 < int(items.size()) && StartItemNo == EndItemNo &&
        StartItemOffs == EndItemOffs) {
        const TRichItem &it = items[size_t(EndItemNo)];
        const TRichItem &next = items[size_t(EndItemNo + 1)];
        if (!IsMacroRunTag(it.Tag) && IsMacroRunTag(next.Tag) && next.SamePara &&
            EndItemOffs == OffsetAfterItem(it)) {
            StartItemNo = EndItemNo = EndItemNo + 1;
            StartItemOffs = EndItemOffs = 1;
        }
    }
    GetMacroBounds(items, StartItemNo, StartItemOffs, EndItemNo, EndItemOffs);
}

void SetItemSelection(RichDocument &Edit, int StartItemNo, int StartItemOffs, int EndItemNo,
                      int EndItemOffs)
{
    const TRichItemList items = CaretItems(Edit);
    if (items.empty() || StartItemNo < 0 || EndItemNo < 0)
        return;
    if (StartItemOffs == 0 && StartItemNo < int(items.size()) &&
        items[size_t(StartItemNo)].Kind == TRichItemKind::Text)
        StartItemOffs = 1;
    QTextCursor &c = Edit.Caret();
    c.setPosition(RichItemPosition(items, StartItemNo, StartItemOffs));
    c.setPosition(RichItemPosition(items, EndItemNo, EndItemOffs), QTextCursor::KeepAnchor);
}

bool HasTextSelection(RichDocument &Edit)
{
    int s = 0, so = 0, e = 0, eo = 0;
    GetItemSelection(Edit, s, so, e, eo, true);
    if (s < 0 || e < 0)
        return false;
    if (s != e)
        return true;
    const TRichItemList items = CaretItems(Edit);
    return items[size_t(s)].Kind == TRichItemKind::Text && so != eo;
}

bool IsWholeLineSelection(RichDocument &Edit)
{
    int s = 0, so = 0, e = 0, eo = 0;
    GetItemSelection(Edit, s, so, e, eo, true);
    const TRichItemList items = CaretItems(Edit);
    if (s < 0 || e < 0 || items.empty())
        return false;
    const TRichItem &first = items[size_t(s)];
    if (so != OffsetBeforeItem(first) || (s > 0 && first.SamePara))
        return false;
    if (e + 1 < int(items.size()) && items[size_t(e + 1)].SamePara)
        return false;
    return eo == OffsetAfterItem(items[size_t(e)]);
}

bool GetStorableRVF(RichDocument &Edit, QByteArray &RVF)
{
    TRichMacroSettings &s = RichMacroSettings();
    if (!s.OldPlainView) {
        RVF = GetRichViewRVF(Edit);
        return true;
    }
    RVF.clear();
    const QByteArray shown = GetRichViewRVF(Edit);
    RichDocument copy;
    if (!LoadRichText(copy, shown, true))
        return false;
    struct Flags {
        TRichMacroSettings &s;
        bool full, plain;
        ~Flags()
        {
            s.FullMacros = full;
            s.OldPlainView = plain;
        }
    } restore{s, s.FullMacros, s.OldPlainView};
    s.FullMacros = true;
    s.OldPlainView = false;
    ConvertMacroItemsInEditor(copy);
    RVF = GetRichViewRVF(copy);
    return true;
}

} // namespace bvx
