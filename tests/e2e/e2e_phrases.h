#pragma once
// Phrases the display tests and benchmarks of exact output type.
#include <QString>
#include <QStringList>

namespace bvx::test
{

// Words of the spelling alphabet up to Length characters.
inline QString SpellingWords(int Length)
{
    const QStringList words = {"alfa", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                               "india", "juliet", "kilo", "lima", "mike", "november", "oscar"};
    QString s;
    for (int i = 0; s.size() < Length; ++i)
        s += words[i % words.size()] + u' ';
    return s.left(Length);
}

// 150 characters of Latin-1, the euro sign, Greek, CJK and typographic quotes.
inline QString UnicodeMix()
{
    return QStringLiteral("Gr\u00fc\u00dfe \u20ac na\u00efve caf\u00e9 \u2014 \u03a9\u03bc\u03ad\u03b3\u03b1 \u00bd "
                          "\u201cquotes\u201d \u65e5\u672c\u8a9e \u00f1\u00f8\u00e5 \u00c6\u00d8\u00c5 \u00bf\u00a1 ")
        .repeated(3);
}

} // namespace bvx::test
