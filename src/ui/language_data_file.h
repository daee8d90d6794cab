#pragma once
// The language data: a number -> text table read from "qozlang.dat".
//
// Format: UTF-8 text (a byte-order mark is allowed). Each line holds a decimal
// string number 0..2147483647, one TAB and the text up to LF or CR LF. The
// texts carry no escapes ("#13" stands for a line break and is converted on
// lookup). Empty lines and lines that begin with "//" are skipped.

#include <QHash>
#include <QString>

namespace bvx
{

class TLanguageData
{
public:
    // Longest text kept; longer texts are cut.
    static constexpr int MaxTextLength = 1024;

    // Reads a whole file. False when it cannot be opened. BadLines counts the
    // lines that were not in the format; the good lines are kept.
    bool LoadFromFile(const QString &FileName, int *BadLines = nullptr);
    // The same over bytes already in memory.
    void LoadFromData(const QByteArray &Data, int *BadLines = nullptr);

    // Text of string Id; Found tells whether it exists (a missing string is empty).
    QString String(qint64 Id, bool *Found = nullptr) const;
    bool Contains(qint64 Id) const;
    int Count() const { return int(fTexts.size()); }
    void Clear() { fTexts.clear(); }
    void Insert(quint32 Id, const QString &Text);

private:
    QHash<quint32, QString> fTexts;
};

} // namespace bvx
