// Conversions of the move to GUID node keys.

#include "database/phrase_upgrade_conversions.h"

#include "foundation/ciphers.h"
#include "foundation/macro_crypt.h"
#include "foundation/text_encoding.h"

#include <QtEndian>

namespace bvx {

QString RewriteNodeReferences(const QString &S, const QString &FileGUID, const TNodeKeyMap &Map, bool *Found)
{
    if (Found)
        *Found = false;
    if (FileGUID.isEmpty() || Map.isEmpty())
        return S;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = S.indexOf(FileGUID, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // The key starts after the GUID and one separator character.
        const qsizetype keyStart = at + FileGUID.size() + 1;
        qsizetype end = keyStart;
        while (end < S.size() && S.at(end) != QLatin1Char(' ') && S.at(end) != QLatin1Char('}'))
            ++end;
        bool replaced = false;
        if (end < S.size() && keyStart < end) {
            bool ok = false;
            const qint64 key = S.mid(keyStart, end - keyStart).toLongLong(&ok);
            if (ok && key >= 0 && S.at(keyStart) != QLatin1Char('+') && S.at(keyStart) != QLatin1Char('-')) {
                const auto it = Map.constFind(key);
                if (it != Map.constEnd()) {
                    out += S.mid(from, at - from);
                    out += it.value();
                    from = end;
                    replaced = true;
                    if (Found)
                        *Found = true;
                }
            }
        }
        if (!replaced) {
            out += S.mid(from, at + FileGUID.size() - from);
            from = at + FileGUID.size();
        }
    }
    out += S.mid(from);
    return out;
}

namespace {

void PutByte(QByteArray &b, bool v)
{
    b.append(char(v ? 1 : 0));
}

void PutInt(QByteArray &b, qint32 v)
{
    char buf[4];
    qToLittleEndian<qint32>(v, buf);
    b.append(buf, 4);
}

void PutText(QByteArray &b, const QString &s)
{
    PutInt(b, qint32(s.size() * 2));
    for (QChar c : s) {
        char buf[2];
        qToLittleEndian<quint16>(c.unicode(), buf);
        b.append(buf, 2);
    }
}

} // namespace

QByteArray BuildTriggerStreamV3(const TOldTriggerFields &F)
{
    constexpr qint32 kAutotext = 7;
    constexpr qint32 kRegExAutotext = 9;
    constexpr qint32 kHotkey = 10;
    constexpr int kCharsGiven = 10;
    constexpr int kDescIsAutotext = 12;
    QByteArray b;
    b.append(char(3));
    if (F.Hotkey > 0) {
        PutInt(b, kHotkey);
        PutByte(b, F.AutoPaste);
        PutInt(b, F.Hotkey);
    }
    const QString autotext = F.RightMode == kDescIsAutotext ? F.Desc : F.Autotext;
    if (!autotext.isEmpty()) {
        if (F.AutotextType == 1) {
            PutInt(b, kRegExAutotext);
            PutByte(b, F.AutoPaste);
            PutByte(b, F.Replace);
            PutByte(b, F.CaseSensitive);
            PutText(b, autotext);
        } else {
            const QString second = F.RightMode == kDescIsAutotext ? F.Desc : QString();
            for (const QString &part : autotext.split(QLatin1Char('|'))) {
                PutInt(b, kAutotext);
                PutByte(b, F.AutoPaste);
                PutByte(b, F.Replace);
                PutByte(b, F.RemoveChar);
                PutByte(b, F.CaseSensitive);
                PutInt(b, F.LeftMode);
                PutInt(b, F.RightMode);
                PutByte(b, false);
                PutInt(b, 0);
                PutText(b, part);
                PutText(b, second);
                PutText(b, F.LeftMode == kCharsGiven ? F.LeftChars : QString());
                PutText(b, F.RightMode == kCharsGiven ? F.RightChars : QString());
            }
        }
    }
    return b;
}

namespace {

QString Unscrambled(const QVariant &v, const QString &Key)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    if (s.isEmpty())
        return {};
    return UnscrambleStr(Base64DecodeStr(s), Key);
}

} // namespace

TNewPhraseContent ConvertPhraseContentRow(const TOldPhraseContent &Row, const QString &Key, const QString &FileGUID,
                                          const TNodeKeyMap &Map)
{
    TNewPhraseContent r;
    const QString plain = RewriteNodeReferences(Unscrambled(Row.Plain, Key), FileGUID, Map);
    r.Plain = EncryptMacroText(plain, false, false);
    if (Row.ViewMode == 0) {
        r.Rtf = QVariant();
        r.Html = QVariant();
        r.Rtf1 = QVariant();
        return r;
    }
    // The rich-text bytes go over as stored, less a trailing zero byte; the
    // references inside its macros are rewritten where the program can read it.
    QByteArray rtf = Row.Rtf.toByteArray();
    if (rtf.endsWith('\0'))
        rtf.chop(1);
    ReencodeRVFMacros(rtf, [&](QString &Text) {
        bool found = false;
        Text = RewriteNodeReferences(Text, FileGUID, Map, &found);
        return found;
    });
    r.Rtf = Row.Rtf.isNull() ? QVariant() : QVariant(rtf);
    r.Html = Row.Html.isNull() ? QVariant() : QVariant(Unscrambled(Row.Html, Key));
    if (Row.Rtf1.isNull()) {
        r.Rtf1 = QVariant();
    } else {
        r.Rtf1 = EncryptMacroText(Unscrambled(Row.Rtf1, Key), false, true);
    }
    return r;
}

} // namespace bvx
