/*
 * Reads lines of number, tab and text into a hash table and answers lookups from it. Loading from
 * a file passes its bytes to the in-memory loader, which splits them into lines and stores the
 * ones that parse. Loads add to the table without clearing it, and a repeated number replaces the
 * earlier text.
 */
#include "ui/language_data_file.h"

#include <QFile>

#include <limits>

namespace bvx
{

namespace
{

// Parses one line (without its end) into number and text; false when the
// line is not in the format.
bool ParseLine(QByteArrayView line, quint32 &id, QString &text)
{
    const qsizetype tab = line.indexOf('\t');
    // Rejects a missing tab and an empty number. At most ten digits are allowed, the length of
    // 2147483647, so the 64-bit sum below cannot overflow.
    if (tab <= 0 || tab > 10)
        return false;
    quint64 value = 0;
    for (qsizetype i = 0; i < tab; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + quint64(c - '0');
    }
    if (value > quint64(std::numeric_limits<qint32>::max()))
        return false;
    id = quint32(value);
    // Invalid UTF-8 becomes U+FFFD.
    text = QString::fromUtf8(line.sliced(tab + 1));
    if (text.size() > TLanguageData::MaxTextLength)
        text.truncate(TLanguageData::MaxTextLength);
    return true;
}

} // namespace

bool TLanguageData::LoadFromFile(const QString &FileName, int *BadLines)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromData(f.readAll(), BadLines);
    return true;
}

void TLanguageData::LoadFromData(const QByteArray &Data, int *BadLines)
{
    int bad = 0;
    QByteArrayView rest(Data);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        // Advanced before the line is examined, so the continue below cannot repeat it. A last
        // line without LF is still read.
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith("//"))
            continue;
        quint32 id = 0;
        QString text;
        if (ParseLine(line, id, text))
            fTexts.insert(id, text);
        else
            ++bad;
    }
    if (BadLines)
        *BadLines = bad;
}

QString TLanguageData::String(qint64 Id, bool *Found) const
{
    // Tested before narrowing to 32 bits; otherwise 4294967297 would wrap round and find text 1.
    if (Id >= 0 && Id <= std::numeric_limits<qint32>::max()) {
        auto it = fTexts.constFind(quint32(Id));
        if (it != fTexts.constEnd()) {
            if (Found)
                *Found = true;
            return *it;
        }
    }
    if (Found)
        *Found = false;
    return {};
}

bool TLanguageData::Contains(qint64 Id) const
{
    return Id >= 0 && Id <= std::numeric_limits<qint32>::max() && fTexts.contains(quint32(Id));
}

void TLanguageData::Insert(quint32 Id, const QString &Text)
{
    fTexts.insert(Id, Text.left(MaxTextLength));
}

} // namespace bvx
