// The tray icon's state image, hint and menu, kept in step with the program
// and the program in front; the first-ready message.
#include "mainwindow/tray/tray_state.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_tray.h"

#include "keyhook/qozkey.h"
#include "phrasedata/data_utils.h"
#include "mainwindow/frame/program_state.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/language.h"
#include "ui/tray_icon.h"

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

void TqozMWnd4::LoadTrayIcons(const QIcon &Base)
{
    fTrayIcons.Clear();
    fTrayIcons.SetSize(24, 24);
    for (int i = 0; i < tiCount; ++i)
        fTrayIcons.Add(TrayStateImage(Base, i, 24));
}

bool TqozMWnd4::IsAppAllowedGlobally(const QString &ExeName, const QString &Title) const
{
    const QString ex = QStringLiteral("Expert");
    return AppListsAllow(fSettings.Str(ex, QStringLiteral("AllowedApps")),
                         fSettings.Str(ex, QStringLiteral("DeclinedApps")), ExeName, Title);
}

TTrayState TqozMWnd4::CurrentTrayState() const
{
    TTrayState s;
    s.Pasting = IsPasting();
    s.TmpDisabled = fProgramState && fProgramState->isTmpDisabled();
    s.AppLoaded = fAppLoaded;
    s.Disabled = fIsDisabled;
    s.ElevatedFocused = fElevatedAppFocused;
    s.RDPFocused = fRDPFocused;
    s.TargetAppAllowed = fTargetAppAllowed;
    s.PhraseBlocked = fBlockedMark;
    if (fPhraseFiles) {
        TMainFile &main = fPhraseFiles->MainFile();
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

QString TqozMWnd4::GetTrayHint() const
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
        hint += QStringLiteral("\n") + QString(state).replace(QLatin1String("%s"), fAppExe);
    return hint;
}

void TqozMWnd4::UpdateTrayIcon()
{
    if (!fTray || !fPhraseFiles)
        return;
    const TTrayState s = CurrentTrayState();
    const int index = TrayIconIndex(s);
    if (index != fTray->IconIndex() || !fTray->Icons())
        DoLog(QStringLiteral("Tray icon state %1").arg(index), 3);
    fTray->SetIconIndex(index);
    fTray->SetHint(GetTrayHint());
    // Once everything is loaded the program is ready for the first time.
    if (!TrayBusy(s) && !fEverythingLoaded) {
        fEverythingLoaded = true;
        PostToSelf(WM_FIRSTREADY);
    }
}

void TqozMWnd4::UpdateTrayIconEvents(bool Normal)
{
    if (!fTray)
        return;
    if (Normal) {
        fTray->SetPopupMenu(fTrayRightPopup.get());
        fTray->OnDblClick = [this] { TrayIconDblClick(); };
        fTray->OnMouseDown = [this](TMouseButton B, TShiftState, QPoint) { TrayIconMouseDown(B); };
        fTray->OnMouseUp = nullptr;
    } else {
        // Temporarily disabled: clicks on the icon are ignored.
        ClosePopups();
        fTray->SetPopupMenu(nullptr);
        fTray->OnDblClick = nullptr;
        fTray->OnMouseDown = nullptr;
        fTray->OnMouseUp = [](TMouseButton, TShiftState, QPoint) {};
    }
}

void TqozMWnd4::UpdateHookActive()
{
    if (fHookThreadId == 0)
        return;
    SetHookFunctionsActive(fAppLoaded && !fIsDisabled && fTargetAppAllowed ? -1 : 0);
}

void TqozMWnd4::ResetTargetApplication()
{
    fTargetAppAllowed = true;
    fAppExe.clear();
    fAppTitle.clear();
    UpdateTargetWindow();
}

void TqozMWnd4::UpdateTrayMenu()
{
    if (!fTrayRightPopup)
        return;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString display = fAppExe;
    const auto &lang = AppLanguage();
    const auto fmt = [&](int Id, const QString &Arg) {
        return lang.TranslateStr(Id).replace(QLatin1String("%s"), Arg);
    };
    QAction *enApp = NamedAction(QStringLiteral("EnAtextAppMenu"));
    const bool configAllowed = fPhraseFiles && fPhraseFiles->MainFile().GetConfigAllowed(true);
    enApp->setVisible(configAllowed && !fNoSettings && !fIsDisabled && !fAppExe.isEmpty() &&
                      fAppExe.compare(own, Qt::CaseInsensitive) != 0);
    const bool appAllowed = IsAppAllowedGlobally(fAppExe, fAppTitle);
    enApp->setCheckable(true);
    enApp->setChecked(appAllowed);
    enApp->setText(fmt(appAllowed ? 687 : 679, display));

    TTrayMenuInput in;
    in.NeedInstallUpdate = fNeedInstallUpdate;
    in.UpdateAvailable = fUpdateAvailable;
    in.UpdateStatusCheckMode = fUpdateStatusCheckMode;
    in.AdminVisible = false; // no elevation on this desktop
    in.Disabled = fIsDisabled;
    const TTrayMenuState st = TrayMenuState(in);
    QAction *pending = NamedAction(QStringLiteral("UpdatePendingItem"));
    pending->setText(lang.TranslateStr(st.UpdatePendingText));
    pending->setVisible(st.UpdatePendingVisible);
    QAction *activate = NamedAction(QStringLiteral("ActivateMenu"));
    activate->setCheckable(true);
    activate->setChecked(st.ActivateChecked && !fIsDisabled);
    NamedAction(QStringLiteral("AdminItem"))->setVisible(false);
    NamedAction(QStringLiteral("RDPItem"))->setVisible(fRDPFocused && fTargetAppAllowed);
    QAction *phraseInApp = NamedAction(QStringLiteral("PhraseInAppMenu"));
    TQozData *ignored = fExpansion->Road().IgnoredPhrase;
    if (enApp->isChecked() && ignored) {
        phraseInApp->setText(lang.TranslateStr(685)
                                 .replace(QLatin1String("%s"), ignored->Description().left(80))
                                 .replace(QLatin1String("%s"), display.left(60)));
        phraseInApp->setCheckable(true);
        phraseInApp->setChecked(ignored->CanPasteToApp(fAppExe, fAppTitle));
        phraseInApp->setVisible(!fIsDisabled);
    } else {
        phraseInApp->setVisible(false);
    }
    NamedAction(QStringLiteral("RepeatLastOutputAct"))
        ->setVisible(fLastExecuted && !fLastExecuted->IsInTrash() && !fIsDisabled);
    const bool history = fPhraseFiles && fPhraseFiles->MainFile().ClipboardCacheActive();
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

void TqozMWnd4::WMFirstReady()
{
    DoLog(QStringLiteral("First ready"), 0);
    if (fSettings.Bool(QStringLiteral("Dialogs"), QStringLiteral("FirstStart")))
        Tray().ShowFirstStartBubble();
    Updates().CheckForUpdates();
    // Shared phrase files in the cloud folders, when the scan is switched on.
    CloudSync().StartDropBoxScan(false);
}

} // namespace bvx
