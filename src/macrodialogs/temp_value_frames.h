#pragma once
// Frames of the temporary values: settemp and set store a value under a
// name (and may output it at once), gettemp reads one back.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace bvx
{

class TMacroEditFrame;

class TMacroDlgSetTemp : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgSetTemp(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetOuterEmbedMode(bool Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override;
    QLabel *NameLbl, *ValueLbl;
    QComboBox *NameEdit;
    TMacroEditFrame *MacroEditor;
    QCheckBox *OutputCheck;

private:
    void NameEditChange();
};

class TMacroDlgGetTemp : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgGetTemp(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    bool CanResizeVertically() override { return false; }
    QLabel *NameLbl;
    QComboBox *NameEdit;

private:
    void NameEditChange();
};

} // namespace bvx
