// The header flags a phrase file carries before its items: read from its
// first lines, up to the first item.
#include "datatools/main_data_tools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

TEST(ImportFileInfo, HeaderFlagsComeFromTheLinesBeforeTheFirstItem)
{
    struct TCase {
        const char *Name;
        const char *Ext;
        QByteArray Content;
        bool OnlyImport, Silent, Optimize;
    };
    const std::vector<TCase> cases = {
        {"all three", "xml",
         "<?xml version=\"1.0\"?>\n<phrases>\n<onlyimport>1</onlyimport>\n<silent>1</silent>\n"
         "<ignoreduplicates>-1</ignoreduplicates>\n<folder>\n",
         true, true, true},
        {"silent only", "qzp", "<phrases>\n<silent>1</silent>\n<folder>\n<onlyimport>1</onlyimport>\n", false, true,
         false},
        {"after the first folder nothing counts", "xml", "<phrases>\n<folder>\n<silent>1</silent>\n", false, false,
         false},
        {"after the first phrase either", "xml", "<phrase>\n<silent>1</silent>\n", false, false, false},
        {"unreadable values are no value", "xml", "<silent>maybe</silent>\n<onlyimport>0</onlyimport>\n", false, false,
         false},
        {"an empty file", "xml", "", false, false, false},
        {"a database has no header", "qozdb", "<silent>1</silent>\n", false, false, false},
    };
    QTemporaryDir dir;
    TMainDataTools tools;
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.Name) + u'.' + QLatin1String(c.Ext));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Content);
        f.close();
        QString description = QStringLiteral("old");
        bool only = true, silent = true, optimize = true, merge = true;
        EXPECT_TRUE(tools.GetImportFileInfo(file, description, only, silent, optimize, merge)) << c.Name;
        EXPECT_EQ(only, c.OnlyImport) << c.Name;
        EXPECT_EQ(silent, c.Silent) << c.Name;
        EXPECT_EQ(optimize, c.Optimize) << c.Name;
        EXPECT_FALSE(merge) << c.Name;
        EXPECT_TRUE(description.isEmpty()) << c.Name;
    }
}
