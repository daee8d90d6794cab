// The macro editor field as a user meets it: typed keys, pastes and drops,
// checked by its Text and its macro runs; and the value field.
#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macroforms/richtext/macro_items.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_table.h"
#include "platform/richtext/rich_document.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace bvx;

namespace
{
// The texts of the macro runs of the field, in order.
QStringList MacroRuns(TMacroEditFrame &F)
{
    QStringList runs;
    for (const TRichItem &it : RichItems(F.Document().Document()))
        if (it.Tag.startsWith(QLatin1String("[MACRO]")))
            runs << it.Text;
    return runs;
}

struct TShownField {
    TMacroEditFrame Field;
    TShownField()
    {
        Field.resize(300, 120);
        Field.show();
        Field.Editor()->setFocus();
        QApplication::processEvents();
    }
    void Type(const QString &Keys) { QTest::keyClicks(Field.Editor(), Keys); }
};
} // namespace

TEST(MacroEditField, TypedMacroOpeningIsClosedOnce)
{
    TShownField f;
    f.Type(QStringLiteral("{#"));
    EXPECT_EQ(f.Field.Text(), QStringLiteral("{#}"));
    EXPECT_EQ(MacroRuns(f.Field), QStringList{QStringLiteral("{#}")});
    EXPECT_EQ(f.Field.Editor()->textCursor().position(), 2);
    // Typing inside extends the macro; its closing brace is not doubled.
    f.Type(QStringLiteral("date"));
    EXPECT_EQ(f.Field.Text(), QStringLiteral("{#date}"));
    f.Type(QStringLiteral(" {#"));
    EXPECT_EQ(f.Field.Text(), QStringLiteral("{#date {#}"));
    // Typed behind the end of a macro run, text is plain.
    TShownField g;
    g.Field.SetText(QStringLiteral("{#clipboard}"));
    g.Field.Editor()->moveCursor(QTextCursor::End);
    g.Type(QStringLiteral("ab"));
    EXPECT_EQ(g.Field.Text(), QStringLiteral("{#clipboard}ab"));
    EXPECT_EQ(MacroRuns(g.Field), QStringList{QStringLiteral("{#clipboard}")});
}

// The background colours of the macro runs, in order.
std::vector<quint32> RunColours(TMacroEditFrame &F)
{
    std::vector<quint32> colours;
    for (const TRichItem &it : RichItems(F.Document().Document()))
        if (it.Tag.startsWith(QLatin1String("[MACRO]")))
            colours.push_back(it.Format.background().style() == Qt::NoBrush
                                  ? kRichNoColor
                                  : RichColorValue(it.Format.background().color()));
    return colours;
}

TEST(MacroEditField, RenamingAMacroGivesItTheColourOfItsNewKind)
{
    ASSERT_NE(GetMacroHighlightColor(QStringLiteral("{#date}")),
              GetMacroHighlightColor(QStringLiteral("{#uppercase}")));
    TShownField f;
    f.Type(QStringLiteral("{#date"));
    EXPECT_EQ(RunColours(f.Field), std::vector<quint32>{GetMacroHighlightColor(QStringLiteral("{#date}"))});
    // The name is typed over: the run takes the new kind's colour and stays one macro.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(f.Field.Editor(), Qt::Key_Backspace);
    f.Type(QStringLiteral("uppercase abc"));
    EXPECT_EQ(f.Field.Text(), QStringLiteral("{#uppercase abc}"));
    EXPECT_EQ(MacroRuns(f.Field), QStringList{QStringLiteral("{#uppercase abc}")});
    EXPECT_EQ(RunColours(f.Field), std::vector<quint32>{GetMacroHighlightColor(QStringLiteral("{#uppercase}"))});
    // A macro set as text keeps its colour when its options are typed into.
    TShownField g;
    g.Field.SetText(QStringLiteral("x {#clipboard} y"));
    const std::vector<quint32> before = RunColours(g.Field);
    QTextCursor c = g.Field.Editor()->textCursor();
    c.setPosition(13);
    g.Field.Editor()->setTextCursor(c);
    g.Type(QStringLiteral(" -a"));
    EXPECT_EQ(g.Field.Text(), QStringLiteral("x {#clipboard -a} y"));
    EXPECT_EQ(RunColours(g.Field), before);
}

TEST(MacroEditField, TextHintAndChangeEvents)
{
    TMacroEditFrame f;
    int changes = 0;
    f.OnChange = [&](TMacroEditFrame *) { ++changes; };
    f.SetText(QStringLiteral("a {#clipboard} b"));
    EXPECT_EQ(f.Text(), QStringLiteral("a {#clipboard} b"));
    EXPECT_EQ(MacroRuns(f), QStringList{QStringLiteral("{#clipboard}")});
    EXPECT_EQ(changes, 0);
    // An unfocused empty field with a hint shows it, and its Text stays empty.
    f.SetHintText(QStringLiteral("Type here"));
    f.SetText(QString());
    EXPECT_TRUE(f.HintMode());
    EXPECT_EQ(f.Text(), QString());
    EXPECT_EQ(f.Editor()->toPlainText(), QStringLiteral("Type here"));
    f.SetText(QStringLiteral("x"));
    EXPECT_FALSE(f.HintMode());
    EXPECT_EQ(f.Text(), QStringLiteral("x"));
    EXPECT_EQ(changes, 0);
}

TEST(MacroEditField, PastesAndDrops)
{
    TShownField f;
    f.Field.SetSingleLineMode(true);
    QMimeData two;
    two.setText(QStringLiteral("one\r\ntwo {#clipboard}"));
    f.Field.DoPastePlain(&two);
    EXPECT_EQ(f.Field.Text(), QStringLiteral("onetwo {#clipboard}"));
    EXPECT_EQ(MacroRuns(f.Field), QStringList{QStringLiteral("{#clipboard}")});
    // A phrase dragged from the tree becomes an insert macro named after it.
    MacroEditEnvironment().TreeDropNode = [](const QMimeData *D, QString &Id, QString &Desc) {
        if (!D->hasFormat(QStringLiteral("application/x-test-node")))
            return false;
        Id = QStringLiteral("0d1c");
        Desc = QStringLiteral("My -phrase");
        return true;
    };
    TShownField g;
    QMimeData node;
    node.setData(QStringLiteral("application/x-test-node"), "1");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &node, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.Field.Editor()->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &node, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.Field.Editor()->viewport(), &drop);
    MacroEditEnvironment().TreeDropNode = nullptr;
    EXPECT_EQ(g.Field.Text(), QStringLiteral("{#insert -id 0d1c -variablename My —phrase}"));
}

TEST(MacroEditField, HintsShowTheMacroWithItsSecretsMasked)
{
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("{#mail -to a -pass s3cret x -subject b}")),
              QStringLiteral("{#mail -to a -pass ***** -subject b}"));
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("{#ai -apikey k1}")), QStringLiteral("{#ai -apikey *****}"));
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("{#sql -connectionstring Server=h;Password=pw;User=u}")),
              QStringLiteral("{#sql -connectionstring Server=h;Password=*****;User=u}"));
    EXPECT_EQ(MaskMacroSecrets(QStringLiteral("Password=x")), QStringLiteral("Password=x"));
    TMacroEditFrame f;
    f.SetText(QStringLiteral("{#clipboard}"));
    EXPECT_TRUE(f.ItemHintAt(1).contains(QStringLiteral("{#clipboard}")));
    EXPECT_EQ(f.ItemHintAt(-5), QString());
}

namespace
{
// The middle of the character at document position Pos, in viewport pixels.
QPoint CharacterMiddle(TMacroEditFrame &F, int Pos)
{
    QTextCursor c(F.Document().Document());
    c.setPosition(Pos);
    const QRect left = F.Editor()->cursorRect(c);
    c.setPosition(Pos + 1);
    const QRect right = F.Editor()->cursorRect(c);
    return QPoint((left.left() + right.left()) / 2, left.center().y());
}

void SendMouse(QWidget *To, QEvent::Type Type, const QPoint &At, Qt::MouseButton Button)
{
    QMouseEvent e(Type, QPointF(At), To->mapToGlobal(QPointF(At)), Button,
                  Type == QEvent::MouseButtonRelease || Type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(Button),
                  Qt::NoModifier);
    QApplication::sendEvent(To, &e);
}
} // namespace

TEST(MacroEditField, LabelsShowTheHandAndAClickSelectsThemWhole)
{
    TShownField f;
    f.Field.SetText(QStringLiteral("ab {#clipboard} "));
    f.Field.Editor()->moveCursor(QTextCursor::End);
    f.Field.DoInsertMacroText(QStringLiteral("{{Total}}"));
    int label = -1;
    for (const TRichItem &it : RichItems(f.Field.Document().Document()))
        if (it.IsLabel())
            label = it.Position;
    ASSERT_GE(label, 0);
    EXPECT_EQ(f.Field.Text(), QStringLiteral("ab {#clipboard} {{Total}}"));
    QWidget *view = f.Field.Editor()->viewport();
    struct TCase {
        int Pos;
        Qt::CursorShape Shape;
    };
    // Plain text, a macro run (an item with a tag), the label.
    for (const TCase c : {TCase{0, Qt::IBeamCursor}, TCase{5, Qt::PointingHandCursor},
                          TCase{label, Qt::PointingHandCursor}}) {
        SCOPED_TRACE(c.Pos);
        SendMouse(view, QEvent::MouseMove, CharacterMiddle(f.Field, c.Pos), Qt::NoButton);
        EXPECT_EQ(view->cursor().shape(), c.Shape);
    }
    // A click on the label selects it whole; one on the macro run only moves the caret.
    const QPoint onLabel = CharacterMiddle(f.Field, label);
    SendMouse(view, QEvent::MouseButtonPress, onLabel, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, onLabel, Qt::LeftButton);
    QTextCursor sel = f.Field.Editor()->textCursor();
    EXPECT_EQ(sel.selectionStart(), label);
    EXPECT_EQ(sel.selectionEnd(), label + 1);
    const QPoint onRun = CharacterMiddle(f.Field, 5);
    SendMouse(view, QEvent::MouseButtonPress, onRun, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, onRun, Qt::LeftButton);
    EXPECT_FALSE(f.Field.Editor()->textCursor().hasSelection());
    // A read-only field shows no hand.
    f.Field.SetEditorReadOnly(true);
    SendMouse(view, QEvent::MouseMove, CharacterMiddle(f.Field, 0), Qt::NoButton);
    SendMouse(view, QEvent::MouseMove, onLabel, Qt::NoButton);
    EXPECT_NE(view->cursor().shape(), Qt::PointingHandCursor);
}

TEST(MacroEditField, ValueFieldKeepsOneLine)
{
    TEditValueFrame v;
    int changes = 0;
    v.OnChange = [&] { ++changes; };
    v.SetValue(QStringLiteral("a {#clipboard}"));
    EXPECT_EQ(v.Value(), QStringLiteral("a {#clipboard}"));
    EXPECT_TRUE(v.MacroEditor()->SingleLineMode());
    v.SetValue(QString());
    EXPECT_EQ(v.Value(), QString());
    EXPECT_EQ(changes, 0);
}

TEST(MacroEditField, AChangedZoomIsHandedToTheProgramAndTakenByTheNextField)
{
    EditorZoom() = 0;
    QList<int> kept;
    EditorZoomChanged() = [&kept](int Zoom) { kept << Zoom; };
    {
        TMacroEditFrame f;
        f.ZoomIn();
        f.ZoomIn();
        f.ZoomOut();
        EXPECT_EQ(f.Zoom(), 20);
        // A single-line field never zooms.
        TMacroEditFrame line;
        line.SetSingleLineMode(true);
        line.ZoomIn();
        EXPECT_EQ(line.Zoom(), 0);
        // A new multi-line field opens at the kept zoom without reporting it again.
        TMacroEditFrame next;
        EXPECT_EQ(next.Zoom(), 20);
    }
    EXPECT_EQ(kept, (QList<int>{20, 40, 20}));
    EditorZoomChanged() = nullptr;
    EditorZoom() = 0;
}

namespace
{
bool HasBoldText(TMacroEditFrame &F, const QString &Text)
{
    for (const TRichItem &it : RichItems(F.Document().Document()))
        if (it.Text == Text && it.Format.fontWeight() >= QFont::Bold)
            return true;
    return false;
}
} // namespace

TEST(MacroEditField, RichPastesKeepFormattingOutsideMacrosAndTheNativeFormRoundTrips)
{
    QMimeData rtf;
    rtf.setData(QStringLiteral("text/rtf"), QByteArrayLiteral("{\\rtf1\\ansi {\\b Big} day}"));
    QMimeData code;
    code.setText(QStringLiteral(" {#clipboard}"));
    TShownField f;
    f.Field.DoPasteRich(&rtf);
    EXPECT_EQ(f.Field.Text(), QStringLiteral("Big day"));
    EXPECT_TRUE(HasBoldText(f.Field, QStringLiteral("Big")));
    f.Field.DoPasteRich(&code);
    EXPECT_EQ(f.Field.Text(), QStringLiteral("Big day {#clipboard}"));
    EXPECT_EQ(MacroRuns(f.Field), QStringList{QStringLiteral("{#clipboard}")});

    // Inside a macro the formatted text gives only its characters, in the run.
    TShownField g;
    g.Field.SetText(QStringLiteral("{#length }"));
    QTextCursor in = g.Field.Editor()->textCursor();
    in.setPosition(9);
    g.Field.Editor()->setTextCursor(in);
    g.Field.DoPasteRich(&rtf);
    EXPECT_EQ(g.Field.Text(), QStringLiteral("{#length Big day}"));
    EXPECT_EQ(MacroRuns(g.Field).join(QString()), QStringLiteral("{#length Big day}"));
    EXPECT_FALSE(HasBoldText(g.Field, QStringLiteral("Big")));

    // The native form carries formatting and macros into another field,
    // read-only or not, without a change event.
    const QByteArray native = f.Field.RVF();
    ASSERT_FALSE(native.isEmpty());
    TMacroEditFrame h;
    int changes = 0;
    h.OnChange = [&changes](TMacroEditFrame *) { ++changes; };
    h.SetEditorReadOnly(true);
    h.SetRVF(native);
    EXPECT_EQ(h.Text(), QStringLiteral("Big day {#clipboard}"));
    EXPECT_TRUE(HasBoldText(h, QStringLiteral("Big")));
    EXPECT_EQ(MacroRuns(h), QStringList{QStringLiteral("{#clipboard}")});
    EXPECT_TRUE(h.EditorReadOnly());
    EXPECT_EQ(changes, 0);
}

TEST(MacroEditField, ADoubleClickEditsTheWholeMacroAroundIt)
{
    // Two macros with dialogs, one nested in the other; %1 is the inner one's name.
    const int msgbox = MacroIndexOf(QStringLiteral("msgbox")), inner = 11;
    const QString name = MacroRow(inner).MacroWideString;
    auto fill = [&](const char *Text) { return QString::fromLatin1(Text).arg(name).toStdString(); };
    struct TCase {
        const char *Word;  // double-clicked
        const char *Asked; // the dialog's macro and what it was given
        const char *Answer;
        const char *Text; // the field afterwards
    } cases[] = {
        // The outer macro after its nested one: the whole outer macro, not
        // the nested one with the rest glued on.
        {"now", "msgbox: -text {#%1 dd} now", "-text {#%1 dd} later",
         "a {#msgbox -text {#%1 dd} later} b"},
        {"msgbox", "msgbox: -text {#%1 dd} now", "-text x", "a {#msgbox -text x} b"},
        {"dd", "%1: dd", "yyyy", "a {#msgbox -text {#%1 yyyy} now} b"},
    };
    // Stand-in frames and host for this test; what other tests installed comes back after it.
    const auto savedHost = MacroDialogHooks().RunHost;
    std::map<int, std::function<QWidget *()>> savedSlots;
    for (int row : {msgbox, inner}) {
        savedSlots[row] = MacroFrameSlot(MacroFrameClassOf(row));
        MacroFrameSlot(MacroFrameClassOf(row)) = [] { return new QWidget; };
    }
    QStringList asked, answers;
    MacroDialogHooks().RunHost = [&](TMacroDialogRun &Run) {
        asked << QStringLiteral("%1: %2").arg(MacroRow(Run.Row).MacroWideString, Run.Params);
        Run.Params = answers.isEmpty() ? QString() : answers.takeFirst();
        Run.ModalResult = Run.Params.isEmpty() ? 2 : 1;
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Word);
        TShownField f;
        f.Field.SetText(QString::fromStdString(fill("a {#msgbox -text {#%1 dd} now} b")));
        asked.clear();
        answers = QStringList{QString::fromStdString(fill(c.Answer))};
        const QString shown = f.Field.Document().Document()->toPlainText();
        const int at = int(shown.indexOf(
            QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(c.Word)))));
        ASSERT_GE(at, 0);
        // The hint over the word names the same macro.
        const QString macro =
            QStringLiteral("{#") + QString::fromStdString(fill(c.Asked)).section(u':', 0, 0) + u' ';
        const QString hint = f.Field.ItemHintAt(at);
        EXPECT_TRUE(hint.section(u'\n', 1).startsWith(macro)) << hint.toStdString();
        SendMouse(f.Field.Editor()->viewport(), QEvent::MouseButtonDblClick,
                  CharacterMiddle(f.Field, at), Qt::LeftButton);
        EXPECT_EQ(asked.join(u'|').toStdString(), fill(c.Asked));
        EXPECT_EQ(f.Field.Text().toStdString(), fill(c.Text));
    }
    MacroDialogHooks().RunHost = savedHost;
    for (const auto &[row, slot] : savedSlots)
        MacroFrameSlot(MacroFrameClassOf(row)) = slot;
}
