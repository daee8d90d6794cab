#include "expansion/expansion_routines.h"

#include "foundation/value_codec.h"
#include "macros/macro_syntax.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace bvx
{

QString MakeUniqueDBFileName(const QString &Path, const QString &Folder)
{
    QString dir = Folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    const QString base = QFileInfo(Path).completeBaseName();
    const QString ext = QStringLiteral(".qozdb");
    QString name = dir + base + ext;
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = dir + base + QString::number(i) + ext;
    return name;
}

QString ExtractLastPathPart(const QString &Path)
{
    QString p = QDir::fromNativeSeparators(Path);
    if (p.endsWith(u'/')) {
        while (p.size() > 1 && p.endsWith(u'/'))
            p.chop(1);
    }
    return p.section(u'/', -1);
}

QString BrowseForFolderEx(const QString &Root, const QString &Initial, const QString &Caption,
                          bool ShowNewFolder, bool ShowFiles, QWidget *Owner)
{
    QFileDialog dlg(Owner, Caption, Initial.isEmpty() ? Root : Initial);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, !ShowFiles);
    dlg.setOption(QFileDialog::ReadOnly, !ShowNewFolder);
    dlg.setWindowTitle(Caption);
    if (!Initial.isEmpty())
        dlg.selectFile(Initial);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString PhraseRefMacroFilterSQL()
{
    // The macro names are the program's own; nothing from outside goes in.
    static const char *const names[] = {"insert",  "msgbox", "embed", "docgen", "formphrasecombo",
                                        "setphrase"};
    QStringList parts;
    for (const char *n : names)
        parts << QStringLiteral("(phrases.plain LIKE '%{#%1 %')").arg(QLatin1String(n));
    return parts.join(QLatin1String(" OR "));
}

namespace
{

QString Part(const char *Tag, const QString &Text)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(Tag), XMLEscape(Text));
}

// One macro occurrence: its structure as macro parts, its literal values as
// text parts.
QString TaggedMacro(const QString &Occurrence)
{
    QString out;
    const QString marker(QChar(0xFFFF));
    // The literals come back between markers; the structure around them.
    const QString mapped = MapTextOutsideMacros(Occurrence, [&](const QString &Text, int, int) {
        return marker + Text + marker;
    });
    const QStringList pieces = mapped.split(marker);
    for (int i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 0) {
            if (!pieces.at(i).isEmpty())
                out += Part("macro", pieces.at(i));
        } else {
            out += Part("text", pieces.at(i));
        }
    }
    return out;
}

} // namespace

QString PlainMacroTextToTagged(const QString &Text)
{
    // A text holding the marker goes as one text part: nothing can be split wrongly.
    QString out;
    auto mid = [&Text](int From, int To) { // 1-based, inclusive
        return From > To ? QString() : Text.mid(From - 1, To - From + 1);
    };
    int index = 1;
    bool isVar = false;
    int a = FindNextMacroStart(Text, 1, isVar);
    int b = a > 0 ? FindMacroEnd(Text, a + 2, isVar) : 0;
    while (a > 0 && b > 0) {
        if (isVar)
            b = qMin(b + 1, int(Text.size()));
        if (a > index)
            out += Part("text", mid(index, a - 1));
        const QString occurrence = mid(a, b);
        out += (isVar || occurrence.contains(QChar(0xFFFF))) ? Part("macro", occurrence)
                                                              : TaggedMacro(occurrence);
        index = b + 1;
        a = FindNextMacroStart(Text, index, isVar);
        b = a > 0 ? FindMacroEnd(Text, a + 2, isVar) : 0;
    }
    if (index <= Text.size())
        out += Part("text", mid(index, int(Text.size())));
    return out;
}

QString TaggedToPlainMacroText(const QString &Tagged, const QString &TextTag, const QString &MacroTag)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = Tagged.size();
    const QString tags[2] = {TextTag, MacroTag};
    while (i < n) {
        bool took = false;
        for (const QString &tag : tags) {
            const QString open = u'<' + tag + u'>';
            if (Tagged.mid(i, open.size()) != open)
                continue;
            const QString close = QStringLiteral("</") + tag + u'>';
            const qsizetype end = Tagged.indexOf(close, i + open.size());
            if (end < 0)
                break;
            out += XMLUnescape(Tagged.mid(i + open.size(), end - i - open.size()));
            i = end + close.size();
            took = true;
            break;
        }
        if (took)
            continue;
        // Outside the tags: kept as text, up to the next tag.
        qsizetype next = Tagged.indexOf(u'<', i + 1);
        if (next < 0)
            next = n;
        out += XMLUnescape(Tagged.mid(i, next - i));
        i = next;
    }
    return out;
}

} // namespace bvx
