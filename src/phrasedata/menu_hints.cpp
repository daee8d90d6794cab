// Hints and menu descriptions that nodes give their menu entries.

#include "phrasedata/menu_hints.h"

#include "foundation/text_scanning.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

namespace bvx {

// A variable's hint is its current value as decimal text, so a value of 42 shows as "42".
void TQozVariable::GetMenuHint(TExCustomMenuItem *, TMenuHint &hint)
{
    hint.Text = QString::number(Value()).toUtf8();
    hint.Format = hfPlain;
}

void TQozPhrase::GetMenuHint(TExCustomMenuItem *, TMenuHint &hint)
{
    TQozMainFile *main = ParentMainFile();
    // Without a main file or a hint handler the request ends here and hint stays as the caller
    // passed it in.
    if (!main || !main->MenuEvents.OnPopupItemHint)
        return;
    if (const MacroServices *m = Services().macros)
        m->PrepareMenuHint(ParentFile());
    hint.BottomText = GetHTMLDataPath(QStringLiteral(" \u00BB "));
    const QString own = Hint();
    // The phrase's own hint text wins over every kind of preview below.
    if (!own.isEmpty()) {
        hint.Text = own.toUtf8();
        hint.Format = hfCustomPlain;
        return;
    }
    const int view = ViewMode();
    const QString plain = GetPlainText(false);
    // A text that is empty or repeats the caption, such as "regards" under the description
    // "Regards", would add nothing, so the handler may supply other text.
    if (view == 0 && (plain.isEmpty() || plain.compare(Description(), Qt::CaseInsensitive) == 0)) {
        QString text = plain;
        main->MenuEvents.OnPopupItemHint(this, text);
        hint.Text = text.toUtf8();
        return;
    }
    if (view == 6) {
        hint.Text = EmbeddedFile().toUtf8();
        hint.Format = hfFile;
        return;
    }
    QByteArray rich;
    const RichTextServices *rt = Services().richText;
    if (view == 1) {
        rich = RichText();
        if (!NewRichFormat() && rt)
            rich = rt->RTFToRVF(rich, ParentFile());
    }
    if (rt) {
        // A failing preview must not break the menu: rich keeps the value it had before the call.
        try {
            rich = rt->HintPreview(plain, rich);
        } catch (const std::exception &) {
        }
    }
    if (rich.isEmpty()) {
        // No formatted preview of the text: it shows as plain text.
        hint.Text = plain.toUtf8();
        hint.Format = hfPlain;
        return;
    }
    hint.Text = rich;
    hint.Format = hfRV;
}

void TQozPhrase::GetMenuDescription(QString &text)
{
    static const QString token = QStringLiteral("{#contents}");
    // The phrase text is fetched only when the token is present, and the base method then passes
    // the finished text to the handler.
    if (PosTextNoEsc(token, text) > 0)
        text.replace(token, GetPlainText(true), Qt::CaseInsensitive);
    TCustomQozData::GetMenuDescription(text);
}

void TQozPhrase::GetHintText(QByteArray &text, THintFormat &format)
{
    // The caller's format goes in first, so a request that returns early hands it back unchanged,
    // with an empty text.
    TMenuHint hint;
    hint.Format = format;
    GetMenuHint(nullptr, hint);
    text = hint.Text;
    format = hint.Format;
}

} // namespace bvx
