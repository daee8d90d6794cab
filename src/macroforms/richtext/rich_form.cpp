/*
 * Runs one dialog in two roles around a single document, Doc, to which the editor is attached. As
 * built it is read-only and ends through done with a number for the button pressed. PrepareForExec
 * turns it into a non-modal preview that can be written to, where the OnOK and OnClose handlers
 * take over. SetWaitForExecEnd is the brake for that second role: while it is on, the OK button is
 * disabled and closeEvent refuses to close. Saving takes its content from the same editor and
 * document.
 */
#include "macroforms/richtext/rich_form.h"

#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/services.h"
#include "platform/richtext/rich_text_edit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace bvx
{

TRichForm::TRichForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("RichForm"));
    setWindowTitle(TranslateStrOr(1778, "WYSIWYG Formular"));
    // Replaces all the dialog's flags at once. Set before the first show, because changing the
    // flags of a visible window hides it.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(559, 475);
    setMinimumSize(251, 140);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 0);
    RichMemo = new RichTextEdit(this);
    RichMemo->setObjectName(QStringLiteral("RichMemo"));
    RichMemo->SetRichDocument(&Doc);
    RichMemo->SetReadOnlyView(true);
    // What is pasted keeps its formatting.
    RichMemo->setAcceptRichText(true);
    RichMemo->setTabChangesFocus(false);
    layout->addWidget(RichMemo, 1);
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(48);
    auto *buttons = new QHBoxLayout(bottom);
    EditBtn = new QPushButton(TranslateStrOr(1779, "&Edit"), bottom);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    OKBtn = new QPushButton(TranslateStrOr(813, "&OK"), bottom);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(TranslateStrOr(814, "&Cancel"), bottom);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(EditBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addWidget(bottom);
    // Edit ends the dialog with 5, Cancel with 2 and OK, without a handler, with 1. QDialog itself
    // gives 0 when the window is closed, so that stays distinct from Cancel.
    connect(EditBtn, &QPushButton::clicked, this, [this] { done(5); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    // OnOK is looked up at the click, so it can be set after construction. Once set it replaces
    // done(1), and the window stays open unless the handler closes it.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (OnOK)
            OnOK();
        else
            done(1);
    });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction *copy = PopupMenu->addAction(TranslateStrOr(162, "&Copy"));
    copy->setObjectName(QStringLiteral("Copy1"));
    connect(copy, &QAction::triggered, RichMemo, &QTextEdit::copy);
    QAction *paste = PopupMenu->addAction(TranslateStrOr(163, "&Paste"));
    paste->setObjectName(QStringLiteral("Paste1"));
    paste->setVisible(false);
    connect(paste, &QAction::triggered, RichMemo, &QTextEdit::paste);
    QAction *save = PopupMenu->addAction(TranslateStrOr(4413, "Save to file"));
    save->setObjectName(QStringLiteral("Savetofile1"));
    connect(save, &QAction::triggered, this, &TRichForm::SaveToFileClick);
}

TRichForm::~TRichForm() = default;

// To be called once per window, as each call adds another connection for the context menu.
void TRichForm::PrepareForExec()
{
    Doc.Clear();
    RichMemo->SetReadOnlyView(false);
    setWindowTitle(TranslateStrOr(782, "Phrase preview"));
    EditBtn->hide();
    CancelBtn->hide();
    // OK stands where Cancel stood: the last button at the right.
    RichMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so the viewport has to map it;
    // mapping from the editor would be off by its frame.
    connect(RichMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        PopupMenu->popup(RichMemo->viewport()->mapToGlobal(Pos));
    });
    fExecMode = true;
    setModal(false);
    show();
    raise();
    activateWindow();
    RichMemo->setFocus(Qt::ActiveWindowFocusReason);
}

void TRichForm::SetWaitForExecEnd(bool Value)
{
    fWaitForExecEnd = Value;
    OKBtn->setEnabled(!Value);
}

QString TRichForm::PlainText() const
{
    return RichMemo->toPlainText();
}

bool TRichForm::SaveToFile(const QString &FileName) const
{
    // Written beside the file and put in its place whole, so that a failed
    // write leaves the old file (or none) rather than a part.
    QByteArray data;
    // Case is ignored: notes.TXT is written as plain text, while notes.rtf and notes.dat both get
    // RTF.
    if (QFileInfo(FileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        data = PlainText().replace(u'\n', QLatin1String("\r\n")).toUtf8();
    } else {
        // The cast is needed because this method is const while the exporter takes a changeable
        // document.
        auto &doc = const_cast<RichDocument &>(Doc);
        doc.AdoptFormats();
        data = GetRichViewRTF(doc);
    }
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data) != data.size()) {
        // After cancelWriting, commit throws the temporary file away and renames nothing.
        f.cancelWriting();
        f.commit();
        return false;
    }
    return f.commit();
}

void TRichForm::SaveToFileClick()
{
    // The texts are "caption|pattern" filters; the caption names the pattern.
    const QString filter = TranslateStrOr(2070, "Text files (*.txt)|*.txt").section(u'|', 0, 0) +
                           QStringLiteral(";;") +
                           TranslateStrOr(2073, "Formatted text (*.rtf)|*.rtf").section(u'|', 0, 0);
    const QString name = ChooseSaveFile
                             ? ChooseSaveFile()
                             : QFileDialog::getSaveFileName(this, QString(), QString(), filter);
    // An empty name means the choice was cancelled, from the hook as well as from the dialog.
    if (name.isEmpty())
        return;
    // A name without an extension is saved as text: report becomes report.txt.
    SaveToFile(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".txt") : name);
}

void TRichForm::closeEvent(QCloseEvent *E)
{
    // Output into the preview is still running.
    if (fExecMode && fWaitForExecEnd && isVisible()) {
        E->ignore();
        return;
    }
    // Reached only when closing goes ahead, so a refused attempt does not call OnClose. It runs
    // before the base class ends the dialog.
    if (OnClose)
        OnClose();
    QDialog::closeEvent(E);
}

} // namespace bvx
