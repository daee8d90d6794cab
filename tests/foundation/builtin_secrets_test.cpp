#include "foundation/builtin_secrets.h"
#include "foundation/errors.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(BuiltinSecrets, DefaultsHaveTheirForms)
{
    ResetBuiltinSecrets();
    EXPECT_EQ(GetBuiltinKey().size(), 18);
    EXPECT_EQ(GetSQLAdminPassword().size(), 12);
    EXPECT_EQ(GetSQLClientPassword().size(), 12);
    EXPECT_EQ(GetSQLiteCheckKey().size(), 18);
    EXPECT_EQ(GetCodecKey().size(), 16);
    EXPECT_EQ(GetCodecIV().size(), 16);
    EXPECT_EQ(GetMacroKey().size(), 16);
    // The defaults pass their own validation.
    EXPECT_NO_THROW(SetBuiltinSecrets(DefaultBuiltinSecrets()));
}

TEST(BuiltinSecrets, SettingsReplaceDefaultsAndBadFormsAreRejected)
{
    TBuiltinSecrets s = DefaultBuiltinSecrets();
    s.CodecKey = QStringLiteral("00112233445566ff");
    SetBuiltinSecrets(s);
    EXPECT_EQ(GetCodecKey(), QStringLiteral("00112233445566ff"));

    struct Case {
        const char *what;
        void (*change)(TBuiltinSecrets &);
    };
    const Case cases[] = {
        {"short built-in key", [](TBuiltinSecrets &x) { x.BuiltinKey.chop(1); }},
        {"long admin password", [](TBuiltinSecrets &x) { x.SQLAdminPassword += u'x'; }},
        {"blank in client password", [](TBuiltinSecrets &x) { x.SQLClientPassword[3] = u' '; }},
        {"upper-case hex codec key", [](TBuiltinSecrets &x) { x.CodecKey[0] = u'A'; }},
        {"letter in IV", [](TBuiltinSecrets &x) { x.CodecIV[5] = u'a'; }},
        {"non-hex macro key", [](TBuiltinSecrets &x) { x.MacroKey[2] = u'g'; }},
        {"empty check key", [](TBuiltinSecrets &x) { x.SQLiteCheckKey.clear(); }},
    };
    for (const Case &c : cases) {
        TBuiltinSecrets bad = s;
        c.change(bad);
        EXPECT_THROW(SetBuiltinSecrets(bad), EArgumentError) << c.what;
        EXPECT_EQ(GetCodecKey(), QStringLiteral("00112233445566ff")) << c.what;
    }
    ResetBuiltinSecrets();
    EXPECT_EQ(GetCodecKey(), DefaultBuiltinSecrets().CodecKey);
}

TEST(BuiltinSecrets, DatabasePasswordInUse)
{
    SetDatabasePasswordInUse(QStringLiteral("pw1"));
    EXPECT_EQ(GetDatabasePasswordInUse(), QStringLiteral("pw1"));
    SetDatabasePasswordInUse(QStringLiteral("pw2"));
    EXPECT_EQ(GetDatabasePasswordInUse(), QStringLiteral("pw2"));
    ClearDatabasePasswordInUse();
    EXPECT_TRUE(GetDatabasePasswordInUse().isEmpty());
}
