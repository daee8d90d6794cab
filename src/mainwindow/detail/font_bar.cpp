// The ribbon's font bar: the font, size, text colour and background colour
// at the phrase editor's caret, and the same four changed for the editor's
// selection. The two colour buttons share their custom colours.
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_status_bar.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/ribbon/ribbon_layout.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace bvx
{

namespace
{

QIcon ColorSwatch(const QColor &Color, bool Highlight)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setFont(QFont(QString(), 8, QFont::Bold));
    p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, Highlight ? QStringLiteral("ab") : QStringLiteral("A"));
    p.fillRect(QRect(1, 12, 14, 4), Color.isValid() ? Color : QColor(Highlight ? Qt::white : Qt::black));
    return QIcon(pm);
}

} // namespace

void TDetailCommands::CreateFontBar()
{
    TRibbonGroup *group = W.Ribbon() ? W.Ribbon()->Group(QStringLiteral("FontBar")) : nullptr;
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    if (!group || !frame)
        return;
    fFontBarGroup = group;
    QToolBar *bar = group->Bar();
    QAction *first = bar->actions().value(0);
    FontBarItem = new QFontComboBox(bar);
    FontBarItem->setObjectName(QStringLiteral("FontBarItem"));
    FontBarItem->setMaximumWidth(180);
    FontSizeBarItem = new QComboBox(bar);
    FontSizeBarItem->setObjectName(QStringLiteral("FontSizeBarItem"));
    FontSizeBarItem->setEditable(true);
    FontSizeBarItem->setValidator(new QIntValidator(1, 1638, FontSizeBarItem));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSizeBarItem->addItem(QString::number(size));
    FontColorItem = new QToolButton(bar);
    FontColorItem->setObjectName(QStringLiteral("FontColorItem"));
    FontColorItem->setToolTip(TqozMWnd4::tr("Font color"));
    FontColorItem->setIcon(ColorSwatch(QColor(), false));
    FontHighlightColorItem = new QToolButton(bar);
    FontHighlightColorItem->setObjectName(QStringLiteral("FontHighlightColorItem"));
    FontHighlightColorItem->setToolTip(TqozMWnd4::tr("Text highlight color"));
    FontHighlightColorItem->setIcon(ColorSwatch(QColor(), true));
    for (QWidget *w : std::initializer_list<QWidget *>{FontBarItem, FontSizeBarItem, FontColorItem,
                                                       FontHighlightColorItem})
        bar->insertWidget(first, w);
    bar->insertSeparator(first);

    connect(FontBarItem, &QFontComboBox::currentFontChanged, this, [this] { FontBarItemChange(); });
    connect(FontSizeBarItem, &QComboBox::activated, this, [this] { FontSizeBarItemChange(); });
    connect(FontSizeBarItem->lineEdit(), &QLineEdit::returnPressed, this, [this] { FontSizeBarItemChange(); });
    connect(FontColorItem, &QToolButton::clicked, this, [this] {
        const QColor c = PickFontColor ? PickFontColor(fFontColor, false)
                                       : QColorDialog::getColor(fFontColor, &W, TqozMWnd4::tr("Font color"));
        if (c.isValid())
            FontColorItemColorChanged(c);
    });
    connect(FontHighlightColorItem, &QToolButton::clicked, this, [this] {
        const QColor c = PickFontColor ? PickFontColor(fHighlightColor, true)
                                       : QColorDialog::getColor(fHighlightColor, &W, TqozMWnd4::tr("Text highlight color"));
        if (c.isValid())
            FontHighlightColorItemColorChanged(c);
    });
    frame->OnCurrentStyleChanged = [this](const QFont &Font, const QColor &Color, const QColor &BackColor,
                                          int ScriptType) { FrameStyleChange(Font, Color, BackColor, ScriptType); };
}

void TDetailCommands::FrameStyleChange(const QFont &NewFont, const QColor &Color, const QColor &BackColor, int ScriptType)
{
    Q_UNUSED(ScriptType);
    if (!FontBarItem)
        return;
    // The bar shows the style; its own change handlers stay out of the editor.
    SkipFontChange = true;
    {
        const QSignalBlocker a(FontBarItem), b(FontSizeBarItem);
        FontBarItem->setCurrentFont(NewFont);
        FontSizeBarItem->setEditText(QString::number(qRound(NewFont.pointSizeF())));
    }
    fFontColor = Color;
    fHighlightColor = BackColor;
    FontColorItem->setIcon(ColorSwatch(Color, false));
    FontHighlightColorItem->setIcon(ColorSwatch(BackColor, true));
    SkipFontChange = false;
}

TPhraseFrame *TDetailCommands::FontBarTarget() const
{
    if (!W.StatusBar().fInEditMode || SkipFontChange || !W.EditorFrames())
        return nullptr;
    return W.EditorFrames()->PhraseFrame();
}

void TDetailCommands::FontBarItemChange()
{
    if (TPhraseFrame *frame = FontBarTarget()) {
        frame->SetSelectedFontFace(FontBarItem->currentFont().family());
        if (frame->RichMemo)
            frame->RichMemo->setFocus();
    }
}

void TDetailCommands::FontSizeBarItemChange()
{
    bool ok = false;
    const int size = FontSizeBarItem->currentText().toInt(&ok);
    TPhraseFrame *frame = FontBarTarget();
    if (!ok || !frame)
        return;
    frame->SetSelectedFontSize(size);
    if (frame->RichMemo)
        frame->RichMemo->setFocus();
}

void TDetailCommands::ShareCustomColors()
{
    // The dialog's custom colours are the program's: both buttons offer them.
    FCustomColors.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        FCustomColors << QColorDialog::customColor(i);
}

void TDetailCommands::FontColorItemColorChanged(const QColor &Color)
{
    ApplyFontBarColor(Color, false);
}

void TDetailCommands::FontHighlightColorItemColorChanged(const QColor &Color)
{
    ApplyFontBarColor(Color, true);
}

void TDetailCommands::ApplyFontBarColor(const QColor &Color, bool Highlight)
{
    if (TPhraseFrame *frame = FontBarTarget()) {
        if (Highlight)
            frame->SetSelectedFontBackColor(Color);
        else
            frame->SetSelectedFontColor(Color);
        (Highlight ? fHighlightColor : fFontColor) = Color;
        (Highlight ? FontHighlightColorItem : FontColorItem)->setIcon(ColorSwatch(Color, Highlight));
    }
    ShareCustomColors();
}

} // namespace bvx
