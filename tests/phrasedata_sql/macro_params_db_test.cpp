// Literal macro parameters in the content rows of real phrase databases:
// written enciphered by the macro engine, read back; rows that older files
// wrote in plain text read as they are.

#include "phrasedata_sql/db_fixture.h"

#include "macros/macro_cipher.h"
#include "macros/macro_services.h"

using namespace bvx;
using namespace bvx::test;

namespace {

class MacroParamRows : public DBFixture {
protected:
    // A tree whose macro helpers are the macro engine's, as the program installs them.
    struct TEngineTree : TreeFixture {
        TEngineTree() { Services().macros = &MacroCoreServices(); }
    };
    TQozPhrase *Reloaded(TreeFixture &t, const QString &key)
    {
        SQLFile *g = NewFile(t, fDB);
        g->loading = true;
        g->LoadSQLChildren(false);
        g->loading = false;
        for (TCustomQozData *c = g->FirstChild(); c; c = c->NextData())
            if (c->GetIDStrNoReg() == key)
                return static_cast<TQozPhrase *>(c);
        return nullptr;
    }
    QString StoredPlain(const QString &key)
    {
        return One(QStringLiteral("SELECT plain FROM phrases WHERE id = :id"), {{QStringLiteral("id"), key}}).toString();
    }
};

TEST_P(MacroParamRows, LiteralParametersStoredEncipheredAndReadBack)
{
    const QString text = QStringLiteral("Dear {#Input -prompt Your name -default Smith}, {#Upper thanks}!");
    QString key;
    {
        TEngineTree t;
        key = Saved(t.Phrase(NewFile(t, fDB), QStringLiteral("p"), text))->GetIDStrNoReg();
    }
    const QString stored = StoredPlain(key);
    EXPECT_EQ(stored, EncryptMacroParams(text));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("Dear {#Input "))) << stored.toStdString();
    for (const char *secret : {"Your name", "Smith", "thanks"})
        EXPECT_FALSE(stored.contains(QLatin1String(secret))) << stored.toStdString();
    TEngineTree t;
    TQozPhrase *p = Reloaded(t, key);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPlainText(false), text);
}

TEST_P(MacroParamRows, PlainRowsOfOlderFilesReadAsTheyAre)
{
    const QString plain[] = {
        QStringLiteral("{#Input -prompt Your name}"),
        // Parameter text that is Base64 of whole blocks, but was never enciphered.
        QStringLiteral("{#Upper AAAAAAAAAAAAAAAAAAAAAA==} and {#Upper QUJDREVGR0hJSktMTU5PUA==}"),
        QStringLiteral("no macro at all"),
    };
    for (const QString &text : plain) {
        SCOPED_TRACE(text.toStdString());
        QString key;
        {
            TEngineTree t;
            key = Saved(t.Phrase(NewFile(t, fDB), QStringLiteral("old"), QStringLiteral("x")))->GetIDStrNoReg();
        }
        Exec(QStringLiteral("UPDATE phrases SET plain = :p WHERE id = :id"),
             {{QStringLiteral("id"), key}, {QStringLiteral("p"), text}});
        TEngineTree t;
        TQozPhrase *p = Reloaded(t, key);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetPlainText(false), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, MacroParamRows, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

} // namespace
