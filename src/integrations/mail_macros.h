#pragma once
// The mail macro ("mail", also "email"): a new mail written through the
// user's mail method. 0 a mailto: link for the desktop's mail handler; 1 the
// quick mailer (the compose window, or sent at once with -send) on a thread
// of its own; 2 the mail program's route: with -send a new item of the
// outbox (sent over SMTP, a copy kept in Sent), else its compose window; 3 a
// web mail service's compose page in the browser.

#include <QString>
#include <QThread>

#include <functional>

namespace bvx
{

// A mail prepared once on its own thread, so that a compose window the
// mail program keeps open never holds up the expansion. Address fields may
// hold several addresses separated by "," or ";", Attach several files
// separated by "|". The thread starts at once.
class TMAPIThread : public QThread
{
public:
    TMAPIThread(const QString &FromMail, const QString &ToMail, const QString &ToCC,
                const QString &ToBCC, const QString &Subject, const QString &Body,
                const QString &Attach, bool SendNow, bool FreeOnTerminate = true);

    // One attempt: a mailer filled from the fields and executed. False when
    // the mail did not go out; Error tells why.
    bool SendOnce(QString &Error) const;

protected:
    // Sends; a first attempt that throws is tried once more.
    void run() override;

private:
    const QString fFromMail, fToMail, fToCC, fToBCC, fSubject, fBody, fAttach;
    const bool fShowDialog;
};

// What the mail macro reaches in the main window; filled at start-up. An
// empty member: the setting's default.
struct TMailMacroPorts {
    std::function<int()> MailMode;       // 0 link, 1 quick mailer, 2 mail program, 3 web mail
    std::function<QString()> WebMailURL; // the web mail service's compose page
    std::function<void(int Count)> UpdateStatsChars;
    // A mail that did not go out, told on the main thread.
    std::function<void(const QString &Text)> MailFailed;
};
TMailMacroPorts &MailMacroPorts();

// "%" "%25", blank "%20", CR LF and CR "%0D", LF "%0A", '"' "%22", "|"
// "%7C" and, unless KeepAmpersand, "&" "%26".
QString EncodeMailUrlText(const QString &Text, bool KeepAmpersand);

// The mailto: link of a mail (mode 0).
QString MailToLink(const QString &To, const QString &CC, const QString &BCC, const QString &Subject,
                   const QString &Body);
// The web mail compose address of a mail (mode 3) on the service at Base.
QString WebMailLink(const QString &Base, const QString &To, const QString &CC, const QString &BCC,
                    const QString &Subject, const QString &Body);

bool HandleMailMacro(const QString &Params);

// Installs the mail macro's handler.
void InstallMailMacros();

} // namespace bvx
