#pragma once
// Small questions outside the message windows: password and text input, the
// choice of a server, of what to do with dropped files, of how to open a
// dropped phrase file, after a failed save, of a learning source, of prefix
// characters, of a database connection path, of how to edit several items,
// a date picker, and texts for showing paths and lists.

#include "ui/dialog_windows.h"

#include <QCalendarWidget>
#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace bvx
{

// Servers found by the network discovery; emptied after every server choice.
extern QStringList FoundServers;
// Separator before the last item of joined lists (" and " until translated).
extern QString LastItemSeparator;
// The open-or-import choice the user asked to keep (-1 none); stored in the
// settings as "LastOpenDlgRes".
extern int LastOpenDlgRes;

// Answer of PasswordInputBox for OK with nothing typed.
inline const QString kCanceledPassword = QStringLiteral("<!canceled!>");

QString PasswordInputBox(const QString &Caption, const QString &Prompt);
QString InputExBox(const QString &Caption, const QString &Prompt, const QString &Default);
int ShowPasswordDlg(const QString &PromptFmt, const QString &FileName, bool Warn, bool &Remember,
                    bool &DisableCheck, QString &Password, bool ShowNoPwdBtn, bool ShowRemember,
                    bool ShowDisable);
QString ShowServerSelectDlg(const QString &Server, bool ForceAuto);
int ShowDropActionDlg(const QString &FileName, int Count, bool ShowContent, bool ShowImport,
                      bool ShowLearn, bool ShowImportDir, bool ShowDynFolder, bool CountText,
                      bool DynFolderNote, bool AltEmbedText, bool &ForAll);
void RememberExtAction(int Action, const QString &Ext);
int GetExtAction(const QString &Ext);
void ClearExtActions();
int ShowOpenChoiceDlg(const QStringList &Files, bool ShowImport, bool ShowNotAgain,
                      int &TargetIndex);
int ShowFailedSaveDlg(const QString &FileName);
int ShowLearnSourceDlg();
// The learning source: 0 sent mail (offered when MailAvailable), 1 files, 2 phrases; -1 cancelled.
int ShowLearnSourceDlg(bool MailAvailable);
int ShowLearnFromOutlookDlg();
QString ShowCharsSelectDlg(const QString &Caption, const QString &Prompt, const QString &Chars);
int ShowMultAppsEditDlg(bool ShowSubItems, bool ShowSubFolders, bool &SubItems, bool &SubFolders);
// The chosen date, or a null date.
QDate ShowCalendarDlg(int Left, int Top, const QDate &Date);

QString ShortenPathText(const QString &Path, int MaxLen);
QString JoinStrings(const QStringList &Parts, const QString &Sep, const QString &LastSep);
QString JoinCommaList(const QString &Text);

// Borderless month calendar: a double click or Enter chooses, Escape cancels,
// leaving the window chooses the shown date.
class TCalendarDlg : public QWidget
{
    Q_OBJECT
public:
    explicit TCalendarDlg(QWidget *Parent = nullptr);
    QCalendarWidget *Calendar = nullptr;
    int ModalResult = mrNone;

Q_SIGNALS:
    void Hidden();

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void Finish(int Result);
};

} // namespace bvx
