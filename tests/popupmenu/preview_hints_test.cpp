// Preview windows of entry hints and the entry hints the engine shows in
// them: long plain texts in pieces, lent controls given back, file pictures
// from the file, the desktop's thumbnails or the type's icon, and which
// window an entry's hint takes.

#include "popupmenu/menu_window.h"
#include "popupmenu/preview_hints.h"
#include "popupmenu/qt_popup_menu.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace bvx {
namespace {

// Texts, lent controls and files are first put into preview windows directly, and then a real
// pop-up is left to choose among those windows for its entries. SplitHintText, CreateRichHint,
// CreateCtrlHint, CreateFileHint and FilePreviewPicture are checked on their own, so a failure in
// the later menu tests points to the choice or the timing. Much of the work reaches the tests
// through the event loop, which is why they wait with QTRY macros after a click, a show or a
// selection. HintedMenu gives the menu tests two entries with a hint answer that can be set per
// case.
TEST(PreviewHints, LongPlainTextsGoInPieces)
{
    QString lines;
    // Each line is 99 letters and a CR, so the text has 20000 characters, more than one piece may
    // hold.
    for (int i = 0; i < 200; ++i)
        lines += QString(99, u'x') + u'\r';
    // A piece holds at most 16383 characters. 40000 letters make 16383 + 16383 + 7234, each
    // without a line end and so with a page break. In the last case 16390 letters leave 7 for the
    // second piece, which takes CR and LF along to reach 9; it ends on a line and needs no break,
    // while the final "end" does, giving 2. A text within the limit stays whole and gets none.
    struct Case {
        const char *name;
        QString text;
        std::vector<int> sizes;
        int pageBreaks;
    } cases[] = {
        {"short text whole", QStringLiteral("one\rtwo"), {7}, 0},
        {"no line breaks: pieces of the limit, each with a page break", QString(40000, u'a'),
         {16383, 16383, 7234}, 3},
        {"a line end within reach ends each piece", lines, std::vector<int>(200, 100), 0},
        {"CR LF stays in one piece", QString(16390, u'b') + QStringLiteral("\r\nend"),
         {16383, 9, 3}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = SplitHintText(c.text);
        std::vector<int> sizes;
        int breaks = 0;
        QString joined;
        for (const THintTextPiece &p : pieces) {
            sizes.push_back(int(p.Text.size()));
            // The flag counts as 0 or 1 here.
            breaks += p.PageBreak;
            joined += p.Text;
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(breaks, c.pageBreaks);
        // Splitting may not lose or change a character, line ends included.
        EXPECT_EQ(joined, c.text);
        TRichHintWnd w;
        // The window must arrive at the same pieces and breaks as the split above.
        EXPECT_EQ(w.InsertPlainText(c.text), int(c.sizes.size()));
        EXPECT_EQ(w.PageBreakCount(), c.pageBreaks);
    }
}

TEST(PreviewHints, RichHintShowsTitleFormattedTextAndLinks)
{
    TRichHintContent c;
    c.Title = QStringLiteral("Tab inserts");
    c.BottomText = QStringLiteral("<a href=\"folder\">Folder</a>");
    c.Rich = "{\\rtf1\\ansi {\\b Bold} words}";
    c.EditAllowed = true;
    std::unique_ptr<TRichHintWnd> w(CreateRichHint(nullptr, 2, c, true));
    // The second argument of CreateRichHint arrives here unchanged.
    EXPECT_EQ(w->ExtraButton, 2);
    EXPECT_EQ(w->TitleLbl->text(), c.Title);
    EXPECT_EQ(w->RichMemo->toPlainText(), QStringLiteral("Bold words"));
    QTextCursor at(w->RichMemo->document());
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    // The text stays read-only even when editing is allowed; editing is only offered through the
    // button.
    EXPECT_TRUE(w->RichMemo->isReadOnly());
    EXPECT_FALSE(w->BottomLbl->isHidden());
    EXPECT_FALSE(w->EditBtn->isHidden());
    EXPECT_LE(w->width(), TRichHintWnd::MaxTextWidth);
    // The preview appears beside a menu, so it must neither be activated when shown nor accept the
    // focus.
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Reports come after the click, the edit button's with the window hidden.
    QStringList seen;
    w->OnEditClick = [&](TRichHintWnd *h, TExCustomMenuItem *) {
        seen << QStringLiteral("edit %1").arg(h->isVisible() ? "shown" : "hidden");
    };
    w->OnLinkClick = [&](TRichHintWnd *, const QString &link) { seen << link; };
    w->show();
    w->EditBtn->click();
    // The click returns before the handler runs, so nothing has been reported yet. The handler
    // comes from the event loop, and by then the window is hidden.
    EXPECT_TRUE(seen.isEmpty());
    emit w->BottomLbl->linkActivated(QStringLiteral("folder"));
    // Both reports were waiting, and they arrive in the order in which they were caused.
    QTRY_COMPARE(seen, (QStringList{"edit hidden", "folder"}));

    // Without a handler for it, or for a text that may not be edited, no edit button.
    c.EditAllowed = false;
    std::unique_ptr<TRichHintWnd> plain(CreateRichHint(nullptr, 0, c, true));
    EXPECT_TRUE(plain->EditBtn->isHidden());
    // Bytes that are no formatted text show as they stand.
    c.Rich = "just text";
    // An empty title hides its label, checked at the end.
    c.Title.clear();
    std::unique_ptr<TRichHintWnd> raw(CreateRichHint(nullptr, 0, c, false));
    EXPECT_EQ(raw->RichMemo->toPlainText(), QStringLiteral("just text"));
    EXPECT_TRUE(raw->TitleLbl->isHidden());
}

TEST(PreviewHints, LentControlGoesBackToItsParent)
{
    for (bool title : {false, true}) {
        SCOPED_TRACE(title ? "with title strip" : "without title strip");
        QWidget owner;
        // The owner deletes the button in the end. If the hint window kept it as a child, the
        // button would die with the window and the last check would read a deleted object.
        auto *ctrl = new QPushButton(QStringLiteral("lent"), &owner);
        ctrl->resize(120, 40);
        {
            std::unique_ptr<TCtrlHintWnd> w(
                CreateCtrlHint(title ? QStringLiteral("Title") : QString(), nullptr, ctrl));
            EXPECT_EQ(ctrl->parentWidget(), w->CtrlPanel);
            const int strip = title ? w->TopPanel->height() : 0;
            // The button is 120 by 40 and the window adds one pixel on each side: 122 by 42. With
            // a title the height of its strip comes on top.
            EXPECT_EQ(w->size(), QSize(122, 42 + strip));
            if (title)
                EXPECT_GT(strip, 0);
            // Destroyed while never shown: the control still goes back.
        }
        EXPECT_EQ(ctrl->parentWidget(), &owner);
    }
}

// A PNG file of a size and colour.
QString WritePicture(const QString &path, QSize size, QColor colour, const char *format = "png")
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QImageWriter w(path, format);
    // An empty string reports a failed write. The format is chosen apart from the file name, which
    // lets a PNG be stored under a film's extension.
    return w.write(img) ? path : QString();
}

// A thumbnail as the desktop stores it: a PNG with the "Thumb::MTime" text
// chunk (written by hand: Qt's writer splits keys at the colon).
bool WriteThumbnail(const QString &cacheDir, const QString &file, QSize size, qint64 mtime)
{
    QImage thumb(size, QImage::Format_RGB32);
    thumb.fill(Qt::yellow);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!thumb.save(&buffer, "PNG"))
        return false;
    // The body holds the chunk type and its data together, because the checksum runs over both.
    const QByteArray body = "tEXt" + QByteArray("Thumb::MTime") + '\0' + QByteArray::number(mtime);
    quint32 crc = 0xFFFFFFFFu;
    // This is the bitwise CRC-32 that PNG uses, lowest bit first, with the value inverted before
    // and after.
    for (char ch : body) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    QByteArray chunk;
    // PNG stores its numbers with the highest byte first, whatever the machine's own order is.
    const auto be = [&chunk](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((v >> shift) & 0xFF);
    };
    // The length counts the data alone, without the four letters of the type. For a time of ten
    // digits that is 12 for the key, 1 for the zero byte and 10, so 23 out of a body of 27.
    be(quint32(body.size() - 4));
    chunk += body;
    be(crc);
    // The signature takes 8 bytes. The header chunk takes 25: 4 for the length, 4 for the type, 13
    // for the data and 4 for the checksum.
    png.insert(8 + 25, chunk); // after the signature and the header chunk
    // The cache finds a thumbnail by the MD5 of the file's encoded URI, so the path must be
    // absolute and encoded in the same way as in the lookup.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
    QDir().mkpath(cacheDir);
    QFile out(cacheDir + u'/' +
              QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
              QStringLiteral(".png"));
    return out.open(QIODevice::WriteOnly) && out.write(png) == png.size();
}

TEST(PreviewHints, FilePicturesFromTheFileTheThumbnailCacheOrTheIcon)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    // The variable moves the thumbnail cache into the temporary folder, so the user's own
    // thumbnails play no part. It holds for the whole process and is removed at the end.
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
    const QString big = WritePicture(dir.filePath(QStringLiteral("big.png")), {900, 600}, Qt::red);
    const QString small = WritePicture(dir.filePath(QStringLiteral("small.png")), {40, 30}, Qt::blue);
    // A video file and a renamed picture that claims to be one.
    const QString movie = dir.filePath(QStringLiteral("clip.mov"));
    const QString fakeMovie =
        WritePicture(dir.filePath(QStringLiteral("picture.mkv")), {50, 50}, Qt::green, "png");
    QFile f(movie);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not really a film");
    // The file is closed before its modification time is read, so that the thumbnail carries the
    // final value.
    f.close();
    // The desktop's thumbnail of the film, with the film's modification time.
    const QString thumbDir = cache + QStringLiteral("/thumbnails/normal");
    ASSERT_TRUE(WriteThumbnail(thumbDir, movie, {128, 72},
                               QFileInfo(movie).lastModified().toSecsSinceEpoch()));
    // Pictures are fitted into the box and keep their shape: 900 by 600 in a box of 300 becomes
    // 300 by 200, while 40 by 30 stays as it is.
    struct Case {
        const char *name;
        QString path;
        TPreviewSource source;
        QSize size;
        QRgb colour;
    } cases[] = {
        {"big picture read at the preview size", big, TPreviewSource::Picture, {300, 200}, qRgb(255, 0, 0)},
        {"small picture not enlarged", small, TPreviewSource::Picture, {40, 30}, qRgb(0, 0, 255)},
        {"film shows the desktop's thumbnail", movie, TPreviewSource::Thumbnail, {128, 72}, qRgb(255, 255, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPreviewSource source = TPreviewSource::None;
        const QImage img = FilePreviewPicture(c.path, {300, 300}, source);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(img.size(), c.size);
        if (!img.isNull())
            EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2) | 0xFF000000u, c.colour);
    }
    // Film types are never read as pictures, whatever their bytes.
    EXPECT_TRUE(IsExcludedPreviewType(movie));
    EXPECT_TRUE(IsExcludedPreviewType(fakeMovie));
    EXPECT_FALSE(IsExcludedPreviewType(big));
    // No preview handler is reported for the film either.
    EXPECT_TRUE(PreviewHandlerFor(movie).isEmpty());
    TPreviewSource source = TPreviewSource::None;
    FilePreviewPicture(fakeMovie, {300, 300}, source);
    // The bytes are a valid PNG, so only the extension keeps this file from being read as a
    // picture.
    EXPECT_NE(source, TPreviewSource::Picture);
    // A thumbnail made of an older state of the file is not used.
    const QString older = dir.filePath(QStringLiteral("older.mov"));
    QFile o(older);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("changed since");
    o.close();
    // The stored time is 100 seconds earlier than the file's, so the two no longer agree and the
    // preview has to come from elsewhere.
    ASSERT_TRUE(WriteThumbnail(thumbDir, older, {64, 64},
                               QFileInfo(older).lastModified().toSecsSinceEpoch() - 100));
    FilePreviewPicture(older, {300, 300}, source);
    EXPECT_NE(source, TPreviewSource::Thumbnail);
    qunsetenv("XDG_CACHE_HOME");
}

TEST(PreviewHints, FileHintBuildsItsPreviewOnlyWhileShown)
{
    QTemporaryDir dir;
    const QString pic = WritePicture(dir.filePath(QStringLiteral("p.png")), {600, 600}, Qt::red);
    std::unique_ptr<TCtrlHintWnd> w(CreateFileHint(QStringLiteral("File"), nullptr, pic));
    EXPECT_EQ(w->FileName(), pic);
    // The panel has its full size before any preview exists, so the window can be placed before
    // the picture is loaded.
    EXPECT_EQ(w->CtrlPanel->size(), QSize(300, 300));
    EXPECT_EQ(w->Preview(), nullptr);
    w->show();
    // The preview is made after the show, from the event loop, so the test waits for it.
    QTRY_VERIFY(w->Preview() != nullptr);
    EXPECT_EQ(w->Preview()->Source(), TPreviewSource::Picture);
    EXPECT_EQ(w->Preview()->Picture().size(), QSize(300, 300));
    w->hide();
    // Nothing waits here: hiding must drop the preview at once.
    EXPECT_EQ(w->Preview(), nullptr);
}

// ---------------------------------------------------------------- hints of entries

TExMenuItem *Add(TExMenuItem &parent, const QString &text)
{
    auto item = std::make_unique<TExMenuItem>();
    item->SetMenuText(text);
    return static_cast<TExMenuItem *>(parent.InsertLast(std::move(item)));
}

// The handlers keep a pointer to this object, so it must stay where it was built; each test makes
// it as a local variable. A test sets the answer first, then shows the menu and then selects an
// entry, because the selection is what asks for the hint.
struct HintedMenu {
    TQtPopupMenu popup;
    TExMenuItem *first, *second;
    int asked = 0;
    TMenuHint answer;
    HintedMenu()
    {
        // Without a delay the hint is due as soon as an entry is selected, which keeps the tests
        // short.
        popup.HintDelay = 0;
        popup.HintLength = 20;
        first = Add(popup.Items(), QStringLiteral("First entry"));
        second = Add(popup.Items(), QStringLiteral("Second entry"));
        for (TExMenuItem *e : {first, second})
            e->OnItemHint = [this](TExCustomMenuItem *, TMenuHint &h) {
                ++asked;
                // The menu hands in a hint whose format is already set, and the assignment below
                // would lose it. It is put back only when the answer has neither format nor text,
                // so the case with hfNone and the text "ignored" still asks for no hint.
                const THintFormat preset = h.Format;
                h = answer;
                if (answer.Format == hfNone && answer.Text.isEmpty())
                    h.Format = preset;
            };
    }
    // The hints are placed beside the menu's form, so the form has to be on screen before an entry
    // is selected.
    void Show(int x = 40, int y = 40)
    {
        popup.Popup(x, y, 0, 0);
        QTest::qWaitForWindowExposed(popup.FormOf(&popup.Items()));
    }
    bool AnyHintShown() const
    {
        // The pointers can be null while a window has not been needed, and a window may exist
        // without being visible, so both are tested.
        return (popup.HintWindow() && popup.HintWindow()->isVisible()) ||
               (popup.RichHintWindow() && popup.RichHintWindow()->isVisible()) ||
               (popup.CtrlHintWindow() && popup.CtrlHintWindow()->isVisible());
    }
};

TEST(EntryHints, TheHintTakesTheWindowItsContentNeeds)
{
    QTemporaryDir dir;
    const QString pic = WritePicture(dir.filePath(QStringLiteral("p.png")), {64, 64}, Qt::red);
    // The hint length of 20 includes the ellipsis: "a plain hint that i" has 19 characters and the
    // ellipsis is the twentieth. A bottom line or an execute-key text moves even plain text to the
    // rich window, since the plain label has no place for them.
    struct Case {
        const char *name;
        TMenuHint answer;
        QString executeText; // title the pop-up gives
        const char *window;  // "plain", "rich", "file", "none"
        QString shown;       // plain label text or rich text
        bool titled; // the preview's title is the execute-key text
    } cases[] = {
        {"plain text cut to the hint length", {{}, {}, "a plain hint that is long", hfPlain}, {},
         "plain", QStringLiteral("a plain hint that i") + QChar(0x2026), false},
        {"no text: the caption", {{}, {}, {}, hfPlain}, {}, "plain", QStringLiteral("First entry"), false},
        {"a bottom line needs the preview", {{}, QStringLiteral("<a href=\"x\">Folder</a>"), "plain text", hfPlain},
         {}, "rich", QStringLiteral("plain text"), false},
        {"the execute key titles the preview", {{}, {}, "text", hfCustomPlain}, QStringLiteral("inserts"),
         "rich", QStringLiteral("text"), true},
        {"formatted text", {{}, {}, "{\\rtf1 {\\i slanted}}", hfRV}, {}, "rich", QStringLiteral("slanted"), false},
        {"file", {QStringLiteral("Picture"), {}, pic.toUtf8(), hfFile}, {}, "file", {}, false},
        {"no hint", {{}, {}, "ignored", hfNone}, {}, "none", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HintedMenu m;
        m.answer = c.answer;
        m.popup.SetExecuteKeyText(c.executeText);
        m.Show();
        m.popup.Items().SelectChild(0, false, false);
        QTRY_COMPARE(m.asked, 1);
        // The handler has been asked at this point; pending events are run so that its window is
        // up before the checks.
        QCoreApplication::processEvents();
        const QString kind = QLatin1String(c.window);
        // For the plain window visibility decides, while for the other two it is whether they
        // exist at all.
        EXPECT_EQ(m.popup.HintWindow() && m.popup.HintWindow()->isVisible(), kind == "plain");
        EXPECT_EQ(m.popup.RichHintWindow() != nullptr, kind == "rich");
        EXPECT_EQ(m.popup.CtrlHintWindow() != nullptr, kind == "file");
        if (kind == "plain")
            EXPECT_EQ(static_cast<QLabel *>(m.popup.HintWindow())->text(), c.shown);
        if (TRichHintWnd *rich = m.popup.RichHintWindow()) {
            EXPECT_TRUE(rich->isVisible());
            EXPECT_EQ(rich->RichMemo->toPlainText(), c.shown);
            EXPECT_EQ(rich->TitleLbl->isHidden(), !c.titled);
            if (c.titled)
                EXPECT_EQ(rich->TitleLbl->text(), m.popup.ExecuteKeyText());
            // The window remembers which entry it was opened for.
            EXPECT_EQ(rich->Data, m.first);
        }
        if (TCtrlHintWnd *file = m.popup.CtrlHintWindow()) {
            EXPECT_TRUE(file->isVisible());
            QTRY_VERIFY(file->Preview() != nullptr);
            EXPECT_EQ(file->Preview()->Source(), TPreviewSource::Picture);
        }
        // Another selection replaces the hint; hiding the pop-up removes it.
        m.popup.Items().SelectChild(1, false, false);
        // The second question shows that the new selection was noticed, so hiding the pop-up
        // afterwards deals with a replaced hint.
        QTRY_COMPARE(m.asked, 2);
        m.popup.HideMenu(hrProgram);
        QCoreApplication::processEvents();
        EXPECT_FALSE(m.AnyHintShown());
    }
}

TEST(EntryHints, OnlyWhenSwitchedOnAndNotForStaticEntries)
{
    struct Case {
        const char *name;
        bool itemHints;
        int hintLength;
        bool staticEntry, staticHints;
        bool asked;
    } cases[] = {
        {"on", true, 20, false, false, true},
        {"item hints off", false, 20, false, false, false},
        {"hint length 0", true, 0, false, false, false},
        {"static entry", true, 20, true, false, false},
        {"static entry with static hints", true, 20, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HintedMenu m;
        m.answer = {{}, {}, "hint", hfPlain};
        m.popup.ItemHints = c.itemHints;
        m.popup.HintLength = c.hintLength;
        m.popup.ShowStaticItemHints = c.staticHints;
        auto staticEntry = std::make_unique<TExMenuItem>();
        staticEntry->SetMenuText(QStringLiteral("Static"));
        // The static entry shares the handler of the first one, so both raise the same counter.
        staticEntry->OnItemHint = m.first->OnItemHint;
        m.popup.Items().StaticAdd(std::move(staticEntry));
        m.Show();
        // Static entries are addressed by their own index, and the one just added is the last of
        // them.
        if (c.staticEntry)
            m.popup.Items().SelectIndex(m.popup.Items().StaticCount() - 1, true, false, false,
                                        false);
        else
            m.popup.Items().SelectChild(0, false, false);
        // The cases without a hint have no event to wait for, so a fixed time is given in which a
        // wrong one could appear.
        QTest::qWait(50);
        EXPECT_EQ(m.asked > 0, c.asked);
        EXPECT_EQ(m.AnyHintShown(), c.asked);
    }
}

TEST(EntryHints, PreviewGoesLeftWithoutRoomAndItsCloseButtonReportsLater)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect mon = screen->availableGeometry();
    HintedMenu m;
    m.answer = {QStringLiteral("Title"), {}, "a formatted hint", hfCustomPlain};
    int closed = 0;
    m.popup.PassThrough.OnHintCloseClick = [&](TExPopupMenu *) { ++closed; };
    m.Show(mon.right() - 300, mon.top() + 30);
    TExForm *form = m.popup.FormOf(&m.popup.Items());
    // The width is known only once the form is shown, so the move comes after it. The form ends up
    // about 20 pixels from the right edge, too little for a preview on that side.
    m.popup.MoveTo(mon.right() - 20 - form->width(), form->y());
    m.popup.Items().SelectChild(1, false, false);
    QTRY_VERIFY(m.popup.RichHintWindow() && m.popup.RichHintWindow()->isVisible());
    TRichHintWnd *rich = m.popup.RichHintWindow();
    const QRect g = form->geometry();
    // QRect::right() is the last column inside the rectangle, so a difference of 7 leaves 6 free
    // pixels between the preview and the menu.
    EXPECT_EQ(rich->geometry().right(), g.left() - 7);
    // The row rectangle is relative to the form, hence the form's top is added; the preview lines
    // up with the selected entry.
    EXPECT_EQ(rich->y(), g.top() + m.popup.RowRect(m.second).top());
    rich->CloseBtn->click();
    // The window is removed after the click has returned, not during it, so the test waits and
    // must not use the old pointer any more.
    QTRY_VERIFY(m.popup.RichHintWindow() == nullptr);
    QTRY_COMPARE(closed, 1);
    // Closing the preview leaves the menu open.
    EXPECT_TRUE(m.popup.IsVisible());
}

} // namespace
} // namespace bvx
