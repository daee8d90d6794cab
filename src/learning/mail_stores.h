#pragma once
// The mail stores the learning dialog reads sent mail from: the accounts of
// the mail program's profiles (profiles.ini under ~/.thunderbird), each with
// its "Sent" folder, an mbox file. A store is named "<profile> – <account
// folder>".

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace bvx {

struct TMailStore {
    QString DisplayName;
    QString SentFolder; // the mbox file
};

// The stores of every profile under Home (the user's home folder when empty),
// the default profile's first.
QList<TMailStore> ListMailStores(const QString &Home = QString());
// A profile with an account exists.
bool MailStoresAvailable(const QString &Home = QString());

struct TSentMail {
    QDateTime Created; // from the Date header; invalid when missing
    QString Body;      // text/plain decoded; an HTML-only mail reduced to text
};

// Messages larger than this are skipped unread.
constexpr qint64 kMaxMailSize = 10 * 1024 * 1024;

// Calls Each for every readable message of the mbox file in order; a broken
// or too large message skips only itself. Each returns false to stop. The
// number of messages in the file (read or not), or -1 when it cannot be opened.
int ReadSentMails(const QString &Mbox, const std::function<bool(const TSentMail &)> &Each);
// The number of messages of an mbox file (for the confirmation of large folders).
int CountSentMails(const QString &Mbox);

// HTML reduced to its text: tags, scripts and styles out, entities decoded,
// block ends as line breaks.
QString HtmlToPlainText(const QString &Html);

} // namespace bvx
