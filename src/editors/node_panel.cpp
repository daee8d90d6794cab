/*
 * Builds the controls the detail panels share and moves a node's description and information text
 * between the node and those controls. LoadCommon takes a node and keeps its information text in
 * fInfo; LayoutInfo reads fInfo to choose between the memo and the label, so it belongs after a
 * full load. SaveCommon goes the other way, guided by the modified flags of both edits. Typing in
 * the description does not wait for it: each edit reaches the node at once.
 */
#include "editors/node_panel.h"

#include "phrasedata/nodes.h"
#include "phrasedata/services.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
constexpr QStringView kHiddenInfoPrefix = u"$$$";
}

TNodePanel::TNodePanel(QWidget *AOwner) : TBaseDataFrame(AOwner)
{
    fLayout = new QVBoxLayout(this);
    fLayout->setContentsMargins(6, 6, 6, 6);
    fLayout->setSpacing(4);
    DescLbl = new QLabel(this);
    DescLbl->setObjectName(QStringLiteral("DescLbl"));
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    DescLbl->setBuddy(DescEdit);
    EndisLbl = new QLabel(this);
    EndisLbl->setObjectName(QStringLiteral("EndisLbl"));
    EndisLbl->setWordWrap(true);
    EnDisBtn = new QPushButton(this);
    EnDisBtn->setObjectName(QStringLiteral("EnDisBtn"));
    EnDisBtn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    InfoLbl = new QLabel(this);
    InfoLbl->setObjectName(QStringLiteral("InfoLbl"));
    InfoMemo = new QPlainTextEdit(this);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo->setFixedHeight(80);
    InfoGroup = new QGroupBox(this);
    InfoGroup->setObjectName(QStringLiteral("InfoGroup"));
    InfoText = new QLabel(InfoGroup);
    InfoText->setObjectName(QStringLiteral("InfoText"));
    InfoText->setWordWrap(true);
    InfoText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (new QVBoxLayout(InfoGroup))->addWidget(InfoText);
    fLayout->addWidget(DescLbl);
    fLayout->addWidget(DescEdit);
    fLayout->addSpacing(8);
    fLayout->addWidget(EndisLbl);
    fLayout->addWidget(EnDisBtn);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // textEdited fires for the user's typing and not for setText, so the fill in LoadCommon is not
    // written back to the node.
    connect(DescEdit, &QLineEdit::textEdited, this, [this](const QString &Text) {
        if (SkipCheck || !curData)
            return;
        curData->SetDescription(Text);
        if (OnDescriptionChanged)
            OnDescriptionChanged(curData);
    });
    connect(EnDisBtn, &QPushButton::clicked, this, [this] {
        TCustomQozFolder *node = Folder();
        if (!node)
            return;
        node->SetActive(true);
        UpdateControls();
        if (OnActivated)
            OnActivated(node);
    });
    Translate();
}

// The information area goes under what a panel adds to the description.
void TNodePanel::LayoutInfo(bool Shown)
{
    // indexOf gives -1 only before the first call; later calls leave the widgets where they are.
    if (fLayout->indexOf(InfoLbl) < 0) {
        fLayout->addWidget(InfoLbl);
        fLayout->addWidget(InfoMemo);
        fLayout->addWidget(InfoGroup);
    }
    // With "$$$abc" and DoHidden() false the memo hides and the group shows "abc"; with DoHidden()
    // true the memo holds the whole "$$$abc".
    const bool hiddenText = fInfo.startsWith(kHiddenInfoPrefix) && !DoHidden();
    InfoMemo->setVisible(Shown && !hiddenText);
    // isVisibleTo answers for the memo within this panel, so the label is right even while the
    // panel itself is not on screen.
    InfoLbl->setVisible(InfoMemo->isVisibleTo(this));
    InfoGroup->setVisible(Shown && hiddenText);
}

void TNodePanel::Translate()
{
    DescLbl->setText(TranslateStrOr(40, "&Description"));
    DescEdit->setPlaceholderText(TranslateStrOr(50, "Description"));
    EndisLbl->setText(TranslateStrOr(2821, "Autotexts and hotkeys of this item are switched off."));
    EnDisBtn->setText(TranslateStrOr(2822, "Switch on"));
    InfoLbl->setText(TranslateStrOr(85, "Information:"));
    InfoGroup->setTitle(TranslateStrOr(85, "Information:"));
}

TCustomQozFolder *TNodePanel::Folder() const
{
    // Null when nothing is shown and also when the shown item is not folder-like.
    return dynamic_cast<TCustomQozFolder *>(curData);
}

bool TNodePanel::LoadCommon(TCustomQozFolder *Node, TQozUpdateType LoadType)
{
    curData = Node;
    DescEdit->setText(Node->Description());
    if (LoadType == 1)
        return false;
    fInfo = Node->Info();
    InfoMemo->setPlainText(fInfo);
    InfoMemo->setReadOnly(false);
    // Three characters are cut without a test: "hello" leaves "lo". That is never seen, because
    // LayoutInfo shows the group only for a text with the prefix.
    InfoText->setText(fInfo.mid(kHiddenInfoPrefix.size()));
    if (fInfo.startsWith(kHiddenInfoPrefix) && !DoHidden())
        InfoMemo->setReadOnly(true);
    return true;
}

void TNodePanel::ShowActivation(bool Active)
{
    EndisLbl->setVisible(!Active);
    EnDisBtn->setVisible(!Active);
}

void TNodePanel::SaveCommon(TCustomQozFolder *Node, bool SaveInfo)
{
    // Only what the user edited here: the node may have been changed
    // elsewhere (a replace, a macro) since it was shown.
    if (DescEdit->isVisibleTo(this) && DescEdit->isModified() && Node->Description() != DescEdit->text())
        Node->SetDescription(DescEdit->text());
    // Cleared whether or not anything was written, so a second save does nothing until the user
    // types again.
    DescEdit->setModified(false);
    // A read-only information text is shown without its prefix: it stays.
    if (SaveInfo && !InfoMemo->isReadOnly() && InfoMemo->document()->isModified() &&
        Node->Info() != InfoMemo->toPlainText())
        Node->SetInfo(InfoMemo->toPlainText());
    InfoMemo->document()->setModified(false);
}

bool TNodePanel::EnableAll(bool Can)
{
    // Direct children are enough: InfoText sits inside InfoGroup and follows its parent's enabled
    // state.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(Can);
    return Can;
}

} // namespace bvx
