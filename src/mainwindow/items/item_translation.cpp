// "Translate": descriptions and phrase contents of the chosen items put into
// the current content level (or translated in place) by the configured
// translation engine, after the translation dialog. The engine's requests run
// on a worker while the window keeps going; a failed item asks whether to try
// it again when the engine says why it failed.
#include "mainwindow/items/item_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/trees/phrase_views.h"

#include "ai/ai_engine.h"
#include "ai/ai_translation.h"
#include "dialogs/translate_dialog.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "expansion/expansion_routines.h"
#include "foundation/text_shortening.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_xml.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/text_format.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <future>

namespace bvx
{

namespace
{

// One text through the engine on a worker; the window keeps handling events.
// The do-not-translate marks come off the answer.
bool TranslateOnWorker(const std::shared_ptr<IAIEngineTranslate> &Engine, const QString &Text,
                       const TTranslateChoice &C, TParamList Params, QString &Out)
{
    auto task = std::async(std::launch::async, [Engine, Text, C, Params]() mutable {
        QString result;
        const bool ok = AITranslateText(Engine, Text, C.SourceLang, C.Lang, C.Glossary, Params, result);
        return std::make_pair(ok, result);
    });
    while (task.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    auto [ok, result] = task.get();
    if (!ok)
        return false;
    MarkIgnoredWords(result, false);
    Out = result;
    return true;
}

} // namespace

void TItemCommands::TranslateToLevel(TCustomQozData *Item)
{
    TCustomQozData *item = Item ? Item : (W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!item || !W.PhraseFiles())
        return;
    const auto engine = GetTranslateEngine(TranslationSettings().DefTranslationEngine);
    const auto base = EngineOf(engine);
    if (!engine || !base || !base->IsConfigured()) {
        const QString question = TranslateStrOr(
            3978, "No translation service is set up yet. Open the settings to choose one and enter its key?");
        const bool yes = W.AskUser ? W.AskUser(question)
                                   : ShowMessageBox(&W, question, TranslateStrOr(837, "Question"),
                                                    MB_YESNO | MB_ICONQUESTION) == IDYES;
        if (yes)
            W.Dialogs().OpenSettings(0, 5);
        return;
    }
    TTranslateDlg dlg(&W);
    AppLanguage().Translate(&dlg);
    // The file's levels; the current one is the target.
    TCustomQozFile *file = item->ParentFile();
    TMainFile &main = W.PhraseFiles()->MainFile();
    QList<TQozLevel *> levels;
    TQozLevel *current = nullptr;
    for (int i = 0; i < main.LevelsCount(); ++i) {
        TQozLevel *l = main.Level(i);
        if (!file || l->ParentFile() != file)
            continue;
        levels << l;
        if (l->LID() == file->CurPhraseLevel())
            current = l;
    }
    dlg.ShowMultiCheck = true;
    dlg.ShowRecurseCheck = true;
    dlg.FillLevels(levels);
    dlg.SetTargetLevel(current);
    if (Item) {
        dlg.MultiCheck->setChecked(true);
        dlg.RecurseCheck->setChecked(true);
    }
    const int result = RunModal(dlg);
    if (result == TTranslateDlg::SettingsResult) {
        W.Dialogs().OpenSettings(0, 5);
        return;
    }
    if (result != mrOk)
        return;
    const TTranslateChoice choice = dlg.Choice();
    if (choice.Multi && SelectionLockedToldUser(choice.Recurse))
        return;
    TranslateItems(Item, engine, choice, int(levels.size()));
}

bool TItemCommands::TranslateItems(TCustomQozData *Item, const std::shared_ptr<IAIEngineTranslate> &Engine,
                                   const TTranslateChoice &Chosen, int LevelCount)
{
    TTranslateChoice Choice = Chosen;
    const auto base = EngineOf(Engine);
    if (!Engine || !base || !W.PhraseFiles())
        return false;
    W.DoLog(QStringLiteral("Translating using %1").arg(base->EngineProviderName()), 1);
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    // With two levels the first is the current one's own text.
    if (Choice.LevelID == 1 && !Choice.NonEmpty && LevelCount < 3)
        Choice.LevelID = -1;
    TMainFile &main = W.PhraseFiles()->MainFile();
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), true, 0);
    W.EnableProgram(false);
    main.BeginUpdate();
    int translated = 0;
    bool stopped = false;
    // False ends the run: a failure the user did not retry, or the cancel.
    const auto one = [&](TCustomQozData *D) -> bool {
        if (!D->CheckCanChange(false, false))
            return true;
        // Only where the current level holds nothing yet, when so asked.
        if (!Choice.NonEmpty && D->HasLevelData())
            return true;
        for (;;) {
            if (TranslateData(Engine, D, Choice)) {
                ++translated;
                return true;
            }
            const QString why = base->GetLastEngineError();
            if (why.isEmpty())
                return false;
            const QString question = FillText(TranslateStrOr(4119, "\"%s\" could not be translated: %s"),
                                              {ShortenText(D->Description(), 60, 8, 6, u" "), why});
            const bool retry = AskTranslateRetry ? AskTranslateRetry(question)
                                                 : ShowMessageBox(&W, question, TranslateStrOr(825, "Error"),
                                                                  MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
            if (!retry)
                return false;
        }
    };
    std::function<bool(TCustomQozFolder *)> children = [&](TCustomQozFolder *Folder) -> bool {
        Folder->CheckSQLLoaded(true);
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
            if (c->IsFolder() && c->IsTrashFolder())
                continue;
            if (!one(c))
                return false;
            if (TCustomQozFolder *sub = c->AsFolder(); sub && Choice.Recurse && !children(sub))
                return false;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (W.StatusBar().ProgressCancelRequested)
                return false;
        }
        return true;
    };
    const auto itemAndChildren = [&](TCustomQozData *D) -> bool {
        if (!one(D))
            return false;
        if (TCustomQozFolder *folder = D->AsFolder(); folder && Choice.Multi)
            return children(folder);
        return true;
    };
    if (Item) {
        stopped = !itemAndChildren(Item);
    } else if (W.PhraseViews()) {
        for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree())) {
            if (!itemAndChildren(d)) {
                stopped = true;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (W.StatusBar().ProgressCancelRequested) {
                stopped = true;
                break;
            }
        }
    }
    main.EndUpdate();
    W.EnableProgram(true);
    W.StatusBar().StopWaitProgress();
    W.DoLog(QStringLiteral("Translated items: %1%2").arg(translated).arg(stopped ? QStringLiteral(" (stopped)")
                                                                                  : QString()),
            0);
    ShowCurrentItemAgain();
    return !stopped;
}

int SplitDocumentElement(const QString &XML, QString &Outer, QString &Inner)
{
    Outer.clear();
    Inner = XML;
    const qsizetype p1 = XML.indexOf(QLatin1String("<document "));
    if (p1 < 0)
        return 0;
    const qsizetype p2 = XML.indexOf(u'>', p1);
    if (p2 < 0)
        return 0;
    const qsizetype p3 = XML.indexOf(QLatin1String("</document>"), p2 + 1);
    if (p3 < 0)
        return 0;
    Outer = XML.left(p2 + 1) + XML.mid(p3);
    Inner = XML.mid(p2 + 1, p3 - p2 - 1);
    return int(p2 + 2);
}

bool TItemCommands::TranslateData(const std::shared_ptr<IAIEngineTranslate> &Engine, TCustomQozData *Item,
                                  const TTranslateChoice &Choice)
{
    const bool ignoreList = !TranslationSettings().IgnoreWordList.isEmpty();
    const int current = Item->CurrentLevelID();
    const bool otherLevel = Choice.LevelID >= 0 && Choice.LevelID != current;
    const auto translate = [&](QString Text, const QString &Tags, QString &Out) {
        TParamList params;
        if (!Choice.Model.isEmpty())
            SetParam(params, QStringLiteral("Model"), Choice.Model);
        if (ignoreList)
            MarkIgnoredWords(Text, true);
        if (ignoreList || !Tags.isEmpty())
            SetParam(params, QStringLiteral("IgnoreTags"), Tags.isEmpty() ? QStringLiteral("ignore") : Tags);
        return TranslateOnWorker(Engine, Text, Choice, params, Out);
    };
    QString origDescription;
    if (Choice.Description) {
        const QString text = otherLevel ? Item->DescriptionInLevel(Choice.LevelID) : Item->Description();
        origDescription = text;
        if (!text.isEmpty()) {
            W.StatusBar().UpdateWaitText(FillText(TranslateStrOr(2677, "Translating %s..."), {origDescription}));
            QString out;
            if (!translate(text, {}, out))
                return false;
            Item->SetDescription(out);
        }
    }
    auto *phrase = dynamic_cast<TQozPhrase *>(Item);
    if (Choice.Content && phrase) {
        phrase->CheckSQLLoaded(true);
        QString plain;
        QByteArray rich;
        if (otherLevel) {
            phrase->GetDataInLevel(Choice.LevelID, plain, rich);
        } else {
            plain = phrase->GetPlainText(false);
            rich = phrase->RichText();
        }
        const bool isRich = !rich.isEmpty() || phrase->ViewMode() == 1;
        QString text, outer;
        int innerPos = 0;
        if (isRich) {
            QByteArray xml;
            if (!RVFToXML(rich, QStringLiteral("macro"), xml))
                return false;
            QString decoded = QString::fromUtf8(xml);
            decoded.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
            innerPos = SplitDocumentElement(decoded, outer, text);
        } else if (plain != origDescription) {
            text = PlainMacroTextToTagged(plain);
        } else {
            // A phrase whose text is its description gets the translated
            // description as its text.
            phrase->SetData(phrase->Description(), {}, false, false, {}, {}, nullptr, nullptr, {});
        }
        if (!text.isEmpty()) {
            W.StatusBar().UpdateWaitText(FillText(TranslateStrOr(2677, "Translating %s..."), {phrase->Description()}));
            QString out;
            if (!translate(text, QStringLiteral("ignore,macro,style"), out))
                return false;
            if (isRich) {
                const QString whole = innerPos > 0 ? outer.left(innerPos - 1) + out + outer.mid(innerPos - 1) : out;
                QByteArray rvf;
                if (!XMLToRVF(whole.toUtf8(), rich, rvf))
                    return false;
                QString plainOfRich;
                if (!RVFToText(rvf, plainOfRich))
                    plainOfRich = phrase->GetPlainText(false);
                phrase->SetData(plainOfRich, rvf, true, false, {}, {}, nullptr, nullptr, {});
            } else {
                phrase->SetData(TaggedToPlainMacroText(out), {}, false, false, {}, {}, nullptr, nullptr, {});
            }
        }
    }
    Item->DoModified(true);
    Item->SaveAllSQL(false);
    return true;
}

} // namespace bvx
