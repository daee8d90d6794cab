// The directory service's answers: result pages (with and without a
// filter), a user's value, the batch answer of the user data with each of
// its bodies read as the signed-in user, a group page and a photo, and the
// error body of a refused request.
#include "fuzz_target.h"

#include "integrations/directory_queries.h"

#include <cstdlib>

using namespace bvx;

namespace
{

void ReadPages(const nlohmann::ordered_json &Page)
{
    for (const auto &[res, filter, value] :
         {std::tuple{QString(), QString(), QString()},
          std::tuple{QStringLiteral("userPrincipalName"), QString(), QString()},
          std::tuple{QStringLiteral("displayName"), QStringLiteral("securityEnabled"),
                     QStringLiteral("true")},
          std::tuple{QStringLiteral("mail"), QStringLiteral("department"), QStringLiteral("*a?")}}) {
        QString next = QStringLiteral("kept");
        QStringList list;
        const bool ok = ReadDirectoryPage(Page, next, res, filter, value, list);
        // The next page's address is always replaced; no empty names are listed.
        if ((!ok && (!next.isEmpty() || !list.isEmpty())) || list.contains(QString()))
            std::abort();
        (void)JoinGroupNames(list);
    }
}

} // namespace

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    ReadPages(ParseDirectoryAnswer(bytes));
    (void)ReadDirectoryUserValue(bytes);
    (void)DirectoryErrorText(400, bytes);
    if (const auto answers = ReadDirectoryBatch(bytes)) {
        for (const auto &[context, body] : *answers) {
            (void)context.contains(QLatin1String("$metadata#users"));
            if (body.is_object())
                for (const char *member : {"id", "userPrincipalName", "displayName"})
                    if (body.contains(member))
                        (void)JsonText(body.at(member));
            ReadPages(body);
            if (body.is_string())
                (void)QByteArray::fromBase64(JsonText(body).toLatin1());
        }
    }
    return 0;
}
