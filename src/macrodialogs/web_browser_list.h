#pragma once
// The web browsers installed for the desktop, with their names, programs and
// icons, and the one that opens web links by default. Built new by each user
// (the url frame, the url macro's browser option); nothing is cached.

#include <QIcon>
#include <QList>
#include <QString>

namespace bvx
{

class TSysWebBrowser
{
public:
    QString Name() const { return fName; }
    QString Command() const { return fCmd; }
    bool IsDefault() const { return fDefault; }
    QIcon Icon() const { return fIcon; }

private:
    friend class TWebBrowserList;
    QString fName, fCmd;
    bool fDefault = false;
    QIcon fIcon;
};

class TWebBrowserList
{
public:
    TWebBrowserList();
    int Count() const { return int(fItems.size()); }
    const TSysWebBrowser &Items(int Index) const { return fItems.at(Index); }
    void Clear() { fItems.clear(); }
    // The program of the browser named Name (letter case ignored), or "".
    QString CommandOf(const QString &Name) const;

private:
    void LoadBrowsers();
    QList<TSysWebBrowser> fItems;
};

} // namespace bvx
