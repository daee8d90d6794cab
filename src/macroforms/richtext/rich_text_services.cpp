#include "macroforms/richtext/rich_text_services.h"

#include "macroforms/richtext/macro_escapes.h"
#include "macroforms/richtext/macro_rewriting.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_conversions.h"

#include <QTextBlock>

#include <algorithm>

namespace bvx
{

QByteArray TRichTextServices::LiteralRichText(const QByteArray &rich, bool isRVF) const
{
    QByteArray out;
    // Unreadable data stays as stored rather than becoming empty.
    return MakeRichTextLiteral(rich, isRVF, out) ? out : rich;
}

QByteArray TRichTextServices::RTFToRVF(const QByteArray &rtf, TCustomQozData *varFile) const
{
    QByteArray out;
    return bvx::RTFToRVF(rtf, varFile, out) ? out : QByteArray();
}

void TRichTextServices::RewriteReferences(QString &plain, QByteArray &rich, const QString &fileGUID,
                                          bool isRVF, const QString &exportGUID) const
{
    if (fileGUID.isEmpty())
        return;
    plain.replace(fileGUID, exportGUID);
    QString ignored;
    ReplaceTextInContent(ignored, rich, fileGUID, isRVF, exportGUID);
}

bool TRichTextServices::ReplacePhraseTexts(TQozPhrase *phrase,
                                           const std::function<bool(QString &)> &callback) const
{
    return bvx::ReplacePhraseTexts(phrase, callback);
}

bool TRichTextServices::PlainTextOf(const QByteArray &rich, QString &plain) const
{
    return !rich.isEmpty() && RVFToText(rich, plain);
}

bool TRichTextServices::RenameVariableRefs(QByteArray &rich, bool isRVF,
                                           const std::vector<std::pair<QString, QString>> &renames) const
{
    return RenameVariableRefsInRich(rich, isRVF, renames);
}

bool TRichTextServices::ConvertVariablesToEmbeds(QByteArray &rich, bool isRVF,
                                                 const std::map<QString, QString> &embeds) const
{
    return bvx::ConvertVariablesToEmbeds(rich, isRVF, embeds);
}

namespace
{

// Formatted documents inserted into one another at most this deep.
constexpr int kMaxInsertDepth = 32;

// Every macro, variable label and comment of Doc replaced in place by its
// value (or, where InsertRich gives one, by a formatted document evaluated
// the same way); comments go without a word.
void EvaluateMacrosIn(RichDocument &Doc, const std::function<QString(const QString &)> &Evaluate,
                      const std::function<QByteArray(const QString &)> &InsertRich, int Depth)
{
    UpdateMacroDisplay(Doc);
    ConvertLegacyMacroLabels(Doc);
    // What goes: every macro (runs and local labels), variable label and comment.
    struct Piece {
        int Start, End;
        QString Macro; // empty: removed without output
        QTextCharFormat Format;
    };
    std::vector<Piece> pieces;
    for (const TMacroSpan &sp : MacroSpans(Doc))
        pieces.push_back({sp.Start, sp.End, sp.Text, {}});
    ForEachRichItem(Doc.Document(), [&](const TRichItem &it) {
        if (it.Kind == TRichItemKind::Label && it.StyleNo == rvsMacroLabel)
            pieces.push_back({it.Position, it.EndPosition(), it.Tag, {}});
        else if (it.Kind == TRichItemKind::Text && it.Hidden && it.Tag.isEmpty())
            pieces.push_back({it.Position, it.EndPosition(), QString(), {}});
    });
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.Start < b.Start; });
    // A label or comment inside a macro goes with the macro.
    std::vector<Piece> outer;
    for (Piece &p : pieces)
        if (outer.empty() || p.Start >= outer.back().End)
            outer.push_back(std::move(p));
    pieces.swap(outer);
    // Evaluated in document order (counters and variables see them in turn),
    // replaced from the last so the positions before stay valid.
    std::vector<QString> results(pieces.size());
    std::vector<QByteArray> inserted(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        QTextCursor c(Doc.Document());
        c.setPosition(pieces[i].Start + 1);
        // The text around keeps its look; the macro's own background goes.
        QTextCharFormat f = RichStylePart(c.charFormat());
        f.clearBackground();
        f.setProperty(richprop::Hidden, false);
        f.setObjectType(QTextFormat::NoObject);
        pieces[i].Format = f;
        if (pieces[i].Macro.isEmpty())
            continue;
        if (InsertRich && Depth < kMaxInsertDepth) {
            RichDocument part;
            if (const QByteArray rich = InsertRich(pieces[i].Macro);
                !rich.isEmpty() && LoadRichText(part, rich, true)) {
                EvaluateMacrosIn(part, Evaluate, InsertRich, Depth + 1);
                inserted[i] = GetRichViewRVF(part);
                if (!inserted[i].isEmpty())
                    continue;
            }
        }
        if (Evaluate)
            results[i] = Evaluate(pieces[i].Macro);
    }
    for (size_t i = pieces.size(); i-- > 0;) {
        QTextCursor c(Doc.Document());
        c.setPosition(pieces[i].Start);
        c.setPosition(pieces[i].End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        if (!inserted[i].isEmpty()) {
            // A macro alone in its paragraph: the document takes its place,
            // without the emptied paragraph before paragraphs of its own.
            const QTextBlock emptied = c.block().length() == 1 ? c.block() : QTextBlock();
            const int blocks = Doc.Document()->blockCount();
            Doc.Caret() = c;
            InsertRVFWithListNumbering(Doc, inserted[i]);
            if (emptied.isValid() && emptied.length() == 1 &&
                Doc.Document()->blockCount() > blocks && emptied.previous().isValid()) {
                QTextCursor gone(emptied);
                gone.deletePreviousChar();
            }
            continue;
        }
        QString r = results[i];
        r.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        if (!r.isEmpty())
            c.insertText(r, pieces[i].Format);
    }
}

} // namespace

bool TRichTextServices::EvaluateRich(
    const QByteArray &rich, const std::function<QString(const QString &)> &evaluate, int caseMode,
    QString &plain, QByteArray &rtf, QString &html,
    const std::function<QByteArray(const QString &)> &insertRich) const
{
    plain.clear();
    rtf.clear();
    html.clear();
    RichDocument doc;
    if (rich.isEmpty() || !LoadRichText(doc, rich, true))
        return false;
    EvaluateMacrosIn(doc, evaluate, insertRich, 0);
    // What the author escaped to stand as text goes out as text.
    CleanupMacroEscapes(doc);
    TRichMacroSettings &settings = RichMacroSettings();
    const int savedCase = std::exchange(settings.CaseMode, caseMode);
    struct TRestoreCase {
        int &Mode;
        int Saved;
        ~TRestoreCase() { Mode = Saved; }
    } restoreCase{settings.CaseMode, savedCase};
    plain = GetRichViewText(doc);
    rtf = GetRichViewRTF(doc);
    html = QString::fromUtf8(GetRichViewHTML(doc));
    return true;
}

} // namespace bvx
