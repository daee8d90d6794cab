// GLib's headers come before Qt's (they use "signals" as a name).
#include <glib.h>
#include <gmime/gmime.h>

#include "foundation/gmime_objects.h"

#include "learning/mail_stores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace bvx {

namespace {

struct TBodyState {
    QString Plain;
    QString Html;
};

void ReadPart(GMimeObject *, GMimeObject *Part, gpointer User)
{
    auto *st = static_cast<TBodyState *>(User);
    if (!GMIME_IS_TEXT_PART(Part))
        return;
    if (g_mime_part_is_attachment(GMIME_PART(Part)))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(Part);
    const bool plain = g_mime_content_type_is_type(type, "text", "plain");
    const bool html = g_mime_content_type_is_type(type, "text", "html");
    if ((plain && !st->Plain.isEmpty()) || (html && !st->Html.isEmpty()) || (!plain && !html))
        return;
    char *t = g_mime_text_part_get_text(GMIME_TEXT_PART(Part));
    (plain ? st->Plain : st->Html) = t ? QString::fromUtf8(t) : QString();
    g_free(t);
}

bool ParseMail(const QByteArray &Bytes, TSentMail &Mail)
{
    InitGMime();
    TGRef<GMimeStream> in(g_mime_stream_mem_new_with_buffer(Bytes.constData(), size_t(Bytes.size())));
    TGRef<GMimeParser> parser(g_mime_parser_new_with_stream(in.get()));
    TGRef<GMimeMessage> msg(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!msg.get() || !g_mime_message_get_mime_part(msg.get()))
        return false;
    // A message without a single header line is no mail.
    GMimeHeaderList *headers = g_mime_object_get_header_list(GMIME_OBJECT(msg.get()));
    if (!headers || g_mime_header_list_get_count(headers) == 0)
        return false;
    Mail.Created = QDateTime();
    if (GDateTime *date = g_mime_message_get_date(msg.get()))
        Mail.Created = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    TBodyState st;
    g_mime_message_foreach(msg.get(), ReadPart, &st);
    if (GMIME_IS_TEXT_PART(g_mime_message_get_mime_part(msg.get())))
        ReadPart(nullptr, g_mime_message_get_mime_part(msg.get()), &st);
    Mail.Body = !st.Plain.isEmpty() ? st.Plain : HtmlToPlainText(st.Html);
    return true;
}

// Each message of an mbox: its lines from one "From " separator line to the
// next (a separator follows an empty line or starts the file).
int ScanMbox(const QString &Mbox, const std::function<bool(const QByteArray *Message)> &Each)
{
    QFile f(Mbox);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    QByteArray current;
    bool inMessage = false, tooLarge = false, prevEmpty = true, stop = false;
    auto finish = [&] {
        if (!inMessage)
            return;
        ++count;
        if (!stop && !Each(tooLarge ? nullptr : &current))
            stop = true;
        current.clear();
        tooLarge = false;
    };
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        if (prevEmpty && line.startsWith("From ")) {
            finish();
            inMessage = true;
            prevEmpty = false;
            continue;
        }
        prevEmpty = line == "\n" || line == "\r\n";
        if (!inMessage || tooLarge)
            continue;
        // Lines quoted as ">From " in the folder are the message's "From ".
        if (line.startsWith(">From "))
            line.remove(0, 1);
        if (current.size() + line.size() > kMaxMailSize) {
            tooLarge = true;
            current.clear();
            continue;
        }
        current += line;
    }
    finish();
    return count;
}

} // namespace

QString HtmlToPlainText(const QString &Html)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression blocks(QStringLiteral("<\\s*(br|/p|/div|/li|/tr|/h[1-6])[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString s = Html;
    s.remove(hidden);
    s.replace(blocks, QStringLiteral("\r\n"));
    s.remove(tags);
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

QList<TMailStore> ListMailStores(const QString &Home)
{
    const QString base = (Home.isEmpty() ? QDir::homePath() : Home) + QStringLiteral("/.thunderbird/");
    QList<TMailStore> stores, others;
    QSettings ini(base + QStringLiteral("profiles.ini"), QSettings::IniFormat);
    for (const QString &group : ini.childGroups()) {
        if (!group.startsWith(QLatin1String("Profile")))
            continue;
        ini.beginGroup(group);
        const QString name = ini.value(QStringLiteral("Name")).toString();
        const QString path = ini.value(QStringLiteral("Path")).toString();
        const bool relative = ini.value(QStringLiteral("IsRelative"), 1).toInt() == 1;
        const bool isDefault = ini.value(QStringLiteral("Default")).toInt() == 1;
        ini.endGroup();
        if (path.isEmpty())
            continue;
        const QString profile = relative ? base + path : path;
        QList<TMailStore> found;
        for (const char *kind : {"Mail", "ImapMail"}) {
            QDir dir(profile + u'/' + QLatin1String(kind));
            for (const QString &account : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                const QString sent = dir.filePath(account + QStringLiteral("/Sent"));
                if (QFileInfo(sent).isFile())
                    found << TMailStore{(name.isEmpty() ? path : name) + QStringLiteral(" \u2013 ") + account, sent};
            }
        }
        (isDefault ? stores : others) << found;
    }
    return stores + others;
}

bool MailStoresAvailable(const QString &Home) { return !ListMailStores(Home).isEmpty(); }

int ReadSentMails(const QString &Mbox, const std::function<bool(const TSentMail &)> &Each)
{
    return ScanMbox(Mbox, [&Each](const QByteArray *Message) {
        if (!Message)
            return true;
        TSentMail m;
        if (!ParseMail(*Message, m))
            return true;
        return Each(m);
    });
}

int CountSentMails(const QString &Mbox)
{
    return ScanMbox(Mbox, [](const QByteArray *) { return true; });
}

} // namespace bvx
