// The real window over a phrase file "Looks" with the folder "Letters" and
// its phrases "dear", "Bye" and "cheers", shown and settled.
#pragma once

#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/phrase_views.h"
#include "window_home.h"

#include "foundation/logger.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/phrase_file.h"

#include <QAction>
#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

namespace bvx::test
{

class WindowLooksOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        fFile = fHome.AddFile(*fWnd, QStringLiteral("Looks"), QStringLiteral("looks.qzp"));
        ASSERT_NE(fFile, nullptr);
        fFolder = AddItem(fFile, dtFolder, "Letters");
        for (const char *n : {"dear", "Bye", "cheers"})
            fPhrases << AddItem(fFolder, dtPhrase, n);
        fWnd->resize(1100, 700);
        fWnd->show();
        SettleEvents();
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    QAction *Act(const char *Name) { return fWnd->NamedAction(QLatin1String(Name)); }
    QStringList Children(TCustomQozData *Folder)
    {
        QStringList names;
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            names << c->Description();
        return names;
    }
    void Select(TCustomQozData *Item)
    {
        fWnd->PhraseViews()->SelectDataNode(Item, true, true, false);
        SettleEvents();
    }

    TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TCustomQozData *fFolder = nullptr;
    QList<TCustomQozData *> fPhrases;
};

} // namespace bvx::test
