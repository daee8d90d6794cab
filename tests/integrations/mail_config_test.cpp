#include "mail_config_file.h"

#include "foundation/errors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

const QByteArray kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<mailconfig>
  <languages>
    <lang id="de">
      <unofficial><phrases>
        <p><regex>true</regex><value>Hallo {firstname}</value></p>
        <p><regex>yes</regex><value>Servus</value></p>
        <p><regex>1</regex><value></value></p>
      </phrases></unofficial>
      <official><phrases>
        <p><value>Sehr geehrte Frau {lastname}</value><note>ignored</note></p>
      </phrases></official>
      <words>Herr
Frau
</words>
    </lang>
    <lang id="en-GB-oxendict"><official><phrases><x><value>Dear Ms {lastname}</value></x></phrases></official></lang>
    <lang><official><phrases><x><value>no id</value></x></phrases></official></lang>
    <other id="fr"><official><phrases><x><value>ignored</value></x></phrases></official></other>
  </languages>
  <exclusions>Sent from my phone
-- 
</exclusions>
  <firms>
    <f><regex>TRUE</regex><value>\b(GmbH|Ltd)\b</value></f>
    <f><regex>maybe</regex><value>&amp; Co</value></f>
    <f><regex>true</regex></f>
  </firms>
  <names>
    <female>zoë
Anna
Łucja
berta</female>
    <male>Bob
adam</male>
  </names>
</mailconfig>
)";

class MailConfigFile : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ClearMailConfig();
        SetMailConfigPassword(QString());
    }
    QString Path(const char *Name = "mailconfig.dat") const
    {
        return fDir.filePath(QLatin1String(Name));
    }
    QTemporaryDir fDir;
};

} // namespace

TEST_F(MailConfigFile, LoadsEveryList)
{
    ASSERT_TRUE(test::WriteMailConfigFile(Path(), kXml));
    LoadMailConfig(Path());
    const TMailConfigData &c = MailConfig();
    ASSERT_EQ(c.Salutations.size(), 4u);
    const struct {
        int Register;
        bool IsRegEx;
        const char *Language, *Value;
    } want[] = {{0, true, "de", "Hallo {firstname}"},
                {0, false, "de", "Servus"}, // "yes" is not a Boolean
                {1, false, "de", "Sehr geehrte Frau {lastname}"},
                {1, false, "en-GB-ox", "Dear Ms {lastname}"}}; // the id cut to 8
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.Salutations[i].Register, want[i].Register) << i;
        EXPECT_EQ(c.Salutations[i].IsRegEx, want[i].IsRegEx) << i;
        EXPECT_EQ(c.Salutations[i].Language, QString::fromUtf8(want[i].Language)) << i;
        EXPECT_EQ(c.Salutations[i].Value, QString::fromUtf8(want[i].Value)) << i;
    }
    ASSERT_EQ(c.LangWords.size(), 1u);
    EXPECT_EQ(c.LangWords[0].Language, "de");
    EXPECT_EQ(c.LangWords[0].List, QStringList({"Herr", "Frau"}));
    EXPECT_EQ(c.Exclusions, QStringList({"Sent from my phone", "-- "}));
    ASSERT_EQ(c.Companies.size(), 2u);
    EXPECT_TRUE(c.Companies[0].IsRegEx);
    EXPECT_EQ(c.Companies[0].Value, "\\b(GmbH|Ltd)\\b");
    EXPECT_FALSE(c.Companies[1].IsRegEx);
    EXPECT_EQ(c.Companies[1].Value, "& Co");
    // Sorted without case; the names keep their letters.
    EXPECT_EQ(c.FemaleNames, QStringList({"Anna", "berta", "zoë", "Łucja"}));
    EXPECT_EQ(c.MaleNames, QStringList({"adam", "Bob"}));
}

TEST_F(MailConfigFile, LongValuesAreCutAndMissingListsStayEmpty)
{
    const QString longValue = QString(200, QChar(0x4E2D));
    LoadMailConfigXml("<c><firms><f><value>" + longValue.toUtf8() + "</value></f></firms></c>");
    ASSERT_EQ(MailConfig().Companies.size(), 1u);
    EXPECT_EQ(MailConfig().Companies[0].Value, longValue.left(128));
    EXPECT_TRUE(MailConfig().FemaleNames.isEmpty());
    EXPECT_TRUE(MailConfig().MaleNames.isEmpty());
    EXPECT_TRUE(MailConfig().Salutations.empty());
    EXPECT_TRUE(MailConfig().Exclusions.isEmpty());
}

TEST_F(MailConfigFile, FailuresRaiseAndEmptyTheLists)
{
    ASSERT_TRUE(test::WriteMailConfigFile(Path(), kXml));
    ASSERT_TRUE(test::WriteMailConfigFile(Path("other.dat"), kXml, "another password"));
    ASSERT_TRUE(test::WriteMailConfigFile(Path("broken.dat"), "<c><names>"));
    LoadMailConfig(Path());
    EXPECT_THROW(LoadMailConfig(Path("other.dat")), EQozPassError);
    EXPECT_TRUE(MailConfig().FemaleNames.isEmpty());
    EXPECT_THROW(LoadMailConfig(Path("broken.dat")), EQozXMLError);
    EXPECT_THROW(LoadMailConfig(Path("missing.dat")), EQozFileError);
    QFile junk(Path("junk.dat"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an archive");
    junk.close();
    EXPECT_THROW(LoadMailConfig(Path("junk.dat")), EQozFileError);
    // A file that unpacks to far more than it holds is refused, not read.
    ASSERT_TRUE(test::WriteMailConfigFile(Path("bomb.dat"), "<c><names>" + QByteArray(64 * 1024 * 1024, ' ') + "</names></c>"));
    EXPECT_THROW(LoadMailConfig(Path("bomb.dat")), EQozFileError);
    // The password is a setting: another installation's file opens with it.
    SetMailConfigPassword("another password");
    LoadMailConfig(Path("other.dat"));
    EXPECT_EQ(MailConfig().MaleNames.size(), 2);
}

TEST_F(MailConfigFile, TheFirstFolderHoldingTheFileWins)
{
    QDir(fDir.path()).mkpath("a");
    QDir(fDir.path()).mkpath("b");
    QDir(fDir.path()).mkpath("b/mailconfig.dat/");
    QDir(fDir.path()).mkpath("c");
    ASSERT_TRUE(test::WriteMailConfigFile(fDir.filePath("c/mailconfig.dat"), kXml));
    ASSERT_TRUE(test::WriteMailConfigFile(fDir.filePath("mailconfig.dat"), kXml));
    const QString a = fDir.filePath("a"), b = fDir.filePath("b"), c = fDir.filePath("c");
    EXPECT_EQ(FindMailConfigFile({a, QString(), b, c, fDir.path()}),
              QDir(c).filePath("mailconfig.dat"));
    EXPECT_EQ(FindMailConfigFile({a, b}), QString()); // a folder of that name is no file
}
