#pragma once
// Connection definition: ordered key=value entries. Keys compare without case
// and the last entry of a key wins; values are kept whole (they may contain
// ";" and "=").

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace bvx {

class TDBParams {
public:
    void Clear() { fItems.clear(); }
    // Appends "Key=Value" (a value of an earlier entry with the same key is
    // replaced where it stands).
    void Add(const QString &key, const QString &value);
    // Adds one "Key=Value" text; a text without "=" is a flag with an empty value.
    void AddText(const QString &entry);
    bool Has(const QString &key) const;
    QString Value(const QString &key, const QString &fallback = {}) const;
    int IntValue(const QString &key, int fallback) const;
    bool BoolValue(const QString &key, bool fallback) const;
    void Remove(const QString &key);
    const std::vector<std::pair<QString, QString>> &Items() const { return fItems; }
    // "Key=Value" per entry, for diagnostics; secrets shown as "*****".
    QStringList RedactedList() const;

private:
    std::vector<std::pair<QString, QString>> fItems;
};

// Keys whose value is a secret and never shown.
bool IsSecretParamKey(const QString &key);

} // namespace bvx
