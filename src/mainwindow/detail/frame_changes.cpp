// Changes made in the detail frame while several items are selected or a
// folder is shown: the frame changes its own item, and these handlers give
// the other selected items (and, by the answers, the contents of selected
// folders) the same change after the multiple-edit confirmation.
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/tree_commands.h"

#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "expansion/expert_dialog.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_events.h"
#include "foundation/text_chars.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/tray/main_status_bar.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "phrasedata/data_utils.h"
#include "phrasefiles/main_file.h"
#include "ui/optional_messages.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTextCursor>
#include <QTreeView>

namespace bvx
{

namespace
{

constexpr int kMultipleEditFlag = 19;

// Hands the focus changes the user makes (mouse, Tab, shortcuts) to one
// routine; the program's own focus moves are no entering of a control.
class TFrameFocusFilter : public QObject
{
public:
    explicit TFrameFocusFilter(std::function<void(QWidget *, bool In)> On) : fOn(std::move(On)) {}
    bool eventFilter(QObject *O, QEvent *E) override
    {
        const bool in = E->type() == QEvent::FocusIn;
        if (!in && E->type() != QEvent::FocusOut)
            return false;
        // Focus events reach the items inside web pages too, objects that
        // cannot be asked anything: only the widget taking the focus (the
        // application's focus widget by then) and the one that had it are
        // known by their address.
        QWidget *w = nullptr;
        if (in && O == QApplication::focusWidget())
            w = fLast = QApplication::focusWidget();
        else if (!in && fLast && O == fLast.data())
            w = fLast;
        if (!w)
            return false;
        const Qt::FocusReason r = static_cast<QFocusEvent *>(E)->reason();
        if (r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
            r == Qt::ShortcutFocusReason)
            fOn(w, in);
        return false;
    }

private:
    std::function<void(QWidget *, bool)> fOn;
    QPointer<QWidget> fLast;
};

// The option a Sender stands for: the autotext row's case button is the
// frame's case check box.
QString FrameOptionName(const QObject *Sender)
{
    const QString name = Sender ? Sender->objectName() : QString();
    return name == QLatin1String("CaseAtextBtn") ? QStringLiteral("CaseCheck") : name;
}

bool SenderChecked(const QObject *Sender, bool Default)
{
    const QVariant v = Sender ? Sender->property("checked") : QVariant();
    return v.isValid() ? v.toBool() : Default;
}

int SenderIndex(const QObject *Sender)
{
    const QVariant v = Sender ? Sender->property("currentIndex") : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

bool HasFolderChildren(TCustomQozData *D, bool &SubFolders)
{
    TCustomQozFolder *f = D && !D->IsLink() ? D->AsFolder() : nullptr;
    if (!f || !f->FirstChild())
        return false;
    SubFolders = SubFolders || f->FolderCount() > 0;
    return true;
}

// The autotext options of one simple preset: left mode, right mode, auto paste, case.
struct TSimplePreset {
    int Left, Right;
    bool AutoPaste, Case;
};
constexpr TSimplePreset kSimplePresets[4] = {{1, 0, true, false}, {2, 2, true, false}, {1, 0, false, false},
                                             {2, 12, false, true}};

} // namespace

void TDetailCommands::CreateFrameChangeHandlers()
{
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    if (!frame)
        return;
    frame->OnAddTags = [this](TCustomQozData *Data, const QStringList &Tags) { FrameAddTags(Data, Tags); };
    frame->OnDeleteTag = [this](TCustomQozData *Data, const QString &Tag) { FrameDeleteTag(Data, Tag); };
    frame->OnTextChanged = [this](QObject *) { W.StatusBar().FrameTextChange(); };
    // The autotext rows pass a single option on to the other selected items.
    TAutotextRowHooks &rows = AutotextRowHooks();
    const auto shown = [this] { return W.EditorFrames() ? W.EditorFrames()->TriggersData() : nullptr; };
    rows.CheckBoxChange = [this, shown](QObject *Sender) {
        bool canReset = true;
        FrameCheckBoxChange(Sender, shown(), canReset);
        return canReset;
    };
    rows.ComboBoxChange = [this, shown](QObject *Sender) {
        bool canReset = true;
        FrameComboBoxChange(Sender, shown(), canReset);
        return canReset;
    };
    rows.CustomCharsChange = [this](QObject *Sender, const QString &NewChars) {
        bool canReset = true;
        FrameCustomCharsChange(Sender, NewChars, canReset);
        return canReset;
    };
    rows.TimingChange = [this](QObject *Sender, int NewInterval, int NewType) {
        bool canReset = true;
        FrameTimingChange(Sender, NewInterval, NewType, canReset);
        return canReset;
    };
    // The user entering and leaving the controls of the detail frames.
    fFrameFocusFilter = std::make_unique<TFrameFocusFilter>([this](QWidget *Widget, bool In) {
        QWidget *detail = W.PhraseViews() && W.EditorFrames() ? W.PhraseViews()->DetailArea() : nullptr;
        if (!detail || !detail->isAncestorOf(Widget))
            return;
        if (In)
            FrameCtrlEnter(Widget);
        else
            FrameCtrlExit(Widget, QApplication::focusWidget());
    });
    qApp->installEventFilter(fFrameFocusFilter.get());
}

void TDetailCommands::EndFrameFocusWatch()
{
    fFrameFocusFilter.reset();
}

namespace
{

// The name of the frame control a focused widget belongs to (the widget or
// its nearest named ancestor below the frame), as the handlers know it.
QString FrameControlName(QObject *Sender)
{
    static const QStringList known = {QStringLiteral("DescEdit"),   QStringLiteral("AbbrevEdit"),
                                      QStringLiteral("RegExMemo"),  QStringLiteral("ShortEdit"),
                                      QStringLiteral("Memo"),       QStringLiteral("RichMemo"),
                                      QStringLiteral("HTMLMemo"),   QStringLiteral("OleContainer"),
                                      QStringLiteral("ValueEdit"),  QStringLiteral("IncEdit"),
                                      QStringLiteral("InfoMemo")};
    // The control itself, or the edit box whose inner editor has the focus.
    QObject *o = Sender;
    for (int depth = 0; o && depth < 2; ++depth, o = o->parent()) {
        const QString name = o->objectName() == QLatin1String("AbbrevEditEx") ? QStringLiteral("AbbrevEdit")
                                                                              : o->objectName();
        if (known.contains(name))
            return name;
    }
    return {};
}

} // namespace

void TDetailCommands::FrameCtrlEnter(QObject *Sender)
{
    // A text of the shown item is edited: the item alone stays selected.
    if (FrameControlName(Sender).isEmpty() || !W.PhraseViews())
        return;
    bool collapsed = false;
    for (QTreeView *tree :
         {static_cast<QTreeView *>(W.PhraseViews()->DirTree()), static_cast<QTreeView *>(W.PhraseViews()->PhrasesTree())}) {
        QItemSelectionModel *sel = tree->selectionModel();
        const QModelIndex cur = tree->currentIndex();
        if (!tree->isVisible() || !sel || !cur.isValid() || sel->selectedRows().size() < 2)
            continue;
        sel->select(cur, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        collapsed = true;
    }
    if (collapsed) {
        W.TreeCommands().UpdateSelectionCounts(int(W.PhraseViews()->ActiveTree()));
        W.DoLog(QStringLiteral("Selection reduced to the edited item"), 3);
    }
    if (W.FrameHost())
        W.FrameHost()->ResetFrameMultipleEdit();
}

void TDetailCommands::FrameCtrlExit(QObject *Sender, QWidget *Now)
{
    Q_UNUSED(Now);
    // A new item's description was left: the item is no new one any more.
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    if (frame && frame->curData && FrameControlName(Sender) == QLatin1String("DescEdit"))
        frame->SetWasNew(false);
}

QList<TQozPhrase *> TDetailCommands::OtherSelectedPhrases(TCustomQozData *FrameItem) const
{
    QList<TQozPhrase *> list;
    if (!W.PhraseViews())
        return list;
    // The first visible tree: the phrase list, else the folder tree.
    TPhraseViews::TTree tree = W.PhraseViews()->PhrasesTree()->isVisible() ? TPhraseViews::ttPhrasesTree
                                                                        : TPhraseViews::ttDirTree;
    const QList<TCustomQozData *> selected = W.PhraseViews()->SelectedItems(tree);
    if (selected.size() < 2)
        return list;
    for (TCustomQozData *d : selected) {
        TCustomQozData *shown = d->IsLink() && d->LinkData() ? d->LinkData() : d;
        auto *p = dynamic_cast<TQozPhrase *>(shown);
        if (p && shown != FrameItem && p->CheckCanChange(false, false))
            list << p;
    }
    return list;
}

bool TDetailCommands::ConfirmMultipleEdit()
{
    if (!IsDlgEnabled(kMultipleEditFlag))
        return true;
    TCheckBoxDlgResult answer;
    ShowCheckBoxDlgEx(&W, TranslateStrOr(840, "Question"), TranslateStrOr(995, "Apply the change to all selected items?"),
                      TranslateStrOr(830, "Don't ask again"), false, DlgButtons({dbOK, dbCancel}), dbCancel, 0, 0, answer);
    if (answer.ModalResult != mrOk)
        return false;
    if (answer.Checked)
        DlgFlags[kMultipleEditFlag] = false;
    return true;
}

void TDetailCommands::FrameAddTags(TCustomQozData *Data, const QStringList &Tags)
{
    const QList<TQozPhrase *> others = OtherSelectedPhrases(Data);
    if (others.isEmpty() || !ConfirmMultipleEdit())
        return;
    for (TQozPhrase *p : others) {
        bool changed = false;
        for (const QString &t : Tags) {
            QString added;
            changed = p->AddTag(t, added) || changed;
        }
        if (changed)
            p->SaveAllSQL(true);
    }
    W.DoLog(QStringLiteral("Tags added to %1 more phrases").arg(others.size()), 0);
}

void TDetailCommands::FrameDeleteTag(TCustomQozData *Data, const QString &Tag)
{
    const QList<TQozPhrase *> others = OtherSelectedPhrases(Data);
    if (others.isEmpty() || !ConfirmMultipleEdit())
        return;
    for (TQozPhrase *p : others)
        if (p->DeleteTag(Tag))
            p->SaveAllSQL(true);
    W.DoLog(QStringLiteral("Tag removed from %1 more phrases").arg(others.size()), 0);
}

QList<TQozData *> TDetailCommands::ApplyFrameChange(QObject *Sender, TCustomQozData *FrameItem, bool NeedChildren,
                                              bool StopOnContentsNo,
                                              const std::function<void(TQozData *)> &ItemChange,
                                              const std::function<void(TAutotextEvent *)> &TriggerChange,
                                              bool &CanReset, const bool *PresetContents,
                                              const bool *PresetSubFolders)
{
    CanReset = true;
    QList<TQozData *> changed;
    if (!W.PhraseViews())
        return changed;
    // The tree whose selection holds the shown item (the active one first);
    // without a Sender the active tree.
    TPhraseViews::TTree tree = W.PhraseViews()->ActiveTree();
    if (Sender && FrameItem) {
        for (TPhraseViews::TTree t : {tree, TPhraseViews::ttPhrasesTree, TPhraseViews::ttDirTree})
            if (W.PhraseViews()->SelectedItems(t).contains(FrameItem)) {
                tree = t;
                break;
            }
    }
    const QList<TCustomQozData *> selected = W.PhraseViews()->SelectedItems(tree);
    TCustomQozData *current = W.PhraseViews()->GetCurrentData(int(tree));
    TCustomQozFolder *currentFolder = current && !current->IsLink() ? current->AsFolder() : nullptr;
    if (selected.size() < 2 && !(currentFolder && (!NeedChildren || currentFolder->FirstChild())))
        return changed;
    const bool preset = PresetContents != nullptr;
    if (!preset && selected.size() > 1 && !ConfirmMultipleEdit()) {
        CanReset = false;
        return changed;
    }
    bool hasChildren = false, hasSubFolders = false;
    for (TCustomQozData *d : selected)
        hasChildren = HasFolderChildren(d, hasSubFolders) || hasChildren;
    bool contents = false, subFolders = false;
    if (preset) {
        contents = hasChildren && *PresetContents;
        subFolders = contents && PresetSubFolders && *PresetSubFolders;
    } else if (hasChildren && hasSubFolders) {
        TCheckBoxDlgResult answer;
        ShowCheckBoxDlgEx(&W, TranslateStrOr(840, "Question"),
                          TranslateStrOr(997, "Change the items of the selected folders too?"),
                          TranslateStrOr(2371, "Include subfolders"), false, DlgButtons({dbYes, dbNo}), dbNo, 0, 0,
                          answer);
        contents = answer.ModalResult == mrYes;
        if (!contents && StopOnContentsNo) {
            CanReset = false;
            return changed;
        }
        subFolders = contents && answer.Checked &&
                     ShowMessageBox(&W, TranslateStrOr(998, "Change the items of all subfolders too?"),
                                    TranslateStrOr(840, "Question"),
                                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    } else if (hasChildren) {
        contents = ShowMessageBox(&W, TranslateStrOr(997, "Change the items of the selected folders too?"),
                                  TranslateStrOr(840, "Question"),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
    // The targets: items that carry triggers and may be changed, the shown
    // item left to its frame.
    QList<TQozData *> targets;
    QSet<TQozData *> seen;
    const auto take = [&](TCustomQozData *D) {
        auto *t = dynamic_cast<TQozData *>(D);
        if (!t || D->IsLink() || D == FrameItem || seen.contains(t) || !t->CheckCanChange(false, false))
            return;
        seen.insert(t);
        targets << t;
    };
    for (TCustomQozData *d : selected) {
        TCustomQozFolder *f = d->IsLink() ? nullptr : d->AsFolder();
        if (contents || !f)
            take(d);
        if (f && contents && f->FirstChild())
            ForEachFolderItem(f, subFolders, take);
    }
    if (targets.isEmpty())
        return changed;
    const bool database = FrameItem ? FrameItem->IsSQL() : targets.first()->IsSQL();
    if (database)
        W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), false,
                                      int(targets.size()));
    for (TQozData *t : std::as_const(targets))
        ItemChange(t);
    if (TriggerChange) {
        // One walk over the autotexts for all targets.
        EventMonitor().ModifyEnumAutotextTriggers(
            [&](TAutotextEvent *T, TEnumModAtextMode, const QString &, int, bool, bool &) {
                auto *d = dynamic_cast<TQozData *>(static_cast<TCustomQozData *>(T ? T->Data : nullptr));
                if (!d || !seen.contains(d) || !d->IsCurrentTriggerLevel(T->Level))
                    return false;
                TriggerChange(T);
                d->SetTriggersModified(true);
                return true;
            },
            14, QString(), 0, false);
    }
    for (TQozData *t : std::as_const(targets)) {
        t->SaveMainSQL();
        changed << t;
        if (database)
            W.StatusBar().UpdateWaitProgress(0);
    }
    if (database)
        W.StatusBar().StopWaitProgress();
    W.DoLog(QStringLiteral("Frame change applied to %1 more items").arg(changed.size()), 0);
    return changed;
}

void TDetailCommands::FrameCheckBoxChange(QObject *Sender, TCustomQozData *ChangeData, bool &CanReset)
{
    CanReset = true;
    const QString name = FrameOptionName(Sender);
    const bool on = SenderChecked(Sender, false);
    if (name == QLatin1String("RemCharCheck"))
        ApplyFrameChange(Sender, ChangeData, false, false, [on](TQozData *D) { D->SetRemoveExecChar(on); },
                         [on](TAutotextEvent *T) { T->RemoveExecChar = on; }, CanReset);
    else if (name == QLatin1String("CaseCheck"))
        ApplyFrameChange(Sender, ChangeData, false, false, [on](TQozData *D) { D->SetCaseSensitive(on); },
                         [on](TAutotextEvent *T) { T->CaseSensitive = on; }, CanReset);
    else if (name == QLatin1String("AutoPasteCheck"))
        // Ticked: confirmed before pasting.
        ApplyFrameChange(Sender, ChangeData, false, false, [on](TQozData *D) { D->SetAutoPaste(!on); },
                         [on](TAutotextEvent *T) { T->SetExecMode(on ? 1 : 0); }, CanReset);
}

void TDetailCommands::FrameComboBoxChange(QObject *Sender, TCustomQozData *ChangeData, bool &CanReset)
{
    CanReset = true;
    const QString name = FrameOptionName(Sender);
    const int index = SenderIndex(Sender);
    if (index < 0)
        return;
    if (name == QLatin1String("LeftEdit")) {
        ApplyFrameChange(Sender, ChangeData, true, true, [index](TQozData *D) { D->SetLeftAutoCharsMode(index + 1); },
                         [index](TAutotextEvent *T) { T->LeftAutoCharsMode = TAutotextEvent::CharsModeField(index + 1); },
                         CanReset);
    } else if (name == QLatin1String("RightEdit")) {
        ApplyFrameChange(
            Sender, ChangeData, true, true,
            [index](TQozData *D) {
                D->SetRightAutoCharsMode(index);
                if (index == 12) {
                    D->SetAutoPaste(false);
                    D->SetCaseSensitive(true);
                }
            },
            [index](TAutotextEvent *T) {
                T->RightAutoCharsMode = TAutotextEvent::CharsModeField(index);
                if (index == 12) {
                    T->AutoPaste = false;
                    T->CaseSensitive = true;
                }
            },
            CanReset);
    } else if (name == QLatin1String("SimpleCombo")) {
        if (index < 4) {
            const TSimplePreset p = kSimplePresets[index];
            ApplyFrameChange(
                Sender, ChangeData, true, true,
                [p](TQozData *D) {
                    D->SetLeftAutoCharsMode(p.Left);
                    D->SetRightAutoCharsMode(p.Right);
                    D->SetAutoPaste(p.AutoPaste);
                    D->SetCaseSensitive(p.Case);
                    D->SetRemoveExecChar(false);
                },
                [p](TAutotextEvent *T) {
                    T->LeftAutoCharsMode = TAutotextEvent::CharsModeField(p.Left);
                    T->RightAutoCharsMode = TAutotextEvent::CharsModeField(p.Right);
                    T->AutoPaste = p.AutoPaste;
                    T->CaseSensitive = p.Case;
                    T->RemoveExecChar = false;
                },
                CanReset);
        } else if (auto *own = dynamic_cast<TQozData *>(ChangeData)) {
            // The expert settings: everything of the shown item, to the items
            // the expert dialog was closed for.
            const int left = own->LeftAutoCharsMode(), right = own->RightAutoCharsMode();
            const bool paste = own->StoredAutoPaste(), sensitive = own->CaseSensitive(), rem = own->RemoveExecChar();
            const QString lc = own->LeftChars(), rc = own->RightChars();
            ApplyFrameChange(
                Sender, ChangeData, true, true,
                [=](TQozData *D) {
                    D->SetLeftAutoCharsMode(left);
                    D->SetRightAutoCharsMode(right);
                    D->SetAutoPaste(paste);
                    D->SetCaseSensitive(sensitive);
                    D->SetRemoveExecChar(rem);
                    D->SetLeftChars(lc);
                    D->SetRightChars(rc);
                },
                {}, CanReset, &ExpertApplyToItems, &ExpertApplyRecursive);
        }
    }
}

void TDetailCommands::FrameCustomCharsChange(QObject *Sender, const QString &NewChars, bool &CanReset)
{
    CanReset = true;
    const QString name = FrameOptionName(Sender);
    const bool left = name == QLatin1String("LeftEdit");
    if (!left && name != QLatin1String("RightEdit"))
        return;
    QString chars = NewChars;
    const int mode = CharsToAutoCharsMode(chars, left, 10);
    TCustomQozData *frameItem = W.EditorFrames() ? W.EditorFrames()->TriggersData() : nullptr;
    ApplyFrameChange(
        Sender, frameItem, false, false,
        [=](TQozData *D) {
            if (left) {
                D->SetLeftAutoCharsMode(mode);
                D->SetLeftChars(chars);
            } else {
                D->SetRightAutoCharsMode(mode);
                D->SetRightChars(chars);
            }
        },
        [=](TAutotextEvent *T) {
            if (left) {
                T->LeftAutoCharsMode = TAutotextEvent::CharsModeField(mode);
                T->SetLeftChars(chars);
            } else {
                T->RightAutoCharsMode = TAutotextEvent::CharsModeField(mode);
                T->SetRightChars(chars);
            }
        },
        CanReset);
}

void TDetailCommands::FrameTimingChange(QObject *Sender, int NewInterval, int NewType, bool &CanReset)
{
    CanReset = true;
    const bool on = SenderChecked(Sender, true);
    TCustomQozData *frameItem = W.EditorFrames() ? W.EditorFrames()->TriggersData() : nullptr;
    ApplyFrameChange(
        Sender, frameItem, false, false,
        [=](TQozData *D) {
            D->SetTimingEnabled(on);
            if (NewInterval >= 0)
                D->SetTimingInterval(NewInterval);
            D->SetTimingType(NewType);
        },
        [=](TAutotextEvent *T) {
            T->TimingEnabled = on;
            T->TimingType = NewType;
            if (on)
                T->AutoPaste = true;
        },
        CanReset);
}

} // namespace bvx
