/*
 * Strips the escapes from literal macro syntax, one full pass over the document per form, so a
 * later form also sees what earlier passes wrote.
 */
#include "macroforms/richtext/macro_escapes.h"

#include <QTextDocument>

#include <array>
#include <utility>

namespace bvx
{

void CleanupMacroEscapes(RichDocument &Edit)
{
    static const std::array<std::pair<QString, QString>, 6> forms{{
        {QStringLiteral("\\\\\\{#"), QStringLiteral("{#")},
        {QStringLiteral("\\\\\\}"), QStringLiteral("}")},
        {QStringLiteral("\\*)"), QStringLiteral("*)")},
        {QStringLiteral("\\(*"), QStringLiteral("(*")},
        {QStringLiteral("\\{{"), QStringLiteral("{{")},
        {QStringLiteral("\\}}"), QStringLiteral("}}")},
    }};
    QTextDocument *doc = Edit.Document();
    TRichEditBlock block(doc);
    for (const auto &[escaped, plain] : forms) {
        QTextCursor found = doc->find(escaped, 0, QTextDocument::FindCaseSensitively);
        while (!found.isNull()) {
            QTextCursor first(doc);
            // A cursor reports the format of the character before it, so it stands one behind the
            // start to read the first character's.
            first.setPosition(found.selectionStart() + 1);
            const QTextCharFormat format = first.charFormat();
            found.insertText(plain, format);
            // Going on behind the inserted text keeps it from being searched again in this pass.
            found = doc->find(escaped, found.position(), QTextDocument::FindCaseSensitively);
        }
    }
}

} // namespace bvx
