/*
 * Takes a snapshot of the installed browsers when built and looks up a browser's command by name;
 * later installations show only in a new list.
 */
#include "macrodialogs/web_browser_list.h"

#include "platform/desktop/launcher.h"

#include <QFileInfo>

namespace bvx
{

TWebBrowserList::TWebBrowserList()
{
    LoadBrowsers();
}

void TWebBrowserList::LoadBrowsers()
{
    Clear();
    for (const TInstalledBrowser &b : InstalledBrowsers()) {
        TSysWebBrowser e;
        e.fName = b.Name;
        e.fCmd = b.Command;
        e.fDefault = b.IsDefault;
        // An absolute path is loaded as a file, any other text is looked up in the icon theme.
        if (!b.Icon.isEmpty())
            e.fIcon = QFileInfo(b.Icon).isAbsolute() ? QIcon(b.Icon) : QIcon::fromTheme(b.Icon);
        fItems.append(e);
    }
}

QString TWebBrowserList::CommandOf(const QString &Name) const
{
    for (const TSysWebBrowser &b : fItems)
        if (b.Name().compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
            return b.Command();
    return QString();
}

} // namespace bvx
