#pragma once
// "Optimize": six clean-up actions for the shown database phrase file, run
// one after another; each shows a busy picture while it runs and a success
// or failure icon when it is done (the failure icon's hint holds the error).

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace bvx
{

class TStdSpinEdit;

// The operations, each false with the error text on failure.
struct TOptimizeActions {
    std::function<bool(QString &Error)> EmptyTrash;
    std::function<bool(bool History, bool Comments, QString &Error, const QDateTime &MaxDate)>
        DeleteOldHistory;
    std::function<bool(QString &Error, const QDateTime &MaxDate)> DeleteSyncLogs;
    std::function<bool(QString &Error)> DeleteStats;
    // Size: the database file's size afterwards.
    std::function<bool(qint64 &Size, QString &Error)> Optimize;
};

class TOptimizeDlg : public QDialog
{
public:
    // The actions by index, in the order they run.
    enum TAction { oaTrash, oaHistory, oaComments, oaSyncLog, oaStats, oaOptimize, oaCount };

    TOptimizeDlg(TOptimizeActions Actions, QWidget *Parent);

    // Whether the file can do the action at all.
    bool HasAction(TAction Action) const;
    bool NoApplyMode() const { return fNoApplyMode; }
    // On: no close button, "Apply" only confirms the choice (OK).
    void SetNoApplyMode(bool Value);
    // Runs the checked actions for the shown file.
    void ProcActions();
    // The days of an action with a days field (history, comments, sync log).
    void SetDays(TAction Action, int Days);

    std::array<QCheckBox *, oaCount> ChecksAr{};
    std::array<QLabel *, oaCount> ImageAr{};
    std::array<bool, oaCount> DoneAr{};
    int CurMode = -1;
    bool Canceled = false;
    QLabel *OptSizeLbl = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    // The error of a failed action, on a click on its icon.
    std::function<void(const QString &Text)> ShowError;
    // Runs the event loop between the steps (tests look in there).
    std::function<void()> ProcessEvents;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;
    void reject() override;

private:
    bool Run(int Index, QString &Error);
    void UpdateApply();
    void OKBtnClick();
    void CancelBtnClick();
    void Pump();
    QDateTime CutOff(int Index) const;

    TOptimizeActions fActions;
    std::array<TStdSpinEdit *, oaCount> fDays{};
    bool fNoApplyMode = false;
};

} // namespace bvx
