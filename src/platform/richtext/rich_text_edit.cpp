/*
 * Keeps live widgets over the control items of a rich document and lets the text flow around them.
 * A document change queues SyncControls, which matches items to widgets, makes or deletes widgets
 * and then places them; layout updates and resizes queue PlaceControls alone. The layout asks back
 * through the object handler for an item's size, so fControls is the state both directions share.
 * The property parser and the class registry feed the making of widgets: an item's class name
 * finds the factory, and its property text supplies the arguments and the size.
 */
#include "platform/richtext/rich_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTimer>

#include <algorithm>

namespace bvx
{

namespace
{

QHash<QString, TRichControlFactory> &ControlClasses()
{
    // Made at the first call, so classes can be registered from static initialisers of other
    // files, whatever order those run in.
    static QHash<QString, TRichControlFactory> classes;
    return classes;
}

QString EscapePropValue(const QString &V)
{
    QString out;
    out.reserve(V.size());
    for (QChar c : V) {
        // Doubling the backslash keeps a typed backslash followed by n apart from an escaped line
        // break. Carriage returns are dropped, so a CRLF pair comes back as a single line feed.
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c != u'\r')
            out += c;
    }
    return out;
}

QString UnescapePropValue(QStringView V)
{
    QString out;
    out.reserve(V.size());
    for (qsizetype i = 0; i < V.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept; before a character
        // other than n it yields that character.
        if (V[i] == u'\\' && i + 1 < V.size()) {
            ++i;
            out += V[i] == u'n' ? QChar(u'\n') : V[i];
        } else {
            out += V[i];
        }
    }
    return out;
}

// The size a control item takes before its widget exists.
constexpr int kDefaultControlWidth = 120, kDefaultControlHeight = 22;

} // namespace

TRichControlProps ParseRichControlProps(const QString &Text)
{
    TRichControlProps props;
    for (QStringView line : QStringView(Text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf(u'=');
        // Lines with no '=' or nothing before it are skipped. Only the first '=' splits, so
        // Caption=a=b gives the value a=b, and a name given twice keeps its last value.
        if (eq <= 0)
            continue;
        props.insert(line.left(eq).trimmed().toString(), UnescapePropValue(line.mid(eq + 1)));
    }
    return props;
}

QString RichControlPropsText(const TRichControlProps &Props)
{
    QStringList names = Props.keys();
    // QHash has no fixed order. Sorting gives equal properties equal text, which matters because
    // SyncControls compares them as text.
    names.sort();
    QStringList lines;
    for (const QString &n : names)
        lines << n + u'=' + EscapePropValue(Props.value(n));
    return lines.join(u'\n');
}

void RegisterRichControlClass(const QString &ClassName, TRichControlFactory Factory)
{
    // An empty factory unregisters the class. Widgets already made stay, since the registry is
    // read only when SyncControls needs a new one.
    if (Factory)
        ControlClasses().insert(ClassName, std::move(Factory));
    else
        ControlClasses().remove(ClassName);
}

bool RichControlClassRegistered(const QString &ClassName)
{
    return ControlClasses().contains(ClassName);
}

// Control items take the size of their widget in the layout; where no widget
// stands (a class nobody registered) a frame is drawn.
class RichControlHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit RichControlHandler(RichTextEdit *Edit) : QObject(Edit), fEdit(Edit) {}
    QSizeF intrinsicSize(QTextDocument *, int Pos, const QTextFormat &F) override
    {
        return fEdit->ControlSize(Pos, F.toCharFormat());
    }
    void drawObject(QPainter *P, const QRectF &R, QTextDocument *, int Pos,
                    const QTextFormat &) override
    {
        if (fEdit->ControlAt(Pos))
            return;
        P->save();
        P->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        P->setBrush(Qt::NoBrush);
        P->drawRect(R.adjusted(0.5, 0.5, -0.5, -0.5));
        P->restore();
    }

private:
    RichTextEdit *fEdit;
};

RichTextEdit::RichTextEdit(QWidget *Parent) : QTextEdit(Parent)
{
    setAcceptRichText(false);
}

RichTextEdit::~RichTextEdit()
{
    // The members are destroyed before the base class cuts this object's connections; a signal
    // from the document, which is not owned and lives on, could otherwise reach them in between.
    for (const QMetaObject::Connection &c : fDocConnections)
        disconnect(c);
}

void RichTextEdit::SetRichDocument(RichDocument *Doc)
{
    for (const QMetaObject::Connection &c : fDocConnections)
        disconnect(c);
    fDocConnections.clear();
    for (TLiveControl &c : fControls)
        delete c.Widget.data();
    fControls.clear();
    fRich = Doc;
    if (!Doc)
        return;
    QTextDocument *doc = Doc->Document();
    RegisterRichObjectHandlers(doc);
    doc->documentLayout()->registerHandler(kRichControlObject, new RichControlHandler(this));
    setDocument(doc);
    fDocConnections << connect(doc, &QTextDocument::contentsChange, this, [this] { QueueSync(); });
    fDocConnections << connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                               [this] { QueuePlace(); });
    SyncControls();
}

void RichTextEdit::SetReadOnlyView(bool On)
{
    // setReadOnly chooses interaction flags of its own, so the flags below must be set after it to
    // keep selection by keyboard.
    setReadOnly(On);
    setTextInteractionFlags(On ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                               : Qt::TextEditorInteraction);
}

QList<QWidget *> RichTextEdit::Controls()
{
    if (fSyncQueued)
        SyncControls();
    QList<QWidget *> out;
    for (const TLiveControl &c : fControls)
        if (c.Widget)
            out << c.Widget.data();
    return out;
}

QWidget *RichTextEdit::ControlAt(int Pos)
{
    // Does not run a pending sync as Controls() does: the object handler calls this during layout
    // and painting, where making widgets and marking the document dirty would re-enter the layout.
    for (const TLiveControl &c : fControls)
        if (c.At.position() == Pos)
            return c.Widget.data();
    return nullptr;
}

int RichTextEdit::ControlPosition(const QWidget *Control)
{
    if (fSyncQueued)
        SyncControls();
    // Entries without a widget hold a null pointer, so a null Control has to be ruled out or it
    // would match one of them.
    for (const TLiveControl &c : fControls)
        if (Control && c.Widget == Control)
            return c.At.position();
    return -1;
}

QSizeF RichTextEdit::ControlSize(int Pos, const QTextCharFormat &Format)
{
    if (QWidget *w = ControlAt(Pos))
        return w->size();
    const TRichControlProps props =
        ParseRichControlProps(Format.stringProperty(richprop::ControlProps));
    // A missing or unreadable number converts to 0 and falls back to the default: "Width=80" alone
    // gives 80 x 22.
    const int w = props.value(QStringLiteral("Width")).toInt();
    const int h = props.value(QStringLiteral("Height")).toInt();
    return QSizeF(w > 0 ? w : kDefaultControlWidth, h > 0 ? h : kDefaultControlHeight);
}

void RichTextEdit::QueueSync()
{
    if (fSyncQueued)
        return;
    fSyncQueued = true;
    // The signal arrives in the middle of an edit, so the work waits for the event loop, and
    // several edits share one sync. The flag is tested again because a direct SyncControls may
    // have done the work already.
    QTimer::singleShot(0, this, [this] {
        if (fSyncQueued)
            SyncControls();
    });
}

void RichTextEdit::QueuePlace()
{
    if (fPlaceQueued)
        return;
    fPlaceQueued = true;
    QTimer::singleShot(0, this, [this] {
        fPlaceQueued = false;
        PlaceControls();
    });
}

void RichTextEdit::SyncControls()
{
    fSyncQueued = false;
    if (!fRich || document() != fRich->Document())
        return;
    QTextDocument *doc = document();
    // The control items as the document holds them now.
    struct TItemAt {
        int Pos;
        QString Class, Props;
    };
    std::vector<TItemAt> items;
    ForEachRichItem(doc, [&](const TRichItem &i) {
        if (i.Kind == TRichItemKind::Control)
            items.push_back({i.Position, i.Format.stringProperty(richprop::ControlClass),
                             i.Format.stringProperty(richprop::ControlProps)});
    });
    std::vector<TLiveControl> kept;
    std::vector<int> dirty;
    for (const TItemAt &i : items) {
        // The cursor has moved with the text: an item at 10 is at 13 after three characters typed
        // at 4, and its widget is kept. Changed properties make a new widget. Entries without a
        // widget never match, so a class registered later is picked up by the next sync.
        auto it = std::find_if(fControls.begin(), fControls.end(), [&](const TLiveControl &c) {
            return c.Widget && c.At.position() == i.Pos && c.Class == i.Class && c.Props == i.Props;
        });
        if (it != fControls.end()) {
            kept.push_back(std::move(*it));
            fControls.erase(it);
            continue;
        }
        TLiveControl c;
        c.At = QTextCursor(doc);
        c.At.setPosition(i.Pos);
        c.Class = i.Class;
        c.Props = i.Props;
        const auto f = ControlClasses().constFind(i.Class);
        if (f != ControlClasses().constEnd()) {
            const TRichControlProps props = ParseRichControlProps(i.Props);
            if (QWidget *w = (*f)(props, viewport())) {
                const int pw = props.value(QStringLiteral("Width")).toInt();
                const int ph = props.value(QStringLiteral("Height")).toInt();
                const QSize hint = w->sizeHint();
                w->resize(pw > 0 ? pw : hint.width(), ph > 0 ? ph : hint.height());
                c.Widget = w;
                dirty.push_back(i.Pos);
            }
        }
        kept.push_back(std::move(c));
    }
    // Items gone from the document take their widgets with them.
    for (TLiveControl &c : fControls)
        delete c.Widget.data();
    // Must be in place before the marking below, because the layout then asks ControlSize, which
    // finds the new widgets through fControls.
    fControls = std::move(kept);
    // New widgets change the size their items take in the layout.
    for (int p : dirty)
        doc->markContentsDirty(p, 1);
    PlaceControls();
}

void RichTextEdit::PlaceControls()
{
    if (!fRich || document() != fRich->Document())
        return;
    QTextDocument *doc = document();
    for (TLiveControl &c : fControls) {
        QWidget *w = c.Widget.data();
        if (!w)
            continue;
        const int pos = c.At.position();
        QTextCursor at(doc);
        at.setPosition(pos);
        // In viewport coordinates, which are also the widgets' own, as the viewport is the parent
        // passed to the factories.
        const QRect caret = cursorRect(at);
        const QTextBlock b = doc->findBlock(pos);
        int top = caret.top();
        if (b.isValid() && b.layout()) {
            const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
            // A cursor's format is that of the character before it: the item's own.
            QTextCursor after(doc);
            after.setPosition(pos + 1);
            // Without middle or top alignment the widget's bottom edge rests on the baseline:
            // caret top 40, ascent 30 and height 22 give a top of 48.
            const QTextCharFormat::VerticalAlignment va = after.charFormat().verticalAlignment();
            if (va == QTextCharFormat::AlignMiddle)
                top = caret.top() + (caret.height() - w->height()) / 2;
            else if (va == QTextCharFormat::AlignTop)
                top = caret.top();
            else if (line.isValid())
                top = caret.top() + qRound(line.ascent()) - w->height();
        }
        w->move(caret.left(), top);
        if (!w->isVisible())
            w->show();
    }
}

void RichTextEdit::resizeEvent(QResizeEvent *E)
{
    QTextEdit::resizeEvent(E);
    QueuePlace();
}

void RichTextEdit::scrollContentsBy(int Dx, int Dy)
{
    QTextEdit::scrollContentsBy(Dx, Dy);
    // Placed at once, so the widgets do not lag behind the text. Positions are worked out afresh
    // from the cursors, so repeated placing adds no drift.
    PlaceControls();
}

} // namespace bvx

#include "rich_text_edit.moc"
