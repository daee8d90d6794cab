#include "integrations/mail_config.h"

#include "foundation/errors.h"
#include "foundation/xml_event_reader.h"
#include "platform/archive/zip_archive.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace bvx
{

namespace
{

TMailConfigData gConfig;
QString gPassword;

// "true"/"false" in any case or a number (non-zero is true); anything else false.
bool BoolText(const QString &Text)
{
    const QString t = Text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok && n != 0;
}

// A record's "regex" and "value" children; false when its value is empty.
bool ReadRecord(const QDomElement &E, bool &IsRegEx, QString &Value)
{
    IsRegEx = false;
    Value.clear();
    for (QDomElement c = E.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("regex"))
            IsRegEx = BoolText(c.text());
        else if (c.tagName() == QLatin1String("value"))
            Value = c.text().left(kMailConfigValueChars);
    }
    return !Value.isEmpty();
}

// Sorted without regard to case: each name is folded once, not at every
// comparison (the lists hold tens of thousands of names).
void SortNames(QStringList &Names)
{
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(Names.size()));
    for (qsizetype i = 0; i < Names.size(); ++i)
        keys.emplace_back(Names[i].toCaseFolded(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &A, const auto &B) { return A.first < B.first; });
    QStringList sorted;
    sorted.reserve(Names.size());
    for (const auto &k : keys)
        sorted << Names[k.second];
    Names = std::move(sorted);
}

} // namespace

const TMailConfigData &MailConfig()
{
    return gConfig;
}

namespace
{
quint64 gGeneration = 0;
} // namespace

quint64 MailConfigGeneration()
{
    return gGeneration;
}

void ClearMailConfig()
{
    gConfig = TMailConfigData();
    ++gGeneration;
}

QString DefaultMailConfigPassword()
{
    return QStringLiteral("k#T7!wq$Zm2&rPe");
}

void SetMailConfigPassword(const QString &Password)
{
    gPassword = Password;
}

QString MailConfigPassword()
{
    return gPassword.isEmpty() ? DefaultMailConfigPassword() : gPassword;
}

void LoadMailConfigXml(const QByteArray &Xml)
{
    ClearMailConfig();
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!SetBoundedContent(doc, Xml, &error, &line, &column))
        throw EQozXMLError(
            QStringLiteral("%1 (line %2, column %3)").arg(error).arg(line).arg(column));
    const QDomElement root = doc.documentElement();
    const QDomElement languages = root.firstChildElement(QStringLiteral("languages"));
    for (QDomElement lang = languages.firstChildElement(QStringLiteral("lang")); !lang.isNull();
         lang = lang.nextSiblingElement(QStringLiteral("lang"))) {
        if (!lang.hasAttribute(QStringLiteral("id")))
            continue;
        const QString id = lang.attribute(QStringLiteral("id")).left(kMailConfigLanguageChars);
        const char *registers[] = {"unofficial", "official"};
        for (int reg = 0; reg < 2; ++reg) {
            const QDomElement r = lang.firstChildElement(QLatin1String(registers[reg]));
            if (r.isNull())
                continue;
            const QDomElement phrases = r.firstChildElement(QStringLiteral("phrases"));
            for (QDomElement p = phrases.firstChildElement(); !p.isNull();
                 p = p.nextSiblingElement()) {
                TMailSalutation s;
                s.Register = reg;
                s.Language = id;
                if (ReadRecord(p, s.IsRegEx, s.Value))
                    gConfig.Salutations.push_back(std::move(s));
            }
        }
        const QDomElement words = lang.firstChildElement(QStringLiteral("words"));
        if (!words.isNull())
            gConfig.LangWords.push_back({id, SplitLines(words.text())});
    }
    gConfig.Exclusions = SplitLines(root.firstChildElement(QStringLiteral("exclusions")).text());
    const QDomElement firms = root.firstChildElement(QStringLiteral("firms"));
    for (QDomElement f = firms.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        TCompanyPattern c;
        if (ReadRecord(f, c.IsRegEx, c.Value))
            gConfig.Companies.push_back(std::move(c));
    }
    const QDomElement names = root.firstChildElement(QStringLiteral("names"));
    gConfig.FemaleNames = SplitLines(names.firstChildElement(QStringLiteral("female")).text());
    gConfig.MaleNames = SplitLines(names.firstChildElement(QStringLiteral("male")).text());
    SortNames(gConfig.FemaleNames);
    SortNames(gConfig.MaleNames);
}

void LoadMailConfig(const QString &ArchiveFile)
{
    ClearMailConfig();
    QFile f(ArchiveFile);
    if (!f.open(QIODevice::ReadOnly))
        throw EQozFileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(ArchiveFile, f.errorString()));
    const TZipReader zip(f.readAll());
    // A file from outside: an entry that unpacks far beyond its size is refused.
    TZipLimits limits;
    limits.MaxEntrySize = 64ull * 1024 * 1024;
    limits.MaxRatio = 200;
    LoadMailConfigXml(zip.Extract(QStringLiteral("mailconfig.xml"), MailConfigPassword().toUtf8(), limits));
}

QString FindMailConfigFile(const QStringList &Folders)
{
    for (const QString &folder : Folders) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(QStringLiteral("mailconfig.dat"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace bvx
