// The context menu of the phrase editor: spelling suggestions of the word at
// the caret, the macro insertion, AI generation and the edit commands.
#include "editors/phrase_frame.h"

#include "editors/spell_checker.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_options.h"
#include "macros/macro_table.h"
#include "macros/static_expander.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/text_format.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>

namespace bvx
{

void TPhraseFrame::CreatePopupMenu()
{
    RichMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        if (QMenu *m = PhrasePopupPopup(Pos))
            m->popup(RichMemo->viewport()->mapToGlobal(Pos));
    });
}

// The menu lives until the next one opens (or the frame goes): a command it
// runs may wait with the events going on (the preview, a dialog), and a menu
// deleted on its close would go while it still carries out that command.
QMenu *TPhraseFrame::NewPhrasePopup()
{
    if (auto *old = findChild<QMenu *>(QStringLiteral("PhrasePopup"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PhrasePopup"));
    return menu;
}

QMenu *TPhraseFrame::PhrasePopupPopup(const QPoint &Pos)
{
    if (FCompareMode || !curData)
        return nullptr;
    QMenu *menu = NewPhrasePopup();
    // A click without a selection puts the caret where the menu opens.
    if (!RichMemo->textCursor().hasSelection())
        RichMemo->setTextCursor(RichMemo->cursorForPosition(Pos));
    const bool selected = RichMemo->textCursor().hasSelection();

    // Spelling of the word at the caret.
    const QString misspelled = CurrentMisspelling();
    if (!misspelled.isEmpty()) {
        const QStringList suggestions = Spelling().Suggest(misspelled);
        for (const QString &s : suggestions) {
            QAction *a = menu->addAction(s);
            a->setObjectName(QStringLiteral("SuggestionItem"));
            connect(a, &QAction::triggered, this, [this, s] { ReplaceMisspelling(s); });
        }
        if (suggestions.isEmpty())
            menu->addAction(TranslateStrOr(3105, "(no suggestions)"))->setEnabled(false);
        menu->addSeparator();
        QAction *add = menu->addAction(TranslateStrOr(3116, "Add to dictionary"));
        add->setObjectName(QStringLiteral("AddToDictionaryItem"));
        connect(add, &QAction::triggered, this, [this, misspelled] { AddToDictionary(misspelled); });
    }
    menu->addSeparator()->setObjectName(QStringLiteral("TopSepItem"));

    // A selected list or enumeration turned into a macro.
    TMacroSpan span;
    const bool inMacro = MacroSpanAtCaret(span);
    if (selected && !inMacro && !CaretInMacroCommentOrVariable())
        if (QMenu *toMacro = TextToMacroMenu(menu))
            menu->addMenu(toMacro);

    // The macro at the caret: edited through its dialog, or the phrase it refers to.
    if (!selected && inMacro) {
        const QString body = span.Text.mid(2, span.Text.size() - 3);
        const QString name = span.IsLocalLabel ? GetVariableNameOption(span.Text) : MacroNameOf(body);
        QAction *edit = menu->addAction(FillText(TranslateStrOr(539, "Edit macro %s"), {name}));
        edit->setObjectName(QStringLiteral("EditMacroItem"));
        edit->setEnabled(DoEnabled());
        connect(edit, &QAction::triggered, this, [this] { EditVarItemClick(); });
    }
    // The variable whose label (or reference) stands at the caret.
    CurrentVariable = selected ? QString() : IsInGlobalVar();
    if (!CurrentVariable.isEmpty()) {
        QAction *edit = menu->addAction(
            FillText(TranslateStrOr(3568, "Edit variable content"), {CurrentVariable}));
        edit->setObjectName(QStringLiteral("EditVarItem"));
        edit->setEnabled(DoEnabled());
        connect(edit, &QAction::triggered, this, [this] { EditVarItemClick(); });
    }
    if (!selected) {
        QMenu *macros = menu->addMenu(TranslateStrOr(543, "Insert Macro"));
        macros->menuAction()->setObjectName(QStringLiteral("MacroItem"));
        const TQozPhrase *phrase = Phrase();
        if (BuildMacroMenuItems)
            BuildMacroMenuItems(macros, ViewControl->currentIndex() == 1 ? 511 : 131, phrase && phrase->IsMobile(),
                                false);
        macros->menuAction()->setEnabled(BuildMacroMenuItems && !macros->isEmpty() && DoEnabled());
        // Generating is offered in any phrase that can be edited; without a
        // usable text engine the entry asks to open the AI settings.
        QAction *gen = menu->addAction(TranslateStrOr(4164, "Generate using OpenAI"));
        gen->setObjectName(QStringLiteral("InsertOpenAIGenItem"));
        gen->setEnabled(TextEngine && DoEnabled() && !RichMemo->isReadOnly());
        connect(gen, &QAction::triggered, this, [this] { InsertOpenAIItemClick(true); });
        QString ref;
        bool isId = false;
        if (ReferenceAtCaret(ref, isId)) {
            QAction *sw = menu->addAction(TranslateStrOr(127, "Switch to item"));
            sw->setObjectName(QStringLiteral("SwitchItem"));
            connect(sw, &QAction::triggered, this, [this] { DoSwitchToItem(false); });
            QAction *tab = menu->addAction(TranslateStrOr(3712, "Open in a new tab"));
            tab->setObjectName(QStringLiteral("Openinanewtab1"));
            connect(tab, &QAction::triggered, this, [this] { DoSwitchToItem(true); });
            // Every phrase the text refers to, each in a tab of its own.
            QList<TCustomQozData *> linked;
            {
                TFlagScope saving(SavingPhraseData);
                CollectReferencedPhrases(GetRichViewText(fDoc), linked);
            }
            if (linked.size() > 1) {
                QAction *all = menu->addAction(TranslateStrOr(3716, "Open all in tabs"));
                all->setObjectName(QStringLiteral("Openallintabs1"));
                connect(all, &QAction::triggered, this, [this, linked] {
                    for (TCustomQozData *d : linked)
                        AddTabData(d, false, true);
                    DoPhraseTabsChange(true);
                });
            }
        }
    }
    // The AI presets over the selected text.
    if (selected && !fDoc.IsEmpty() && ViewControl->currentIndex() == 1) {
        QMenu *ai = menu->addMenu(TranslateStrOr(4163, "Edit using OpenAI"));
        ai->menuAction()->setObjectName(QStringLiteral("InsertOpenAIItem"));
        FillAIMenu(ai);
        ai->menuAction()->setVisible(!ai->isEmpty());
    }
    menu->addSeparator();
    QAction *preview = menu->addAction(TranslateStrOr(781, "Preview"));
    preview->setObjectName(QStringLiteral("Preview1"));
    connect(preview, &QAction::triggered, this, &TPhraseFrame::PreviewPhraseActExecute);

    const bool editable = DoEnabled() && !RichMemo->isReadOnly();
    const struct {
        int Id;
        const char *Caption, *Name;
        QKeySequence Key;
        bool Enabled;
        std::function<void()> Run;
    } edits[] = {
        {160, "&Undo", "Undo1", QKeySequence::Undo, editable && RichMemo->document()->isUndoAvailable(),
         [this] { RichMemo->undo(); }},
        {161, "Cu&t", "Cut1", QKeySequence::Cut, editable && selected, [this] { RichMemo->cut(); }},
        {162, "&Copy", "Copy1", QKeySequence::Copy, selected, [this] { RichMemo->copy(); }},
        {163, "&Paste", "Paste1", QKeySequence::Paste, editable && RichMemo->canPaste(), [this] { RichMemo->paste(); }},
        {165, "Select &All", "SelectAll1", QKeySequence::SelectAll, true, [this] { RichMemo->selectAll(); }},
    };
    for (const auto &e : edits) {
        QAction *a = menu->addAction(TranslateStrOr(e.Id, e.Caption));
        a->setObjectName(QLatin1String(e.Name));
        a->setShortcut(e.Key);
        a->setEnabled(e.Enabled);
        connect(a, &QAction::triggered, this, e.Run);
        if (e.Id == 160 || e.Id == 163)
            menu->addSeparator();
    }
    AddTableMenu(menu);
    // The conversion and the imports of a linked file.
    TQozPhrase *phrase = Phrase();
    if (phrase && fViewMode != 0 && fViewMode != 2 && fViewMode != 4) {
        menu->addSeparator();
        QAction *plain = menu->addAction(TranslateStrOr(170, "Convert to Plain text"));
        plain->setObjectName(QStringLiteral("ConverttoPlaintext1"));
        plain->setEnabled(DoEnabled());
        connect(plain, &QAction::triggered, this, &TPhraseFrame::PlainActExecute);
    }
    if (phrase && fViewMode == 0) {
        const QString text = phrase->GetPlainText(false);
        QString path;
        const struct {
            const char *Prefix;
            int Id;
            const char *Caption, *Name;
            void (TPhraseFrame::*Run)();
        } imports[] = {
            {"{#textfile ", 176, "Import linked text into phrase file", "ImportTextItem",
             &TPhraseFrame::ImportTextItemClick},
            {"{#imgfile ", 174, "Import linked bitmap into phrase file", "ImportImgItem",
             &TPhraseFrame::ImportImgItemClick},
        };
        for (const auto &i : imports)
            if (GetLinkedFile(text, QLatin1String(i.Prefix), path)) {
                menu->addSeparator();
                QAction *a = menu->addAction(TranslateStrOr(i.Id, i.Caption));
                a->setObjectName(QLatin1String(i.Name));
                a->setEnabled(DoEnabled());
                connect(a, &QAction::triggered, this, i.Run);
            }
    }
    return menu;
}

void TPhraseFrame::PreviewPhraseActExecute()
{
    if (!curData)
        return;
    SavePhraseData();
    if (ShowPhrasePreview)
        ShowPhrasePreview(curData);
}

} // namespace bvx
