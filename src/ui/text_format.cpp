/*
 * Scans the text once from left to right; a "%" before another character is stepped over, so "5%
 * of %s" with "9" becomes "5% of 9".
 */
#include "ui/text_format.h"

namespace bvx
{

QString FillText(QString Text, const QStringList &Args)
{
    qsizetype from = 0;
    for (const QString &a : Args) {
        qsizetype p = from;
        while ((p = Text.indexOf(u'%', p)) >= 0 && p + 1 < Text.size() && Text[p + 1] != u's' &&
               Text[p + 1] != u'd')
            ++p;
        if (p < 0 || p + 1 >= Text.size())
            break;
        Text.replace(p, 2, a);
        from = p + a.size();
    }
    return Text;
}

} // namespace bvx
