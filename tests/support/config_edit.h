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

// Sets General/<Name> of the settings file Config.
inline bool SetGeneral(const QString &Config, const std::vector<std::pair<QString, QString>> &Values)
{
    QFile f(Config);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return false;
    f.close();
    QDomElement root = doc.documentElement().firstChildElement(QStringLiteral("qozconfig"));
    QDomElement general = root.firstChildElement(QStringLiteral("General"));
    if (root.isNull() || general.isNull())
        return false;
    for (const auto &[name, value] : Values) {
        QDomElement e = general.firstChildElement(name);
        if (e.isNull())
            e = general.appendChild(doc.createElement(name)).toElement();
        while (e.hasChildNodes())
            e.removeChild(e.firstChild());
        e.appendChild(doc.createTextNode(value));
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(doc.toByteArray());
    return true;
}

} // namespace bvx::test
