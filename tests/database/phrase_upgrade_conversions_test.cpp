// Pure pieces of the move to GUID node keys, and the upgrade chain on MS SQL
// through the statements it sends.

#include "database/phrase_upgrade_conversions.h"

#include "database/any_db_data.h"
#include "database/db_backend.h"
#include "foundation/builtin_secrets.h"

#include "foundation/ciphers.h"
#include "foundation/macro_crypt.h"
#include "foundation/text_encoding.h"
#include "support/recording_backend.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace {

// Checks the phrase upgrade in two ways. The conversion functions are called directly and their
// results compared with expected text and bytes that each test builds by hand, through small
// helpers that write numbers and strings in the stream's layout. The MSSQLChain fixture instead
// opens a TAnyDBData on a recording client, answers the chain's two reads from its own fields, and
// lets ProcVersionChangesPhrases run. Those tests then judge the recorded statements, their
// parameters and their order, so the old version and text must be set before the chain is started.
const QString kOldFile = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString kNew = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

TEST(NodeReferences, RewriteTable)
{
    // Only 123 and 7 have a new key here, so numbers such as 124 and -7 stand for references that
    // cannot be resolved.
    const TNodeKeyMap map{{123, kNew}, {7, QStringLiteral("G7")}};
    struct Case {
        QString in, out;
        bool found;
    };
    // A reference is the old file key, a bar and a number, and it is replaced as a whole by the
    // new key. Something must follow the number: "|123}" and "|123 " are rewritten, while "|123"
    // at the very end of the text stays as it is. Unknown, negative and non-numeric ids also leave
    // the text unchanged.
    const Case cases[] = {
        {QStringLiteral("{#link %1|123}").arg(kOldFile), QStringLiteral("{#link %1}").arg(kNew), true},
        {QStringLiteral("a %1|123 b").arg(kOldFile), QStringLiteral("a %1 b").arg(kNew), true},
        {QStringLiteral("%1|123").arg(kOldFile), QStringLiteral("%1|123").arg(kOldFile), false},
        {QStringLiteral("%1|124}").arg(kOldFile), QStringLiteral("%1|124}").arg(kOldFile), false},
        {QStringLiteral("%1|-7}").arg(kOldFile), QStringLiteral("%1|-7}").arg(kOldFile), false},
        {QStringLiteral("%1|x}").arg(kOldFile), QStringLiteral("%1|x}").arg(kOldFile), false},
        {QStringLiteral("%1|7} and %1|123 end").arg(kOldFile), QStringLiteral("G7} and %1 end").arg(kNew), true},
        {QStringLiteral("no refs {#x}"), QStringLiteral("no refs {#x}"), false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected answer, so a call that never writes the flag
        // fails in both directions.
        bool found = !c.found;
        EXPECT_EQ(RewriteNodeReferences(c.in, kOldFile, map, &found), c.out) << c.in.toStdString();
        EXPECT_EQ(found, c.found) << c.in.toStdString();
    }
}

// Four bytes, lowest first: 0x441 becomes 41 04 00 00. The cast to quint32 makes the shifts work
// on the plain bit pattern for negative values too.
QByteArray Int(qint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xff);
    return b;
}

// A length followed by UTF-16 text, lowest byte first. The length counts bytes, not characters:
// "ab" gives 4 and then 61 00 62 00, and an empty string is just four zero bytes. Adding a zero
// after each char is right for ASCII input only.
QByteArray Text(const char *s)
{
    QByteArray b = Int(qint32(qstrlen(s) * 2));
    for (const char *p = s; *p; ++p)
        b.append(*p).append('\0');
    return b;
}

TEST(TriggerStreamV3, HotkeyAndTwoAutotextsEqualTheByteTable)
{
    TOldTriggerFields f;
    f.Hotkey = 0x441;
    f.AutoPaste = true;
    // The bar separates two autotexts, so the stream must hold one record for "ab" and one for
    // "cd", both with the same options.
    f.Autotext = QStringLiteral("ab|cd");
    f.Replace = true;
    f.CaseSensitive = true;
    f.LeftMode = 10;
    f.LeftChars = QStringLiteral("(");
    f.RightMode = 3;
    // With right mode 3 these characters must not reach the stream; the last string of each
    // expected record is empty. Left mode 10 does keep its "(".
    f.RightChars = QStringLiteral("ignored");
    QByteArray want;
    want.append(char(3));
    want += Int(10) + QByteArray(1, 1) + Int(0x441);
    for (const char *part : {"ab", "cd"}) {
        want += Int(7);
        // The explicit length is needed because the bytes contain a zero, at which a plain C
        // string would end.
        want += QByteArray("\x01\x01\x00\x01", 4);
        // The first two numbers are the left and right modes set above, 10 and 3.
        want += Int(10) + Int(3) + QByteArray(1, 0) + Int(0);
        want += Text(part) + Text("") + Text("(") + Text("");
    }
    // Compared as hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(BuildTriggerStreamV3(f).toHex().toStdString(), want.toHex().toStdString());
}

TEST(TriggerStreamV3, RegexAndDescriptionForms)
{
    TOldTriggerFields re;
    // With autotext type 1 the bar belongs to the expression, so "a|b" stays one record instead of
    // being split in two.
    re.Autotext = QStringLiteral("a|b");
    re.AutotextType = 1;
    re.Replace = true;
    QByteArray want;
    want.append(char(3));
    want += Int(9) + QByteArray("\x00\x01\x00", 3) + Text("a|b");
    EXPECT_EQ(BuildTriggerStreamV3(re), want);

    TOldTriggerFields desc;
    desc.RightMode = 12;
    desc.Desc = QStringLiteral("hi");
    QByteArray want2;
    want2.append(char(3));
    want2 += Int(7) + QByteArray(4, 0) + Int(0) + Int(12) + QByteArray(1, 0) + Int(0);
    // A description without autotext is written into both of the first two strings, where an
    // autotext record has its text and an empty string.
    want2 += Text("hi") + Text("hi") + Text("") + Text("");
    EXPECT_EQ(BuildTriggerStreamV3(desc), want2);

    TOldTriggerFields none;
    // With no trigger set, the stream is only its leading byte 3, not an empty array.
    EXPECT_EQ(BuildTriggerStreamV3(none), QByteArray(1, 3));
}

TEST(PhraseRowContent, PlainAndRichRows)
{
    const QString key = QStringLiteral("0123456789abcdefgh");
    // Builds a value the way old rows hold it: scrambled with the key first, then Base64. The
    // conversion has to undo both in reverse order.
    auto old = [&](const QString &s) { return QVariant(Base64EncodeStr(ScrambleStr(s, key))); };
    const TNodeKeyMap map{{5, kNew}};
    TOldPhraseContent plain;
    plain.Plain = old(QStringLiteral("see %1|5} {#sendkeys x}").arg(kOldFile));
    plain.Html = old(QStringLiteral("<b>x</b>"));
    const TNewPhraseContent p = ConvertPhraseContentRow(plain, key, kOldFile, map);
    // The reference is rewritten before the macro text is enciphered, so the expected value
    // enciphers the text that already holds the new key. The HTML given above is dropped, since
    // this row keeps the default view mode.
    EXPECT_EQ(p.Plain.toString(), EncryptMacroText(QStringLiteral("see %1} {#sendkeys x}").arg(kNew), false, false));
    EXPECT_TRUE(p.Rtf.isNull());
    EXPECT_TRUE(p.Html.isNull());
    EXPECT_TRUE(p.Rtf1.isNull());

    TOldPhraseContent rich;
    rich.ViewMode = 1;
    rich.Plain = old(QStringLiteral("p"));
    rich.Rtf = QByteArray("rvf\0", 4);
    rich.Html = old(QStringLiteral("<i>h</i>"));
    rich.Rtf1 = old(QStringLiteral("{\\rtf1 \\{#sendkeys y\\}}"));
    const TNewPhraseContent r = ConvertPhraseContentRow(rich, key, kOldFile, map);
    // The zero byte that ended the old document is cut off, four bytes becoming three.
    EXPECT_EQ(r.Rtf.toByteArray(), QByteArray("rvf"));
    // HTML is only decoded; unlike the plain text and the RTF copy it is not enciphered again.
    EXPECT_EQ(r.Html.toString(), QStringLiteral("<i>h</i>"));
    // The last argument is true for RTF, where the macro braces are escaped as \{ and \}; the
    // plain text above passes false.
    EXPECT_EQ(r.Rtf1.toString(), EncryptMacroText(QStringLiteral("{\\rtf1 \\{#sendkeys y\\}}"), false, true));

    // The program's own formatted document: references in its macro items are rewritten.
    const QByteArray doc = "{\\rtf1{\\*\\bvxdoc 1}{\\fonttbl{\\f0 Arial;}}\\pard {\\f0 see }{\\f0{\\*\\bvxtag [MACRO]117}\\{#insert -id " +
                           kOldFile.toLatin1() + "|5\\}}{\\bvxlb-221{\\*\\bvxcaption v}\\{#embed -id " +
                           kOldFile.toLatin1() + "|5 -variablename v\\}}}";
    rich.Rtf = doc;
    const QByteArray out = ConvertPhraseContentRow(rich, key, kOldFile, map).Rtf.toByteArray();
    EXPECT_FALSE(out.contains(kOldFile.toLatin1() + "|5")) << out.toStdString();
    // One new key for each of the two macro items, so neither is missed.
    EXPECT_EQ(out.count(kNew.toLatin1()), 2) << out.toStdString();
    EXPECT_TRUE(out.contains("[MACRO]117"));
    // Another installation's binary document goes over as it was.
    rich.Rtf = QByteArray("-8 1 3\r\n") + kOldFile.toLatin1() + "|5";
    EXPECT_EQ(ConvertPhraseContentRow(rich, key, kOldFile, map).Rtf.toByteArray(), rich.Rtf.toByteArray());
}

} // namespace

// ---- the chain on MS SQL, checked through the statements it sends ----

namespace {

class MSSQLChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads fVersion and fOldPlain when a statement arrives, not when it is set up,
        // so a test may fill them after SetUp. Statements other than these two reads get no
        // scripted answer.
        fLog->Answer = [this](const QString &sql, const std::vector<QVariant> &) -> std::optional<TDBResult> {
            if (sql.startsWith(QLatin1String("SELECT oid, version FROM options")))
                return OneRow({1, fVersion});
            if (sql.startsWith(QLatin1String("SELECT [id], [lid], [plain], [rtf1] FROM phrases")))
                return OneRow({QStringLiteral("N1"), 1, fOldPlain, QVariant()});
            return std::nullopt;
        };
        fDB.Database.Params().Add(QStringLiteral("DriverID"), QStringLiteral("MSSQL"));
        // The bracket in the name tests the quoting: inside [ ] it must be doubled, giving
        // [phr]]x].
        fDB.Database.Params().Add(QStringLiteral("Database"), QStringLiteral("phr]x"));
        fDB.Database.Open();
    }
    int IndexOf(const QString &start) const { return fLog->IndexOf(start); }
    // Needs at least one recorded statement, as back() on an empty list is undefined.
    const TRecorded &Last() const { return fLog->Statements.back(); }
    TRecordingClient fClient{dtMSSQL};
    // Shares the log of fClient and so has to be declared after it, because members are
    // initialised in order of declaration.
    std::shared_ptr<TRecording> fLog = fClient.Log;
    int fVersion = 0;
    QString fOldPlain;
    TAnyDBData fDB;
};

TEST_F(MSSQLChain, ReencipheringAtExactly16000086InSingleUserMode)
{
    fVersion = 16000086;
    const QString param = QStringLiteral("C:\\x.txt");
    // At this version the embed parameter is stored enciphered; the chain must write it back in
    // readable form.
    fOldPlain = QStringLiteral("{#embed %1}").arg(EncryptStr(param, GetMacroKey(), GetCodecIV()));
    fDB.ProcVersionChangesPhrases(PhraseDBVersionServer, true, dtMSSQL);
    EXPECT_EQ(fDB.DBVersion, PhraseDBVersionServer);
    ASSERT_GE(IndexOf(QStringLiteral("ALTER DATABASE [phr]]x] SET SINGLE_USER WITH ROLLBACK IMMEDIATE;")), 0);
    const int upd = IndexOf(QStringLiteral("UPDATE phrases SET plain = ?, rtf1 = ?"));
    // Has to be an ASSERT: a negative index would be cast to a huge size_t in the next lines.
    ASSERT_GE(upd, 0);
    EXPECT_EQ(fLog->Statements[size_t(upd)].Params[0].toString(), QStringLiteral("{#embed %1}").arg(param));
    EXPECT_TRUE(fLog->Statements[size_t(upd)].Params[1].isNull());
    EXPECT_GE(IndexOf(QStringLiteral("ALTER TABLE files ADD [hubchrowid] [int] DEFAULT 0")), 0);
    EXPECT_GE(IndexOf(QStringLiteral("ALTER TABLE data ADD [pastetarget] int DEFAULT 0")), 0);
    EXPECT_GE(IndexOf(QStringLiteral("ALTER TABLE levels ADD [abbr] nvarchar(16) NULL")), 0);
    EXPECT_GE(IndexOf(QStringLiteral("CREATE TRIGGER DATA_SETDATES_UPD ON [data] AFTER UPDATE AS")), 0);
    EXPECT_GE(IndexOf(QStringLiteral("UPDATE options SET version = ? WHERE oid = ?")), 0);
    // Single-user mode must end after all other work, so this is the last statement of the run.
    EXPECT_EQ(Last().Sql, QStringLiteral("ALTER DATABASE [phr]]x] SET MULTI_USER"));
}

TEST_F(MSSQLChain, FailedKeyConversionStopsWithoutVersionAndLeavesSingleUser)
{
    fVersion = 15000004;
    fDB.ProcVersionChangesPhrases(PhraseDBVersionServer, true, dtMSSQL);
    // The call returns without throwing, but DBVersion keeps the value that was read, and the
    // database still goes back to multi-user mode.
    EXPECT_EQ(fDB.DBVersion, 15000004);
    EXPECT_LT(IndexOf(QStringLiteral("UPDATE options SET version")), 0);
    EXPECT_EQ(Last().Sql, QStringLiteral("ALTER DATABASE [phr]]x] SET MULTI_USER"));
    // Newer than the client, or not allowed: nothing is sent after the read.
    for (const auto &[ver, canUpdate] : {std::pair{PhraseDBVersionServer + 1, true}, std::pair{15000004, false}}) {
        // Empties the log so that the count below covers this call alone.
        fLog->Statements.clear();
        fVersion = ver;
        EXPECT_ANY_THROW(fDB.ProcVersionChangesPhrases(PhraseDBVersionServer, canUpdate, dtMSSQL));
        EXPECT_EQ(fLog->Statements.size(), 1u);
    }
}

} // namespace
