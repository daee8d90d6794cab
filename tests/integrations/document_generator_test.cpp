// The document generator's window over a real phrase tree: picking phrases
// by ticks, selection and search with its buttons, and the macro text OK
// gives for the target application or a file.
#include "integrations/document_generator.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/test_doubles.h"
#include "phrasefiles/global_variables.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QTreeWidgetItem *Node(QTreeWidget *Tree, const QString &Text)
{
    const QList<QTreeWidgetItem *> found = Tree->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QString Insert(TCustomQozData *P)
{
    return QStringLiteral("{#insert -id ") + P->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
           TGlobalVariable::PrepareVariableName(P->Description()) + u'}';
}

class DocumentGenerator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        letters = t.Folder(t.file, QStringLiteral("Letters"));
        p1 = t.Phrase(letters, QStringLiteral("about us"), QStringLiteral("one"));
        p2 = t.Phrase(letters, QStringLiteral("abc terms"), QStringLiteral("two"));
        p3 = t.Phrase(letters, QStringLiteral("closing"), QStringLiteral("three"));
        other = t.Folder(t.file, QStringLiteral("Other"));
        p4 = t.Phrase(other, QStringLiteral("xylophone"), QStringLiteral("four"));
        dlg.SetDataList({t.file});
        dlg.show();
    }
    // Selects the phrase rows named, then clicks Add.
    void AddByClick(const QStringList &Names)
    {
        QTreeWidget *tree = dlg.Filtered() ? dlg.FilterTree : dlg.SourceTree;
        tree->clearSelection();
        for (const QString &n : Names) {
            QTreeWidgetItem *node = Node(tree, n);
            ASSERT_TRUE(node) << n.toStdString();
            node->setSelected(true);
        }
        ASSERT_TRUE(dlg.AddBtn->isEnabled());
        QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    }
    QStringList PickedNames() const
    {
        QStringList names;
        for (TCustomQozData *d : dlg.Picked())
            names << d->Description();
        return names;
    }

    TreeFixture t;
    TDocMan dlg;
    TQozFolder *letters = nullptr, *other = nullptr;
    TQozPhrase *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = nullptr;
};

TEST_F(DocumentGenerator, TheMacroTextOfThePickedPhrases)
{
    AddByClick({QStringLiteral("about us"), QStringLiteral("abc terms")});
    ASSERT_EQ(dlg.Picked().size(), 2);
    struct TCase {
        const char *Name;
        QString Separator;
        bool ToFile;
        QString Template, Extra;
        QString Want;
    };
    const QString two = Insert(p1) + Insert(p2);
    const TCase cases[] = {
        {"to the application", QString(), false, QString(), QString(), two},
        {"with a separator", QStringLiteral("\r"), false, QString(), QString(), Insert(p1) + u'\r' + Insert(p2)},
        {"to a file", QString(), true, QString(), QString(),
         QStringLiteral("{#output -source ") + two + QStringLiteral(" -target /tmp/out.docx}")},
        {"to a file with a template and options", QString(), true, QStringLiteral("/t/a.dotx"),
         QStringLiteral(" -open"),
         QStringLiteral("{#output -source ") + two +
             QStringLiteral(" -target /tmp/out.docx -filetemplate /t/a.dotx -open}")},
    };
    for (const TCase &c : cases) {
        dlg.Separator = c.Separator;
        dlg.saveToFile = c.ToFile;
        dlg.TargetFile = QStringLiteral("/tmp/out.docx");
        dlg.TemplateFile = c.Template;
        dlg.addOutParam = c.Extra;
        EXPECT_EQ(dlg.GetTemplate(), c.Want) << c.Name;
    }
    EXPECT_EQ(dlg.GetTemplate().count(QLatin1String("{#insert ")), 2);
    const QString shots = qEnvironmentVariable("BVX_TEST_SHOTS", t.temp.path());
    QDir().mkpath(shots);
    EXPECT_TRUE(dlg.grab().save(shots + QStringLiteral("/document-generator.png")));
    // Three phrases with a separator: p1, sep, p2, sep, p3.
    AddByClick({QStringLiteral("closing")});
    dlg.saveToFile = false;
    dlg.Separator = QStringLiteral("--");
    EXPECT_EQ(dlg.GetTemplate(), Insert(p1) + QStringLiteral("--") + Insert(p2) + QStringLiteral("--") + Insert(p3));
}

TEST_F(DocumentGenerator, TickedNodesWinOverTheSelectionAndAreCleared)
{
    QTreeWidgetItem *folder = Node(dlg.SourceTree, QStringLiteral("Letters"));
    ASSERT_TRUE(folder);
    folder->setCheckState(0, Qt::Checked);
    // The folder's tick went to its phrases.
    EXPECT_EQ(Node(dlg.SourceTree, QStringLiteral("closing"))->checkState(0), Qt::Checked);
    Node(dlg.SourceTree, QStringLiteral("xylophone"))->setSelected(true);
    QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    EXPECT_EQ(PickedNames(), (QStringList{"about us", "abc terms", "closing"}));
    for (const char *n : {"Letters", "about us", "abc terms", "closing"})
        EXPECT_EQ(Node(dlg.SourceTree, QLatin1String(n))->checkState(0), Qt::Unchecked) << n;
    // Removing the selected entry of the list.
    dlg.DestTree->clearSelection();
    dlg.DestTree->item(1)->setSelected(true);
    QTest::mouseClick(dlg.DelBtn, Qt::LeftButton);
    EXPECT_EQ(PickedNames(), (QStringList{"about us", "closing"}));
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
}

TEST_F(DocumentGenerator, ALongerSearchNarrowsAnotherOneReplaces)
{
    dlg.Filter(QStringLiteral("ab"));
    ASSERT_TRUE(dlg.Filtered());
    ASSERT_EQ(dlg.FilterTree->topLevelItemCount(), 2);
    QTreeWidgetItem *kept = Node(dlg.FilterTree, QStringLiteral("abc terms"));
    dlg.Filter(QStringLiteral("abc"));
    ASSERT_EQ(dlg.FilterTree->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.FilterTree->topLevelItem(0), kept) << "narrowed, not searched again";
    dlg.Filter(QStringLiteral("x"));
    ASSERT_EQ(dlg.FilterTree->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.FilterTree->topLevelItem(0)->text(0), QStringLiteral("xylophone"));
    AddByClick({QStringLiteral("xylophone")});
    EXPECT_EQ(dlg.GetTemplate(), Insert(p4));
    // Nothing found: the whole tree shows again.
    dlg.Filter(QStringLiteral("no such phrase"));
    EXPECT_FALSE(dlg.Filtered());
    EXPECT_TRUE(dlg.SourceTree->isVisible());
    // The search box filters after a pause in typing.
    QTest::keyClicks(dlg.FindEdit, QStringLiteral("clos"));
    EXPECT_FALSE(dlg.Filtered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Filtered(); }, 3000));
    EXPECT_EQ(dlg.FilterTree->topLevelItem(0)->text(0), QStringLiteral("closing"));
}

TEST_F(DocumentGenerator, OKNeedsAPhraseAndCancelGivesUp)
{
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    AddByClick({QStringLiteral("closing")});
    ASSERT_TRUE(dlg.OKBtn->isEnabled());
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    dlg.show();
    QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

} // namespace
