// Deleting the stored usage statistics from the statistics window: the
// counts of the open files' phrases are gone, also after a restart.
#include "mainwindow/window_home.h"

#include "mainwindow/tray/main_tray.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

// Counts two executions of a new phrase, restarts the window on the same home and reads the count
// again. The run without deletion comes first and shows that the count of 2 survives a restart, so
// the 0 in the second run comes from the deletion and not from counts that were never stored.
TEST(StoredStats, DeletingTheStoredStatisticsClearsTheCountsForGood)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "kept");
        TWindowHome home;
        ASSERT_TRUE(home.Prepare());
        auto wnd = home.StartWindow();
        TQozFile *own = wnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_NE(own, nullptr);
        auto *phrase = dynamic_cast<TQozData *>(AddItem(own, dtPhrase, "Counted"));
        ASSERT_NE(phrase, nullptr);
        // The phrase is saved before it is counted, so that the restarted window can find it again
        // by its description.
        phrase->SaveAllSQL(true);
        ASSERT_TRUE(Services().settings.DoSQLStats);
        phrase->IncExecStats();
        phrase->IncExecStats();
        ASSERT_EQ(phrase->GetExecCount(), 2);
        if (deleted) {
            wnd->Tray().DeleteDBStats();
            // The open phrase must drop its count at once, not just after the next start.
            EXPECT_EQ(phrase->GetExecCount(), 0);
        }
        // Copied while the first window is alive; after the restart the phrase is looked up by
        // this text and the old pointer is not used again.
        const QString name = phrase->Description();
        // The first window has to be gone before the second starts on the same home, otherwise
        // this would not be a restart.
        wnd.reset();
        wnd = home.StartWindow();
        TQozData *again = nullptr;
        own = wnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_NE(own, nullptr);
        // Stops at the first phrase with that description. An entry of another type with the same
        // name leaves the result null, and the search goes on.
        for (TCustomQozData *c = own->FirstChild(); c && !again; c = c->NextData())
            if (c->Description() == name)
                again = dynamic_cast<TQozData *>(c);
        ASSERT_NE(again, nullptr) << name.toStdString();
        EXPECT_EQ(again->GetExecCount(), deleted ? 0 : 2);
        wnd.reset();
        Log.SetActive(false);
    }
}
