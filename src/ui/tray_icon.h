#pragma once
// The program's icon in the notification area: shown and removed, animated
// through the images of a list, balloon notifications, and its mouse
// activity turned into events and a pop-up menu.
//
// The icon is a QSystemTrayIcon. Balloons go to the desktop's notification
// service (org.freedesktop.Notifications) when one runs, else to the tray
// icon's own message. The icon reports no mouse movement.

#include "foundation/hotkey_codes.h"
#include "platform/ipc/message_numbers.h"
#include "ui/dpi_icons.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QHash>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QTemporaryFile;
class QDBusConnection;

class QSystemTrayIcon;
class QTimer;

namespace bvx
{

enum TBalloonFlags { bfNone = 0, bfInfo = 1, bfWarning = 2, bfError = 3, bfUser = 4 };

// What the notification area is told about the icon.
struct TNotifyIconData {
    static constexpr int TipLength = 127;
    static constexpr int InfoLength = 255;
    static constexpr int InfoTitleLength = 63;
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 1025;
    QIcon hIcon;
    QString szTip;
    QString szInfo;
    int uTimeout = 10000;
    QString szInfoTitle;
    int dwInfoFlags = bfNone;
    QIcon hBalloonIcon;
};

enum : quint32 { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4, NIF_INFO = 16 };

enum class TMouseButton { Left, Right, Middle };
// Shift states (foundation/hotkey_codes.h) here also carry the buttons: 8 left,
// 16 right, 32 middle.

class TCustomTrayIconEx : public QObject
{
    Q_OBJECT
public:
    explicit TCustomTrayIconEx(QObject *Owner = nullptr);
    ~TCustomTrayIconEx() override;

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value);
    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon &Value);
    TImageList *Icons() const { return FIconList; }
    void SetIcons(TImageList *Value);
    int IconIndex() const { return FIconIndex; }
    virtual void SetIconIndex(int Value);
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool Value);
    int AnimateInterval() const;
    void SetAnimateInterval(int Value);
    QString BalloonHint() const { return FBalloonHint; }
    void SetBalloonHint(const QString &Value);
    QString BalloonTitle() const { return FBalloonTitle; }
    void SetBalloonTitle(const QString &Value);
    int BalloonTimeout() const { return FData.uTimeout; }
    void SetBalloonTimeout(int Value);
    TBalloonFlags BalloonFlags() const { return FBalloonFlags; }
    void SetBalloonFlags(TBalloonFlags Value) { FBalloonFlags = Value; }
    QIcon BalloonIcon() const { return FBalloonIcon; }
    void SetBalloonIcon(const QIcon &Value) { FBalloonIcon = Value; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }

    void Refresh();
    void SetDefaultIcon();
    virtual void ShowBalloonHint();
    // A balloon with a name: a later one of the same name replaces it, and
    // HideBalloonHint closes it. An empty name is the icon's one balloon.
    void ShowBalloonHint(const QString &Name);
    void HideBalloonHint(const QString &Name);
    // The name of the balloon last clicked (empty: the unnamed one).
    QString LastClickedName() const { return fLastClickedName; }
    // Where the icon is on the screen; empty when the tray does not tell.
    QRect Geometry() const;
    TNotifyIconData GetIconData() const { return FData; }
    // Whether the animation timer runs.
    bool AnimationRunning() const;

    // The dispatcher of the icon's activity.
    // Returns the message's answer (1 for the end-of-session query, else 0).
    virtual qintptr WindowProc(quint32 Message, quint32 LParam, quint32 WParam = 0);
    // Activity of the tray icon (a QSystemTrayIcon::ActivationReason).
    void OnActivated(int Reason);
    // The icon is in the notification area.
    bool IconShown() const;
    // One animation step.
    virtual void DoOnAnimate();

    std::function<void()> OnBalloonClick, OnClick, OnDblClick, OnAnimate;
    std::function<void(TMouseButton, TShiftState, QPoint)> OnMouseDown, OnMouseUp;
    std::function<void(TShiftState, QPoint)> OnMouseMove;

    // The bus of the notification service; the session bus unless set.
    void SetNotificationBus(const QDBusConnection &Bus);
    // Prefer the tray icon's own messages over the notification service.
    void SetUseNotificationService(bool Value) { fUseNotifications = Value; }

private:
    void UpdateTimer();
    void Apply();
private Q_SLOTS:
    void OnNotificationClosed(uint Id, uint Reason);
    void OnActionInvoked(uint Id, const QString &Action);

private:
    bool SendNotification(const QString &Name);
    TShiftState ShiftState(int ButtonFlag) const;

    TNotifyIconData FData;
    bool FAnimate = false;
    QString FBalloonHint;
    QString FBalloonTitle;
    TBalloonFlags FBalloonFlags = bfNone;
    QIcon FBalloonIcon;
    bool FIsClicked = false;
    QIcon FCurrentIcon;
    QIcon FIcon;
    TImageList *FIconList = nullptr;
    QPointer<QMenu> FPopupMenu;
    QTimer *FTimer = nullptr;
    QTimer *fBalloonTimer = nullptr;
    QString FHint;
    int FIconIndex = 0;
    bool FVisible = false;
    std::unique_ptr<QSystemTrayIcon> fTray;
    bool fUseNotifications = true;
    quint32 fNotificationId = 0;
    QHash<QString, quint32> fNamedIds; // notification ids of the named balloons
    QString fLastClickedName;
    bool fBusConnected = false;
    std::unique_ptr<QTemporaryFile> fBalloonImage;
    std::unique_ptr<QDBusConnection> fBus;
    QDBusConnection Bus() const;
};

class TTrayIconEx : public TCustomTrayIconEx
{
    Q_OBJECT
public:
    using TCustomTrayIconEx::TCustomTrayIconEx;
};

} // namespace bvx
