#include "foundation/errors.h"

#include <gtest/gtest.h>

namespace bvx {

TEST(Errors, CarryTheirMessageAndShareOneBase)
{
    try {
        throw EQozPassError(QStringLiteral("Wrong password: äö"));
    } catch (const Error &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Wrong password: äö"));
        EXPECT_STREQ(e.what(), "Wrong password: äö");
    }
    EXPECT_THROW(throw EQozSQLCreateNeeded(QStringLiteral("x")), Error);
}

} // namespace bvx
