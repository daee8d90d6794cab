#pragma once
// The account pop-up under the account button: the signed-in directory
// user's round photo (or initials on a blue disc), display name and user
// name, and the "Sign out" link. It hides as soon as it loses the activation.

#include "mainwindow/frame/theme.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;

namespace bvx
{

class TAzureAccPopup : public QWidget
{
    Q_OBJECT
public:
    explicit TAzureAccPopup(QWidget *Parent = nullptr);
    QWidget *PaintBox = nullptr;
    QLabel *UserDispNameLbl = nullptr, *UserNameLbl = nullptr, *SignOutLbl = nullptr;
    // The user shown at the next showing.
    TAccountState Account;
    // A click on "Sign out".
    std::function<void()> OnSignOut;
    // The round photo being shown (null: the initials are drawn).
    const QImage &Img() const { return fImg; }
    // The colour around the round photo and under the initials' disc.
    QColor WindowColor() const;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QImage fImg;
    void PaintBoxPaint();
};

} // namespace bvx
