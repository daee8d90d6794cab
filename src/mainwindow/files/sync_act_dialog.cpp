/*
 * Asks the question with four command-link buttons and turns the click into a TChoice number. Each
 * action button checks its own hidden radio button and accepts the dialog, while Cancel rejects
 * it. Choice() looks at the dialog result first and at the radio buttons second. AskSyncAction
 * wraps the sequence: build the dialog, run it, then read the choice.
 */
#include "mainwindow/files/sync_act_dialog.h"

#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace bvx
{

TSyncActDlg::TSyncActDlg(const QString &Note, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SyncActDlg"));
    setWindowTitle(AppTextOr(3950, "What do you want to do?"));
    auto *layout = new QVBoxLayout(this);
    NoteLbl = new QLabel(Note, this);
    NoteLbl->setWordWrap(true);
    NoteLbl->setVisible(!Note.isEmpty());
    layout->addWidget(NoteLbl);
    TopLbl = new QLabel(AppTextOr(3951, "You want to"), this);
    layout->addWidget(TopLbl);
    layout->addSpacing(ScaleFor96(12, this) - layout->spacing());

    // Creates one button and appends it to the layout, so the order of the calls is the order on
    // screen.
    auto button = [&](const char *Name, int Caption, const char *English, int NoteId,
                      const char *NoteEnglish, QStyle::StandardPixmap Icon) {
        auto *b = new QCommandLinkButton(AppTextOr(Caption, English), AppTextOr(NoteId, NoteEnglish),
                                         this);
        b->setObjectName(QLatin1String(Name));
        b->setIcon(style()->standardIcon(Icon));
        layout->addWidget(b);
        return b;
    };
    // Applies to the whole layout, not just to the buttons added from here on; the spacer above
    // was sized with the earlier spacing.
    layout->setSpacing(ScaleFor96(2, this));
    SyncNewBtn = button("SyncNewBtn", 3952, "Create a new shared phrase file", 3957,
                        "This phrase file is copied to a folder you choose; others join it there.",
                        QStyle::SP_FileDialogNewFolder);
    SyncJoinBtn = button("SyncJoinBtn", 3953, "Join a shared phrase file", 3958,
                         "Pick the shared phrase file another computer set up in a shared folder.",
                         QStyle::SP_DirLinkIcon);
    SyncCloudBtn = button("SyncCloudBtn", 563, "Find a shared phrase file in iCloud Drive", 4110,
                          "The folders of the cloud drives on this computer are searched for "
                          "shared phrase files.",
                          QStyle::SP_FileDialogContentsView);
    SyncCancelBtn = button("SyncCancelBtn", 814, "&Cancel", 3959, "Nothing is shared.",
                           QStyle::SP_DialogCancelButton);
    layout->addSpacing(ScaleFor96(10, this));

    // The choice is carried by hidden radio buttons.
    SyncNewRadio = new QRadioButton(this);
    SyncJoinRadio = new QRadioButton(this);
    SyncCloudRadio = new QRadioButton(this);
    for (QRadioButton *r : {SyncNewRadio, SyncJoinRadio, SyncCloudRadio})
        r->hide();
    // The radio button is checked before accept() ends the dialog, because Choice() reads both
    // afterwards. The three share one parent, so checking one unchecks the others.
    auto pick = [this](QRadioButton *Radio) {
        Radio->setChecked(true);
        accept();
    };
    // The slots copy pick; a reference to it would dangle once the constructor returns.
    connect(SyncNewBtn, &QCommandLinkButton::clicked, this, [=] { pick(SyncNewRadio); });
    connect(SyncJoinBtn, &QCommandLinkButton::clicked, this, [=] { pick(SyncJoinRadio); });
    connect(SyncCloudBtn, &QCommandLinkButton::clicked, this, [=] { pick(SyncCloudRadio); });
    connect(SyncCancelBtn, &QCommandLinkButton::clicked, this, &QDialog::reject);
    SyncNewBtn->setDefault(true);
}

TSyncActDlg::TChoice TSyncActDlg::Choice() const
{
    // A radio button can still be checked from an earlier accepted run, so a cancelled dialog has
    // to be caught here.
    if (result() != QDialog::Accepted)
        return scNone;
    if (SyncCloudRadio->isChecked())
        return scCloud;
    if (SyncNewRadio->isChecked())
        return scNew;
    return SyncJoinRadio->isChecked() ? scJoin : scNone;
}

int AskSyncAction(const QString &Note, QWidget *Parent)
{
    TSyncActDlg dlg(Note, Parent);
    RunModal(dlg);
    return dlg.Choice();
}

} // namespace bvx
