#pragma once
// Changing values of a settings file the real program wrote, as a user who
// edits it between two starts.
#include <QDomDocument>
#include <QFile>
#include <QString>

#include <utility>
#include <vector>

namespace bvx::test
{

// Sets <Section>/<Name> of the settings file Config, making what is missing.
inline bool SetSection(const QString &Config, const QString &Section,
                       const std::vector<std::pair<QString, QString>> &Values)
{
    QFile f(Config);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return false;
    f.close();
    QDomElement root = doc.documentElement().firstChildElement(QStringLiteral("qozconfig"));
    if (root.isNull())
        return false;
    QDomElement section = root.firstChildElement(Section);
    if (section.isNull())
        section = root.appendChild(doc.createElement(Section)).toElement();
    for (const auto &[name, value] : Values) {
        QDomElement e = section.firstChildElement(name);
        if (e.isNull())
            e = section.appendChild(doc.createElement(name)).toElement();
        while (e.hasChildNodes())
            e.removeChild(e.firstChild());
        e.appendChild(doc.createTextNode(value));
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(doc.toByteArray());
    return true;
}

// Sets General/<Name> of the settings file Config.
inline bool SetGeneral(const QString &Config, const std::vector<std::pair<QString, QString>> &Values)
{
    return SetSection(Config, QStringLiteral("General"), Values);
}

} // namespace bvx::test
