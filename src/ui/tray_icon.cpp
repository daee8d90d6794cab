/*
 * Drives a Qt tray icon and the desktop's notification service through an interface of
 * Windows-style messages. Setters store their values in FData, and Apply hands icon and tip to the
 * tray while the icon is visible. Tray signals, notification signals and the balloon timer all end
 * in WindowProc, which calls the handlers. A balloon goes to the notification service over D-Bus
 * if that is enabled and answers, otherwise to the tray's own message. The ids the service returns
 * are kept, one for the unnamed balloon and one per name, to replace or close balloons and to
 * match the service's signals.
 */
#include "ui/tray_icon.h"

#include "ui/language.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace bvx
{

namespace
{

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

TCustomTrayIconEx::TCustomTrayIconEx(QObject *Owner) : QObject(Owner)
{
    FTimer = new QTimer(this);
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] { DoOnAnimate(); });
    fBalloonTimer = new QTimer(this);
    // Stands for the end of a balloon shown by the tray itself; those shown by the service are
    // ended by its signal.
    fBalloonTimer->setSingleShot(true);
    connect(fBalloonTimer, &QTimer::timeout, this,
            [this] { WindowProc(WM_TRAYICON, NIN_BALLOONTIMEOUT); });

    fTray = std::make_unique<QSystemTrayIcon>();
    connect(fTray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) { OnActivated(int(r)); });
    connect(fTray.get(), &QSystemTrayIcon::messageClicked, this,
            [this] { WindowProc(WM_TRAYICON, NIN_BALLOONUSERCLICK); });
    // The cast gives null without a GUI application, and the end of the session then goes
    // unnoticed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this] { WindowProc(WM_ENDSESSION, 0, 1); });

    const QString title = AppTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : AppTitle;
    FData.szTip = title.left(TNotifyIconData::TipLength);
    FData.uTimeout = 10000;
    FData.uFlags = NIF_MESSAGE | NIF_ICON;
    // The flag goes with a non-empty tip; Apply shows no tooltip without it.
    if (!FData.szTip.isEmpty())
        FData.uFlags |= NIF_TIP;
    Refresh();
}

TCustomTrayIconEx::~TCustomTrayIconEx()
{
    if (fTray)
        fTray->hide();
}

bool TCustomTrayIconEx::IconShown() const
{
    return fTray && fTray->isVisible();
}

// Does nothing while the icon is hidden: changes then collect in FData until SetVisible calls this
// again. Balloon texts are not sent from here but read from FData when a balloon is shown.
void TCustomTrayIconEx::Apply()
{
    if (!FVisible || !fTray)
        return;
    fTray->setIcon(FData.hIcon);
    fTray->setToolTip((FData.uFlags & NIF_TIP) ? FData.szTip : QString());
}

// FCurrentIcon reaches the tray by way of FData.hIcon, so a change to it has no effect until this
// runs.
void TCustomTrayIconEx::Refresh()
{
    FData.hIcon = FCurrentIcon;
    Apply();
}

void TCustomTrayIconEx::SetDefaultIcon()
{
    FCurrentIcon = FIcon.isNull() ? QApplication::windowIcon() : FIcon;
    Refresh();
}

void TCustomTrayIconEx::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    // Must be set before Apply, which returns early for a hidden icon.
    FVisible = Value;
    // An animated icon comes back with the frame it had; otherwise FIcon or the application's icon
    // is put in place.
    if (!FAnimate || FCurrentIcon.isNull())
        SetDefaultIcon();
    if (Value) {
        Apply();
        fTray->show();
    } else {
        fTray->hide();
    }
    // A hidden icon is not animated.
    UpdateTimer();
}

void TCustomTrayIconEx::SetHint(const QString &Value)
{
    if (Value == FHint)
        return;
    FHint = Value;
    // FHint keeps the full text; the tray gets at most TipLength characters.
    FData.szTip = Value.left(TNotifyIconData::TipLength);
    if (FData.szTip.isEmpty())
        FData.uFlags &= ~NIF_TIP;
    else
        FData.uFlags |= NIF_TIP;
    Refresh();
}

void TCustomTrayIconEx::SetIcon(const QIcon &Value)
{
    FIcon = Value;
    FCurrentIcon = Value;
    Refresh();
}

void TCustomTrayIconEx::SetIcons(TImageList *Value)
{
    if (Value == FIconList)
        return;
    FIconList = Value;
    // The frame is taken at the current FIconIndex, which is kept across lists; without a list the
    // single icon returns.
    if (FIconList)
        FCurrentIcon = FIconList->Icon(FIconIndex);
    else
        FCurrentIcon = FIcon.isNull() ? QApplication::windowIcon() : FIcon;
    Refresh();
    UpdateTimer();
}

// Value is not checked against the list's size here; DoOnAnimate keeps its own steps within it.
void TCustomTrayIconEx::SetIconIndex(int Value)
{
    if (Value == FIconIndex)
        return;
    FIconIndex = Value;
    if (FIconList)
        FCurrentIcon = FIconList->Icon(Value);
    Refresh();
}

void TCustomTrayIconEx::SetAnimate(bool Value)
{
    if (Value == FAnimate)
        return;
    FAnimate = Value;
    // The frame on display becomes the single icon, so a later SetDefaultIcon brings back this one
    // and not the icon from before the animation.
    if (!Value && !FCurrentIcon.isNull())
        FIcon = FCurrentIcon;
    UpdateTimer();
}

int TCustomTrayIconEx::AnimateInterval() const
{
    return FTimer->interval();
}

void TCustomTrayIconEx::SetAnimateInterval(int Value)
{
    FTimer->setInterval(Value);
}

bool TCustomTrayIconEx::AnimationRunning() const
{
    return FTimer->isActive();
}

// The one place that starts and stops the animation; it has to be called after a change to any of
// the conditions it reads. A running timer is not started again, as that would restart its
// interval.
void TCustomTrayIconEx::UpdateTimer()
{
    const bool run = FAnimate && FIconList && FIconList->Count() > 0 && FVisible;
    if (run && !FTimer->isActive())
        FTimer->start();
    else if (!run)
        FTimer->stop();
}

void TCustomTrayIconEx::DoOnAnimate()
{
    if (OnAnimate)
        OnAnimate();
    // Looked at after the handler, which may have changed the list or the index. With three frames
    // the index runs 0, 1, 2, 0; without a list it goes to 0.
    if (FIconList && FIconIndex < FIconList->Count() - 1)
        SetIconIndex(FIconIndex + 1);
    else
        SetIconIndex(0);
    // SetIconIndex returns early when the index stays the same, as with a list of one frame; this
    // passes the icon on even then.
    Refresh();
}

void TCustomTrayIconEx::SetBalloonHint(const QString &Value)
{
    if (Value == FBalloonHint)
        return;
    FBalloonHint = Value;
    // A balloon already on screen keeps its text; the cut copy is used by the next one.
    FData.szInfo = Value.left(TNotifyIconData::InfoLength);
    Apply();
}

void TCustomTrayIconEx::SetBalloonTitle(const QString &Value)
{
    if (Value == FBalloonTitle)
        return;
    FBalloonTitle = Value;
    FData.szInfoTitle = Value.left(TNotifyIconData::InfoTitleLength);
    Apply();
}

void TCustomTrayIconEx::SetBalloonTimeout(int Value)
{
    // A negative value counts as 0.
    FData.uTimeout = qMax(0, Value);
}

void TCustomTrayIconEx::ShowBalloonHint()
{
    ShowBalloonHint(QString());
}

QRect TCustomTrayIconEx::Geometry() const
{
    return fTray ? fTray->geometry() : QRect();
}

void TCustomTrayIconEx::HideBalloonHint(const QString &Name)
{
    quint32 id = 0;
    // The unnamed balloon's id is kept until the service reports the closing, since
    // OnNotificationClosed needs it to recognise the balloon and send the message. A named id is
    // taken out at once, so its closing is passed over there.
    if (Name.isEmpty()) {
        // The service reports the closing (NotificationClosed).
        id = fNotificationId;
        // The tray's own message goes when an empty one is shown.
        if (id == 0 && fBalloonTimer->isActive() && fTray) {
            fTray->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
            WindowProc(WM_TRAYICON, NIN_BALLOONHIDE);
        }
    } else {
        id = fNamedIds.take(Name);
    }
    // Nothing to close at the service: no balloon is shown, or the name is unknown.
    if (id == 0)
        return;
    QDBusConnection bus = Bus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    // Waits for the answer, at most 2 seconds.
    bus.call(call, QDBus::Block, 2000);
}

void TCustomTrayIconEx::ShowBalloonHint(const QString &Name)
{
    FData.uFlags |= NIF_INFO;
    FData.dwInfoFlags = FBalloonFlags;
    // A picture left over from an earlier setting must not show with the other kinds, so it is
    // used for bfUser alone.
    FData.hBalloonIcon = FBalloonFlags == bfUser && !FBalloonIcon.isNull() ? FBalloonIcon : QIcon();
    // The notification service shows balloons also on a desktop without a tray.
    if (fUseNotifications && SendNotification(Name))
        return;
    // The tray's own message needs a visible icon.
    if (!FVisible)
        return;
    switch (FBalloonFlags) {
    case bfUser:
        // Without a picture of its own a bfUser balloon is shown like bfNone.
        if (!FData.hBalloonIcon.isNull()) {
            fTray->showMessage(FData.szInfoTitle, FData.szInfo, FData.hBalloonIcon, FData.uTimeout);
            break;
        }
        [[fallthrough]];
    case bfNone:
        fTray->showMessage(FData.szInfoTitle, FData.szInfo, QSystemTrayIcon::NoIcon,
                           FData.uTimeout);
        break;
    case bfInfo:
        fTray->showMessage(FData.szInfoTitle, FData.szInfo, QSystemTrayIcon::Information,
                           FData.uTimeout);
        break;
    case bfWarning:
        fTray->showMessage(FData.szInfoTitle, FData.szInfo, QSystemTrayIcon::Warning,
                           FData.uTimeout);
        break;
    case bfError:
        fTray->showMessage(FData.szInfoTitle, FData.szInfo, QSystemTrayIcon::Critical,
                           FData.uTimeout);
        break;
    }
    // The tray reports no hiding of its message: the timeout stands for it.
    fBalloonTimer->start(FData.uTimeout);
}

void TCustomTrayIconEx::SetNotificationBus(const QDBusConnection &Bus)
{
    fBus = std::make_unique<QDBusConnection>(Bus);
    // Makes the next SendNotification connect to the service's signals on the new bus.
    fBusConnected = false;
}

QDBusConnection TCustomTrayIconEx::Bus() const
{
    return fBus ? *fBus : QDBusConnection::sessionBus();
}

// Returns false when the service is not there or does not answer properly within 2 seconds;
// ShowBalloonHint then turns to the tray. A service that is installed but not running counts as
// not there.
bool TCustomTrayIconEx::SendNotification(const QString &Name)
{
    QDBusConnection bus = Bus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return false;
    // Connected once per bus, and before the call below, so that the closing of the first balloon
    // is not missed.
    if (!fBusConnected) {
        fBusConnected = true;
        bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnNotificationClosed(uint, uint)));
        bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
    }
    QString icon;
    QVariantMap hints;
    switch (FBalloonFlags) {
    case bfInfo:
        icon = QStringLiteral("dialog-information");
        break;
    case bfWarning:
        icon = QStringLiteral("dialog-warning");
        break;
    case bfError:
        icon = QStringLiteral("dialog-error");
        // The notification specification defines the urgency as a byte, with 2 for critical; a
        // plain int would go out as another D-Bus type.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
        break;
    case bfUser:
        if (!FData.hBalloonIcon.isNull()) {
            // The service reads the picture from a private file of ours.
            fBalloonImage = std::make_unique<QTemporaryFile>(
                QDir::tempPath() + QStringLiteral("/bvx-balloon-XXXXXX.png"));
            // The file is removed when its object goes, and the service may read it after the call
            // has returned. The member therefore keeps it until the next picture takes its place.
            if (fBalloonImage->open() &&
                FData.hBalloonIcon.pixmap(64).save(fBalloonImage.get(), "PNG")) {
                // Writes out what is still buffered before the service opens the file by name.
                fBalloonImage->flush();
                hints.insert(QStringLiteral("image-path"),
                             QUrl::fromLocalFile(fBalloonImage->fileName()).toString());
            }
        }
        break;
    case bfNone:
        break;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // With an id of 0 the service opens a new balloon, otherwise it replaces the one shown. An
    // unknown name gives 0, so each name has a balloon of its own and showing it again updates it.
    const quint32 replaces = Name.isEmpty() ? fNotificationId : fNamedIds.value(Name);
    // Order and types are those of the specification's Notify method. The "default" action makes a
    // click on the balloon itself come back as ActionInvoked.
    call << QGuiApplication::applicationDisplayName() << replaces << icon
         << FData.szInfoTitle << FData.szInfo << QStringList{QStringLiteral("default"), QString()}
         << hints << FData.uTimeout;
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid())
        return false;
    if (Name.isEmpty())
        fNotificationId = reply.value();
    else
        fNamedIds.insert(Name, reply.value());
    return true;
}

void TCustomTrayIconEx::OnNotificationClosed(uint Id, uint Reason)
{
    // Named balloons are just forgotten; neither message is sent for them.
    for (auto it = fNamedIds.begin(); it != fNamedIds.end(); ++it)
        if (it.value() == Id) {
            fNamedIds.erase(it);
            return;
        }
    // An id that is not ours belongs to a balloon of another program or to one already given up.
    if (Id != fNotificationId)
        return;
    fNotificationId = 0;
    // Reason 1 is the service's code for an expired balloon; any other reason counts as hidden.
    WindowProc(WM_TRAYICON, Reason == 1 ? NIN_BALLOONTIMEOUT : NIN_BALLOONHIDE);
}

void TCustomTrayIconEx::OnActionInvoked(uint Id, const QString &)
{
    const QString name = fNamedIds.key(Id);
    // The test for 0 is needed because fNotificationId is 0 while no unnamed balloon is shown. An
    // empty name means no named balloon has this id, so it must be the unnamed one.
    if (Id == 0 || (name.isEmpty() && Id != fNotificationId))
        return;
    // Set before the handler runs, so the name is already that of the clicked balloon; empty for
    // the unnamed one.
    fLastClickedName = name;
    WindowProc(WM_TRAYICON, NIN_BALLOONUSERCLICK);
}

TShiftState TCustomTrayIconEx::ShiftState(int ButtonFlag) const
{
    // Asks the window system for the keys held now, as the tray's signals carry no modifiers.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    TShiftState s = TShiftState(ButtonFlag);
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

// Qt reports a finished activation, not the single button events, so each click is replayed as a
// press and a release. A left click thus calls OnMouseDown, OnClick and OnMouseUp in this order.
void TCustomTrayIconEx::OnActivated(int Reason)
{
    switch (QSystemTrayIcon::ActivationReason(Reason)) {
    case QSystemTrayIcon::Trigger:
        WindowProc(WM_TRAYICON, WM_LBUTTONDOWN);
        WindowProc(WM_TRAYICON, WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::DoubleClick:
        WindowProc(WM_TRAYICON, WM_LBUTTONDBLCLK);
        break;
    case QSystemTrayIcon::MiddleClick:
        WindowProc(WM_TRAYICON, WM_MBUTTONDOWN);
        WindowProc(WM_TRAYICON, WM_MBUTTONUP);
        break;
    case QSystemTrayIcon::Context:
        WindowProc(WM_TRAYICON, WM_RBUTTONDOWN);
        WindowProc(WM_TRAYICON, WM_RBUTTONUP);
        break;
    default:
        break;
    }
}

// Answers 1 to WM_QUERYENDSESSION, which lets the session end, and 0 to everything else, also when
// a handler throws.
qintptr TCustomTrayIconEx::WindowProc(quint32 Message, quint32 LParam, quint32 WParam)
{
    try {
        if (Message == WM_QUERYENDSESSION)
            return 1;
        if (Message == WM_ENDSESSION) {
            // Here a nonzero WParam means the session really ends.
            if (WParam != 0)
                fTray->hide();
            return 0;
        }
        if (Message != WM_TRAYICON)
            return 0;
        const QPoint pos = QCursor::pos();
        switch (LParam) {
        case WM_MOUSEMOVE:
            if (OnMouseMove)
                OnMouseMove(ShiftState(0), pos);
            break;
        case WM_LBUTTONDOWN:
            if (OnMouseDown)
                OnMouseDown(TMouseButton::Left, ShiftState(8), pos);
            // Set after the handler: if that throws, the release that follows calls no OnClick.
            FIsClicked = true;
            break;
        case WM_LBUTTONUP:
            if (FIsClicked) {
                // Cleared before OnClick, so a handler that throws does not leave a click pending.
                FIsClicked = false;
                if (OnClick)
                    OnClick();
            }
            if (OnMouseUp)
                OnMouseUp(TMouseButton::Left, ShiftState(8), pos);
            break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            if (OnDblClick)
                OnDblClick();
            break;
        case WM_RBUTTONDOWN:
            if (OnMouseDown)
                OnMouseDown(TMouseButton::Right, ShiftState(16), pos);
            break;
        case WM_RBUTTONUP:
            if (OnMouseUp)
                OnMouseUp(TMouseButton::Right, ShiftState(16), pos);
            if (FPopupMenu) {
                // Lets pending events run before the menu opens; they may clear the menu, hence
                // the second test.
                QCoreApplication::processEvents();
                if (FPopupMenu)
                    FPopupMenu->popup(pos);
            }
            break;
        case WM_MBUTTONDOWN:
            if (OnMouseDown)
                OnMouseDown(TMouseButton::Middle, ShiftState(32), pos);
            break;
        case WM_MBUTTONUP:
            if (OnMouseUp)
                OnMouseUp(TMouseButton::Middle, ShiftState(32), pos);
            break;
        case NIN_BALLOONHIDE:
        case NIN_BALLOONTIMEOUT:
            // Stops the timer so that a balloon already hidden does not report a timeout as well.
            fBalloonTimer->stop();
            FData.uFlags &= ~NIF_INFO;
            break;
        case NIN_BALLOONUSERCLICK:
            if (OnBalloonClick)
                OnBalloonClick();
            break;
        default:
            break;
        }
    } catch (...) {
        // Handlers' failures stay inside the icon.
    }
    return 0;
}

} // namespace bvx
