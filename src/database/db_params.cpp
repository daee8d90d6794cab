#include "database/db_params.h"

#include "database/db_errors.h"

namespace bvx {

QString DriverIdOf(TDriverType driver)
{
    switch (driver) {
    case dtFirebird: return QStringLiteral("FB");
    case dtMSSQL: return QStringLiteral("MSSQL");
    case dtSQLite: return QStringLiteral("SQLite");
    case dtMySQL: return QStringLiteral("MySQL");
    default: return {};
    }
}

TDriverType DriverTypeOf(const QString &driverId)
{
    for (TDriverType d = 0; d <= 3; ++d)
        if (driverId.compare(DriverIdOf(d), Qt::CaseInsensitive) == 0)
            return d;
    return -1;
}

void TDBParams::Add(const QString &key, const QString &value)
{
    for (auto &item : fItems) {
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    fItems.emplace_back(key, value);
}

void TDBParams::AddText(const QString &entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0)
        Add(entry.trimmed(), QString());
    else
        Add(entry.left(eq).trimmed(), entry.mid(eq + 1));
}

bool TDBParams::Has(const QString &key) const
{
    for (const auto &item : fItems)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TDBParams::Value(const QString &key, const QString &fallback) const
{
    for (const auto &item : fItems)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return item.second;
    return fallback;
}

int TDBParams::IntValue(const QString &key, int fallback) const
{
    bool ok = false;
    const int v = Value(key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool TDBParams::BoolValue(const QString &key, bool fallback) const
{
    if (!Has(key))
        return fallback;
    const QString v = Value(key).trimmed().toLower();
    if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
        return false;
    return fallback;
}

void TDBParams::Remove(const QString &key)
{
    std::erase_if(fItems, [&](const auto &item) {
        return item.first.compare(key, Qt::CaseInsensitive) == 0;
    });
}

bool IsSecretParamKey(const QString &key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("NewPassword"), Qt::CaseInsensitive) == 0;
}

QStringList TDBParams::RedactedList() const
{
    QStringList out;
    for (const auto &item : fItems)
        out << item.first + QLatin1Char('=')
                + (IsSecretParamKey(item.first) ? QStringLiteral("*****") : item.second);
    return out;
}

} // namespace bvx
