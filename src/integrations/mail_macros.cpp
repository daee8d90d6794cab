#include "integrations/mail_macros.h"

#include "foundation/logger.h"
#include "foundation/system_files.h"
#include "foundation/text_splitting.h"
#include "integrations/mapi_services.h"
#include "integrations/quick_mail.h"
#include "macros/desktop_ports.h"
#include "macros/launch_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_table.h"
#include "macros/wait_macros.h"
#include "platform/desktop/launcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <exception>
#include <future>

namespace bvx
{

namespace
{
constexpr int kMailRow = 6;

// The parts of Text between Delims in their written order; empty parts dropped.
QStringList SplitInOrder(const QString &Text, QStringView Delims)
{
    TSplitResult parts;
    SplitByCharsFromEnd(Text, parts, Delims, false);
    QStringList inOrder;
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        inOrder << parts[i];
    return inOrder;
}

// Told on the main thread, where the main window shows it.
void TellMailFailed(const QString &Text)
{
    Log.Add(Text);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [Text] {
            if (MailMacroPorts().MailFailed)
                MailMacroPorts().MailFailed(Text);
        },
        Qt::QueuedConnection);
}

bool Fail(int Error, const QString &Detail = QString())
{
    MacroError = Error;
    MacroErrorDetail = Detail;
    return false;
}

// Through the mail program's outbox: sent over SMTP, a copy kept in Sent.
bool SendThroughOutbox(const QString &To, const QString &CC, const QString &BCC,
                       const QString &Subject, const QString &Body, bool Html,
                       const QStringList &Files)
{
    TMapiConnection session;
    TOutbox outbox(session);
    std::unique_ptr<TMapiMailItem> item = outbox.NewMailItem();
    const auto recipients = [](QString Text) {
        return SplitInOrder(Text.replace(u',', u';'), u";");
    };
    item->SetRecipients(mrrTo, recipients(To));
    item->SetRecipients(mrrCc, recipients(CC));
    item->SetRecipients(mrrBcc, recipients(BCC));
    item->SetSubject(Subject);
    if (Html)
        item->SetHTMLBody(Body);
    else
        item->SetBody(Body);
    for (const QString &f : Files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            item->Attachments().Add(QFileInfo(f).fileName(), file);
    }
    if (!item->Submit(false)) {
        Log.Add(QStringLiteral("Mail not sent: ") + item->LastError());
        return false;
    }
    if (!item->LastError().isEmpty())
        Log.Add(item->LastError());
    return true;
}

// The mail program's route is there when one of the user's accounts can send.
bool MailProgramAvailable()
{
    return !UserMailAccounts().empty();
}

// Hands a link to the desktop's opener; true when it started.
bool OpenLink(const QString &Link)
{
    std::shared_ptr<TLaunchedChild> child;
    const int err = SpawnProgram(DesktopOpener(), {Link}, QString(), child);
    if (err != 0)
        return Fail(kMacroErrLaunch, DesktopOpener());
    return true;
}

} // namespace

TMAPIThread::TMAPIThread(const QString &FromMail, const QString &ToMail, const QString &ToCC,
                         const QString &ToBCC, const QString &Subject, const QString &Body,
                         const QString &Attach, bool SendNow, bool FreeOnTerminate)
    : fFromMail(FromMail), fToMail(ToMail), fToCC(ToCC), fToBCC(ToBCC), fSubject(Subject),
      fBody(Body), fAttach(Attach), fShowDialog(!SendNow)
{
    if (FreeOnTerminate)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

bool TMAPIThread::SendOnce(QString &Error) const
{
    TAFQuickMail mailer;
    mailer.FromEmail = fFromMail;
    mailer.ToEmail = SplitInOrder(fToMail, u",;");
    mailer.ToCCEmail = SplitInOrder(fToCC, u",;");
    mailer.ToBCCEmail = SplitInOrder(fToBCC, u",;");
    for (const QString &f : SplitInOrder(fAttach, u"|"))
        if (QFileInfo(f).isFile())
            mailer.FileNames << f;
    mailer.Subject = fSubject;
    if (!fBody.isEmpty())
        mailer.TextToSend = fBody.split(u'\n');
    for (QString &line : mailer.TextToSend)
        if (line.endsWith(u'\r'))
            line.chop(1);
    mailer.ShowDialog = fShowDialog;
    const bool ok = mailer.Execute();
    if (!ok)
        Error = mailer.ErrorMessage() + QStringLiteral(": ") + mailer.LastError();
    return ok;
}

void TMAPIThread::run()
{
    QString error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!SendOnce(error))
                TellMailFailed(error);
            return;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    Log.Add(QStringLiteral("Mail not prepared: ") + error);
}

TMailMacroPorts &MailMacroPorts()
{
    static TMailMacroPorts p;
    return p;
}

QString EncodeMailUrlText(const QString &Text, bool KeepAmpersand)
{
    QString r;
    r.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        switch (c.unicode()) {
        case u'%':
            r += QLatin1String("%25");
            break;
        case u' ':
            r += QLatin1String("%20");
            break;
        case u'\r':
            r += QLatin1String("%0D");
            if (i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
            break;
        case u'\n':
            r += QLatin1String("%0A");
            break;
        case u'"':
            r += QLatin1String("%22");
            break;
        case u'|':
            r += QLatin1String("%7C");
            break;
        case u'&':
            if (KeepAmpersand)
                r += c;
            else
                r += QLatin1String("%26");
            break;
        default:
            r += c;
        }
    }
    return r;
}

QString MailToLink(const QString &To, const QString &CC, const QString &BCC, const QString &Subject,
                   const QString &Body)
{
    QString link = QStringLiteral("mailto:") + To;
    bool first = true;
    const std::pair<const char *, const QString *> keys[] = {
        {"cc=", &CC}, {"bcc=", &BCC}, {"subject=", &Subject}, {"body=", &Body}};
    for (const auto &[key, value] : keys) {
        if (value->isEmpty())
            continue;
        link += (first ? u'?' : u'&') + QLatin1String(key) + EncodeMailUrlText(*value, false);
        first = false;
    }
    return link;
}

QString WebMailLink(const QString &Base, const QString &To, const QString &CC, const QString &BCC,
                    const QString &Subject, const QString &Body)
{
    // Each value is encoded on its own, "&" included, so that an "&" in a
    // subject cannot start a query key of its own.
    const auto v = [](const QString &T) { return EncodeMailUrlText(T, false); };
    return Base + QStringLiteral("?view=cm&ui=1&tf=0&to=%1&su=%2&body=%3&cc=%4&bcc=%5&fs=1")
                      .arg(v(To), v(Subject), v(Body), v(CC), v(BCC));
}

bool HandleMailMacro(const QString &Params)
{
    if (Params.trimmed().isEmpty())
        return Fail(kMacroErrEmptyParam);
    MacroError = kMacroErrUnknown;
    const TMacroOptions o =
        ScanMacroOptions(u' ' + Params + u' ',
                         {u" -to "_qs, u" -cc "_qs, u" -bcc "_qs, u" -subject "_qs, u" -body "_qs,
                          u" -attach "_qs, u" -from "_qs, u" -html"_qs, u" -send"_qs});
    const auto value = [&o](const char16_t *Name) {
        return o.Value(QString::fromUtf16(Name)).trimmed();
    };
    const QString to = value(u" -to "), cc = value(u" -cc "), bcc = value(u" -bcc "),
                  subject = value(u" -subject "), body = value(u" -body "),
                  from = value(u" -from "), attach = ExpandEnvVars(value(u" -attach "));
    const bool html = o.Has(u" -html"_qs), send = o.Has(u" -send"_qs);
    const QStringList files = SplitInOrder(attach, u"|");
    for (const QString &f : files)
        if (!QFileInfo::exists(f))
            return Fail(kMacroErrFileNotFound, f);
    const TMailMacroPorts &ports = MailMacroPorts();
    if (ports.UpdateStatsChars)
        ports.UpdateStatsChars(int(to.size() + subject.size() + body.size()));
    // A mail that leaves at once from a shared phrase file is asked about.
    if (send && !ConfirmOutsideAction(u"mail"_qs, to))
        return Fail(kMacroErrCancelled);
    const int mode = ports.MailMode ? ports.MailMode() : 1;

    if ((mode == 2 || html) && MailProgramAvailable()) {
        if (!send) {
            // The mail program's compose window shows the mail to the user.
            new TMAPIThread(from, to, cc, bcc, subject, body, attach, false);
            MacroError = 0;
            return true;
        }
        // Sent on a worker while the program stays responsive: the servers
        // may take their time to answer.
        const std::shared_future<bool> task =
            std::async(std::launch::async, [=] {
                try {
                    return SendThroughOutbox(to, cc, bcc, subject, body, html, files);
                } catch (const Error &e) {
                    Log.Add(QStringLiteral("Mail not sent: ") + e.Message());
                    return false;
                }
            }).share();
        while (task.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            MacroClock().Pause(20);
        if (!task.get())
            return false;
        MacroError = 0;
        return true;
    }
    switch (mode) {
    case 1: {
        const TMacroDesktopPorts &desk = MacroDesktopPorts();
        if (desk.OnModalBegin)
            desk.OnModalBegin();
        new TMAPIThread(from, to, cc, bcc, subject, body, attach, send);
        if (desk.OnModalEnd)
            desk.OnModalEnd();
        MacroError = 0;
        return true;
    }
    case 3: {
        const QString base = ports.WebMailURL ? ports.WebMailURL() : QString();
        if (base.isEmpty()) {
            Log.Add(QStringLiteral("mail: no web mail address is set"));
            return false;
        }
        if (!OpenLink(WebMailLink(base, to, cc, bcc, subject, body)))
            return false;
        MacroError = 0;
        return true;
    }
    case 0:
        if (!OpenLink(MailToLink(to, cc, bcc, subject, body)))
            return false;
        MacroError = 0;
        return true;
    default:
        if (mode == 2)
            Log.Add(QStringLiteral("mail: no mail account to send from"));
        return false;
    }
}

void InstallMailMacros()
{
    SetMacroProc(kMailRow, HandleMailMacro);
}

} // namespace bvx
