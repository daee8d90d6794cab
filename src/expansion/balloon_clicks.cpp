// A click on a balloon acts on what the balloon announced.
#include "expansion/main_expansion.h"

#include "expansion/keybd.h"
#include "foundation/web_links.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/nodes.h"
#include "ui/language.h"

namespace bvx
{

// BalloonKind picks the action; Text is used by kind 4 alone, for copying. Kinds without a case,
// such as 6 or 29, are logged and do nothing else.
void TMainExpansion::ProcBalloonClick(const QString &Text)
{
    // Read once, so the log and the switch agree even if a call made below shows another balloon
    // and changes BalloonKind.
    const int kind = BalloonKind;
    fSink.Log(QStringLiteral("Balloon click: %1").arg(kind), 3);
    switch (kind) {
    case 2:
        // The phrase is also remembered as BalloonPhrase, which several other kinds act on;
        // without a last autotext phrase the old one stays.
        if (fRoad.LastAutotextPhrase) {
            fRoad.BalloonPhrase = fRoad.LastAutotextPhrase;
            fSink.EditPopupData(fRoad.BalloonPhrase);
        }
        break;
    case 3: fSink.OpenSettings(10, -1); break;
    case 4: {
        // Ctrl copies the notification's text; nothing runs.
        uint8_t held = 0;
        GetKeyStateFlags(held);
        if (held & kKeyFlagCtrl) {
            fSink.CopyTextToClipboard(Text);
            break;
        }
        // A target is given up when none is set or when no program name can be found for its
        // window any more. The window that was active before the popup then takes its place, and
        // that may be 0 too, hence the second test below.
        if (!MacroTargetWindow || OutWindows->WindowExe(TWnd(MacroTargetWindow)).isEmpty()) {
            fSink.Log(QStringLiteral("Finding target window on baloon click..."), 0);
            fReCheckWnd = true;
            MacroTargetWindow = quintptr(fRoad.WndBeforePopup);
        }
        if (MacroTargetWindow)
            OutWindows->ForceForeground(TWnd(MacroTargetWindow));
        // The target is brought to the front before this text is inserted, since the insertion is
        // meant for that window. No phrase is passed, and the result is dropped.
        if (!MacroNotificationClick.isEmpty()) {
            QString result;
            InsertPhrase(nullptr, 0, MacroNotificationClick, -1, nullptr, QString(), false, false,
                         QString(), QString(), false, false, result);
        }
        break;
    }
    case 5: fSink.OpenSettings(3, -1); break;
    case 7:
    case 9: fSink.OpenMain(); break;
    case 8: fSink.RunWindowCommand(QStringLiteral("OpenStats")); break;
    case 10: fSink.OpenSettings(6, -1); break;
    case 11:
        // Without a remembered phrase the click has no effect; the same holds for kinds 12, 15 and
        // 26.
        if (fRoad.BalloonPhrase) {
            fSink.EditPopupData(fRoad.BalloonPhrase);
            fSink.ShowNodeHint(fRoad.BalloonPhrase, 1);
        }
        break;
    case 12:
        if (fRoad.BalloonPhrase)
            fSink.NewPhraseWizard(fRoad.BalloonPhrase);
        break;
    case 13: fSink.OpenSettings(12, -1); break;
    case 14:
        // The learned sentences, when they are on.
        if (TCustomQozData *file = fSink.LastSentencesFile())
            fSink.SelectInMainWindow(file, false);
        break;
    case 15:
        // The skipped phrase: its trigger list is where the skip is set.
        if (fRoad.BalloonPhrase) {
            fSink.EditPopupData(fRoad.BalloonPhrase);
            fSink.ShowTriggersHint();
        }
        break;
    case 16:
        // A negative number means that no settings page is pending; 0 is a valid page.
        if (PendingHelpBubble >= 0)
            fSink.OpenSettings(PendingHelpBubble, -1);
        break;
    case 17: fSink.EditPhrases(); break;
    case 18:
        // The item last selected, pointed out once the window is open.
        fRoad.BalloonPhrase = dynamic_cast<TQozData *>(fSink.LastSelectedItem());
        if (fRoad.BalloonPhrase && fSink.OpenMain())
            fSink.ShowNodeHint(fRoad.BalloonPhrase, 0);
        break;
    case 19: fSink.RunWindowCommand(QStringLiteral("EditDataAppsMenuClick")); break;
    case 20: fSink.OpenSettings(38, -1); break;
    case 25: fSink.OpenSettings(-1, -1); break;
    case 26:
        if (fRoad.BalloonPhrase)
            fSink.SelectInMainWindow(fRoad.BalloonPhrase, true);
        break;
    case 27: fSink.OpenSettings(42, -1); break;
    case 28: fSink.RunWindowCommand(QStringLiteral("RDPItemClick")); break;
    case 30: fSink.OpenWebPage(GetSQLTroubleshootURL(AppLanguage().CurLanguageID())); break;
    case 31: fSink.RunWindowCommand(QStringLiteral("DoUpdatesFound")); break;
    case 32: fSink.RunWindowCommand(QStringLiteral("DoInstallUpdate")); break;
    default:
        break;
    }
}

} // namespace bvx
