#include "macros/macro_options.h"

#include "foundation/text_encoding.h"
#include "foundation/text_splitting.h"
#include "macros/macro_syntax.h"

namespace bvx
{

std::function<QString(const QString &)> ResolveEmbedParamsHook;

namespace
{

bool ExactAt(QStringView t, int p, QStringView tok)
{
    return p >= 1 && p - 1 + tok.size() <= t.size() && t.mid(p - 1, tok.size()) == tok;
}

bool TextAt(QStringView t, int p, QStringView tok)
{
    return p >= 1 && p - 1 + tok.size() <= t.size() &&
           t.mid(p - 1, tok.size()).compare(tok, Qt::CaseInsensitive) == 0;
}

QString DecodeEmbed(const QString &v)
{
    const auto r = QByteArray::fromBase64Encoding(v.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!r || v.trimmed().isEmpty())
        return QString();
    return Base64DecodeStr(v.trimmed());
}

QString Resolve(const QString &normalized, const QString &embed)
{
    if (embed.isEmpty() || !ResolveEmbedParamsHook)
        return normalized;
    return ResolveEmbedParamsHook(normalized + embed);
}

// The fixed parsers: walk from the end, each option fills its slot with the
// text after it and cuts the text there.
template <size_t N>
QString FixedParse(QString text, const std::array<QStringView, N> &names, std::array<QString, N> &vals,
                   const std::array<bool, N> &flags, bool oneAtPosition)
{
    for (int p = int(text.size()); p >= 1; --p) {
        for (size_t k = 0; k < N; ++k) {
            if (!TextAt(text, p, names[k]))
                continue;
            const QString v = text.mid(p - 1 + names[k].size());
            vals[k] = flags[k] ? u"1"_qs : v;
            text.truncate(p - 1);
            if (oneAtPosition)
                break;
        }
    }
    return text;
}

} // namespace

int OptionValueEnd(QStringView Text, int From, bool AtMacroEnd)
{
    const int n = int(Text.size());
    for (int p = qMax(1, From); p <= n; ++p) {
        if (Text[p - 1] == u' ' && p + 2 <= n && Text[p] == u'-' && Text[p + 1] != u' ' &&
            Text[p + 1] != u'-')
            return p;
        if (AtMacroEnd && IsMacroEndAt(Text, p))
            return p;
    }
    return n + 1;
}

void SplitMacroBody(const QString &Body, QString &VariableName, QString &EmbedData, QString &Rest)
{
    VariableName.clear();
    EmbedData.clear();
    Rest = Body;
    bool haveVar = false, haveEmbed = false;
    int p = int(Rest.size()) + 1;
    while (!(haveVar && haveEmbed) && PrevTopLevelPos(Rest, p)) {
        if (!haveVar && ExactAt(Rest, p, u" -variablename ")) {
            const int s = p + 15;
            const int e = OptionValueEnd(Rest, s, false);
            VariableName = Rest.mid(s - 1, e - s);
            Rest.remove(p - 1, e - p);
            haveVar = true;
        } else if (!haveEmbed && ExactAt(Rest, p, u" -embeddata ")) {
            const int s = p + 12;
            const int e = OptionValueEnd(Rest, s, false);
            EmbedData = DecodeEmbed(Rest.mid(s - 1, e - s));
            Rest.remove(p - 1, e - p);
            haveEmbed = true;
        }
    }
}

namespace
{
void NameKindParams(const QString &normalized, QString &Name, TQozMacroType &Kind, QString &Params)
{
    const QString inner = normalized.mid(2, normalized.size() - 3);
    const qsizetype b = inner.indexOf(u' ');
    Name = (b < 0 ? inner : inner.left(b)).toLower();
    Kind = MacroKindOf(Name);
    Params = b < 0 ? QString() : inner.mid(b + 1);
}
} // namespace

void ParseMacroOccurrence(const QString &Occurrence, QString &VariableName, QString &Name,
                          QString &Normalized, TQozMacroType &Kind, QString &Params)
{
    QString embed, rest;
    SplitMacroBody(Occurrence.mid(2, Occurrence.size() - 3), VariableName, embed, rest);
    Normalized = Resolve(u"{#"_qs + rest + u'}', embed);
    NameKindParams(Normalized, Name, Kind, Params);
}

void ParseMacroOccurrenceEx(const QString &Occurrence, QString &VariableName, QString &Name,
                            QString &Normalized, TQozMacroType &Kind, QString &EmbedData,
                            QString &Params)
{
    QString rest;
    SplitMacroBody(Occurrence.mid(2, Occurrence.size() - 3), VariableName, EmbedData, rest);
    Normalized = u"{#"_qs + rest + u'}';
    NameKindParams(Normalized, Name, Kind, Params);
    Normalized = Resolve(Normalized, EmbedData);
}

QString StripMacroVariableName(const QString &Occurrence)
{
    QString v, embed, rest;
    SplitMacroBody(Occurrence.mid(2, Occurrence.size() - 3), v, embed, rest);
    return Resolve(u"{#"_qs + rest + u'}', embed);
}

QString GetVariableNameOption(const QString &Occurrence)
{
    // The walk starts inside the closing brace.
    int p = int(Occurrence.size());
    while (PrevTopLevelPos(Occurrence, p)) {
        if (ExactAt(Occurrence, p, u" -variablename ")) {
            const int s = p + 15;
            const int e = qMin(OptionValueEnd(Occurrence, s, false), int(Occurrence.size()));
            return Occurrence.mid(s - 1, e - s);
        }
    }
    return QString();
}

QString ExtractVariableNameOption(QString &Text)
{
    int p = int(Text.size()) + 1;
    while (PrevTopLevelPos(Text, p)) {
        if (ExactAt(Text, p, u" -variablename ")) {
            const int s = p + 15;
            const int e = OptionValueEnd(Text, s, false);
            const QString v = Text.mid(s - 1, e - s);
            Text.remove(p - 1, e - p);
            return v;
        }
    }
    return QString();
}

QString RemoveMacroOption(const QString &Text, const QString &Option)
{
    QString t = Text;
    for (int p = int(t.size()); p >= 1; --p) {
        if (p <= t.size() && ExactAt(t, p, Option)) {
            const int e = OptionValueEnd(t, p + int(Option.size()), true);
            t.remove(p - 1, e - p);
        }
    }
    return t;
}

QString RemoveVariableNameOption(const QString &Text)
{
    return RemoveMacroOption(RemoveMacroOption(Text, u" -variablename "_qs), u" -embeddata "_qs);
}

void SplitMacroOptions(const QString &Text, const QStringList &OptionNames, bool FlagMode,
                       QStringList &Values)
{
    QStringList names;
    for (const QString &n : OptionNames)
        names << n.toLower();
    Values = QStringList(names.size(), QString());
    QString t = Text;
    for (int p = int(t.size()); p >= 1; --p) {
        for (int k = 0; k < names.size(); ++k) {
            if (!TextAt(t, p, names[k]))
                continue;
            QString v = t.mid(p - 1 + names[k].size() + 1);
            if (FlagMode && v.isEmpty())
                v = u"1"_qs;
            Values[k] = v;
            t.truncate(p - 1);
            break;
        }
    }
}

QHash<QString, QString> ParseMacroOptions(const QString &Text, const QStringList &OptionNames,
                                          const QString &DefaultKey)
{
    QHash<QString, QString> r;
    QString t = u' ' + Text;
    for (int p = int(t.size()); p >= 1; --p) {
        for (const QString &n : OptionNames) {
            if (!TextAt(t, p, n))
                continue;
            r.insert(n.mid(2), t.mid(p - 1 + n.size() + 1));
            t.truncate(p - 1);
            break;
        }
    }
    if (!DefaultKey.isEmpty() && t.size() > 1)
        r.insert(DefaultKey, t.mid(1));
    return r;
}

std::array<QString, 3> ParseSetVarParams(const QString &Params)
{
    std::array<QString, 3> s;
    FixedParse<3>(u' ' + Params, {u"-var", u"-value", u"-inc"}, s, {false, false, false}, false);
    for (auto &v : s)
        v = v.trimmed();
    return s;
}

std::array<QString, 6> ParseInsertParams(const QString &Params)
{
    std::array<QString, 5> s;
    const QString rest =
        FixedParse<5>(u' ' + Params, {u" -random", u" -inherit", u" -html", u" -item ", u" -id "},
                      s, {true, true, true, false, false}, false);
    return {rest.mid(1), s[0], s[1], s[2], s[3], s[4]};
}

std::array<QString, 6> ParseSetPhraseParams(const QString &Params)
{
    std::array<QString, 6> s;
    FixedParse<6>(u' ' + Params,
                  {u" -folder ", u" -description ", u" -content ", u" -autotext ", u" -folderid ",
                   u" -id "},
                  s, {false, false, false, false, false, false}, true);
    return s;
}

std::array<QString, 4> ParseSetParams(const QString &Params)
{
    std::array<QString, 4> s;
    FixedParse<4>(u' ' + Params, {u" -name ", u" -content ", u" -save", u" -output"}, s,
                  {false, false, true, true}, false);
    return s;
}

void ParseExplodeParams(const QString &Params, QStringList &Parts, QString &Folder)
{
    Parts.clear();
    Folder.clear();
    QString t = Params;
    bool haveDelim = false, haveFolder = false, first = true;
    QString delim;
    for (int p = int(t.size()); p >= 1 && !(haveDelim && haveFolder); --p) {
        const bool d = !haveDelim && TextAt(t, p, u"-delim ");
        const bool f = !d && !haveFolder && TextAt(t, p, u"-folder ");
        if (!d && !f)
            continue;
        const int len = d ? 7 : 8;
        QString v = t.mid(p - 1 + len);
        if (!first && !v.isEmpty())
            v.chop(1);
        first = false;
        t.truncate(p - 1);
        if (d) {
            delim = v;
            haveDelim = true;
        } else {
            Folder = TrimCtl(v).trimmed();
            haveFolder = true;
        }
    }
    if (haveDelim)
        SplitByCharsFromEnd(t, Parts, delim, false);
}

TMacroOptions ScanMacroOptions(const QString &Params, const QStringList &Names)
{
    TMacroOptions r;
    QString t = Params;
    for (int p = int(t.size()); p >= 1; --p) {
        for (const QString &n : Names) {
            if (p > t.size() || !TextAt(t, p, n))
                continue;
            const int after = p - 1 + int(n.size()) + (n.endsWith(u' ') ? 0 : 1);
            r.Values.insert(n, t.mid(after));
            int cut = p - 1;
            if (!n.startsWith(u' ') && cut > 0 && t[cut - 1] == u' ')
                --cut;
            t.truncate(cut);
            break;
        }
    }
    r.Main = t;
    return r;
}

} // namespace bvx
