// What the data tools' document exports and word-processor entry imports
// need of the window, and the commands that start them.
#include "datatools/main_data_tools.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"

#include "integrations/document_builder.h"
#include "integrations/document_generator.h"
#include "macros/data/data_macros.h"
#include "macros/macro_options.h"
#include "phrasedata/nodes.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "phrasedata/services.h"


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
    // The text put between phrases of one composed document.
    DocGenSeparator() = Settings().Str(QStringLiteral("Expert"), QStringLiteral("DocGenSeparator"));
    // Errors and log lines take the window's own routes, set with the
    // database tools' hooks (files/data_tools_wiring.cpp).

    const auto on = [this](const char *Name, const char *Fallback, auto Handler) {
        ConnectNamedCommand(*this, Name, QLatin1String(Fallback), Handler);
    };
    on("HTMLExpAct", "Export as HTML", [this] { DataTools().HTMLExpActExecute(); });
    on("ExportTextFileAct", "Export as text file", [this] { DataTools().ExportTextFileActExecute(); });
    on("ExportXMLAct", "Export to XML", [this] { DataTools().ExportXMLActExecute(); });
    on("ExportAndroidXMLAct", "Export to Android", [this] { DataTools().ExportAndroidXMLActExecute(); });
    on("ExportWordAct", "Export to MS Word", [this] { DataTools().ExportWordActExecute(); });
    on("ImportWordAct", "Import AutoCorrect", [this] {
        DataTools().DoImportWordAutoCorrect(fPhraseViews ? fPhraseViews->GetCurrentData(TPhraseViews::ttDirTree)
                                                         : nullptr,
                                            false);
    });
    // The document generator of the docgen macro: phrases of the folder the
    // macro names (else of every phrase file) picked into insert macros.
    DataMacroPorts().DocumentGenerator = [this](const QString &Params, const QString &Head, QString &Result) {
        if (!fPhraseFiles)
            return false;
        const TMacroOptions o = ScanMacroOptions(
            Params, {QStringLiteral("-phrasesfolderid "), QStringLiteral("-phrasesfolder "),
                     QStringLiteral("-templatesfolderid "), QStringLiteral("-templatesfolder "),
                     QStringLiteral("-defaulttemplateid "), QStringLiteral("-defaulttemplate "),
                     QStringLiteral("-head "), QStringLiteral("-filetemplate"), QStringLiteral("-file"),
                     QStringLiteral("-open")});
        TMainFile &main = fPhraseFiles->MainFile();
        TCustomQozData *root = nullptr;
        for (const char *name : {"-phrasesfolderid ", "-phrasesfolder "})
            if (!root && o.Has(QLatin1String(name)))
                root = main.FindDataByPath(o.Value(QLatin1String(name)).trimmed(), false);
        if (!root)
            root = &main;
        TDocMan dlg(isVisible() ? this : nullptr);
        // Saved selections go into the folder the macro names; the one it
        // names first is offered first.
        for (const char *name : {"-templatesfolderid ", "-templatesfolder "})
            if (!dlg.TemplateTarget && o.Has(QLatin1String(name)))
                if (TCustomQozData *t = main.FindDataByPath(o.Value(QLatin1String(name)).trimmed(), false))
                    dlg.TemplateTarget = t->IsLink() && t->LinkData() ? t->LinkData()->AsFolder() : t->AsFolder();
        for (const char *name : {"-defaulttemplateid ", "-defaulttemplate "})
            if (!dlg.DefTemplate && o.Has(QLatin1String(name)))
                dlg.DefTemplate = main.FindDataByPath(o.Value(QLatin1String(name)).trimmed(), false);
        dlg.SetDataList({root});
        dlg.Separator = Settings().Str(QStringLiteral("Expert"), QStringLiteral("DocGenSeparator"));
        DocGenSeparator() = dlg.Separator;
        dlg.saveToFile = o.Has(QStringLiteral("-file"));
        dlg.TargetFile = o.Value(QStringLiteral("-file")).trimmed();
        dlg.TemplateFile = o.Value(QStringLiteral("-filetemplate")).trimmed();
        dlg.doTemplates = o.Has(QStringLiteral("-filetemplate"));
        const TMainDataTools::THooks &hooks = DataTools().Hooks();
        if (hooks.DefaultExportFolder)
            dlg.ExportFolder = hooks.DefaultExportFolder();
        if (!Head.isEmpty())
            dlg.setWindowTitle(Head);
        // The window takes the place and size it had last in this run.
        static QRect lastPlace;
        if (lastPlace.isValid())
            dlg.setGeometry(lastPlace);
        const int answer = RunModal(dlg);
        lastPlace = dlg.geometry();
        if (answer != QDialog::Accepted)
            return false;
        Result = dlg.GetTemplate();
        return true;
    };
    on("ImportWordTextAct", "Import document", [this] {
        DataTools().DoImportWordAutoText(fPhraseViews ? fPhraseViews->GetCurrentData(TPhraseViews::ttDirTree)
                                                      : nullptr,
                                         false);
    });
}

} // namespace bvx
