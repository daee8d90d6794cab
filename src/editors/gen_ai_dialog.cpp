// The AI generation dialog of the phrase editor.
#include "editors/gen_ai_dialog.h"

#include "editors/phrase_frame.h"
#include "foundation/logger.h"
#include "phrasedata/services.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

namespace bvx
{

bool RefuseMacroText(
    const QString &Text, QWidget *Parent,
    const std::function<void(const QString &Caption, const QString &Text)> &ShowMessage)
{
    if (!Text.contains(QLatin1String("{#")) && !Text.contains(QLatin1String("{{")))
        return false;
    const QString caption = TranslateStrOr(823, "Warning");
    const QString text =
        TranslateStrOr(4165, "A text with macros cannot be sent to the AI engine.");
    if (ShowMessage)
        ShowMessage(caption, text);
    else
        QMessageBox::critical(Parent, caption, text);
    return true;
}

TGenOAIDlg::TGenOAIDlg(std::function<std::shared_ptr<IAIEngineText>()> Engine, QWidget *Parent)
    : QDialog(Parent), fEngine(std::move(Engine)), fAlive(std::make_shared<bool>(true))
{
    setObjectName(QStringLiteral("GenOAIDlg"));
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);
    PromtLbl = new QLabel(this);
    PromtMemo = new QPlainTextEdit(this);
    PromtMemo->setObjectName(QStringLiteral("PromtMemo"));
    PromtMemo->setTabChangesFocus(true);
    PromtLbl->setBuddy(PromtMemo);
    InstLbl = new QLabel(TranslateStrOr(4151, "Instruction:"), this);
    InstEdit = new QComboBox(this);
    InstEdit->setObjectName(QStringLiteral("InstEdit"));
    InstEdit->setEditable(true);
    InstEdit->setInsertPolicy(QComboBox::NoInsert);
    InstLbl->setBuddy(InstEdit);
    GenBtn = new QPushButton(this);
    GenBtn->setObjectName(QStringLiteral("GenBtn"));
    GenBtn->setAutoDefault(false);
    ResultLbl = new QLabel(TranslateStrOr(4149, "Result:"), this);
    ResMemo = new QPlainTextEdit(this);
    ResMemo->setObjectName(QStringLiteral("ResMemo"));
    ResMemo->setTabChangesFocus(true);
    auto *buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(TranslateStrOr(4150, "Insert"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(TranslateStrOr(814, "&Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(PromtLbl);
    layout->addWidget(PromtMemo, 1);
    layout->addWidget(InstLbl);
    layout->addWidget(InstEdit);
    auto *gen = new QHBoxLayout;
    gen->addWidget(GenBtn);
    gen->addStretch(1);
    layout->addLayout(gen);
    layout->addWidget(ResultLbl);
    layout->addWidget(ResMemo, 2);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(GenBtn, &QPushButton::clicked, this, [this] { GenBtnClick(); });
    connect(PromtMemo, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(InstEdit, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(InstEdit, &QComboBox::activated, this, [this](int Index) { InstructionChosen(Index); });
    connect(ResMemo, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    FillInstructions();
    // Until the first answer there is no result to show.
    ResultLbl->hide();
    ResMemo->hide();
    SetIsEditMode(true);
    PromtMemo->setFocus();
}

TGenOAIDlg::~TGenOAIDlg()
{
    *fAlive = false;
}

void TGenOAIDlg::FillInstructions()
{
    InstEdit->clear();
    const auto &builtIn = BuiltInAITextPresets();
    for (size_t i = 0; i < builtIn.size(); ++i)
        if (BuiltInAITextPresetVisible()[i])
            InstEdit->addItem(
                TranslateStrOr(builtIn[i].NameTag, builtIn[i].Instruction.toUtf8().constData()),
                builtIn[i].NameTag);
    fBuiltInCount = InstEdit->count();
    for (const AITextPreset &p : AITextSettings().UserAITextPresets)
        InstEdit->addItem(p.Description.isEmpty() ? p.Instruction : p.Description, 0);
    fPresetCount = InstEdit->count();
    if (fPresetCount > 0) {
        InstEdit->insertSeparator(fPresetCount);
        InstEdit->addItem(TranslateStrOr(4210, "Manage presets..."), -1);
    }
    InstEdit->setCurrentIndex(-1);
    InstEdit->setEditText(QString());
}

void TGenOAIDlg::InstructionChosen(int Index)
{
    if (Index < 0)
        return;
    if (Index >= fPresetCount) {
        // The settings entry: the dialog closes for the AI settings.
        if (InstEdit->itemData(Index).toInt() == -1)
            done(mrOpenSettings);
        return;
    }
    AITextPreset preset;
    preset.SetDefaults();
    if (Index < fBuiltInCount) {
        const int tag = InstEdit->itemData(Index).toInt();
        for (const AITextPreset &p : BuiltInAITextPresets())
            if (p.NameTag == tag)
                preset = p;
    } else if (Index - fBuiltInCount < AITextSettings().UserAITextPresets.size()) {
        preset = AITextSettings().UserAITextPresets[Index - fBuiltInCount];
    }
    fPreset.Assign(preset);
    // The field shows what will be sent: the preset's instruction.
    if (!preset.Instruction.isEmpty())
        InstEdit->setEditText(preset.Instruction);
}

void TGenOAIDlg::SetIsEditMode(bool Value)
{
    fIsEditMode = Value;
    setWindowTitle(Value ? TranslateStrOr(4146, "Generate with OpenAI")
                         : TranslateStrOr(4166, "Generate with OpenAI"));
    PromtLbl->setText(Value ? TranslateStrOr(4147, "Prompt:")
                            : TranslateStrOr(4167, "Describe the text to write:"));
    GenBtn->setText(Value ? TranslateStrOr(4148, "Generate for a fee")
                          : TranslateStrOr(4168, "Generate for a fee"));
    InstLbl->setVisible(Value);
    InstEdit->setVisible(Value);
    const AITextPreset &last =
        Value ? AITextSettings().LastPresetEdit : AITextSettings().LastPresetGen;
    fPreset.SetDefaults();
    fPreset.Assign(last);
    if (Value && !last.Instruction.isEmpty())
        InstEdit->setEditText(last.Instruction);
    UpdateButtons();
}

QString TGenOAIDlg::HintText()
{
    return TranslateStrOr(4190, "For example: a friendly reminder that the invoice is due next week");
}

bool TGenOAIDlg::PromptIsHint() const
{
    return !fIsEditMode && PromtMemo->toPlainText() == HintText();
}

void TGenOAIDlg::showEvent(QShowEvent *Event)
{
    if (!Event->spontaneous() && PromtMemo->toPlainText().isEmpty()) {
        if (fIsEditMode) {
            // Edit mode: the text to rework is what was copied last.
            PromtMemo->setPlainText(QGuiApplication::clipboard()->text());
        } else {
            // Generate mode: the hint stands in the box, selected, so that
            // typing replaces it.
            PromtMemo->setPlainText(HintText());
            PromtMemo->selectAll();
        }
    }
    QDialog::showEvent(Event);
}

void TGenOAIDlg::UpdatePromptColor()
{
    QPalette pal = PromtMemo->palette();
    pal.setColor(QPalette::Text, PromptIsHint() ? palette().color(QPalette::Disabled, QPalette::Text)
                                                : palette().color(QPalette::Active, QPalette::Text));
    PromtMemo->setPalette(pal);
}

void TGenOAIDlg::GrowForFirstAnswer()
{
    setMinimumHeight(height() + 50);
    setMaximumHeight(QWIDGETSIZE_MAX);
    int grow = 205 * logicalDpiY() / 144;
    QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = this->screen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    QRect frame = frameGeometry();
    if (work.isValid() && frame.top() + frame.height() + grow > work.bottom() + 1) {
        if (work.height() < frame.height() + grow)
            grow = std::max(work.height() - frame.height(), 50);
        const int up = frame.top() + frame.height() + grow - (work.bottom() + 1);
        if (up > 0)
            move(x(), y() - up);
    }
    resize(width(), height() + grow);
    fGrown = true;
}

QString TGenOAIDlg::GetGeneratedText() const
{
    return ResMemo->toPlainText();
}

void TGenOAIDlg::UpdateButtons()
{
    const bool prompt = !PromtMemo->toPlainText().trimmed().isEmpty() && !PromptIsHint();
    UpdatePromptColor();
    const bool instruction = !fIsEditMode || !InstEdit->currentText().trimmed().isEmpty();
    GenBtn->setEnabled(!fGenerating && prompt && instruction);
    OKBtn->setEnabled(!ResMemo->toPlainText().isEmpty());
}

void TGenOAIDlg::GenBtnClick()
{
    if (fGenerating)
        return;
    std::shared_ptr<IAIEngineText> engine = fEngine ? fEngine() : nullptr;
    const std::shared_ptr<TAIEngine> base = EngineOf(engine);
    if (!base || !base->IsConfigured()) {
        const QString caption = TranslateStrOr(837, "Confirm");
        const QString question =
            TranslateStrOr(4144, "No AI engine is set up for text yet. Open the AI settings now?");
        const bool yes = AskYesNo
                             ? AskYesNo(caption, question)
                             : QMessageBox::question(this, caption, question) == QMessageBox::Yes;
        if (yes)
            done(mrOpenSettings);
        return;
    }
    AITextPreset preset;
    preset.SetDefaults();
    preset.Assign(fPreset);
    preset.Instruction = fIsEditMode ? InstEdit->currentText().trimmed() : QString();
    const QString prompt = PromtMemo->toPlainText();
    // What the user typed into the boxes is checked like the phrase's text.
    if (RefuseMacroText(prompt + u'\n' + preset.Instruction, this, ShowMessage))
        return;
    (fIsEditMode ? AITextSettings().LastPresetEdit : AITextSettings().LastPresetGen).Assign(preset);
    if (fIsEditMode)
        AITextSettings().LastPresetEdit.Instruction = preset.Instruction;
    fGenerating = true;
    UpdateButtons();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    Log.Add(QStringLiteral("AI generation sent: %1 characters").arg(prompt.size()), true, 0);
    // The worker keeps what it needs; the dialog may be gone when it answers.
    const std::shared_ptr<bool> alive = fAlive;
    QPointer<TGenOAIDlg> self(this);
    const TAICustomInstructions custom = CurrentCustomInstructions();
    std::thread([engine, base, prompt, preset, custom, alive, self] {
        QString answer;
        const bool ok = AIGenerateText(engine, prompt, preset, answer, custom);
        const QString error = ok ? QString() : base->GetLastEngineError();
        const int code = ok ? 0 : base->GetLastEngineErrorCode();
        QMetaObject::invokeMethod(
            qApp,
            [=] {
                QGuiApplication::restoreOverrideCursor();
                if (*alive && self)
                    self->TakeAnswer(ok, answer, error, code);
            },
            Qt::QueuedConnection);
    }).detach();
}

void TGenOAIDlg::TakeAnswer(bool Ok, const QString &Answer, const QString &Error, int Code)
{
    fGenerating = false;
    QString text = Answer.trimmed();
    text.replace(QLatin1String("\n\r"), QLatin1String("\r"));
    if (Ok && !text.isEmpty()) {
        ResMemo->setPlainText(text);
        if (!fGrown && ResultLbl->isHidden() && isVisible())
            GrowForFirstAnswer();
        ResultLbl->show();
        ResMemo->show();
    }
    UpdateButtons();
    // The answer is there: Insert is the next step (the busy Generate button
    // had passed the focus on).
    if (OKBtn->isEnabled())
        OKBtn->setFocus(Qt::OtherFocusReason);
    if (!Ok) {
        const QString caption = TranslateStrOr(825, "Error");
        const QString message = TPhraseFrame::AIErrorText(Error, Code);
        Log.Add(QStringLiteral("AI generation failed: ") + message, true, 8);
        if (ShowMessage)
            ShowMessage(caption, message);
        else
            QMessageBox::critical(this, caption, message);
    }
    if (OnAnswer)
        OnAnswer(Ok);
}

} // namespace bvx
