#include "macrodialogs/ai_frames.h"

#include "ai/ai_translation.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QComboBox *ListCombo(QWidget *Parent, const char *Name, int Rows)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->setMaxVisibleItems(Rows);
    return c;
}

void AppendPart(QString &Text, const QString &Part)
{
    if (!Text.isEmpty())
        Text += u' ';
    Text += Part;
}

} // namespace

// One load of the engine's languages, shared with the task that asks the
// engine: the task fills the frame only while the load is open, that is
// from SetParameters until the frame wrote its parameters or went away.
struct TMacroDlgTranslate::TLoad {
    QPointer<TMacroDlgTranslate> Frame;
    bool Open = false;
    bool Filled = false;
    QString FromLang, ToLang, GlosName;
};

TMacroDlgTranslate::TMacroDlgTranslate(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgTranslate"));
    auto *lay = new QVBoxLayout(this);
    TipLbl = MakeLabel("TipLbl", 1799, QStringLiteral("Translates the text with the translation service."));
    TipLbl->setWordWrap(true);
    TextLbl = MakeLabel("TextLbl", 1796, QStringLiteral("Text:"));
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    FromLbl = MakeLabel("FromLbl", 1797, QStringLiteral("From language:"));
    FromEdit = ListCombo(this, "FromEdit", 11);
    ToLbl = MakeLabel("ToLbl", 1798, QStringLiteral("To language:"));
    ToEdit = ListCombo(this, "ToEdit", 10);
    GlosLbl = MakeLabel("GlosLbl", 3808, QStringLiteral("Glossary:"));
    GlosCombo = ListCombo(this, "GlosCombo", 11);
    lay->addWidget(TipLbl);
    lay->addSpacing(S(12));
    lay->addWidget(TextLbl);
    lay->addWidget(MacroEditor, 1);
    for (QWidget *w : {static_cast<QWidget *>(FromLbl), static_cast<QWidget *>(FromEdit),
                       static_cast<QWidget *>(ToLbl), static_cast<QWidget *>(ToEdit),
                       static_cast<QWidget *>(GlosLbl), static_cast<QWidget *>(GlosCombo)})
        lay->addWidget(w);
    for (QComboBox *c : {FromEdit, ToEdit})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            FromLangComboChange();
            DoParamsChange();
        });
    connect(GlosCombo, &QComboBox::currentIndexChanged, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    ClearLists();
    FromLangComboChange();
    resize(S(318), S(293));
}

TMacroDlgTranslate::~TMacroDlgTranslate()
{
    if (fLoad)
        fLoad->Open = false;
}

void TMacroDlgTranslate::ClearLists()
{
    const QSignalBlocker a(FromEdit), b(ToEdit), c(GlosCombo);
    LANG_IDS.clear();
    LANG_NAMES.clear();
    FromEdit->clear();
    ToEdit->clear();
    GlosCombo->clear();
    FromEdit->addItem(MacroText(1249, QStringLiteral("Detect language automatically")));
}

int TMacroDlgTranslate::IndexOfLangID(const QString &Code) const
{
    if (Code.isEmpty())
        return -1;
    for (int i = 0; i < LANG_IDS.size(); ++i)
        if (LANG_IDS[i].compare(Code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TMacroDlgTranslate::SetParameters(const QString &Value)
{
    if (fLoad)
        fLoad->Open = false;
    fLoad = std::make_shared<TLoad>();
    fLoad->Frame = this;
    TMacroBaseFrame::SetParameters(Value);
    fLoad->Open = true;
    ClearLists();

    // Asking the engine may be a web request: a pool thread does it, and the
    // answer is filled in on this thread while the load is still open.
    std::shared_ptr<TLoad> load = fLoad;
    const QString engineName = TranslationSettings().DefTranslationEngine;
    QThreadPool::globalInstance()->start([load, engineName] {
        const auto engine = GetTranslateEngine(engineName);
        const auto base = EngineOf(engine);
        if (!engine || !base || !base->CheckConnection())
            return;
        const QString ids = engine->SupportedLanguageIDs();
        const QString names = engine->SupportedLanguageNames();
        QMetaObject::invokeMethod(
            qApp,
            [load, ids, names] {
                if (load->Open && load->Frame)
                    load->Frame->Fill(ids, names);
            },
            Qt::QueuedConnection);
    });

    {
        const QSignalBlocker a(FromEdit), b(ToEdit);
        FromEdit->setCurrentIndex(0);
        ToEdit->setCurrentIndex(-1);
    }
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral("-text"), QStringLiteral("-fromlang"),
                                            QStringLiteral("-tolang"), QStringLiteral("-glossary")},
                                           osNoLeadingBlank | osCutOneBefore);
    if (s.Has(0))
        MacroEditor->SetText(s.Value(0));
    const QSignalBlocker a(FromEdit), b(ToEdit), c(GlosCombo);
    if (s.Has(1)) {
        fLoad->FromLang = s.Value(1).trimmed();
        if (const int i = IndexOfLangID(fLoad->FromLang); i >= 0)
            FromEdit->setCurrentIndex(i + 1);
    }
    if (s.Has(2)) {
        fLoad->ToLang = s.Value(2).trimmed();
        if (const int i = IndexOfLangID(fLoad->ToLang); i >= 0)
            ToEdit->setCurrentIndex(i);
    }
    if (s.Has(3)) {
        fLoad->GlosName = s.Value(3).trimmed();
        GlosCombo->setCurrentIndex(GlosCombo->findText(fLoad->GlosName));
    }
    FromLangComboChange();
}

void TMacroDlgTranslate::Fill(const QString &Ids, const QString &Names)
{
    {
        const QSignalBlocker a(FromEdit), b(ToEdit), c(GlosCombo);
        ClearLists();
        LANG_IDS = Ids.split(u',');
        LANG_NAMES = Names.split(u',');
        for (int i = 0; i < LANG_IDS.size(); ++i) {
            FromEdit->addItem(LANG_NAMES.value(i));
            ToEdit->addItem(LANG_NAMES.value(i));
        }
        FromEdit->setCurrentIndex(0);
        ToEdit->setCurrentIndex(-1);
        if (const int i = IndexOfLangID(fLoad->FromLang); i >= 0)
            FromEdit->setCurrentIndex(i + 1);
        if (const int i = IndexOfLangID(fLoad->ToLang); i >= 0)
            ToEdit->setCurrentIndex(i);
        for (const auto &g : TranslationSettings().GlossaryList)
            GlosCombo->addItem(g->Name);
        GlosCombo->setCurrentIndex(fLoad->GlosName.isEmpty() ? -1 : GlosCombo->findText(fLoad->GlosName));
        fLoad->Filled = true;
    }
    FromLangComboChange();
    emit LanguagesFilled();
}

void TMacroDlgTranslate::FromLangComboChange()
{
    const bool glossary = ToEdit->currentIndex() >= 0 && GlosCombo->count() > 0;
    GlosCombo->setEnabled(glossary);
    GlosLbl->setEnabled(glossary);
}

QString TMacroDlgTranslate::GetParameters()
{
    QString r;
    const QString text = MacroEditor->Text();
    if (!text.isEmpty())
        AppendPart(r, QStringLiteral("-text ") + text);
    // Confirmed before the languages arrived (or without an engine): the
    // languages and the glossary the macro had stay as they were.
    const bool filled = fLoad && fLoad->Filled;
    if (ToEdit->currentIndex() >= 0 && ToEdit->currentIndex() < LANG_IDS.size())
        AppendPart(r, QStringLiteral("-tolang ") + LANG_IDS[ToEdit->currentIndex()]);
    else if (!filled && fLoad && !fLoad->ToLang.isEmpty())
        AppendPart(r, QStringLiteral("-tolang ") + fLoad->ToLang);
    if (FromEdit->currentIndex() > 0)
        AppendPart(r, QStringLiteral("-fromlang ") + LANG_IDS.value(FromEdit->currentIndex() - 1));
    else if (!filled && fLoad && !fLoad->FromLang.isEmpty())
        AppendPart(r, QStringLiteral("-fromlang ") + fLoad->FromLang);
    if (GlosCombo->isEnabled() && GlosCombo->currentIndex() >= 0)
        AppendPart(r, QStringLiteral("-glossary ") + GlosCombo->currentText());
    else if (!filled && fLoad && !fLoad->GlosName.isEmpty())
        AppendPart(r, QStringLiteral("-glossary ") + fLoad->GlosName);
    if (fLoad)
        fLoad->Open = false;
    return r;
}

// ---- openai -----------------------------------------------------------------------

TMacroDlgOpenAI::TMacroDlgOpenAI(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgOpenAI"));
    auto *lay = new QVBoxLayout(this);
    TipLbl = MakeLabel("TipLbl", 6150,
                       QStringLiteral("The prompt is sent to the AI service; its answer is inserted in place of the macro."));
    TipLbl->setWordWrap(true);
    TextLbl = MakeLabel("TextLbl", 6151, QStringLiteral("Prompt:"));
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    lay->addWidget(TipLbl);
    lay->addSpacing(S(12));
    lay->addWidget(TextLbl);
    lay->addWidget(MacroEditor, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    Preset.SetDefaults();
    resize(S(429), S(290));
}

void TMacroDlgOpenAI::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    Preset.SetDefaults();
    QString prompt;
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral("-input"), QStringLiteral("-preset")},
                                           osNoLeadingBlank | osCutOneBefore);
    // In outer embed mode the input is the embed placeholder.
    if (s.Has(0) && !OuterEmbedMode())
        prompt = s.Value(0);
    if (s.Has(1))
        Preset.FromString(s.Value(1));
    // The instruction of an older macro becomes part of the prompt.
    const QString inst = Preset.Instruction;
    if (!inst.isEmpty()) {
        if (prompt.isEmpty())
            prompt = inst;
        else if (inst.endsWith(u':'))
            prompt = inst + u' ' + prompt;
        else
            prompt = inst + QStringLiteral(": ") + prompt;
    }
    MacroEditor->SetText(prompt);
}

QString TMacroDlgOpenAI::GetParameters()
{
    AITextPreset p = Preset;
    const QString text = MacroEditor->Text();
    p.Instruction = OuterEmbedMode() ? text : QString();
    QString r;
    if (OuterEmbedMode())
        r = QStringLiteral("-input %[%value%]% ");
    else if (!text.isEmpty())
        r = QStringLiteral("-input ") + text + u' ';
    return r + QStringLiteral("-preset ") + p.ToString();
}

void TMacroDlgOpenAI::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    TipLbl->setVisible(!Value);
    if (Value)
        resize(width(), TextLbl->sizeHint().height() + S(120));
}

TFormBorderStyle TMacroDlgOpenAI::GetMacroFormBorderStyle()
{
    return OuterEmbedMode() ? TFormBorderStyle::bsDialog : TMacroBaseFrame::GetMacroFormBorderStyle();
}

} // namespace bvx
