#include "macrodialogs/macro_edit_frame.h"


#include "foundation/text_shortening.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_menu.h"
#include "macros/macro_options.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "phrasefiles/global_variables.h"
#include "platform/richtext/rtf_io.h"
#include "macrodialogs/macro_base_frame.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace bvx
{

TMacroEditEnvironment &MacroEditEnvironment()
{
    static TMacroEditEnvironment env;
    return env;
}

int &EditorZoom()
{
    static int zoom = 0;
    return zoom;
}

std::function<void(int)> &EditorZoomChanged()
{
    static std::function<void(int)> hook;
    return hook;
}

namespace
{
bool IsMacroItem(const TRichItem &It)
{
    return It.Kind == TRichItemKind::Text && It.Tag.startsWith(QLatin1String("[MACRO]"));
}

// The item that ends at Pos (the one before the caret), or -1.
int ItemBefore(const TRichItemList &Items, int Pos)
{
    for (int i = int(Items.size()) - 1; i >= 0; --i)
        if (Items[i].Kind != TRichItemKind::Table && Items[i].Position < Pos && Items[i].EndPosition() >= Pos)
            return i;
    return -1;
}

// The item that starts at Pos (the one after the caret), or -1.
int ItemAfter(const TRichItemList &Items, int Pos)
{
    for (int i = 0; i < int(Items.size()); ++i)
        if (Items[i].Kind != TRichItemKind::Table && Items[i].Position == Pos && Items[i].Length > 0)
            return i;
    return -1;
}

// The items of the paragraph holding Pos: typing and caret moves look only
// there, so their cost does not grow with the rest of the text.
TRichItemList ParagraphItems(QTextDocument *Doc, int Pos, QTextFrame::iterator *After = nullptr)
{
    const QTextBlock block = Doc->findBlock(qMax(0, Pos));
    QTextFrame *root = Doc->rootFrame();
    for (auto it = root->begin(); it != root->end(); ++it) {
        if (it.currentFrame() || it.currentBlock() != block)
            continue;
        auto next = it;
        ++next;
        if (After)
            *After = next;
        return RichItems(it, next);
    }
    return {};
}

int FindUnescapedMacroStart(const QString &Text, int From)
{
    for (int q = qMax(0, From); q + 1 < Text.size(); ++q)
        if (IsMacroStartAt(Text, q + 1))
            return q;
    return -1;
}

QString Shorten256(const QString &S)
{
    return S.size() > 256 ? S.left(255) + QChar(0x2026) : S;
}

// The whole macro holding the place Position of item Index (a nested macro
// is one of its own): its document range and its code, lines joined by CR.
QString MacroAround(QTextDocument *Doc, const TRichItemList &Items, int Index, int Position,
                    int &From, int &To)
{
    const TRichItem &it = Items[size_t(Index)];
    int startNo = Index, endNo = Index, endOffs = 0;
    int startOffs = qBound(1, Position - it.Position + 1, it.Length + 1);
    GetMacroBoundsAt(Items, startNo, startOffs, endNo, endOffs);
    From = RichItemPosition(Items, startNo, startOffs);
    To = RichItemPosition(Items, endNo, endOffs);
    QTextCursor c(Doc);
    c.setPosition(From);
    c.setPosition(To, QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar(0x2029), u'\r');
}
} // namespace

QString MaskMacroSecrets(const QString &MacroText)
{
    QString t = MacroText;
    static const QStringList secretOptions = {QStringLiteral(" -pass "), QStringLiteral(" -apikey ")};
    for (const QString &opt : secretOptions) {
        qsizetype at = 0;
        while ((at = t.indexOf(opt, at, Qt::CaseInsensitive)) >= 0) {
            const int start = int(at + opt.size()) + 1; // 1-based first value character
            const int end = OptionValueEnd(t, start, true);
            if (end > start)
                t.replace(start - 1, end - start, QStringLiteral("*****"));
            at += opt.size();
        }
    }
    if (t.contains(QLatin1String("-connectionstring"), Qt::CaseInsensitive)) {
        static const QRegularExpression pw(QStringLiteral("(Password\\s*=\\s*)([^;}]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
        t.replace(pw, QStringLiteral("\\1*****"));
    }
    return t;
}

// ---- the editor ------------------------------------------------------------

TMacroRichMemo::TMacroRichMemo(TMacroEditFrame *Owner) : RichTextEdit(Owner), fOwner(Owner)
{
    setObjectName(QStringLiteral("RichMemo"));
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
}

void TMacroRichMemo::keyPressEvent(QKeyEvent *E)
{
    if (fOwner->HandleKey(E))
        return;
    RichTextEdit::keyPressEvent(E);
}

void TMacroRichMemo::mouseDoubleClickEvent(QMouseEvent *E)
{
    RichTextEdit::mouseDoubleClickEvent(E);
    if (!isReadOnly())
        fOwner->EditAtCaret();
}

namespace
{
// The document position of the character under a viewport point, or -1.
int CharacterAt(QTextEdit *Edit, const QPoint &ViewportPos)
{
    QAbstractTextDocumentLayout *layout = Edit->document()->documentLayout();
    const QPoint at = ViewportPos + QPoint(Edit->horizontalScrollBar()->value(), Edit->verticalScrollBar()->value());
    return layout ? layout->hitTest(at, Qt::ExactHit) : -1;
}
} // namespace

void TMacroRichMemo::mouseMoveEvent(QMouseEvent *E)
{
    RichTextEdit::mouseMoveEvent(E);
    if (!fOwner || E->buttons() != Qt::NoButton)
        return;
    const int pos = CharacterAt(this, E->position().toPoint());
    const bool hand = !isReadOnly() && pos >= 0 && fOwner->TaggedAt(pos);
    if (hand == fHandShown)
        return;
    // The editor's own cursor comes back when the pointer leaves the item.
    if (hand)
        fNormalCursor = viewport()->cursor();
    viewport()->setCursor(hand ? QCursor(Qt::PointingHandCursor) : fNormalCursor);
    fHandShown = hand;
}

void TMacroRichMemo::mouseReleaseEvent(QMouseEvent *E)
{
    RichTextEdit::mouseReleaseEvent(E);
    if (!fOwner || E->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const int pos = CharacterAt(this, E->position().toPoint());
    int start = 0, end = 0;
    if (pos >= 0 && fOwner->LabelAt(pos, &start, &end)) {
        QTextCursor c = textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
}

void TMacroRichMemo::contextMenuEvent(QContextMenuEvent *E)
{
    if (isReadOnly()) {
        RichTextEdit::contextMenuEvent(E);
        return;
    }
    TMacroPopup popup;
    QString chosen;
    if (popup.GetMacroString(E->globalPos(), TQozMacroTypes(fOwner->AllowedMacroTypes), chosen, true, false,
                             QString(), true)) {
        fOwner->DoInsertMacroText(chosen);
        setFocus();
    }
}

void TMacroRichMemo::focusInEvent(QFocusEvent *E)
{
    RichTextEdit::focusInEvent(E);
    if (fOwner)
        fOwner->SetHintMode(false);
}

void TMacroRichMemo::focusOutEvent(QFocusEvent *E)
{
    RichTextEdit::focusOutEvent(E);
    if (fOwner && fOwner->Text().isEmpty())
        fOwner->SetHintMode(true);
}

void TMacroRichMemo::wheelEvent(QWheelEvent *E)
{
    if ((E->modifiers() & Qt::ControlModifier) && !fOwner->SingleLineMode()) {
        if (E->angleDelta().y() > 0)
            fOwner->ZoomIn();
        else
            fOwner->ZoomOut();
        E->accept();
        return;
    }
    RichTextEdit::wheelEvent(E);
}

bool TMacroRichMemo::canInsertFromMimeData(const QMimeData *Source) const
{
    QString id, desc;
    const TMacroEditEnvironment &env = MacroEditEnvironment();
    return Source->hasText() || Source->hasUrls() || (env.TreeDropNode && env.TreeDropNode(Source, id, desc)) ||
           RichTextEdit::canInsertFromMimeData(Source);
}

void TMacroRichMemo::insertFromMimeData(const QMimeData *Source)
{
    if (fOwner->RichMode()) {
        RichTextEdit::insertFromMimeData(Source);
        return;
    }
    fOwner->DoPastePlain(Source);
}

void TMacroRichMemo::dropEvent(QDropEvent *E)
{
    setTextCursor(cursorForPosition(E->position().toPoint()));
    bool handled = false;
    fOwner->HandleDrop(E->mimeData(), handled);
    if (handled) {
        E->acceptProposedAction();
        return;
    }
    RichTextEdit::dropEvent(E);
}

bool TMacroRichMemo::event(QEvent *E)
{
    if (E->type() == QEvent::ToolTip) {
        auto *h = static_cast<QHelpEvent *>(E);
        const QString hint = fOwner->ItemHintAt(cursorForPosition(h->pos()).position());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), hint, this);
        return true;
    }
    return RichTextEdit::event(E);
}

// ---- the field -------------------------------------------------------------

TMacroEditFrame::TMacroEditFrame(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    resize(480, 360);
    fMemo = new TMacroRichMemo(this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->addWidget(fMemo);
    fDoc.SetDefaultFont(QApplication::font().family(), 9, 0);
    fMemo->SetRichDocument(&fDoc);
    fDoc.Document()->setDocumentMargin(2);
    setFocusProxy(fMemo);
    connect(fMemo, &QTextEdit::textChanged, this, &TMacroEditFrame::MemoChanged);
    connect(fMemo, &QTextEdit::cursorPositionChanged, this, &TMacroEditFrame::CaretMoved);
    SetSingleLineMode(false);
}

TMacroEditFrame::~TMacroEditFrame()
{
    fSkipZoom = true;
    ++fSkipTextChange;
    // The editor goes first, while the field is whole; it lets go of the
    // document before the document goes.
    TMacroRichMemo *memo = fMemo;
    disconnect(memo, nullptr, this, nullptr);
    memo->fOwner = nullptr;
    memo->setDocument(new QTextDocument(memo));
    delete memo;
}

QString TMacroEditFrame::Text() const
{
    if (fHintMode)
        return {};
    return GetRichViewText(const_cast<RichDocument &>(fDoc));
}

void TMacroEditFrame::SetText(const QString &Value)
{
    ReplaceDocument([&] {
        InsertPhraseText(fDoc, fSingleLineMode ? QString(Value).remove(u'\r').remove(u'\n') : Value, 0, false);
    });
}

// Puts new content in the field without a change event or an undo step and
// leaves the caret at the start.
void TMacroEditFrame::ReplaceDocument(const std::function<void()> &Fill)
{
    fHintMode = false;
    fMemo->setPalette(QPalette());
    const bool ro = fMemo->isReadOnly();
    fMemo->setReadOnly(false);
    ++fSkipTextChange;
    // Loading is no step the user can undo.
    fDoc.Document()->setUndoRedoEnabled(false);
    fDoc.Clear();
    fDoc.SetCurTextStyleNo(0);
    Fill();
    fDoc.Document()->setUndoRedoEnabled(true);
    QTextCursor c(fDoc.Document());
    c.movePosition(QTextCursor::Start);
    fMemo->setTextCursor(c);
    --fSkipTextChange;
    fMemo->setReadOnly(ro);
    UpdateHint();
}

void TMacroEditFrame::SetSingleLineMode(bool Value)
{
    fMemo->setLineWrapMode(Value ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    fMemo->setHorizontalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fMemo->setVerticalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fMemo->setTabChangesFocus(Value);
    fSingleLineMode = Value;
    if (Value) {
        fZoom = 0;
        fMemo->setFont(QFont());
    } else {
        SetZoom(EditorZoom());
    }
}

void TMacroEditFrame::SetHintText(const QString &Value)
{
    fHintText = Value;
    UpdateHint();
}

void TMacroEditFrame::SetHintMode(bool Value)
{
    if (Value == fHintMode)
        return;
    if (fHintText.isEmpty()) {
        fMemo->setPalette(QPalette());
        fHintMode = false;
        return;
    }
    QPalette p;
    if (Value)
        p.setColor(QPalette::Text, p.color(QPalette::Disabled, QPalette::Text));
    fMemo->setPalette(p);
    SetPlainContent(Value ? fHintText : QString());
    fHintMode = Value;
}

void TMacroEditFrame::UpdateHint()
{
    if (fHintMode)
        SetPlainContent(fHintText);
    else if (!fHintText.isEmpty() && !fMemo->hasFocus() && Text().isEmpty())
        SetHintMode(true);
}

void TMacroEditFrame::SetPlainContent(const QString &S)
{
    ++fSkipTextChange;
    fDoc.Clear();
    InsertUnicodeText(fDoc, S);
    fMemo->setTextCursor(fDoc.Caret());
    --fSkipTextChange;
}

void TMacroEditFrame::SetZoom(int Value)
{
    if (fSkipZoom || fSingleLineMode)
        return;
    Value = qBound(0, Value, 192);
    const bool changed = Value != EditorZoom();
    fZoom = Value;
    EditorZoom() = Value;
    if (changed && EditorZoomChanged())
        EditorZoomChanged()(Value);
    QFont f = QFont();
    f.setPointSizeF(f.pointSizeF() * (96 + Value) / 96.0);
    fMemo->setFont(f);
}

void TMacroEditFrame::ZoomIn()
{
    if (fZoom <= 192)
        SetZoom(fZoom + 20);
}

void TMacroEditFrame::ZoomOut()
{
    if (fZoom > 0)
        SetZoom(fZoom - 20);
}

void TMacroEditFrame::SetEditorReadOnly(bool On)
{
    fMemo->SetReadOnlyView(On);
}

bool TMacroEditFrame::EditorReadOnly() const
{
    return fMemo->isReadOnly();
}

void TMacroEditFrame::SyncCaret()
{
    fDoc.Caret() = fMemo->textCursor();
}

void TMacroEditFrame::ShowCaret()
{
    fMemo->setTextCursor(fDoc.Caret());
}

void TMacroEditFrame::DoInsertMacroText(const QString &InsertStr)
{
    if (InsertStr.isEmpty())
        return;
    if (fHintMode)
        SetHintMode(false);
    ++fSkipTextChange;
    SyncCaret();
    if (InsertStr.startsWith(QLatin1String("{{")))
        InsertMacroLabel(fDoc, InsertStr);
    else
        InsertMacroText(fDoc, InsertStr, -1, false);
    ShowCaret();
    --fSkipTextChange;
    MemoChanged();
}

void TMacroEditFrame::InsertPlain(const QString &Text)
{
    if (fHintMode)
        SetHintMode(false);
    ++fSkipTextChange;
    SyncCaret();
    InsertPhraseText(fDoc, Text, -1, false);
    ShowCaret();
    --fSkipTextChange;
    MemoChanged();
}

void TMacroEditFrame::DoPastePlain(const QMimeData *Data)
{
    if (!Data)
        return;
    QString t = Data->text();
    if (t.isEmpty() && Data->hasUrls() && !Data->urls().isEmpty())
        t = Data->urls().first().toLocalFile();
    if (fSingleLineMode)
        t.remove(u'\r').remove(u'\n');
    InsertPlain(t);
}

QByteArray TMacroEditFrame::RVF()
{
    return fHintMode ? QByteArray() : GetRichViewRVF(fDoc);
}

void TMacroEditFrame::SetRVF(const QByteArray &Value)
{
    ReplaceDocument([&] { LoadRichText(fDoc, Value, true); });
}

void TMacroEditFrame::DoPasteRich(const QMimeData *Data)
{
    if (!Data || fMemo->isReadOnly())
        return;
    QByteArray rtf;
    for (const char *type : {"text/rtf", "text/richtext", "application/rtf"})
        if (rtf.isEmpty() && Data->hasFormat(QLatin1String(type)))
            rtf = Data->data(QLatin1String(type));
    const auto rtfText = [&rtf] {
        RichDocument d;
        return ReadRTF(d, rtf).Ok ? d.Document()->toPlainText() : QString();
    };
    if (fHintMode)
        SetHintMode(false);
    if (!fInMacro && !rtf.isEmpty()) {
        ++fSkipTextChange;
        SyncCaret();
        if (fDoc.Caret().hasSelection())
            fDoc.Caret().removeSelectedText();
        if (!ReadRTF(fDoc, rtf).Ok)
            fDoc.Caret().insertText(rtfText());
        ShowCaret();
        --fSkipTextChange;
        MemoChanged();
    } else if (!fInMacro && !fInComment && !fInVariable && Data->hasText()) {
        InsertPlain(fSingleLineMode ? Data->text().remove(u'\r').remove(u'\n') : Data->text());
    } else if (!rtf.isEmpty()) {
        // Inside a macro only the characters go in, in its format.
        fMemo->textCursor().insertText(rtfText(), fMemo->currentCharFormat());
    } else {
        fMemo->RichTextEdit::insertFromMimeData(Data);
    }
}

void TMacroEditFrame::HandleDrop(const QMimeData *Data, bool &Handled)
{
    Handled = false;
    if (!Data || fMemo->isReadOnly())
        return;
    QString path, desc;
    const TMacroEditEnvironment &env = MacroEditEnvironment();
    if (env.TreeDropNode && env.TreeDropNode(Data, path, desc)) {
        DoInsertMacroText(QStringLiteral("{#insert -id ") + path + QStringLiteral(" -variablename ") +
                          TGlobalVariable::PrepareVariableName(desc) + u'}');
        Handled = true;
        return;
    }
    if (Data->hasUrls()) {
        QStringList files;
        for (const QUrl &u : Data->urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
        if (!files.isEmpty()) {
            if (AcceptFilesDrop) {
                if (OnFilesDrop)
                    OnFilesDrop(files);
            } else if (fSingleLineMode) {
                SetHintMode(false);
                SetPlainContent(files.first());
                MemoChanged();
            } else {
                InsertPlain(files.first());
            }
            Handled = true;
            return;
        }
    }
    if (Data->hasText()) {
        QString t = Data->text().trimmed();
        if (fSingleLineMode)
            t.remove(u'\r').remove(u'\n');
        InsertPlain(t);
        Handled = true;
    }
}

bool TMacroEditFrame::HandleKey(QKeyEvent *E)
{
    const int key = E->key();
    if (fSingleLineMode && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        E->ignore();
        return true;
    }
    if (fMemo->isReadOnly())
        return false;
    const Qt::KeyboardModifiers mods = E->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier)
        return false;
    int row = -1;
    switch (key) {
    case Qt::Key_D: row = 11; break;
    case Qt::Key_E: row = 6; break;
    case Qt::Key_G: row = 110; break;
    case Qt::Key_I: row = 10; break;
    case Qt::Key_K: row = 40; break;
    case Qt::Key_L: row = 25; break;
    case Qt::Key_M: row = 0; break;
    case Qt::Key_O: row = 19; break;
    case Qt::Key_R: row = 18; break;
    case Qt::Key_T: row = 109; break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomIn(); return false;
    case Qt::Key_Minus: ZoomOut(); return false;
    default: return false;
    }
    InsertMacroByIndex(row);
    return true;
}

void TMacroEditFrame::InsertMacroByIndex(int Row)
{
    QString result;
    if (ShowMacroDialog(Row, true, false, result, 0, false, QString(), QString(), QString())) {
        SyncCaret();
        if (result.startsWith(QLatin1String("{{")))
            InsertMacroLabel(fDoc, result);
        else
            InsertMacroText(fDoc, result, -1, false);
        ShowCaret();
    }
    fMemo->setFocus();
}

void TMacroEditFrame::EditAtCaret()
{
    const int pos = fMemo->textCursor().position();
    const TRichItemList items = RichItems(fDoc.Document());
    int i = ItemBefore(items, pos);
    int after = ItemAfter(items, pos);
    // A label under the caret or right behind it.
    for (int k : {i, after}) {
        if (k < 0 || !items[k].IsLabel())
            continue;
        const TRichItem &it = items[k];
        QString result;
        if (it.Tag.startsWith(QLatin1String("{#")) && it.Tag.endsWith(u'}')) {
            const QString body = it.Tag.mid(2, it.Tag.size() - 3);
            const int row = MacroIndexOf(MacroNameOf(body));
            ShowMacroDialog(row, true, false, result, 0, false, QString(), QString(),
                            row == 40 ? body : MacroParamsOf(body));
        } else if (it.Tag.startsWith(QLatin1String("{{")) && it.Tag.endsWith(QLatin1String("}}"))) {
            const QString name = it.Tag.mid(2, it.Tag.size() - 4);
            QString single;
            if (VariableSingleMacroHook && VariableSingleMacroHook(name, single)) {
                QString text, embed;
                VariableMacroText(name, text, embed);
                ShowVariableMacroDialog(name, single, text, embed, -1, 0, result);
            }
        }
        if (!result.isEmpty()) {
            ++fSkipTextChange;
            QTextCursor c(fDoc.Document());
            c.setPosition(it.Position);
            c.setPosition(it.EndPosition(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            fDoc.Caret() = c;
            if (result.startsWith(QLatin1String("{{")))
                InsertMacroLabel(fDoc, result);
            else
                InsertMacroText(fDoc, result, -1, false);
            ShowCaret();
            --fSkipTextChange;
            MemoChanged();
        }
        return;
    }
    if (i < 0 || !IsMacroItem(items[i]))
        i = after;
    if (i < 0 || !IsMacroItem(items[i]))
        return;
    // The whole macro around the caret; inside a nested macro that one.
    int from = 0, to = 0;
    const QString code = MacroAround(fDoc.Document(), items, i, pos, from, to);
    if (!code.startsWith(QLatin1String("{#")) || !code.endsWith(u'}'))
        return;
    const QString body = code.mid(2, code.size() - 3);
    const int row = MacroIndexOf(MacroNameOf(body));
    QString result;
    if (!ShowMacroDialog(row, true, false, result, 0, false, QString(), QString(),
                         row == 40 ? body : MacroParamsOf(body)))
        return;
    ++fSkipTextChange;
    QTextCursor range(fDoc.Document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    range.removeSelectedText();
    fDoc.Caret() = range;
    InsertMacroText(fDoc, result, -1, false);
    ShowCaret();
    --fSkipTextChange;
    MemoChanged();
}

void TMacroEditFrame::MemoChanged()
{
    if (fSkipTextChange > 0 || fHintMode)
        return;
    if (!fInComment) {
        const int pos = fMemo->textCursor().position();
        QTextFrame::iterator after;
        const TRichItemList items = ParagraphItems(fDoc.Document(), pos, &after);
        const int i = ItemBefore(items, pos);
        if (i >= 0 && items[i].HasText() && !(IsMacroItem(items[i]) && items[i].Length <= 3)) {
            const TRichItem &it = items[i];
            const int off = pos - it.Position;
            const int q = FindUnescapedMacroStart(it.Text, off - 2);
            if (q >= 0) {
                int depth = 1;
                bool closed = FindMacroClose(it.Text, q + 2, depth) > 0;
                for (int k = i + 1; !closed && k < int(items.size()); ++k)
                    if (items[k].HasText())
                        closed = FindMacroClose(items[k].Text, 0, depth) > 0;
                // The close may stand in a later paragraph.
                if (!closed) {
                    const TRichItemList rest = RichItems(after, fDoc.Document()->rootFrame()->end());
                    for (size_t k = 0; !closed && k < rest.size(); ++k)
                        if (rest[k].HasText())
                            closed = FindMacroClose(rest[k].Text, 0, depth) > 0;
                }
                if (!closed) {
                    ++fSkipTextChange;
                    QTextCursor c(fDoc.Document());
                    c.setPosition(it.Position + q);
                    c.setPosition(it.Position + q + 2, QTextCursor::KeepAnchor);
                    c.removeSelectedText();
                    fDoc.Caret() = c;
                    InsertMacroText(fDoc, QStringLiteral("{#}"), -1, false);
                    QTextCursor at(fDoc.Document());
                    at.setPosition(it.Position + q + 2);
                    fMemo->setTextCursor(at);
                    --fSkipTextChange;
                }
            }
        }
    }
    if (!fInComment)
        RecolourMacroAtCaret();
    if (OnChange)
        OnChange(this);
    Q_EMIT Changed();
}

void TMacroEditFrame::RecolourMacroAtCaret()
{
    // Typing in the first item of a macro may change its name and with it the
    // colour of its kind: the whole macro takes the new colour.
    const int pos = fMemo->textCursor().position();
    const TRichItemList items = ParagraphItems(fDoc.Document(), pos);
    const int i = ItemBefore(items, pos);
    if (i < 0 || !IsMacroItem(items[i]) || !IsMacroStartItem(items[i]))
        return;
    int first = i, startOffs = 1, last = i, endOffs = 0;
    GetMacroBoundsAt(items, first, startOffs, last, endOffs);
    QString macro;
    for (int k = first; k <= last; ++k)
        macro += items[k].Text;
    const quint32 color = GetMacroHighlightColor(macro);
    const QTextCharFormat &old = items[i].Format;
    const bool hasBack = old.hasProperty(QTextFormat::BackgroundBrush) && old.background().style() != Qt::NoBrush;
    const quint32 back = hasBack ? RichColorValue(old.background().color()) : kRichNoColor;
    if (back == color)
        return;
    const int oldStyle = items[i].StyleNo;
    const int newStyle = GetMacroTextStyleNo(fDoc, color, oldStyle);
    ++fSkipTextChange;
    QTextCursor c(fDoc.Document());
    c.joinPreviousEditBlock();
    for (int k = i; k <= last; ++k) {
        if (k > i && items[k].StyleNo != oldStyle)
            continue;
        c.setPosition(items[k].Position);
        c.setPosition(items[k].EndPosition(), QTextCursor::KeepAnchor);
        c.setCharFormat(fDoc.ItemFormat(newStyle, items[k].Tag, items[k].Hidden));
        if (IsMacroEndItem(items[k]))
            break;
    }
    c.endEditBlock();
    --fSkipTextChange;
}

void TMacroEditFrame::CaretMoved()
{
    if (fSkipTextChange > 0)
        return;
    const QTextCursor cur = fMemo->textCursor();
    const int pos = cur.position();
    const TRichItemList items = ParagraphItems(fDoc.Document(), pos);
    const int before = ItemBefore(items, pos);
    const int after = ItemAfter(items, pos);
    const int i = before >= 0 ? before : after;
    fInMacro = fInComment = fInVariable = false;
    if (i < 0)
        return;
    const TRichItem &it = items[i];
    const QTextCharFormat plain = fDoc.ItemFormat(0, QString());
    // The format for typing; with a selection the editor would give it to
    // the selected characters (a macro's closing brace joined another run).
    auto typingFormat = [this, &cur](const QTextCharFormat &F) {
        if (!cur.hasSelection())
            fMemo->setCurrentCharFormat(F);
    };
    if (it.Hidden) {
        fInComment = true;
        if (pos >= it.EndPosition() || cur.selectionStart() == 0) {
            typingFormat(plain);
            fInComment = false;
        }
        return;
    }
    if (it.Tag == u"[VARTAG]") {
        fInVariable = true;
        if (pos >= it.EndPosition() || cur.selectionStart() == 0) {
            typingFormat(plain);
            fInVariable = false;
        }
        return;
    }
    if (!IsMacroItem(it))
        return;
    fInMacro = true;
    bool edge = false;
    if (i == before && pos == it.EndPosition()) {
        const TRichItem *next = i + 1 < int(items.size()) ? &items[i + 1] : nullptr;
        edge = !next || !next->SamePara || !IsMacroItem(*next) || (IsMacroEndItem(it) && IsMacroStartItem(*next));
        if (!edge && next && IsMacroEndItem(it) && !IsMacroStartItem(*next))
            typingFormat(next->Format);
    } else if (i == after && pos == it.Position && it.Length > 0) {
        const TRichItem *prev = i > 0 ? &items[i - 1] : nullptr;
        edge = !prev || !it.SamePara || !IsMacroItem(*prev) || (IsMacroEndItem(*prev) && IsMacroStartItem(it));
    }
    if (edge) {
        typingFormat(plain);
        fInMacro = false;
    }
}

QString TMacroEditFrame::ItemHintAt(int Position)
{
    const TRichItemList items = RichItems(fDoc.Document());
    int i = ItemAfter(items, Position);
    if (i < 0)
        i = ItemBefore(items, Position + 1);
    if (i < 0)
        return {};
    const TRichItem &it = items[i];
    if (it.IsLabel()) {
        if (it.Tag.startsWith(QLatin1String("{#")))
            return MaskMacroSecrets(it.Tag);
        if (it.Tag.startsWith(QLatin1String("{{")) && it.Tag.size() > 4) {
            QString hint;
            if (OnGetVarText)
                OnGetVarText(it.Tag.mid(2, it.Tag.size() - 4), hint);
            return Shorten256(hint);
        }
        return {};
    }
    if (it.Tag == u"[VARTAG]" && OnGetVarText && it.Text.startsWith(QLatin1String("{{"))) {
        const qsizetype e = it.Text.indexOf(QLatin1String("}}"), 2);
        QString hint;
        if (e > 2)
            OnGetVarText(it.Text.mid(2, e - 2), hint);
        return hint;
    }
    if (!IsMacroItem(it))
        return {};
    int from = 0, to = 0;
    const QString code = MacroAround(fDoc.Document(), items, i, Position, from, to);
    if (code.size() < 3)
        return {};
    const QString body = code.mid(2, code.size() - 3);
    const QString name = MacroNameOf(body);
    const int row = MacroIndexOf(name);
    if (row < 0 || row >= kMacroCount)
        return {};
    const QString caption = MacroCaption(row);
    const QString hint = MacroText(MacroRow(row).MacroType == 2 ? 3211 : 3212, QStringLiteral("%s"));
    return Shorten256(MaskMacroSecrets(QString(hint).replace(QLatin1String("%s"), caption) + u'\n' + code));
}

bool TMacroEditFrame::LabelAt(int Position, int *Start, int *End)
{
    const TRichItemList items = ParagraphItems(fDoc.Document(), Position);
    const int i = ItemAfter(items, Position);
    if (i < 0 || !items[i].IsLabel() ||
        !(items[i].Tag.startsWith(QLatin1String("{#")) || items[i].Tag.startsWith(QLatin1String("{{"))))
        return false;
    if (Start)
        *Start = items[i].Position;
    if (End)
        *End = items[i].EndPosition();
    return true;
}

bool TMacroEditFrame::TaggedAt(int Position)
{
    const TRichItemList items = ParagraphItems(fDoc.Document(), Position);
    for (const TRichItem &it : items)
        if (it.Kind != TRichItemKind::Table && it.Position <= Position && Position < it.EndPosition())
            return it.IsLabel() || !it.Tag.isEmpty();
    return false;
}

void TMacroEditFrame::DeleteTopLine()
{
    QTextDocument *d = fDoc.Document();
    if (d->blockCount() < 2)
        return;
    QTextCursor c(d);
    c.movePosition(QTextCursor::Start);
    c.setPosition(d->begin().next().position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

} // namespace bvx
