#include "macrodialogs/edit_value_frame.h"

#include "macrodialogs/macro_base_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macros/macro_menu.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace bvx
{

TEditValueFrame::TEditValueFrame(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    fEditor = new TMacroEditFrame(this);
    fEditor->setObjectName(QStringLiteral("MacroEditor"));
    fEditor->setFrameShape(QFrame::NoFrame);
    fEditor->SetSingleLineMode(true);
    fButton = new QToolButton(this);
    fButton->setObjectName(QStringLiteral("EditDefBtn"));
    fButton->setAutoRaise(true);
    fButton->setText(QStringLiteral("…"));
    lay->addWidget(fEditor, 1);
    lay->addWidget(fButton);
    setFocusProxy(fEditor);
    resize(200, 24);
    setFixedHeight(ScaleFor96(24, this));
    fEditor->OnChange = [this](TMacroEditFrame *) {
        if (OnChange)
            OnChange();
    };
    connect(fButton, &QToolButton::clicked, this, &TEditValueFrame::EditDefBtnClick);
}

QString TEditValueFrame::Value() const
{
    return fEditor->Text();
}

void TEditValueFrame::SetValue(const QString &Value)
{
    fValue = Value;
    fEditor->SetText(Value);
}

void TEditValueFrame::EditInDialog()
{
    TEditMacroValueDlg dlg(window());
    AppLanguage().Translate(&dlg);
    dlg.MacroEditor->SetText(fEditor->Text());
    if (RunModal(dlg) == mrOk) {
        fEditor->SetText(dlg.MacroEditor->Text());
        if (OnChange)
            OnChange();
    }
}

void TEditValueFrame::EditDefBtnClick()
{
    const QPoint at = fButton->mapToGlobal(QPoint(0, fButton->height()));
    const QString entry = MacroText(3589, QStringLiteral("Edit value…"));
    QString chosen;
    QAction edit(entry);
    bool wantDialog = false;
    connect(&edit, &QAction::triggered, this, [&wantDialog] { wantDialog = true; });
    TMacroPopup popup;
    popup.GetInnerMacroString(at, nullptr, chosen, &edit);
    if (wantDialog)
        EditInDialog();
    else if (!chosen.isEmpty())
        fEditor->DoInsertMacroText(chosen);
}

TEditMacroValueDlg::TEditMacroValueDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("EditMacroValueDlg"));
    setWindowTitle(MacroText(3748, QStringLiteral("Edit value")));
    resize(ScaleFor96(415, this), ScaleFor96(241, this));
    setMinimumSize(ScaleFor96(200, this), ScaleFor96(120, this));
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    MacroEditor->SetSingleLineMode(false);
    auto *ok = new QPushButton(MacroText(813, QStringLiteral("&OK")), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(MacroText(814, QStringLiteral("&Cancel")), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(MacroEditor, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
}

} // namespace bvx
