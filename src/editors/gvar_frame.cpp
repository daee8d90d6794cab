#include "editors/gvar_frame.h"

#include "macrodialogs/macro_edit_frame.h"
#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/services.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/phrase_file.h"

#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace bvx
{

TGVarFrame::TGVarFrame(QWidget *AOwner) : TBaseDataFrame(AOwner)
{
    setObjectName(QStringLiteral("GVarFrame"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    CommentSplitter = new QSplitter(Qt::Vertical, this);
    CommentSplitter->setObjectName(QStringLiteral("CommentSplitter"));
    CommentSplitter->setChildrenCollapsible(false);
    // A flat bar: the handle takes the frame's own colour.
    CommentSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: palette(button); }"));
    outer->addWidget(CommentSplitter);

    auto *right = new QWidget(CommentSplitter);
    right->setObjectName(QStringLiteral("RightMainPanel"));
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    ContentLbl = new QLabel(right);
    ContentLbl->setObjectName(QStringLiteral("ContentLbl"));
    GlobalVarEdit = new TMacroEditFrame(right);
    GlobalVarEdit->setObjectName(QStringLiteral("GlobalVarEdit"));
    GlobalVarEdit->SetSingleLineMode(false);
    ContentLbl->setBuddy(GlobalVarEdit);
    rl->addWidget(ContentLbl);
    rl->addWidget(GlobalVarEdit, 1);

    auto *comment = new QWidget(CommentSplitter);
    comment->setObjectName(QStringLiteral("CommentPanel"));
    auto *cl = new QVBoxLayout(comment);
    cl->setContentsMargins(0, 0, 0, 0);
    CommentLbl = new QLabel(comment);
    CommentLbl->setObjectName(QStringLiteral("CommentLbl"));
    CommentMemo = new QPlainTextEdit(comment);
    CommentMemo->setObjectName(QStringLiteral("CommentMemo"));
    CommentLbl->setBuddy(CommentMemo);
    cl->addWidget(CommentLbl);
    cl->addWidget(CommentMemo, 1);
    CommentSplitter->setStretchFactor(0, 3);
    CommentSplitter->setStretchFactor(1, 1);

    connect(GlobalVarEdit, &TMacroEditFrame::Changed, this, [this] {
        if (!SkipCheck && curVarData)
            fContentEdited = true;
    });
    connect(CommentMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!SkipCheck && curVarData)
            fCommentEdited = true;
    });
    Translate();
}

void TGVarFrame::Translate()
{
    CommentLbl->setText(TranslateStrOr(3556, "Comment:"));
    if (curVarData)
        ContentLbl->setText(
            TranslateStrOr(3551, "Content of the global variable %s:").replace(QLatin1String("%s"), curVarData->Name()));
    else
        ContentLbl->clear();
}

void TGVarFrame::LoadData(TCustomQozData *Data, TQozUpdateType, bool, bool, bool)
{
    if (!Data)
        curVarData = nullptr;
}

void TGVarFrame::LoadVariable(TGlobalVariable *Variable)
{
    const TFlagScope skip(SkipCheck);
    curVarData = Variable;
    fContentEdited = fCommentEdited = false;
    if (!Variable) {
        GlobalVarEdit->SetText(QString());
        CommentMemo->clear();
        Translate();
        return;
    }
    Translate();
    if (Variable->IsRich()) {
        GlobalVarEdit->SetRVF(Variable->RichText());
    } else {
        // A variable that holds one macro shows that macro, its embedded
        // part handed to it as a parameter.
        GlobalVarEdit->SetText(Variable->SingleMacroMode() ? Variable->SingleMacroTextWithEmbedAsParam()
                                                           : Variable->PlainText());
    }
    CommentMemo->setPlainText(Variable->Comment());
}

bool TGVarFrame::SaveData()
{
    if (!curVarData || !Edited())
        return false;
    if (fContentEdited) {
        const QString plain = GlobalVarEdit->Text();
        curVarData->SetData(plain, QByteArray(), false);
        if (IsRichFormatted(GlobalVarEdit->Document()))
            curVarData->SetData(plain, GlobalVarEdit->RVF(), false);
    }
    if (fCommentEdited)
        curVarData->SetComment(CommentMemo->toPlainText());
    fContentEdited = fCommentEdited = false;
    if (TQozFile *file = curVarData->ParentFile())
        file->SaveVariable(curVarData);
    return false;
}

} // namespace bvx
