// The tag bar of the phrase editor: the phrase's tags as chips right of its
// description, added through the tag chooser, removed by a chip's delete
// button or the bar's menu, renamed in every phrase, or searched for.
#include "editors/phrase_frame.h"

#include "editors/item_dialogs.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"
#include "ui/tag_view.h"

#include <QAction>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>

namespace bvx
{

namespace
{
// Keeps the tags of the phrase, the chips in TagView and the outside callbacks in step, and
// divides the panel between description and chips. Adding and removing change the phrase first and
// then the chips, so what is shown is what the phrase accepted. The width of the chips is
// automatic until the user moves the splitter, which clears AutoTagsWidth; a later AutoSizeTagView
// sets it again. SkipTagSplitter marks size changes made by the code. TagText gives the English
// text when no translation is found or Id is not positive.
QString TagText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}
// The question before a tag is renamed in every phrase.
constexpr int kRenameTagFlag = 46;
} // namespace

void TPhraseFrame::CreateTagBar()
{
    TagView = new TTagView(TagPanel);
    TagView->setObjectName(QStringLiteral("TagView"));
    TagView->SetShowDeleteButton(true);
    TagView->SetAddButtonCaption(TagText(0, "Add Tag"));
    TagView->AddButtonHint = TagText(0, "Add Tag");
    TagSplitter->addWidget(TagView);
    // The description takes what the panel gains or loses; the tags keep theirs.
    TagSplitter->setStretchFactor(0, 1);
    TagSplitter->setStretchFactor(1, 0);
    connect(TagSplitter, &QSplitter::splitterMoved, this, [this] { TagSplitterMoved(); });
    // The handle between the two widgets exists only after the second was added, so this must
    // follow addWidget.
    TagSplitter->handle(1)->installEventFilter(this);
    TagView->OnAddButtonClick = [this] { TagViewAddButtonClick(); };
    // The result of RemoveTag decides whether the view may delete the chip.
    TagView->OnDeleteTag = [this](const QString &Tag, bool &CanDelete) { CanDelete = RemoveTag(Tag); };
    TagView->OnChange = [this] {
        TagView->setMinimumWidth((TagView->Tags().isEmpty() ? 24 : 48) * logicalDpiX() / 96);
        if (AutoTagsWidth)
            AutoSizeTagView();
    };
    auto *menu = new QMenu(TagView);
    menu->setObjectName(QStringLiteral("TagPopup"));
    RenameTagAct = menu->addAction(TagText(3895, "Rename"), this, &TPhraseFrame::RenameTagActExecute);
    RenameTagAct->setObjectName(QStringLiteral("RenameTagAct"));
    DeleteTagAct = menu->addAction(TagText(3896, "Delete"), this, &TPhraseFrame::DeleteTagActExecute);
    DeleteTagAct->setObjectName(QStringLiteral("DeleteTagAct"));
    FindTagAct = menu->addAction(TagText(3897, "Find phrases with this tag"), this, &TPhraseFrame::FindTagActExecute);
    FindTagAct->setObjectName(QStringLiteral("FindTagAct"));
    // The tag commands only with a chosen tag.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        const bool any = TagView->SelectedCount() > 0;
        for (QAction *a : {RenameTagAct, DeleteTagAct, FindTagAct})
            a->setVisible(any);
    });
    TagView->TagPopupMenu = menu;
    TagView->setMinimumHeight(DescEdit->sizeHint().height());
    TagPanel->installEventFilter(this);
}

void TPhraseFrame::LoadTags()
{
    const TQozPhrase *phrase = Phrase();
    // The change of the chips sizes the view while its width is automatic.
    TagView->SetTags(phrase ? phrase->Tags() : QStringList());
}

int TPhraseFrame::TagViewWidth() const
{
    const QList<int> sizes = TagSplitter->sizes();
    return sizes.size() > 1 ? sizes[1] : 0;
}

namespace
{
// Gives the tag view (the splitter's second widget) Width of the panel.
void SetTagViewWidth(QSplitter *Splitter, int PanelWidth, int Width)
{
    const int desc = std::max(0, PanelWidth - Splitter->handleWidth() - Width);
    Splitter->setSizes({desc, Width});
}
} // namespace

void TPhraseFrame::AutoSizeTagView()
{
    AutoTagsWidth = true;
    SkipTagSplitter = true;
    TagView->setMinimumWidth((TagView->Tags().isEmpty() ? 24 : 48) * logicalDpiX() / 96);
    const int panel = TagPanel->width();
    const int room = panel - TagSplitter->handleWidth() - TagSplitterMinSize;
    // A narrow panel can make room zero or negative, so at least 1 is passed.
    const int needed = TagView->AllTagsNeededWidth(std::max(1, room));
    // With a panel of 500, a handle of 5 and a description minimum of 100, room is 395: needing
    // 300 gives 300, while needing 420 would leave the description only 75 and so gives 395.
    int width = panel - needed - TagSplitter->handleWidth() >= TagSplitterMinSize ? needed : room;
    // In a very narrow panel the view's own minimum wins over the description's.
    width = std::max(width, TagView->minimumWidth());
    SetTagViewWidth(TagSplitter, panel, width);
    // Sizes set here are no move of the user's.
    SkipTagSplitter = false;
}

void TPhraseFrame::TagSplitterMoved()
{
    if (SkipTagSplitter) {
        SkipTagSplitter = false;
        return;
    }
    AutoTagsWidth = false;
}

void TPhraseFrame::TagPanelResized()
{
    if (AutoTagsWidth) {
        AutoSizeTagView();
        return;
    }
    // A width the user chose stays while the description keeps its room.
    const int panel = TagPanel->width();
    const int most = panel - TagSplitter->handleWidth() - TagSplitterMinSize;
    const int width = TagViewWidth();
    // A chosen width changes here only when it exceeds the limit, and AutoTagsWidth stays off.
    if (width > most) {
        SkipTagSplitter = true;
        SetTagViewWidth(TagSplitter, panel, std::max(TagView->minimumWidth(), most));
        SkipTagSplitter = false;
    }
}

void TPhraseFrame::TagViewAddButtonClick()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || EditDisabled || !DoEnabled())
        return;
    TAddTagDlg dlg(this);
    dlg.SetTags(AllTags ? AllTags(phrase->Tags()) : QStringList());
    if (RunModal(dlg) != 1)
        return;
    QStringList chosen;
    for (int i = 0; i < dlg.SelectedCount(); ++i)
        chosen << dlg.SelectedTag(i);
    // Told before the phrase changes, and with all chosen tags, including those AddTag may then
    // refuse.
    if (OnAddTags)
        OnAddTags(curData, chosen);
    QStringList shown = TagView->Tags();
    for (const QString &t : chosen) {
        QString added;
        // Chips show the name AddTag hands back, not the chosen one. Each goes to the front, so
        // choosing x then y shows y before x.
        if (phrase->AddTag(t, added) && !added.isEmpty())
            shown.prepend(added);
    }
    TagView->SetTags(shown);
}

// Changes the phrase but not the chips; callers bring the view up to date from the result.
bool TPhraseFrame::RemoveTag(const QString &Tag)
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || EditDisabled || !DoEnabled())
        return false;
    if (OnDeleteTag)
        OnDeleteTag(curData, Tag);
    return phrase->DeleteTag(Tag);
}

void TPhraseFrame::DeleteTagActExecute()
{
    bool all = true;
    // RemoveTag stands left of the && so that one refusal does not stop the remaining tags from
    // being tried.
    for (int i = 0; i < TagView->SelectedCount(); ++i)
        all = RemoveTag(TagView->GetSelectedTag(i)) && all;
    // After a refusal the chips are rebuilt from the phrase, so tags that did go vanish and
    // refused ones stay.
    if (all)
        TagView->DeleteSelected();
    else
        LoadTags();
}

void TPhraseFrame::RenameTagActExecute()
{
    if (TagView->SelectedCount() == 0 || EditDisabled || !DoEnabled())
        return;
    const QString old = TagView->GetSelectedTag(0);
    if (IsDlgEnabled(kRenameTagFlag)) {
        TCheckBoxDlgResult answer;
        ShowCheckBoxDlgEx(this, TagText(823, "Question"),
                          TagText(2177, "The tag is renamed in every phrase that has it. Go on?"),
                          TagText(830, "Do not ask again"), false, DlgButtons({dbYes, dbNo}), dbNo, 0, 0, answer);
        DlgFlags[kRenameTagFlag] = !answer.Checked;
        if (answer.ModalResult != mrYes)
            return;
    }
    QString typed = old;
    bool ok = false;
    if (AskTagName)
        ok = AskTagName(old, typed);
    else
        typed = QInputDialog::getText(this, TagText(2178, "Rename tag"), TagText(2179, "New name:"),
                                      QLineEdit::Normal, old, &ok);
    if (!ok)
        return;
    // Removes every #, cuts to the longest allowed length and then trims, so a blank left at the
    // cut goes as well: "#New tag " becomes "New tag".
    const QString name = typed.remove(u'#').left(TAddTagDlg::kMaxTagLength).trimmed();
    if (name.isEmpty() || name == old)
        return;
    // Without the callback the rename reaches only the loaded phrase.
    if (RenameTagEverywhere)
        RenameTagEverywhere(old, name);
    else if (TQozPhrase *phrase = Phrase())
        phrase->RenameTag(old, name);
    TagView->RenameSelected(name);
}

void TPhraseFrame::FindTagActExecute()
{
    // With several tags chosen, only the first is searched for.
    if (TagView->SelectedCount() > 0 && SearchForTag)
        SearchForTag(TagView->GetSelectedTag(0));
}

} // namespace bvx
