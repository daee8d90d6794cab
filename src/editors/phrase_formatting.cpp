// Font and paragraph commands of the formatted editor: the actions the
// window's ribbon and menus trigger by name, the setters of the font bar,
// the style at the caret reported back, and the break keys.
#include "editors/phrase_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTextList>

namespace bvx
{

namespace
{
bool IsBulletStyle(QTextListFormat::Style S)
{
    return S == QTextListFormat::ListDisc || S == QTextListFormat::ListCircle || S == QTextListFormat::ListSquare;
}

// The paragraphs the selection touches, first to last.
QList<QTextBlock> SelectedBlocks(const QTextCursor &C)
{
    QList<QTextBlock> out;
    const QTextDocument *doc = C.document();
    const QTextBlock last = doc->findBlock(C.selectionEnd());
    for (QTextBlock b = doc->findBlock(C.selectionStart()); b.isValid(); b = b.next()) {
        out << b;
        if (b == last)
            break;
    }
    return out;
}
} // namespace

void TPhraseFrame::CreateFormatActions()
{
    BoldAct->setText(QStringLiteral("&Bold"));
    ItalicAct->setText(QStringLiteral("&Italic"));
    UnderlineAct->setText(QStringLiteral("&Underline"));
    fRTFActions = {BoldAct, ItalicAct, UnderlineAct};
    for (QAction *a : {BoldAct, ItalicAct, UnderlineAct})
        connect(a, &QAction::triggered, this, &TPhraseFrame::NotifyTextStyleChanged);
    const auto add = [this](const char *Name, const char *Caption, std::function<void()> Run,
                            bool Checkable = false) {
        auto *a = new QAction(QString::fromUtf8(Caption), this);
        a->setObjectName(QLatin1String(Name));
        a->setCheckable(Checkable);
        connect(a, &QAction::triggered, this, [this, a, Run = std::move(Run)] {
            Run();
            // A checkable action shows the state the command left, not its own toggle.
            if (a->isCheckable()) {
                NotifyTextStyleChanged();
                UpdateParaActions();
            }
        });
        fRTFActions << a;
        return a;
    };
    add("rvActionFontStrikeout1", "&Strike out", [this] { ToggleStrikeout(); }, true);
    add("RVETextrvActionSubscript1", "Subscript", [this] { ToggleSubscript(); }, true);
    add("RVETextrvActionSuperscript1", "Superscript", [this] { ToggleSuperscript(); }, true);
    add("rvActionFonts1", "&Font...", [this] { ShowFontDialog(); });
    add("rvActionFontEx", "&Font...", [this] { ShowFontDialog(); });
    add("RVETextrvActionFontColor1", "Text &Color...", [this] { ShowFontColorDialog(); });
    add("RVETextrvActionFontBackColor", "Text Bac&kground Color...", [this] { ShowFontBackColorDialog(); });
    auto *align = new QActionGroup(this);
    const struct {
        const char *Name, *Caption;
        Qt::Alignment Value;
    } aligns[] = {{"rvActionAlignLeft1", "Align &Left", Qt::AlignLeft},
                  {"rvActionAlignRight1", "Align &Right", Qt::AlignRight},
                  {"rvActionAlignCenter1", "Align &Center", Qt::AlignHCenter},
                  {"rvActionAlignJustify1", "&Justify", Qt::AlignJustify}};
    for (const auto &al : aligns) {
        const Qt::Alignment v = al.Value;
        align->addAction(add(al.Name, al.Caption, [this, v] { SetParaAlignment(v); }, true));
    }
    add("RVEParagraphrvActionIndentDec1", "&Decrease Indent", [this] { ChangeIndent(-kIndentStep); });
    add("RVEParagraphrvActionIndentInc1", "&Increase Indent", [this] { ChangeIndent(kIndentStep); });
    add("rvActionParaBullets1", "&Bullets", [this] { ToggleParaList(false); }, true);
    add("rvActionParaNumbering1", "&Numbering", [this] { ToggleParaList(true); }, true);
    add("RVEParagraphrvActionParaColor1", "Paragraph &Background Color...", [this] { ShowParaColorDialog(); });
    InsertPictureAct = add("rvActionInsertPicture1", "&Picture...", [this] { InsertPictureActExecute(); });
    QAction *lineBreak = add("RVEInsertLineBreak", "", [this] { InsertLineBreak(); });
    lineBreak->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    lineBreak->setShortcutContext(Qt::WidgetShortcut);
    RichMemo->addAction(lineBreak);

    RichMemo->OnEditKey = [this](QKeyEvent *E) { return EditKey(E); };
    const auto caretMoved = [this] {
        NotifyTextStyleChanged();
        UpdateParaActions();
    };
    connect(RichMemo, &QTextEdit::cursorPositionChanged, this, caretMoved);
    connect(RichMemo, &QTextEdit::currentCharFormatChanged, this, caretMoved);
}

QAction *TPhraseFrame::RTFAction(const QString &Name) const
{
    for (QAction *a : fRTFActions)
        if (a->objectName() == Name)
            return a;
    return nullptr;
}

bool TPhraseFrame::CanFormat() const
{
    return DoEnabled() && !RichMemo->isReadOnly() && fViewMode <= 1 && ViewControl->currentIndex() == 1;
}

bool TPhraseFrame::EditKey(QKeyEvent *E)
{
    if (GenderSuggestionKey(E))
        return true;
    const Qt::KeyboardModifiers mods = E->modifiers() & ~Qt::KeypadModifier;
    // The macro keys open their macro's dialog.
    if (const int row = MacroShortcutRow(E); row >= 0) {
        if (!EditDisabled)
            MacroClick(row);
        return true;
    }
    const bool enter = E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        InsertPageBreak();
        return true;
    }
    if (enter && mods == Qt::ShiftModifier) {
        InsertLineBreak();
        return true;
    }
    // Tab with a modifier types nothing (the window's own keys use it).
    if ((E->key() == Qt::Key_Tab || E->key() == Qt::Key_Backtab) &&
        (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return true;
    return false;
}

void TPhraseFrame::InsertLineBreak()
{
    if (!CanFormat())
        return;
    RichMemo->textCursor().insertText(QString(QChar(0x2028)));
}

void TPhraseFrame::InsertPageBreak()
{
    if (!CanFormat())
        return;
    QTextCursor c = RichMemo->textCursor();
    c.beginEditBlock();
    c.insertBlock();
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(f);
    c.endEditBlock();
    RichMemo->setTextCursor(c);
    CheckRichFormat();
}

void TPhraseFrame::SetSelectedFontFace(const QString &AValue)
{
    if (AValue.isEmpty() || !CanFormat())
        return;
    ApplyStyleChange([&AValue](QTextCharFormat &F) { F.setFontFamilies(QStringList{AValue}); });
}

void TPhraseFrame::SetSelectedFontSize(int AValue)
{
    if (AValue <= 0 || !CanFormat())
        return;
    ApplyStyleChange([AValue](QTextCharFormat &F) { F.setFontPointSize(AValue); });
}

void TPhraseFrame::SetSelectedFontColor(const QColor &AValue)
{
    if (!CanFormat())
        return;
    ApplyStyleChange([&AValue](QTextCharFormat &F) {
        if (AValue.isValid())
            F.setForeground(AValue);
        else
            F.clearForeground();
    });
}

void TPhraseFrame::SetSelectedFontBackColor(const QColor &AValue)
{
    if (!CanFormat())
        return;
    ApplyStyleChange([&AValue](QTextCharFormat &F) {
        if (AValue.isValid())
            F.setBackground(AValue);
        else
            F.clearBackground();
    });
}

QFont TPhraseFrame::GetCurrentFont() const
{
    const QTextCharFormat cur = RichMemo->currentCharFormat();
    const QTextCharFormat base = const_cast<RichDocument &>(fDoc).TextStyle(0);
    QFont f = cur.font();
    const QStringList families = cur.fontFamilies().toStringList();
    f.setFamilies(families.isEmpty() || families.first().isEmpty() ? base.fontFamilies().toStringList() : families);
    if (cur.fontPointSize() <= 0)
        f.setPointSizeF(base.fontPointSize() > 0 ? base.fontPointSize() : 10);
    return f;
}

QColor TPhraseFrame::GetCurrentColor() const
{
    const QTextCharFormat cur = RichMemo->currentCharFormat();
    if (cur.hasProperty(QTextFormat::ForegroundBrush) && cur.foreground().style() != Qt::NoBrush)
        return cur.foreground().color();
    return RichMemo->palette().color(QPalette::Text);
}

QColor TPhraseFrame::GetCurrentBackColor() const
{
    const QTextCharFormat cur = RichMemo->currentCharFormat();
    if (cur.hasProperty(QTextFormat::BackgroundBrush) && cur.background().style() != Qt::NoBrush)
        return cur.background().color();
    return QColor();
}

int TPhraseFrame::GetCurrentScriptType() const
{
    switch (RichMemo->currentCharFormat().verticalAlignment()) {
    case QTextCharFormat::AlignSubScript: return 1;
    case QTextCharFormat::AlignSuperScript: return 2;
    default: return 0;
    }
}

void TPhraseFrame::ApplyParaChange(const std::function<void(QTextBlockFormat &)> &Change)
{
    if (!CanFormat())
        return;
    QTextCursor edit = RichMemo->textCursor();
    edit.beginEditBlock();
    for (const QTextBlock &b : SelectedBlocks(RichMemo->textCursor())) {
        QTextBlockFormat f = b.blockFormat();
        Change(f);
        QTextCursor bc(b);
        bc.setBlockFormat(f);
    }
    edit.endEditBlock();
    CheckRichFormat();
    UpdateParaActions();
}

void TPhraseFrame::SetParaAlignment(Qt::Alignment Value)
{
    ApplyParaChange([Value](QTextBlockFormat &F) { F.setAlignment(Value); });
}

void TPhraseFrame::ChangeIndent(int Delta)
{
    ApplyParaChange([Delta](QTextBlockFormat &F) {
        F.setLeftMargin(qBound(0.0, F.leftMargin() + Delta, double(kIndentMax)));
    });
}

void TPhraseFrame::SetParaBackColor(const QColor &AValue)
{
    ApplyParaChange([&AValue](QTextBlockFormat &F) {
        if (AValue.isValid())
            F.setBackground(AValue);
        else
            F.clearBackground();
    });
}

void TPhraseFrame::ToggleParaList(bool Numbered)
{
    if (!CanFormat())
        return;
    const QList<QTextBlock> blocks = SelectedBlocks(RichMemo->textCursor());
    const auto has = [Numbered](const QTextBlock &B) {
        const QTextList *l = B.textList();
        return l && IsBulletStyle(l->format().style()) != Numbered;
    };
    const bool off = std::all_of(blocks.begin(), blocks.end(), has);
    QTextCursor edit = RichMemo->textCursor();
    edit.beginEditBlock();
    QTextList *list = nullptr;
    for (const QTextBlock &b : blocks) {
        if (QTextList *old = b.textList()) {
            old->remove(b);
            // Leaving a list keeps no indent of its own.
            QTextCursor bc(b);
            QTextBlockFormat f = b.blockFormat();
            f.setIndent(0);
            bc.setBlockFormat(f);
        }
        if (off)
            continue;
        if (!list) {
            QTextListFormat lf;
            lf.setStyle(Numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            lf.setIndent(1);
            QTextCursor bc(b);
            list = bc.createList(lf);
        } else {
            list->add(b);
        }
    }
    edit.endEditBlock();
    CheckRichFormat();
    UpdateParaActions();
}

QColor TPhraseFrame::AskColor(const QColor &Initial, const QString &Caption)
{
    QColorDialog dlg(Initial.isValid() ? Initial : QColor(Qt::black), this);
    dlg.setObjectName(QStringLiteral("ColorDialog"));
    dlg.setWindowTitle(Caption);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    return dlg.exec() == QDialog::Accepted ? dlg.selectedColor() : QColor();
}

void TPhraseFrame::ShowFontDialog()
{
    if (!CanFormat())
        return;
    QFontDialog dlg(GetCurrentFont(), this);
    dlg.setObjectName(QStringLiteral("FontDialog"));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QFont f = dlg.selectedFont();
    ApplyStyleChange([&f](QTextCharFormat &F) {
        F.setFontFamilies(QStringList{f.family()});
        if (f.pointSizeF() > 0)
            F.setFontPointSize(f.pointSizeF());
        F.setFontWeight(f.bold() ? QFont::Bold : QFont::Normal);
        F.setFontItalic(f.italic());
        F.setFontUnderline(f.underline());
        F.setFontStrikeOut(f.strikeOut());
    });
}

void TPhraseFrame::ShowFontColorDialog()
{
    if (!CanFormat())
        return;
    const QColor c = AskColor(GetCurrentColor(), QStringLiteral("Text Color"));
    if (c.isValid())
        SetSelectedFontColor(c);
}

void TPhraseFrame::ShowFontBackColorDialog()
{
    if (!CanFormat())
        return;
    const QColor c = AskColor(GetCurrentBackColor(), QStringLiteral("Text Background Color"));
    if (c.isValid())
        SetSelectedFontBackColor(c);
}

void TPhraseFrame::ShowParaColorDialog()
{
    if (!CanFormat())
        return;
    const QTextBlockFormat bf = RichMemo->textCursor().blockFormat();
    const QColor initial = bf.hasProperty(QTextFormat::BackgroundBrush) ? bf.background().color() : QColor();
    const QColor c = AskColor(initial, QStringLiteral("Paragraph Background Color"));
    if (c.isValid())
        SetParaBackColor(c);
}

void TPhraseFrame::NotifyTextStyleChanged()
{
    if (EditDisabled || FCompareMode || SkipStyleChange)
        return;
    const QTextCharFormat cur = RichStylePart(RichMemo->currentCharFormat());
    const auto check = [this](const char *Name, bool On) {
        if (QAction *a = RTFAction(QLatin1String(Name)))
            a->setChecked(On);
    };
    check("rvActionFontBold1", cur.fontWeight() >= QFont::Bold);
    check("rvActionFontItalic1", cur.fontItalic());
    check("rvActionFontUnderline1", cur.fontUnderline());
    check("rvActionFontStrikeout1", cur.fontStrikeOut());
    check("RVETextrvActionSubscript1", cur.verticalAlignment() == QTextCharFormat::AlignSubScript);
    check("RVETextrvActionSuperscript1", cur.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    if (fStyleReported && cur == fLastSelStyle)
        return;
    fLastSelStyle = cur;
    fStyleReported = true;
    if (OnCurrentStyleChanged)
        OnCurrentStyleChanged(GetCurrentFont(), GetCurrentColor(), GetCurrentBackColor(), GetCurrentScriptType());
}

void TPhraseFrame::UpdateParaActions()
{
    if (EditDisabled || FCompareMode || SkipStyleChange)
        return;
    const QTextBlock b = RichMemo->textCursor().block();
    const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    const auto check = [this](const char *Name, bool On) {
        if (QAction *act = RTFAction(QLatin1String(Name)))
            act->setChecked(On);
    };
    check("rvActionAlignRight1", a & Qt::AlignRight);
    check("rvActionAlignCenter1", a & Qt::AlignHCenter);
    check("rvActionAlignJustify1", a & Qt::AlignJustify);
    check("rvActionAlignLeft1", !(a & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)));
    const QTextList *l = b.textList();
    check("rvActionParaBullets1", l && IsBulletStyle(l->format().style()));
    check("rvActionParaNumbering1", l && !IsBulletStyle(l->format().style()));
}

} // namespace bvx
