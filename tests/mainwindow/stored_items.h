#pragma once
// Items made in a database phrase file and stored at once, for the window
// tests over the test servers' databases.
#include "phrasedata/phrase.h"

namespace bvx::test
{

inline TCustomQozFolder *AddStoredFolder(TCustomQozFolder *Parent, const QString &Name)
{
    auto *f = Parent->InsertNew(Parent->LastChild(), dtFolder, Name, QString(), false)->AsFolder();
    f->SaveAllSQL(true);
    return f;
}

// A phrase "Text of <Name>", with an autotext when one is given.
inline TQozPhrase *AddStoredPhrase(TCustomQozFolder *Parent, const QString &Name,
                                   const QString &Autotext = {})
{
    auto *p = static_cast<TQozPhrase *>(
        Parent->InsertNew(Parent->LastChild(), dtPhrase, Name, QString(), false));
    p->SetData(QStringLiteral("Text of ") + Name, {}, false, false, {}, {}, nullptr, nullptr, {});
    if (!Autotext.isEmpty())
        p->AddDefaultAutotextTriggerWithText(Autotext);
    p->SaveAllSQL(true);
    return p;
}

} // namespace bvx::test
