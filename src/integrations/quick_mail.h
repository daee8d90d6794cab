#pragma once
// A mail handed to the desktop's mail program (its compose window, through
// xdg-email) or sent at once over SMTP from one of the user's mail accounts.

#include "integrations/mail_accounts.h"

#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;

namespace bvx
{

// The mail program's identities and their SMTP servers from a profile's
// prefs.js (read only). DefaultKey gets the default identity's key.
std::vector<TMailAccount> ReadMailAccounts(const QString &PrefsFile, QString *DefaultKey = nullptr);
// The prefs.js of the mail program's default profile, or empty.
QString DefaultMailProfilePrefs();

class TAFQuickMail
{
public:
    TAFQuickMail(); // the user's accounts (UserMailAccounts)

    QStringList TextToSend, FileNames, ToEmail, ToCCEmail, ToBCCEmail;
    QString Subject;
    QString FromEmail;       // empty: the default account
    bool ShowDialog = false; // the compose window instead of sending at once

    void SetErrorMessage(const QString &Text); // empty: "Error sending mail"
    QString ErrorMessage() const { return fErrorMessage; }

    // Accounts (the profile's; a caller may set others) and the default.
    void SetAccounts(std::vector<TMailAccount> Accounts, const QString &DefaultKey);
    const std::vector<TMailAccount> &Accounts() const { return fAccounts; }
    QString DefaultEmail() const;
    int ComboIndex() const { return fComboIndex; }
    // Shows the accounts' addresses in Combo with the default one chosen.
    void SetComboAccounts(QComboBox *Combo);
    QComboBox *ComboAccounts() const { return fComboAccounts; }

    // Sends; true when the mail program took it or the server accepted it.
    bool Execute();
    void ResetAll();
    // The arguments given to xdg-email for the compose window.
    QStringList ComposeArguments() const;
    // The account a mail leaves from: FromEmail's, else the default one.
    const TMailAccount *SendingAccount() const;
    // The address-book picker (from the window factory) over the mail
    // program's books, with Caption and EditFields recipient lines (1 To,
    // 2 CC, 3 BCC). On OK with at least one line, the chosen addresses are
    // added to the lists given (a null list is skipped) and the result is
    // true; Cancel leaves the lists as they were.
    bool GetAddressBook(QStringList *ToList, QStringList *CCList, const QString &Caption, int EditFields,
                        QStringList *BCCList = nullptr);
    // What went wrong in the last Execute (no password in it).
    QString LastError() const { return fLastError; }

private:
    bool SendSmtp(const TMailAccount &Account);

    QString fErrorMessage;
    std::vector<TMailAccount> fAccounts;
    int fComboIndex = -1;
    QComboBox *fComboAccounts = nullptr;
    QString fLastError;
};

// Mail can go out: xdg-email is installed or an account is known.
bool MAPIAvailable(const std::vector<TMailAccount> &Accounts);

} // namespace bvx
