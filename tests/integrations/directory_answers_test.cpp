// The directory service's answers read on their own: result pages with and
// without a filter, a user's value, the batch answer and the error text,
// for well-formed answers and for what a broken proxy or service sends.
#include "integrations/directory_queries.h"

#include "macros/qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

TEST(DirectoryAnswers, AResultPageGivesItsNamesAndTheNextPage)
{
    struct TCase {
        const char *Name;
        QByteArray Body;
        QString Res, FilterProperty, FilterValue;
        bool Ok;
        QStringList List;
        QString Next;
    };
    const QByteArray groups =
        R"({"value":[{"displayName":"Sales, North","securityEnabled":true},)"
        R"({"displayName":"Ops","securityEnabled":false},{"displayName":"Staff"},7,)"
        R"({"displayName":"","securityEnabled":true}],"@odata.nextLink":"https://g/next"})";
    const TCase cases[] = {
        {"names of every entry", groups, QString(), QString(), QString(), true,
         {u"Sales, North"_qs, u"Ops"_qs, u"Staff"_qs}, u"https://g/next"_qs},
        {"security groups alone", groups, QString(), u"securityEnabled"_qs, u"true"_qs, true,
         {u"Sales, North"_qs}, u"https://g/next"_qs},
        {"another property", R"({"value":[{"userPrincipalName":"a@x","id":1},{"userPrincipalName":null}]})",
         u"userPrincipalName"_qs, QString(), QString(), true, {u"a@x"_qs}, QString()},
        {"numbers as their text", R"({"value":[{"displayName":17}],"@odata.nextLink":42})", QString(),
         QString(), QString(), true, {u"17"_qs}, u"42"_qs},
        {"no list", R"({"value":{"displayName":"x"}})", QString(), QString(), QString(), true, {}, QString()},
        {"a list, not a page", R"([{"displayName":"x"}])", QString(), QString(), QString(), false, {}, QString()},
        {"a proxy's page", "<html>502</html>", QString(), QString(), QString(), false, {}, QString()},
        {"cut short", R"({"value":[{"displayName":"x"})", QString(), QString(), QString(), false, {}, QString()},
    };
    for (const TCase &c : cases) {
        QString next = u"kept"_qs;
        QStringList list;
        EXPECT_EQ(ReadDirectoryPage(ParseDirectoryAnswer(c.Body), next, c.Res, c.FilterProperty,
                                    c.FilterValue, list),
                  c.Ok)
            << c.Name;
        EXPECT_EQ(list, c.List) << c.Name;
        EXPECT_EQ(next, c.Next) << c.Name;
    }
}

TEST(DirectoryAnswers, AUserValueIsTheMemberAfterTheEntitysOwn)
{
    const std::pair<QByteArray, QString> cases[] = {
        {R"({"@odata.context":"x","department":"Research"})", u"Research"_qs},
        {R"({"@odata.context":"x","businessPhones":["+49 1","+49 2"]})", u"+49 1"_qs},
        {R"({"@odata.context":"x","businessPhones":[]})", QString()},
        {R"({"@odata.context":"x","officeLocation":null})", QString()},
        {R"({"@odata.context":"x","age":{"years":3}})", uR"({"years":3})"_qs},
        {R"({"@odata.context":"x"})", QString()},
        {R"(["a","b"])", QString()},
        {"not json", QString()},
    };
    for (const auto &[body, value] : cases)
        EXPECT_EQ(ReadDirectoryUserValue(body), value) << body.toStdString();
}

TEST(DirectoryAnswers, ABatchAnswerGivesEachBodyWithItsContext)
{
    const QByteArray batch =
        R"({"responses":[{"id":"1","body":{"@odata.context":"x/$metadata#users/$entity","id":"u1"}},)"
        R"({"id":"2"},7,{"id":"3","body":"iVBORw0KGgo="},{"id":"4","body":{"error":{"code":"x"}}}]})";
    const auto answers = ReadDirectoryBatch(batch);
    ASSERT_TRUE(answers.has_value());
    ASSERT_EQ(answers->size(), 3u);
    EXPECT_EQ((*answers)[0].first, u"x/$metadata#users/$entity"_qs);
    EXPECT_EQ(JsonText((*answers)[0].second.at("id")), u"u1"_qs);
    EXPECT_EQ((*answers)[1].first, QString());
    EXPECT_EQ(JsonText((*answers)[1].second), u"iVBORw0KGgo="_qs);
    EXPECT_EQ((*answers)[2].first, QString());
    // What is no batch answer gives none (and no callback runs).
    for (const QByteArray &other : {QByteArray(R"({"responses":{}})"), QByteArray("[]"),
                                    QByteArray("<html>"), QByteArray(R"({"value":[]})")})
        EXPECT_FALSE(ReadDirectoryBatch(other).has_value()) << other.toStdString();
    EXPECT_TRUE(ReadDirectoryBatch(R"({"responses":[]})")->empty());
}

TEST(DirectoryAnswers, TheErrorTextNamesTheStatusAndTheServicesCode)
{
    const std::pair<QByteArray, QString> cases[] = {
        {R"({"error":{"code":"InvalidAuthenticationToken","message":"expired"}})",
         u"HTTP 401 InvalidAuthenticationToken"_qs},
        {R"({"error":{"code":7}})", u"HTTP 401 7"_qs},
        {R"({"error":"text"})", u"HTTP 401"_qs},
        {"<html>", u"HTTP 401"_qs},
        {"{\"error\":{\"code\":\"" + QByteArray(300, 'c') + "\"}}", u"HTTP 401 "_qs + QString(100, u'c')},
    };
    for (const auto &[body, text] : cases)
        EXPECT_EQ(DirectoryErrorText(401, body), text) << body.left(60).toStdString();
}

} // namespace
