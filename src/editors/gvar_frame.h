#pragma once
// The panel of one global variable of a phrase file: its content (plain text
// with macros, or formatted text) in a macro editor field and its comment
// below a splitter. A global variable is no node of the phrase tree, so the
// panel keeps it in a field of its own.

#include "editors/base_data_frame.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;

namespace bvx
{

class TGlobalVariable;
class TMacroEditFrame;

class TGVarFrame : public TBaseDataFrame
{
    Q_OBJECT
public:
    explicit TGVarFrame(QWidget *AOwner = nullptr);

    void BeginUIUpdate() override {}
    void EndUIUpdate() override {}
    void UpdateModCaption() override {}
    void UpdateControls() override {}
    void ResetMultipleEdit() override {}
    void DoAccClick() override {}
    void DoAppsClick() override {}
    void Translate() override;
    // No tree node is a global variable: a load without one forgets the
    // variable shown and changes nothing else.
    void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit, bool CompareMode,
                  bool DisableEdit) override;
    // Shows Variable (null: none).
    void LoadVariable(TGlobalVariable *Variable);
    // Writes what was edited since the load back into the variable (plain
    // text, and the formatted form when the content needs it; the comment)
    // and stores it in its file. Always false: the panel has no output
    // target.
    bool SaveData() override;
    TGlobalVariable *Variable() const { return curVarData; }
    // Edited since the load.
    bool Edited() const { return fContentEdited || fCommentEdited; }

    QLabel *ContentLbl = nullptr, *CommentLbl = nullptr;
    TMacroEditFrame *GlobalVarEdit = nullptr;
    QPlainTextEdit *CommentMemo = nullptr;
    QSplitter *CommentSplitter = nullptr;

private:
    TGlobalVariable *curVarData = nullptr;
    bool fContentEdited = false, fCommentEdited = false;
};

} // namespace bvx
