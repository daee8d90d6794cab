// httprequest: the text of a web address.
#include "macros/data/data_macros.h"
#include "macros/launch_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/web_download.h"

namespace bvx
{

bool DoHTTP(const QString &P)
{
    const QString text = P + u' ';
    QString url;
    bool post = false;
    const qsizetype u = text.indexOf(u"-url "_qs, 0, Qt::CaseInsensitive);
    const qsizetype p = text.indexOf(u"-post "_qs, 0, Qt::CaseInsensitive);
    if (u < 0 && p < 0) {
        url = P.trimmed();
    } else {
        post = p >= 0;
        if (u >= 0) {
            // The address runs to the end, without the added blank; a -post
            // flag behind it is not part of it.
            QString rest = text.mid(u + 5);
            rest.chop(1);
            const qsizetype flag = rest.indexOf(u" -post"_qs, 0, Qt::CaseInsensitive);
            if (flag >= 0 && flag == rest.size() - 6)
                rest.truncate(flag);
            url = rest.trimmed();
        }
    }
    MacroResult.clear();
    if (url.isEmpty()) {
        MacroError = kMacroErrEmptyParam;
        return false;
    }
    if (!ConfirmOutsideAction(u"httprequest"_qs, url)) {
        MacroError = kMacroErrCancelled;
        return false;
    }
    QString error;
    MacroResult = DownloadText(url, post, &error);
    if (MacroState().MacroTasksClosing)
        return false;
    if (MacroResult.isEmpty()) {
        MacroErrorDetail = error.isEmpty() ? url : url + u": "_qs + error;
        return false;
    }
    return true;
}

} // namespace bvx
