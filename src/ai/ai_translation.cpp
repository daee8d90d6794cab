#include "ai/ai_translation.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>

namespace bvx
{

namespace
{

bool SameAscii(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() < 128)
            x = x.toLower();
        if (y.unicode() < 128)
            y = y.toLower();
        if (x != y)
            return false;
    }
    return true;
}

QString ChildText(const QDomElement &E, const QString &Name)
{
    return E.firstChildElement(Name).text();
}

bool IsWordChar(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

} // namespace

QString TGlossary::DictionaryText() const { return ToParamsText(Dict); }

void TGlossary::SetDictionaryText(const QString &Text) { Dict = CreateParamList(Text); }

QString TGlossary::DictionaryForParams() const
{
    QStringList items;
    for (const std::u16string &p : Dict) {
        QString s = QString::fromStdU16String(p);
        if (s.contains(u';') || s.contains(u'"'))
            s = u'"' + s.replace(u"\""_qs, u"\"\""_qs) + u'"';
        items << s;
    }
    QString r = items.size() == 1 && items[0].isEmpty() ? u"\"\""_qs : items.join(u';');
    return r.replace(u'=', u',');
}

void TGlossary::SaveToXML(QDomElement &ParentNode) const
{
    QDomDocument doc = ParentNode.ownerDocument();
    QDomElement g = doc.createElement(u"glossary"_qs);
    const auto add = [&](const QString &Tag, const QString &Value, bool Always) {
        if (!Always && Value.isEmpty())
            return;
        QDomElement e = doc.createElement(Tag);
        e.appendChild(doc.createTextNode(Value));
        g.appendChild(e);
    };
    add(u"name"_qs, Name, true);
    add(u"id"_qs, ID, false);
    add(u"fromlang"_qs, FromLang, false);
    add(u"tolang"_qs, ToLang, false);
    add(u"dict"_qs, DictionaryText(), true);
    ParentNode.appendChild(g);
}

void TGlossary::LoadFromXML(const QDomElement &ANode)
{
    Name = ChildText(ANode, u"name"_qs);
    ID = ChildText(ANode, u"id"_qs);
    FromLang = ChildText(ANode, u"fromlang"_qs);
    ToLang = ChildText(ANode, u"tolang"_qs);
    QString dict = ChildText(ANode, u"dict"_qs);
    dict.replace(u"\r\n"_qs, u"\r"_qs).replace(u'\n', u'\r');
    SetDictionaryText(dict);
}

TTranslationSettings &TranslationSettings()
{
    static TTranslationSettings s;
    return s;
}

TGlossary *FindGlossary(const QString &Name, bool CreateIfMissing)
{
    for (const auto &g : TranslationSettings().GlossaryList)
        if (SameAscii(g->Name, Name))
            return g.get();
    return CreateIfMissing ? AddGlossary(Name, QString(), QString()) : nullptr;
}

TGlossary *AddGlossary(const QString &Name, const QString &FromLang, const QString &ToLang)
{
    auto g = std::make_unique<TGlossary>();
    g->Name = Name;
    g->FromLang = FromLang;
    g->ToLang = ToLang;
    TranslationSettings().GlossaryList.push_back(std::move(g));
    return TranslationSettings().GlossaryList.back().get();
}

void DeleteGlossary(const QString &Name)
{
    auto &l = TranslationSettings().GlossaryList;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (SameAscii((*it)->Name, Name)) {
            l.erase(it);
            return;
        }
}

void ClearGlossaries() { TranslationSettings().GlossaryList.clear(); }

void SaveGlossariesToXML(QDomElement ParentNode, const QString &NodeName)
{
    const auto &l = TranslationSettings().GlossaryList;
    if (ParentNode.isNull() || NodeName.isEmpty() || l.empty())
        return;
    QDomElement node = ParentNode.ownerDocument().createElement(NodeName);
    for (const auto &g : l)
        g->SaveToXML(node);
    ParentNode.appendChild(node);
}

void LoadGlossariesFromXML(const QDomElement &Node)
{
    if (Node.isNull())
        return;
    ClearGlossaries();
    for (QDomElement e = Node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto g = std::make_unique<TGlossary>();
        g->LoadFromXML(e);
        TranslationSettings().GlossaryList.push_back(std::move(g));
    }
}

void MarkIgnoredWords(QString &S, bool Mark) { MarkIgnoredWords(S, Mark, TranslationSettings().IgnoreWordList); }

void MarkIgnoredWords(QString &S, bool Mark, const QStringList &Words)
{
    const auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption |
                         QRegularExpression::UseUnicodePropertiesOption;
    if (!Mark) {
        static const QRegularExpression tags(u"</?ignore>"_qs, options);
        S.remove(tags);
        return;
    }
    // A word made only of word characters matches only a whole run of them
    // (its boundaries see to that), so a word whose run the text lacks is
    // skipped without a pass over the text; marking adds no run but "ignore".
    // Any other word is first looked for as plain text.
    static const QRegularExpression runs(u"\\w+"_qs, options);
    static const QRegularExpression wordOnly(QRegularExpression::anchoredPattern(u"\\w+"_qs), options);
    QSet<QString> textRuns{u"ignore"_qs};
    for (auto it = runs.globalMatch(S); it.hasNext();)
        textRuns.insert(it.next().captured().toCaseFolded());
    // Whole-run words that follow each other in the list are marked in one
    // pass over the runs of the text: each run is looked up once, so the
    // time grows with the text, not with the text times the words found.
    QSet<QString> group;
    const auto markGroup = [&] {
        if (group.isEmpty())
            return;
        QString out;
        out.reserve(S.size() + S.size() / 8);
        qsizetype done = 0;
        for (auto it = runs.globalMatch(S); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype start = m.capturedStart(), end = m.capturedEnd();
            // Not the name inside a tag, nor a run marked already.
            if ((start > 0 && S[start - 1] == u'<') || (end < S.size() && S[end] == u'>'))
                continue;
            if (QStringView(S).mid(0, start).endsWith(u"<ignore>", Qt::CaseInsensitive) &&
                QStringView(S).mid(end).startsWith(u"</ignore>", Qt::CaseInsensitive))
                continue;
            if (!group.contains(m.captured().toCaseFolded()))
                continue;
            out += QStringView(S).mid(done, start - done);
            out += u"<ignore>"_qs;
            out += QStringView(S).mid(start, end - start);
            out += u"</ignore>"_qs;
            done = end;
        }
        out += QStringView(S).mid(done);
        S = std::move(out);
        group.clear();
    };
    for (const QString &w : Words) {
        if (w.isEmpty())
            continue;
        const bool wholeRun = IsWordChar(w.front()) && IsWordChar(w.back()) && wordOnly.match(w).hasMatch();
        if (wholeRun) {
            if (textRuns.contains(w.toCaseFolded()))
                group.insert(w.toCaseFolded());
            continue;
        }
        markGroup();
        if (!S.contains(w, Qt::CaseInsensitive))
            continue;
        // A marked word is never found again inside its own tags.
        const QString pattern = (IsWordChar(w.front()) ? u"(?<![\\w<])"_qs : QString()) + u'(' +
                                QRegularExpression::escape(w) + u')' +
                                (IsWordChar(w.back()) ? u"(?![\\w>])"_qs : QString());
        const QRegularExpression re(pattern, options);
        S.replace(re, u"<ignore>\\1</ignore>"_qs);
    }
    markGroup();
}

bool AITranslateText(std::shared_ptr<IAIEngineTranslate> AEngine, const QString &Text, const QString &FromLang,
                     const QString &ToLang, const QString &GlossaryName, TParamList &Params, QString &Output)
{
    if (!AEngine)
        AEngine = GetTranslateEngine(TranslationSettings().DefTranslationEngine);
    if (!AEngine)
        return false;
    if (!GlossaryName.isEmpty()) {
        const TGlossary *g = FindGlossary(GlossaryName, false);
        if (g && !g->IsEmpty()) {
            SetParam(Params, u"GlosarryName"_qs, GlossaryName);
            SetParam(Params, u"GlosarryID"_qs, g->ID);
            SetParam(Params, u"GlosarryFromLang"_qs, g->FromLang);
            SetParam(Params, u"GlosarryToLang"_qs, g->ToLang);
            SetParam(Params, u"GlosarryDict"_qs, g->DictionaryForParams());
        }
    }
    return AEngine->TranslateText(Text, FromLang, ToLang, ToParamsText(Params), Output);
}

void UpdateEngineGlossaries(std::shared_ptr<IAIEngineTranslate> AEngine)
{
    if (!AEngine)
        AEngine = GetTranslateEngine(TranslationSettings().DefTranslationEngine);
    if (!AEngine)
        return;
    for (const auto &g : TranslationSettings().GlossaryList)
        AEngine->UpdateGlosaary(g->Name, g->FromLang, g->ToLang, g->DictionaryText());
}

} // namespace bvx
