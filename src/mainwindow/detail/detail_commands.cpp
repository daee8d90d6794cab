// The detail area's commands of the window: the editor's word wrap and
// special characters, an item's hint, a trigger row's options as its
// folder's defaults, the editor's zoom, and the output target changed in
// the shown item's frame, which the rows leaving the folder tree's
// selection take.
#include "mainwindow/detail/detail_commands.h"

#include "editors/paste_target_frame.h"
#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/folder_defaults.h"
#include "mainwindow/items/paste_target_copy.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/language.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace bvx
{

namespace
{

QString Text(int Id, const char *Fallback)
{
    const QString t = AppLanguage().TranslateStr(Id);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

} // namespace

TDetailCommands::TDetailCommands(TqozMWnd4 &Window) : W(Window) {}

TDetailCommands::~TDetailCommands() = default;

bool TDetailCommands::GetCurrentPasteTargetChanged() const
{
    // The phrase frame is the one frame with an output target here.
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    return frame && frame->isVisible() && frame->curData && frame->PasteTargetChanged();
}

namespace
{

// The changed output target of the shown item while an input changes the
// folder tree's selection (Source null: none).
struct TPendingPasteTarget {
    const TqozMWnd4 *Wnd = nullptr;
    const TCustomQozData *Source = nullptr;
    int Target = 0;
    QString Params;
};

TPendingPasteTarget &PendingPasteTarget()
{
    static TPendingPasteTarget pending;
    return pending;
}

// Takes the target before the tree handles a click or key: the tree moves
// the shown item on before it reports the rows that left its selection.
class TPasteTargetInput : public QObject
{
public:
    explicit TPasteTargetInput(TqozMWnd4 &Wnd) : QObject(&Wnd), fWnd(Wnd) {}

    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() != QEvent::MouseButtonPress && E->type() != QEvent::KeyPress)
            return false;
        TPendingPasteTarget &p = PendingPasteTarget();
        p = {};
        TCustomQozData *shown = fWnd.PhraseViews()->LastSelected;
        if (!dynamic_cast<TQozData *>(shown) || !fWnd.Detail().GetCurrentPasteTargetChanged())
            return false;
        TPasteTargetFrame *edit = fWnd.EditorFrames()->PhraseFrame()->TargetEdit;
        if (!edit)
            return false;
        p = {&fWnd, shown, edit->ExecTarget(), edit->ExecTargetParams()};
        // Only this input's changes of the selection take it.
        QTimer::singleShot(0, this, [] { PendingPasteTarget() = {}; });
        return false;
    }

private:
    TqozMWnd4 &fWnd;
};

} // namespace

void InstallPasteTargetCopy(TqozMWnd4 &Wnd)
{
    TPhraseViews *views = Wnd.PhraseViews();
    auto *input = new TPasteTargetInput(Wnd);
    views->DirTree()->installEventFilter(input);
    views->DirTree()->viewport()->installEventFilter(input);
    // Rows that go with their items are left alone.
    auto removing = std::make_shared<bool>(false);
    QAbstractItemModel *model = &views->DirModel();
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, input,
                     [removing] { *removing = true; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, input,
                     [removing] { *removing = false; });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, input,
                     [removing] { *removing = true; });
    QObject::connect(model, &QAbstractItemModel::modelReset, input,
                     [removing] { *removing = false; });
    QObject::connect(
        views->DirTree()->selectionModel(), &QItemSelectionModel::selectionChanged, input,
        [&Wnd, views, removing](const QItemSelection &, const QItemSelection &Deselected) {
            // Without a target taken there is nothing to hand on.
            if (*removing || !PendingPasteTarget().Source)
                return;
            for (const QModelIndex &i : Deselected.indexes())
                if (i.column() == 0)
                    Wnd.Detail().ProcSetPasteTargetSelected(views->DirModel().RowItemAt(i));
        });
}

void TDetailCommands::ProcSetPasteTargetSelected(TCustomQozData *Node)
{
    const TPendingPasteTarget &p = PendingPasteTarget();
    if (p.Wnd != &W || !p.Source)
        return;
    auto *item = dynamic_cast<TQozData *>(Node);
    if (!item || item == p.Source || !item->CheckCanChange(false, false))
        return;
    // The target before its parameters: the parameters belong to it.
    item->SetExecPasteTarget(p.Target);
    item->SetExecPasteParams(p.Params);
    item->SaveMainSQL();
    W.DoLog(QStringLiteral("Output target copied to ") + item->NonEmptyDescription(), 3);
}

void TDetailCommands::ApplyWordWrap(bool On)
{
    doWrap = On;
    W.NamedAction(QStringLiteral("WrapAct"))->setChecked(On);
    if (W.Settings().Bool(QStringLiteral("Edit"), QStringLiteral("DoWrap")) != On)
        W.Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("DoWrap"), On);
    // The editor wraps at its width while on; off, its horizontal bar shows.
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    if (!frame || !frame->RichMemo)
        return;
    frame->RichMemo->setLineWrapMode(On ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    frame->RichMemo->setHorizontalScrollBarPolicy(On ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TDetailCommands::WrapActExecute()
{
    ApplyWordWrap(!doWrap);
    W.DoLog(doWrap ? QStringLiteral("Word wrap on") : QStringLiteral("Word wrap off"), 0);
}

void TDetailCommands::ApplyShowChars(bool On)
{
    doShowChars = On;
    W.NamedAction(QStringLiteral("CharsAct"))->setChecked(On);
    if (W.Settings().Bool(QStringLiteral("Edit"), QStringLiteral("DoShowSpecialChars")) != On)
        W.Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("DoShowSpecialChars"), On);
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    if (!frame || !frame->RichMemo)
        return;
    QTextDocument *doc = frame->RichMemo->document();
    QTextOption o = doc->defaultTextOption();
    const auto marks = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    o.setFlags(On ? o.flags() | marks : o.flags() & ~marks);
    doc->setDefaultTextOption(o);
}

void TDetailCommands::CharsActExecute()
{
    ApplyShowChars(!doShowChars);
    W.DoLog(doShowChars ? QStringLiteral("Special characters shown") : QStringLiteral("Special characters hidden"), 0);
}

void TDetailCommands::SetHintActExecute()
{
    EditDataHint(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
}

void TDetailCommands::EditDataHint(TCustomQozData *Data)
{
    auto *item = dynamic_cast<TQozData *>(Data);
    if (!item)
        return;
    std::unique_ptr<TInputForm> form = WindowFactory().Create<TInputForm>();
    if (!form)
        return;
    form->SetIsMacroWindow(false);
    form->setWindowTitle(Text(4287, "Hint"));
    form->SetMode(false);
    form->OnTopCheck->hide();
    form->SavePosCheck->hide();
    form->InputMemo->setPlainText(item->Hint());
    if (QScreen *screen = form->screen())
        form->move(screen->availableGeometry().center() - QPoint(form->width() / 2, form->height() / 2));
    if (RunModal(*form) != mrOk)
        return;
    item->SetHint(form->InputMemo->toPlainText());
    item->SaveAllSQL(false);
    W.DoLog(QStringLiteral("Hint set: ") + item->Description(), 0);
}

void TDetailCommands::SetAutotextDefs(TTriggersFrame *Sender, TAutotextEvent *ATrigger, const TTriggerEvent *Event)
{
    Q_UNUSED(Event);
    // Several items selected: the options go to all of them. The tree is the
    // one the row's item is selected in (the active tree first): the row's
    // own focus changes may have put the focus into the other tree.
    if (W.PhraseViews() && ATrigger) {
        auto *item = static_cast<TCustomQozData *>(ATrigger->Data);
        const TPhraseViews::TTree active = W.PhraseViews()->ActiveTree();
        for (TPhraseViews::TTree tree :
             {active, TPhraseViews::ttPhrasesTree, TPhraseViews::ttDirTree}) {
            const QList<TCustomQozData *> selected = W.PhraseViews()->SelectedItems(tree);
            if (!selected.contains(item))
                continue;
            if (selected.size() > 1) {
                W.ItemCommands().DoAutotextSettingsSelected(int(tree), ATrigger);
                return;
            }
            break;
        }
    }
    if (SetFolderAutotextDefaults(EventMonitor(), Sender, ATrigger, &W))
        if (TCustomQozFolder *f = FolderForAutotextDefaults(ATrigger))
            W.DoLog(QStringLiteral("Folder defaults set: ") + f->NonEmptyDescription(), 0);
}

void TDetailCommands::StepEditorZoom(int Step)
{
    // The editor keeps its zoom within its own limits.
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    if (!frame)
        return;
    if (Step > 0)
        frame->ZoomBigger();
    else if (Step < 0)
        frame->ZoomSmaller();
    else
        frame->ZoomDefault();
}

void TDetailCommands::FontBiggerActExecute()
{
    StepEditorZoom(1);
}

void TDetailCommands::FontSmallerActExecute()
{
    StepEditorZoom(-1);
}

void TDetailCommands::FontDefaultActExecute()
{
    StepEditorZoom(0);
}

} // namespace bvx
