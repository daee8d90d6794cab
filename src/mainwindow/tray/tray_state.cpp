// The tray icon's state image, hint and menu, kept in step with the program
// and the program in front; the first-ready message; the blocked mark; the
// hint window beside the icon.
#include "mainwindow/tray/tray_state.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"

#include "foundation/text_shortening.h"
#include "keyhook/qozkey.h"
#include "mainwindow/tray/tray_hint_dialog.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings.h"
#include "ui/language.h"
#include "ui/tray_icon.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>

namespace bvx
{

bool TrayBusy(const TTrayState &S)
{
    return S.TmpDisabled || S.LoadCount > 0 || S.SaveCount > 0 || !S.AppLoaded;
}

int TrayIconIndex(const TTrayState &S)
{
    if (S.Pasting)
        return tiPasting;
    if (TrayBusy(S))
        return tiBusy;
    if (S.Disabled)
        return tiDisabled;
    if (S.PhraseBlocked)
        return S.NetworkActive ? tiPhraseBlockedNet : tiPhraseBlocked;
    if (S.ElevatedFocused || S.RDPFocused || !S.TargetAppAllowed)
        return tiNotServed;
    if (S.MainFileCached)
        return tiCached;
    if (S.AnyFileBlocked)
        return tiBlocked;
    return tiNormal;
}

bool IsRemoteDesktopClient(const QString &ExeName)
{
    static const char *const clients[] = {"mstsc",   "teamviewer", "realvnc",  "ultravnc",
                                          "remmina", "xfreerdp",   "vncviewer"};
    QString name = ExeName.trimmed().toLower();
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    for (const char *c : clients)
        if (name == QLatin1String(c))
            return true;
    return false;
}

TTrayMenuState TrayMenuState(const TTrayMenuInput &In)
{
    TTrayMenuState s;
    s.UpdatePendingText = In.NeedInstallUpdate ? 4477 : 3512;
    s.UpdatePendingVisible =
        In.NeedInstallUpdate || (In.UpdateAvailable && !In.UpdateStatusCheckMode);
    if (s.UpdatePendingVisible)
        s.Default = TTrayDefault::UpdatePending;
    else if (In.AdminVisible)
        s.Default = TTrayDefault::Admin;
    else if (In.Disabled)
        s.Default = TTrayDefault::Activate;
    s.ActivateChecked = s.Default != TTrayDefault::Activate;
    return s;
}

namespace
{

// The program icon with a badge for its state: the state images are drawn
// once from the program's own icon.
QImage TrayStateImage(const QIcon &Base, int Index, int Size)
{
    QImage img(Size, Size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPixmap base = Base.pixmap(Size, Size, Index == tiDisabled ? QIcon::Disabled : QIcon::Normal);
    p.drawPixmap(0, 0, base);
    QColor badge;
    switch (Index) {
    case tiBusy: badge = QColor(0xf0, 0xb0, 0x20); break;
    case tiPasting: badge = QColor(0x30, 0xb0, 0x40); break;
    case tiNotServed: badge = QColor(0xd0, 0x30, 0x30); break;
    case tiPhraseBlocked:
    case tiPhraseBlockedNet: badge = QColor(0xe0, 0x60, 0x10); break;
    case tiCached: badge = QColor(0x40, 0x90, 0xe0); break;
    case tiBlocked: badge = QColor(0x80, 0x40, 0xa0); break;
    case tiDisabled: badge = QColor(0x70, 0x70, 0x70); break;
    default: break;
    }
    if (badge.isValid()) {
        const int d = Size / 2;
        p.setPen(QPen(Qt::white, qMax(1, Size / 16)));
        p.setBrush(badge);
        p.drawEllipse(Size - d - 1, Size - d - 1, d, d);
    }
    return img;
}

} // namespace

void TMainTray::LoadTrayIcons(const QIcon &Base)
{
    fTrayIcons.Clear();
    fTrayIcons.SetSize(24, 24);
    for (int i = 0; i < tiCount; ++i)
        fTrayIcons.Add(TrayStateImage(Base, i, 24));
}

bool TMainTray::IsAppAllowedGlobally(const QString &ExeName, const QString &Title) const
{
    const QString ex = QStringLiteral("Expert");
    if (!Settings)
        return AppListsAllow(QString(), QString(), ExeName, Title);
    return AppListsAllow(Settings->Str(ex, QStringLiteral("AllowedApps")),
                         Settings->Str(ex, QStringLiteral("DeclinedApps")), ExeName, Title);
}

TTrayState TMainTray::CurrentTrayState() const
{
    TTrayState s;
    const auto is = [](const std::function<bool()> &F) { return F && F(); };
    s.Pasting = is(Pasting);
    s.TmpDisabled = is(TmpDisabled);
    s.AppLoaded = is(AppLoaded);
    s.Disabled = is(Disabled);
    s.ElevatedFocused = is(ElevatedFocused);
    s.RDPFocused = is(RDPFocused);
    s.TargetAppAllowed = !TargetAppAllowed || TargetAppAllowed();
    s.PhraseBlocked = fBlockedMark;
    if (TMainFile *file = MainFile ? MainFile() : nullptr) {
        TMainFile &main = *file;
        s.LoadCount = main.IsLoading() ? 1 : 0;
        for (TCustomQozData *d = main.FirstChild(); d; d = d->NextData())
            if (auto *f = dynamic_cast<TQozFile *>(d); f && f->IsSaving())
                ++s.SaveCount;
        if (TQozFile *f = main.MainPhraseFile())
            s.MainFileCached = f->CacheLoaded() || f->TempCacheLoaded();
        s.AnyFileBlocked = main.AnyFileBlocked();
    }
    return s;
}

QString TMainTray::GetTrayHint() const
{
    QString hint = QApplication::applicationDisplayName();
    const TTrayState s = CurrentTrayState();
    int id = 0;
    switch (TrayIconIndex(s)) {
    case tiDisabled: id = 2701; break;
    case tiBusy: id = 2702; break;
    case tiPasting: id = 2703; break;
    case tiNotServed: id = 2704; break;
    case tiCached: id = 2734; break;
    case tiBlocked: id = 2705; break;
    default: break;
    }
    const QString state = id ? AppLanguage().TranslateStr(id) : QString();
    if (!state.isEmpty())
        hint += QStringLiteral("\n") +
                QString(state).replace(QLatin1String("%s"), AppExe ? AppExe() : QString());
    return hint;
}

void TMainTray::UpdateTrayIcon()
{
    TCustomTrayIconEx *icon = TrayIcon();
    if (!icon || !MainFile || !MainFile())
        return;
    const TTrayState s = CurrentTrayState();
    const int index = TrayIconIndex(s);
    if (index != icon->IconIndex() || !icon->Icons())
        Log(QStringLiteral("Tray icon state %1").arg(index), 3);
    icon->SetIconIndex(index);
    icon->SetHint(GetTrayHint());
    // Once everything is loaded the program is ready for the first time.
    if (!TrayBusy(s) && !fEverythingLoaded) {
        fEverythingLoaded = true;
        if (PostFirstReady)
            PostFirstReady();
    }
}

void TMainTray::UpdateTrayIconEvents(bool Normal)
{
    TCustomTrayIconEx *icon = TrayIcon();
    if (!icon)
        return;
    if (Normal) {
        icon->SetPopupMenu(fTrayRightPopup.get());
        icon->OnDblClick = [this] {
            if (IconDblClick)
                IconDblClick();
        };
        icon->OnMouseDown = [this](TMouseButton B, TShiftState, QPoint) {
            if (IconMouseDown)
                IconMouseDown(B);
        };
        icon->OnMouseUp = nullptr;
    } else {
        // Temporarily disabled: clicks on the icon are ignored.
        if (ClosePopups)
            ClosePopups();
        icon->SetPopupMenu(nullptr);
        icon->OnDblClick = nullptr;
        icon->OnMouseDown = nullptr;
        icon->OnMouseUp = [](TMouseButton, TShiftState, QPoint) {};
    }
}

void TMainTray::UpdateHookActive()
{
    if (!HookRunning || !HookRunning() || !HookFunctionsActive)
        return;
    const bool on = AppLoaded && AppLoaded() && !(Disabled && Disabled()) &&
                    (!TargetAppAllowed || TargetAppAllowed());
    HookFunctionsActive(on ? -1 : 0);
}

void TMainTray::ResetTargetApplication()
{
    if (ClearTargetApplication)
        ClearTargetApplication();
}

void TMainTray::UpdateTrayMenu()
{
    if (!fTrayRightPopup)
        return;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString appExe = AppExe ? AppExe() : QString(),
                  appTitle = AppTitle ? AppTitle() : QString();
    const QString display = appExe;
    const TTrayState state = CurrentTrayState();
    const bool disabled = state.Disabled;
    const auto is = [](const std::function<bool()> &F) { return F && F(); };
    TMainFile *mainFile = MainFile ? MainFile() : nullptr;
    const auto &lang = AppLanguage();
    const auto fmt = [&](int Id, const QString &Arg) {
        return lang.TranslateStr(Id).replace(QLatin1String("%s"), Arg);
    };
    QAction *enApp = NamedAction(QStringLiteral("EnAtextAppMenu"));
    const bool configAllowed = mainFile && mainFile->GetConfigAllowed(true);
    enApp->setVisible(configAllowed && !is(NoSettings) && !disabled && !appExe.isEmpty() &&
                      appExe.compare(own, Qt::CaseInsensitive) != 0);
    const bool appAllowed = IsAppAllowedGlobally(appExe, appTitle);
    enApp->setCheckable(true);
    enApp->setChecked(appAllowed);
    enApp->setText(fmt(appAllowed ? 687 : 679, display));

    TTrayMenuInput in;
    in.NeedInstallUpdate = is(NeedInstallUpdate);
    in.UpdateAvailable = is(UpdateAvailable);
    in.UpdateStatusCheckMode = is(UpdateCheckMode);
    in.AdminVisible = false; // no elevation on this desktop
    in.Disabled = disabled;
    const TTrayMenuState st = TrayMenuState(in);
    QAction *pending = NamedAction(QStringLiteral("UpdatePendingItem"));
    pending->setText(lang.TranslateStr(st.UpdatePendingText));
    pending->setVisible(st.UpdatePendingVisible);
    QAction *activate = NamedAction(QStringLiteral("ActivateMenu"));
    activate->setCheckable(true);
    activate->setChecked(st.ActivateChecked && !disabled);
    NamedAction(QStringLiteral("AdminItem"))->setVisible(false);
    NamedAction(QStringLiteral("RDPItem"))->setVisible(state.RDPFocused && state.TargetAppAllowed);
    QAction *phraseInApp = NamedAction(QStringLiteral("PhraseInAppMenu"));
    TQozData *ignored = IgnoredPhrase ? IgnoredPhrase() : nullptr;
    if (enApp->isChecked() && ignored) {
        phraseInApp->setText(lang.TranslateStr(685)
                                 .replace(QLatin1String("%s"), ignored->Description().left(80))
                                 .replace(QLatin1String("%s"), display.left(60)));
        phraseInApp->setCheckable(true);
        phraseInApp->setChecked(ignored->CanPasteToApp(appExe, appTitle));
        phraseInApp->setVisible(!disabled);
    } else {
        phraseInApp->setVisible(false);
    }
    TCustomQozData *lastExecuted = LastExecuted ? LastExecuted() : nullptr;
    NamedAction(QStringLiteral("RepeatLastOutputAct"))
        ->setVisible(lastExecuted && !lastExecuted->IsInTrash() && !disabled);
    const bool history = mainFile && mainFile->ClipboardCacheActive();
    NamedAction(QStringLiteral("ClearClbItem"))->setVisible(history);
    NamedAction(QStringLiteral("ClbCacheConfigItem"))->setVisible(history && configAllowed);
    QAction *openMain = NamedAction(QStringLiteral("OpenMainWndMenu"));
    QAction *def = openMain;
    switch (st.Default) {
    case TTrayDefault::UpdatePending: def = pending; break;
    case TTrayDefault::Admin: def = NamedAction(QStringLiteral("AdminItem")); break;
    case TTrayDefault::Activate: def = activate; break;
    case TTrayDefault::OpenMain: break;
    }
    fTrayRightPopup->setDefaultAction(def);
}

void TMainTray::WMFirstReady()
{
    Log(QStringLiteral("First ready"), 0);
    if (Settings && Settings->Bool(QStringLiteral("Dialogs"), QStringLiteral("FirstStart")))
        ShowFirstStartBubble();
    if (CheckForUpdates)
        CheckForUpdates();
    // Shared phrase files in the cloud folders, when the scan is switched on.
    if (StartCloudScan)
        StartCloudScan(false);
}

TMainTray::TMainTray()
    : fStats(std::make_unique<TTypingStats>()), fPostTarget(std::make_unique<QObject>())
{
    QObject::connect(&BlockedTimer, &QTimer::timeout, [this] { BlockedTimerTimer(); });
    TrayIconMouseTimer.setSingleShot(true);
    TrayIconMouseTimer.setInterval(100);
    QObject::connect(&TrayIconMouseTimer, &QTimer::timeout, [this] { TrayIconMouseTimerTimer(); });
}

TMainTray::~TMainTray() = default;

void TMainTray::SetTrayRightPopup(std::unique_ptr<QMenu> Menu)
{
    fTrayRightPopup = std::move(Menu);
}

void TMainTray::SetBlockedMark(bool Start)
{
    BlockedTimer.stop();
    fShowTempBlocked = false;
    if (!Start) {
        // A new context phrase: the notice of the last one ends with it.
        if (fBlockedMark) {
            fBlockedMark = false;
            UpdateTrayIcon();
        }
        return;
    }
    fShowTempBlocked = true;
    BlockedTimer.start(500);
}

void TMainTray::BlockedTimerTimer()
{
    BlockedTimer.stop();
    if (!fShowTempBlocked) {
        fBlockedMark = false;
        UpdateTrayIcon();
        return;
    }
    fBlockedMark = true;
    UpdateTrayIcon();
    if (TCustomTrayIconEx *icon = TrayIcon()) {
        QString hint;
        if (Settings &&
            Settings->Bool(QStringLiteral("Dialogs"), QStringLiteral("ShowTrayIconHint"))) {
            TQozData *phrase = IgnoredPhrase ? IgnoredPhrase() : nullptr;
            const QString desc = phrase ? phrase->NonEmptyDescription() : QString();
            const QString breaks = QStringLiteral("/\\");
            QString notice = TranslateStrOr(2686, "\"%s\" is blocked in %s");
            for (const QString &arg :
                 {ShortenText(desc, 16, 8, 6, breaks),
                  ShortenText(AppExe ? AppExe() : QString(), 20, 8, 6, breaks)})
                if (const qsizetype at = notice.indexOf(QLatin1String("%s")); at >= 0)
                    notice.replace(at, 2, arg);
            hint = GetTrayHint() + u'\n' + notice;
        }
        icon->SetHint(hint);
    }
    fShowTempBlocked = false;
    BlockedTimer.start(5000);
}

void TMainTray::ShowTrayHint(const QString &Text)
{
    if (!fTrayHint) {
        fTrayHint = std::make_unique<TTrayHintDlg>();
        fTrayHint->OnHide = [this] {
            if (Settings)
                Settings->SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowTrayIconHint"),
                                   !fTrayHint->NotAgainCheck->isChecked());
        };
        // Ticked: the hint goes at once.
        fTrayHint->OnNotAgainClick = [this] { TrayHintTimer.start(100); };
        QObject::connect(&TrayHintTimer, &QTimer::timeout, [this] { TrayHintTimerTimer(); });
    }
    TrayHintTimer.stop();
    fTrayHint->NotAgainLbl->setText(AppTextOr(785, "Do not show this hint again"));
    fTrayHint->MsgLbl->setText(Text);
    if (QWidget *window = DialogParent ? DialogParent() : nullptr)
        fTrayHint->FrameColor = window->palette().color(QPalette::Highlight);
    const int direction = fTrayHint->PositionNearTray(TrayIcon());
    fTrayHint->SlideIn(direction, 500);
    Log(QStringLiteral("Tray hint shown (from %1): ").arg(direction) + Text, 3);
    TrayHintTimer.start(7000);
}

void TMainTray::TrayHintTimerTimer()
{
    TrayHintTimer.stop();
    HideTrayHint();
}

void TMainTray::HideTrayHint()
{
    if (fTrayHint)
        fTrayHint->SlideOut(500);
}

void TMainTray::ResetFirstStart()
{
    // The next opening of the program window offers the wizard again, with
    // its question rather than the notice.
    if (ResetFirstStartState)
        ResetFirstStartState();
    if (Settings) {
        Settings->SetValue(QStringLiteral("General"), QStringLiteral("FirstStart"), true);
        Settings->SetValue(QStringLiteral("General"), QStringLiteral("FirstStartHint"), false);
        Settings->SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowTrayIconHint"), true);
    }
    Log(QStringLiteral("First start and tray hint reset"), 0);
}

} // namespace bvx
