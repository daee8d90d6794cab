#pragma once
// The learning dialog: sentences collected from sent mail, text or document
// files, the clipboard or the phrases, counted, filtered by length, usage
// and first character, sorted by text or usage, for the program to learn.

#include <QDialog>
#include <QTimer>

#include <functional>

#include "learning/sentence_text.h"

class QCheckBox;
class QGroupBox;
class QHeaderView;
class QLabel;
class QListWidget;
class QSpinBox;
class QStandardItemModel;

namespace bvx {

// Set by Cancel in the dialog and in the program's progress; cleared when a
// source starts.
bool &LearnCancelled();

class TLearnDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TLearnDlg(QWidget *Parent = nullptr);
    ~TLearnDlg() override;

    // The filtered (shown) sentences.
    QString Sentence(int Index) const;
    int SentenceUsage(int Index) const;
    int SentenceCount() const;
    int MinLength() const;
    void SetMinLength(int Value);
    bool IsLineMode() const { return fIsLineMode; }
    bool IsDebugMode = false;
    // Folder of "learneddata_filtered.txt" (debug mode).
    QString DebugFolder;

    void ClearFilter();
    // Each returns true when the user confirmed the dialog (autoMode: the
    // dialog is shown modally; otherwise it is only filled).
    // MaxAgeDays: mails older are skipped; -1 asks (not in autoMode), 0 none.
    bool DoLearnOutlook(bool autoMode, int MaxAgeDays = -1);
    bool DoLearnFile(bool autoMode, const QString &FileName);
    bool DoLearnClipboard(bool autoMode);
    bool DoLearnPhrases(const QString &AText, bool autoMode);
    void ApplyFilter(bool Recheck);
    // The collected sentences in their list order.
    const TSentenceCollector &Collector() const { return fCollector; }

    // Outside questions and notices (tests answer them).
    std::function<int()> AskMaxAge;
    std::function<bool(int TitleId, int TextId, bool Warning)> Ask;
    std::function<void(int TitleId, int TextId, const QString &Detail, bool Error)> Tell;
    std::function<int(const QStringList &Stores)> ChooseStore; // 0-based, -1 cancel
    std::function<void(const QString &)> Log;
    // The mail program's profiles are looked for under this folder (home when empty).
    QString MailHome;

    QLabel *TipLbl = nullptr, *MinLenLbl = nullptr, *MinUseLbl = nullptr, *CountLbl = nullptr;
    QGroupBox *OptGroup = nullptr, *ImpGroup = nullptr;
    QSpinBox *MinLenEdit = nullptr, *MinCountEdit = nullptr;
    QCheckBox *SentenceLetterCheck = nullptr, *SentenceBigCheck = nullptr, *SentenceNumCheck = nullptr,
              *SentenceSpecCheck = nullptr;
    QHeaderView *Header = nullptr;
    QListWidget *FilterList = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    QTimer FilterTimer;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void Extract(const QString &Text);
    bool AfterSource(bool autoMode);
    void SuggestMinUsage();
    void UpdateStates();
    void HeaderClicked(int Section);
    void SortList();
    void UpdateArrows();
    bool Passes(const TSentenceRec &R) const;
    void FilterEdited();
    void FilterTick();

    TSentenceCollector fCollector;
    bool fIsLineMode = false;
    bool fShownWithData = false;
    bool fSorted = false;
    int setML = 0, setMC = 0;
    QStandardItemModel *fHeaderModel = nullptr;
};

} // namespace bvx
