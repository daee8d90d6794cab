// What the data tools' document exports and word-processor entry imports
// need of the window, and the commands that start them.
#include "datatools/main_data_tools.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"

#include "phrasedata/nodes.h"
#include "phrasedata/services.h"

#include <QMessageBox>

namespace bvx
{

void TqozMWnd4::WireDocumentTools()
{
    TMainDataTools::THooks &h = DataTools().Hooks();
    h.FocusedFolder = [this]() -> TCustomQozData * {
        return fPhraseViews ? fPhraseViews->GetCurrentData(TPhraseViews::ttDirTree) : nullptr;
    };
    h.ShownItem = [this]() -> TCustomQozData * {
        return fPhraseViews ? fPhraseViews->GetCurrentData(-1) : nullptr;
    };
    h.SaveCurrentData = [this] {
        if (FrameHost())
            FrameHost()->SaveCurrentData(false, false);
    };
    h.EnableProgram = [this](bool Enable) { EnableProgram(Enable); };
    h.SelectItem = [this](TCustomQozData *Item) {
        if (!Item || !fPhraseViews)
            return;
        fPhraseViews->DirModel().Flush();
        fPhraseViews->ListModel().Flush();
        fPhraseViews->SelectDataNode(Item, true, true, Item->IsFolder());
        fPhraseViews->ListModel().Flush();
    };
    h.ShowBubble = [this](const QString &Text) { Tray().ShowBubble(Text, 0, true); };
    h.ShowError = [this](const QString &Text) {
        QMessageBox::critical(isVisible() ? this : nullptr, TranslateStrOr(825, "Error"), Text);
    };
    h.Log = [this](const QString &Text, int Level) { DoLog(Text, Level); };

    const auto on = [this](const char *Name, const char *Fallback, auto Handler) {
        ConnectNamedCommand(*this, Name, QLatin1String(Fallback), Handler);
    };
    on("HTMLExpAct", "Export as HTML", [this] { DataTools().HTMLExpActExecute(); });
    on("ExportTextFileAct", "Export as text file", [this] { DataTools().ExportTextFileActExecute(); });
    on("ImportWordAct", "Import AutoCorrect", [this] {
        DataTools().DoImportWordAutoCorrect(fPhraseViews ? fPhraseViews->GetCurrentData(TPhraseViews::ttDirTree)
                                                         : nullptr,
                                            false);
    });
    on("ImportWordTextAct", "Import document", [this] {
        DataTools().DoImportWordAutoText(fPhraseViews ? fPhraseViews->GetCurrentData(TPhraseViews::ttDirTree)
                                                      : nullptr,
                                         false);
    });
}

} // namespace bvx
