#include "foundation/clipboard.h"

#include "qstring_print.h"
#include "x11_test_support.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

const TClipboardData *SavedSlot(int level, const QString &format)
{
    if (level >= int(SavedClipboard.size()))
        return nullptr;
    for (const TClipboardData &d : SavedClipboard[level])
        if (d.Format == format)
            return &d;
    return nullptr;
}

QStringList OfferedTargets()
{
    return QString::fromUtf8(ReadClipboardTarget("TARGETS")).split('\n', Qt::SkipEmptyParts);
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.path() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

bool ClipboardHasFormat(const QString &format)
{
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasFormat(format);
}

class ClipboardX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClipboardBackupActive = true;
        IgnoreNextClipboardChange = false;
        ClearSavedClipboard();
        ClipboardViewer().SetOnClipboardChanged([this](QObject *) { ++fReports; });
        ClipboardViewer().SetConnected(true);
    }
    void TearDown() override
    {
        ClipboardViewer().SetConnected(false);
        ClipboardViewer().SetOnClipboardChanged({});
        ClearSavedClipboard();
        // Take the clipboard back so no writer process stays behind.
        SetClipboardText("end");
        Pump(50);
    }
    int fReports = 0;
};

} // namespace

TEST_F(ClipboardX11, OwnTextIsReadableAndNotReported)
{
    SetClipboardText("x");
    EXPECT_EQ(ReadClipboardTarget("UTF8_STRING"), "x");
    EXPECT_EQ(GetClipboardText(), "x");
    EXPECT_TRUE(OfferedTargets().contains(kClipboardIgnoreFormat));
    Pump(600);
    EXPECT_EQ(fReports, 0);
}

TEST_F(ClipboardX11, BurstOfForeignChangesGivesOneReport)
{
    // Three changes 50 ms apart from one program: one report after the last.
    // They are made while this process handles no events, so the changes
    // arrive together however slowly either program runs.
    {
        Helper burst({"burst", "3", "50", "round"});
        ASSERT_TRUE(burst.Ready());
        ASSERT_TRUE(burst.RunUnattended("go", "done"));
        ASSERT_TRUE(PumpUntil([] { return GetClipboardText() == "round 3"; }));
        ASSERT_TRUE(PumpUntil([this] { return fReports > 0; }));
        Pump(600); // longer than the report delay: no second report follows
        EXPECT_EQ(fReports, 1);
    }
    auto writeAndSettle = [](const QByteArray &text) {
        WriteClipboardTarget("UTF8_STRING", text);
        const bool arrived = PumpUntil([&] { return GetClipboardText() == QString::fromUtf8(text); });
        Pump(600); // longer than the report delay
        return arrived;
    };
    ASSERT_TRUE(writeAndSettle("after"));
    const int before = fReports;
    EXPECT_GE(before, 1);

    // The one change after IgnoreNextClipboardChange is swallowed, the next reported.
    IgnoreNextClipboardChange = true;
    ASSERT_TRUE(writeAndSettle("four"));
    EXPECT_EQ(fReports, before);
    EXPECT_FALSE(IgnoreNextClipboardChange);
    ASSERT_TRUE(writeAndSettle("five"));
    EXPECT_EQ(fReports, before + 1);

    // Disconnected viewers report nothing.
    ClipboardViewer().SetConnected(false);
    ASSERT_TRUE(writeAndSettle("six"));
    EXPECT_EQ(fReports, before + 1);
    ClipboardViewer().Reconnect();
    EXPECT_TRUE(ClipboardViewer().Connected());
}

TEST_F(ClipboardX11, SetDataPlacesTheGivenVariants)
{
    EXPECT_FALSE(SetDataToClipboard("", "", ""));
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->formats(), QStringList({kClipboardIgnoreFormat}));

    EXPECT_TRUE(SetDataToClipboard(QString::fromUtf8("tëxt"), "{\\rtf1 r}", QString::fromUtf8("<b>ü</b>")));
    EXPECT_EQ(QString::fromUtf8(ReadClipboardTarget("UTF8_STRING")), QString::fromUtf8("tëxt"));
    EXPECT_EQ(ReadClipboardTarget("text/rtf"), "{\\rtf1 r}");
    EXPECT_EQ(QString::fromUtf8(ReadClipboardTarget("text/html")),
              QString::fromUtf8("<html><body><!--StartFragment--><b>ü</b><!--EndFragment--></body></html>"));

    QString text, rtf, html, ext;
    GetDataFromClipboard(nullptr, text, rtf, true, false, false, ext, nullptr, nullptr, html);
    EXPECT_EQ(text, QString::fromUtf8("tëxt"));
    EXPECT_EQ(rtf, "{\\rtf1 r}");
    ExtractHTMLBody(html);
    EXPECT_EQ(html, QString::fromUtf8("<b>ü</b>"));

    EXPECT_TRUE(SetDataToClipboard("only text", "", ""));
    EXPECT_FALSE(ClipboardHasFormat("text/html"));
    EXPECT_TRUE(ClipboardHasFormat(kClipboardIgnoreFormat));
}

TEST_F(ClipboardX11, ForeignFileListAndHtml)
{
    WriteClipboardTarget("text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n");
    QString text, rtf, html, ext;
    ASSERT_TRUE(PumpUntil([] { return ClipboardHasFormat("text/uri-list"); }));
    GetDataFromClipboard(nullptr, text, rtf, true, true, true, ext, nullptr, nullptr, html);
    EXPECT_EQ(text, "/tmp/a b.txt\r/tmp/c.txt");
    EXPECT_EQ(html, "");
    EXPECT_EQ(ext, "");

    // A plain HTML document without fragment markers is taken whole.
    WriteClipboardTarget("text/html", "<p>x</p>");
    ASSERT_TRUE(PumpUntil([] { return ClipboardHasFormat("text/html"); }));
    GetDataFromClipboard(nullptr, text, rtf, true, false, false, ext, nullptr, nullptr, html);
    EXPECT_EQ(html, "<p>x</p>");
    GetDataFromClipboard(nullptr, text, rtf, false, false, false, ext, nullptr, nullptr, html);
    EXPECT_EQ(html, "");
}

TEST_F(ClipboardX11, OwnFileListReadsBack)
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "a.txt", "a"), b = WriteFile(dir, "b c.txt", "b");
    EXPECT_FALSE(SetClipboardFiles({}));
    EXPECT_FALSE(SetClipboardFiles({dir.path() + "/missing"}));
    EXPECT_TRUE(SetClipboardFiles({a, b}));
    EXPECT_EQ(ReadClipboardTarget("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded());
    QString text, rtf, html, ext;
    GetDataFromClipboard(nullptr, text, rtf, false, false, false, ext, nullptr, nullptr, html);
    EXPECT_EQ(text, a + "\r" + b);
    SetClipboardFile(a);
    EXPECT_TRUE(ClipboardHasFormat(kClipboardIgnoreFormat));
    EXPECT_TRUE(ClipboardHasFormat("text/uri-list"));
}

TEST_F(ClipboardX11, PictureComesAsBitmapStream)
{
    QTemporaryDir dir;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuf(&png);
    pngBuf.open(QIODevice::WriteOnly);
    img.save(&pngBuf, "PNG");
    Helper helper({"clip", "image/png=" + WriteFile(dir, "p.png", png)});
    ASSERT_TRUE(helper.Ready());
    ASSERT_TRUE(PumpUntil([] { return ClipboardHasFormat("image/png"); }));

    QByteArray bmp;
    QBuffer out(&bmp);
    out.open(QIODevice::WriteOnly);
    QString text, rtf, html, ext;
    GetDataFromClipboard(nullptr, text, rtf, false, true, false, ext, nullptr, &out, html);
    EXPECT_EQ(ext, ".bmp");
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(bmp, "BMP").size(), QSize(4, 3));
}

TEST_F(ClipboardX11, SaveAndRestoreAroundAPaste)
{
    QTemporaryDir dir;
    const QByteArray html = "<i>kept</i>", plain = "kept";
    Helper helper({"clip", "text/html=" + WriteFile(dir, "h", html), "text/plain=" + WriteFile(dir, "t", plain)});
    ASSERT_TRUE(helper.Ready());
    ASSERT_TRUE(PumpUntil([] { return ClipboardHasFormat("text/html"); }));

    SaveClipboard(false, false);
    ASSERT_EQ(SavedClipboard.size(), 1u);
    ASSERT_NE(SavedSlot(0, "text/html"), nullptr);
    EXPECT_EQ(SavedSlot(0, "text/html")->Size, quint32(html.size()));
    EXPECT_EQ(SavedSlot(0, "TARGETS"), nullptr);

    SetClipboardText("tmp");
    EXPECT_EQ(ReadClipboardTarget("UTF8_STRING"), "tmp");
    RestoreClipboard(false, false);
    EXPECT_TRUE(SavedClipboard.empty());
    EXPECT_EQ(ReadClipboardTarget("text/html"), html);
    EXPECT_EQ(ReadClipboardTarget("UTF8_STRING"), plain);
    EXPECT_TRUE(OfferedTargets().contains(kClipboardIgnoreFormat));
    Pump(600);
    EXPECT_EQ(fReports, 0);
}

TEST_F(ClipboardX11, OversizedTargetIsLeftOut)
{
    QTemporaryDir dir;
    const QByteArray big(6 * 1024 * 1024, 'z');
    Helper helper({"clip", "text/plain=" + WriteFile(dir, "t", "small"),
                   "application/x-big=" + WriteFile(dir, "b", big)});
    ASSERT_TRUE(helper.Ready());
    ASSERT_TRUE(PumpUntil([] { return ClipboardHasFormat("application/x-big"); }));

    SaveClipboard(true, false);
    const TClipboardData *slot = SavedSlot(0, "application/x-big");
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Available);
    EXPECT_EQ(slot->Size, 0u);
    RestoreClipboard(true, false);
    EXPECT_FALSE(ClipboardHasFormat("application/x-big"));
    EXPECT_EQ(GetClipboardText(), "small");
}

TEST_F(ClipboardX11, NestedLevels)
{
    SetClipboardText("outer");
    SaveClipboard(false, false);
    SetClipboardText("inner");
    SaveClipboard(false, true);
    ASSERT_EQ(SavedClipboard.size(), 2u);
    SetClipboardText("pasted");

    RestoreClipboard(false, true);
    EXPECT_EQ(GetClipboardText(), "inner");
    EXPECT_EQ(SavedClipboard.size(), 2u);
    RestoreClipboard(false, false);
    EXPECT_EQ(GetClipboardText(), "outer");
    EXPECT_TRUE(SavedClipboard.empty());

    // A nested restore with only level 0 saved puts level 0 back and keeps it.
    SaveClipboard(false, false);
    SetClipboardText("other");
    RestoreClipboard(false, true);
    EXPECT_EQ(GetClipboardText(), "outer");
    EXPECT_EQ(SavedClipboard.size(), 1u);
}

TEST_F(ClipboardX11, BackupSwitchAndForce)
{
    ClipboardBackupActive = false;
    SetClipboardText("a");
    SaveClipboard(false, false);
    EXPECT_TRUE(SavedClipboard.empty());
    SaveClipboard(true, false);
    ASSERT_EQ(SavedClipboard.size(), 1u);
    SetClipboardText("b");
    RestoreClipboard(false, false);
    EXPECT_EQ(GetClipboardText(), "b");
    EXPECT_EQ(SavedClipboard.size(), 1u);
    RestoreClipboard(true, false);
    EXPECT_EQ(GetClipboardText(), "a");
    EXPECT_TRUE(SavedClipboard.empty());
}
