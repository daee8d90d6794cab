#pragma once
// The "Statistics" window: what the phrases saved today and in total, the
// typing and hourly rates behind the estimate, the reset and the switch.

#include "mainwindow/tray/typing_stats.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace bvx
{

// What the window needs from the main window, which holds the counters.
struct TStatsFormHost {
    TTypingStats *Stats = nullptr;
    bool DoStats = true;
    bool CanConfigGlobal = true;
    bool CanReset = false; // started with "-resetstat"
    std::function<void()> Recompute;     // the rates changed
    std::function<void()> ResetStats;    // clears the counters and recomputes
    std::function<void()> DeleteDBStats; // the stored statistics of the phrase file
    std::function<void()> Help;
    // Yes/No question; unset: a message box.
    std::function<bool(const QString &Caption, const QString &Text)> AskYesNo;
};

class TStatsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TStatsForm(TStatsFormHost Host, QWidget *Parent = nullptr);
    void Translate();
    bool DoStatsChecked() const;

    QLabel *TipLbl, *TodayLbl, *TotalLbl, *Avg1Lbl, *Avg2Lbl, *HourRateLbl, *SignLbl;
    QGroupBox *TodayGroup, *TotalGroup, *OptsGroup;
    QSpinBox *SpeedEdit, *MoneyEdit;
    QPushButton *ResetSpeedBtn, *ResetBtn, *OkBtn, *HelpBtn;
    QCheckBox *DoStatsCheck;

protected:
    void showEvent(QShowEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;

private:
    void Refresh();
    void SpeedEditChange();
    void ResetBtnClick();
    void ResetSpeedBtnClick();
    void DoStatsCheckClick();
    void EnableOpts(bool On);
    TStatsFormHost fHost;
    bool OptsLoading = false;
};

} // namespace bvx
