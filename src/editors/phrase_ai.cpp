// The editor's AI text operations and its text-to-macro entries: a preset
// runs over the selection (or the whole text) on a worker thread and its
// answer goes in as characters; a selected list or enumeration opens the
// dialog of a form, random-text, gender or web-address macro.
#include "editors/phrase_frame.h"

#include "ai/ai_engine.h"
#include "ai/ai_presets.h"
#include "foundation/logger.h"
#include "foundation/text_addresses.h"
#include "foundation/text_chars.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/optional_messages.h"
#include "ui/text_format.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <thread>

namespace bvx
{

namespace
{

// The selection as plain text (paragraphs by line breaks).
QString SelectedPlainText(const QTextCursor &C)
{
    QString s = C.selectedText();
    s.replace(QChar(0x2029), u'\n');
    s.replace(QChar(0x2028), u'\n');
    return s;
}

// One request of a preset: kept alive by the worker and the call that
// brings its answer back, whichever ends last.
struct TAIRequest {
    std::shared_ptr<IAIEngineText> Engine;
    AITextPreset Preset;
    QString Text, Output, Error;
    int ErrorCode = 0;
    bool Ok = false;
    QPointer<TPhraseFrame> Frame;
};

// The text-to-macro entries: text id, English caption, command row, and
// which findings show them.
enum { showAlways, showList, showDelim, showURL };
const struct {
    int Id;
    const char *Caption, *Name;
    int Row;
    int Show;
} kTextMacros[] = {
    {4121, "Check box", "TextMacroCheckItem", 134, showAlways},
    {4122, "Random text", "TextMacroRndItem", 105, showAlways},
    {4123, "Drop-down list", "TextMacroComboItem", 134, showList},
    {4124, "Radio buttons", "TextMacroRadioItem", 134, showList},
    {4125, "Check box group", "TextMacroCheckGroupItem", 134, showList},
    {4126, "Gender switch", "TextMacroGenderItem", 145, showDelim},
    {4127, "Web address", "TextMacroURLItem", 21, showURL},
};
} // namespace

std::shared_ptr<IAIEngineText> TPhraseFrame::ReadyTextEngine()
{
    std::shared_ptr<IAIEngineText> engine = TextEngine ? TextEngine() : nullptr;
    const std::shared_ptr<TAIEngine> base = EngineOf(engine);
    if (base && base->IsConfigured())
        return engine;
    if (AskQuestion(
            TranslateStrOr(837, "Confirm"),
            TranslateStrOr(4144, "No AI engine is set up for text yet. Open the AI settings now?")) &&
        OpenAISettings)
        OpenAISettings();
    return nullptr;
}

QString TPhraseFrame::AIErrorText(const QString &EngineError, int ErrorCode)
{
    QString error = EngineError;
    if (error.isEmpty() && ErrorCode > 0)
        error = ErrorCode == 429 ? FillText(TranslateStrOr(2676, "The AI service has had too many requests "
                                                         "(error %d). Please try again later."),
                                            {QString::number(ErrorCode)})
                                 : FillText(TranslateStrOr(2675, "The AI service answered with error %d."),
                                            {QString::number(ErrorCode)});
    return error.isEmpty()
               ? TranslateStrOr(4208, "The AI engine could not generate a text.")
               : FillText(TranslateStrOr(4117, "The AI engine could not generate a text: %s"), {error});
}

void TPhraseFrame::FillAIMenu(QMenu *Menu)
{
    Menu->clear();
    const bool editable = DoEnabled() && !RichMemo->isReadOnly();
    const auto add = [&](const QString &Caption, const char *Name, const AITextPreset &Preset) {
        QAction *a = Menu->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        a->setEnabled(editable);
        connect(a, &QAction::triggered, this,
                [this, Preset] { ExecOpenAIPreset(QString(), Preset); });
    };
    for (const AITextPreset &p : AITextSettings().UserAITextPresets)
        add(p.Description.isEmpty() ? p.Instruction : p.Description, "UserPresetItem", p);
    const auto &builtIn = BuiltInAITextPresets();
    for (size_t i = 0; i < builtIn.size(); ++i)
        if (BuiltInAITextPresetVisible()[i])
            add(TranslateStrOr(builtIn[i].NameTag, builtIn[i].Instruction.toUtf8().constData()),
                "BuiltInPresetItem", builtIn[i]);
    Menu->addSeparator();
    if (CanConfig()) {
        QAction *a = Menu->addAction(TranslateStrOr(4201, "Add preset..."));
        a->setObjectName(QStringLiteral("AddPresetItem"));
        connect(a, &QAction::triggered, this, [this] {
            if (OpenAIPresets)
                OpenAIPresets();
        });
    }
}

bool TPhraseFrame::ExecOpenAIPreset(const QString &Text, const AITextPreset &Preset)
{
    if (!curData || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != 1)
        return false;
    std::shared_ptr<IAIEngineText> engine = ReadyTextEngine();
    if (!engine)
        return false;
    auto r = std::make_shared<TAIRequest>();
    r->Engine = engine;
    r->Preset = Preset;
    if (r->Preset.Instruction.isEmpty())
        r->Preset.Instruction =
            Preset.Description.isEmpty() ? TranslateStrOr(Preset.NameTag, "") : Preset.Description;
    r->Text = Text;
    if (r->Text.isEmpty()) {
        const QTextCursor c = RichMemo->textCursor();
        r->Text = c.hasSelection() ? SelectedPlainText(c) : GetRichViewText(fDoc);
    }
    // Macros and variables stay in the phrase: nothing with their code is sent.
    if (r->Text.contains(QLatin1String("{#")) || r->Text.contains(QLatin1String("{{"))) {
        const QString caption = TranslateStrOr(823, "Warning");
        const QString text = TranslateStrOr(4165, "A text with macros cannot be sent to the AI engine.");
        if (ShowMessage)
            ShowMessage(caption, text);
        else
            QMessageBox::warning(this, caption, text);
        return false;
    }
    r->Frame = this;
    ++fAIRequests;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Log.Add(QStringLiteral("AI preset sent: %1 characters").arg(r->Text.size()), true, 0);
    std::thread([r] {
        r->Ok = AIGenerateText(r->Engine, r->Text, r->Preset, r->Output);
        if (!r->Ok)
            if (const std::shared_ptr<TAIEngine> e = EngineOf(r->Engine)) {
                r->Error = e->GetLastEngineError();
                r->ErrorCode = e->GetLastEngineErrorCode();
            }
        QMetaObject::invokeMethod(
            qApp,
            [r] {
                QGuiApplication::restoreOverrideCursor();
                TPhraseFrame *frame = r->Frame.data();
                if (!frame)
                    return;
                --frame->fAIRequests;
                const QString output = r->Output.trimmed();
                if (r->Ok && !output.isEmpty()) {
                    frame->PutGeneratedText(output);
                } else {
                    const QString caption = TranslateStrOr(825, "Error");
                    const QString text = AIErrorText(r->Error, r->ErrorCode);
                    Log.Add(QStringLiteral("AI preset failed: ") + text, true, 8);
                    if (frame->ShowMessage)
                        frame->ShowMessage(caption, text);
                    else
                        QMessageBox::critical(frame, caption, text);
                }
                if (frame->OnAIAnswer)
                    frame->OnAIAnswer(r->Ok && !output.isEmpty());
            },
            Qt::QueuedConnection);
    }).detach();
    return true;
}

void TPhraseFrame::PutGeneratedText(const QString &Text)
{
    if (!curData || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != 1)
        return;
    {
        TFlagScope skip(SkipTextChange);
        QTextCursor &caret = fDoc.Caret();
        caret = RichMemo->textCursor();
        caret.beginEditBlock();
        if (!caret.hasSelection()) {
            caret.select(QTextCursor::Document);
            fDoc.SetCurTextStyleNo(0);
        }
        caret.removeSelectedText();
        // The answer is characters: macro code in it is written escaped, so
        // it never becomes a macro, in the editor or when the phrase runs.
        QString escaped = Text;
        EscapeMacroText(escaped);
        escaped.replace(QLatin1String("{{"), QLatin1String("\\{{"));
        fDoc.SetCurTextStyleNo(fDoc.StyleAtCaret());
        InsertPhraseText(fDoc, escaped, -1, false);
        caret.endEditBlock();
        RichMemo->setTextCursor(caret);
    }
    fWasNew = false;
    fDoc.Document()->setModified(true);
    CheckRichFormat();
    CharCountUpdateTimer.start();
}

bool TPhraseFrame::AnalyzeTextForMacro(QString &Text, QString &Delim, QString &BulletValsCR,
                                       QString &BulletVals, QString &BulletItems)
{
    Delim.clear();
    BulletValsCR.clear();
    BulletVals.clear();
    BulletItems.clear();
    Text = Text.trimmed();
    if (Text.size() < 2)
        return false;
    for (const char *sep : {", ", ";", "/", "|", ","}) {
        const qsizetype at = Text.indexOf(QLatin1String(sep));
        // A separator counts between the first and the last character.
        if (at >= 1 && at + 1 < Text.size()) {
            Delim = QLatin1String(sep);
            break;
        }
    }
    QString s = Text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    s.replace(u'\n', u'\r');
    s.replace(QLatin1String("\r\r"), QLatin1String("\r"));
    // "." stops at a carriage return, which ends each line.
    static const QRegularExpression kBullets[] = {
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?-.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?=.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\\*.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\\+.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?>.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\u2022.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\\d.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
    };
    for (const QRegularExpression &re : kBullets) {
        QStringList lines;
        for (auto it = re.globalMatch(s); it.hasNext();)
            lines << it.next().captured(0);
        if (lines.size() < 2)
            continue;
        QStringList items, vals, valsCR;
        for (QString line : lines) {
            line.remove(u'\r');
            items << TrimLeadingNonAlnum(line);
            vals << line;
            valsCR << line + QStringLiteral("{#asc 13}");
        }
        BulletItems = items.join(u'|');
        BulletVals = vals.join(u'|');
        BulletValsCR = valsCR.join(u'|');
        break;
    }
    return true;
}

QMenu *TPhraseFrame::TextToMacroMenu(QWidget *Parent)
{
    const QTextCursor c = RichMemo->textCursor();
    sugS = SelectedPlainText(c);
    fDoc.Caret() = c;
    sugIsLine = IsWholeLineSelection(fDoc);
    if (!AnalyzeTextForMacro(sugS, sugDelim, sugBulletValsCR, sugBulletVals, sugBulletItems))
        return nullptr;
    const bool hasURL = !RegexExtract(sugS, AddressPattern(apWeb)).isEmpty();
    auto *menu = new QMenu(TranslateStrOr(4120, "Text to macro"), Parent);
    menu->menuAction()->setObjectName(QStringLiteral("TextToMacroItem"));
    for (const auto &e : kTextMacros) {
        const bool shown =
            e.Show == showAlways ||
            (e.Show == showList && (!sugDelim.isEmpty() || !sugBulletItems.isEmpty())) ||
            (e.Show == showDelim && !sugDelim.isEmpty()) || (e.Show == showURL && hasURL);
        if (!shown)
            continue;
        QAction *a = menu->addAction(TranslateStrOr(e.Id, e.Caption));
        a->setObjectName(QLatin1String(e.Name));
        a->setEnabled(DoEnabled());
        connect(a, &QAction::triggered, this, [this, row = e.Row] { TextMacroClick(row); });
    }
    return menu;
}

void TPhraseFrame::TextMacroClick(int Row)
{
    // The dialog of the row opens for the selection, which its macro replaces.
    DoInsertMacro(Row, -1);
}

bool TPhraseFrame::AskQuestion(const QString &Caption, const QString &Text)
{
    if (AskYesNo)
        return AskYesNo(Caption, Text);
    return ShowExMsgDlg(Caption, Text, DlgButtons({dbYes, dbNo})) == mrYes;
}

QString TPhraseFrame::AskFile(const QString &Caption, const QString &Suggested, bool Save)
{
    if (ChooseFile)
        return ChooseFile(Caption, Suggested, Save);
    return Save ? QFileDialog::getSaveFileName(this, Caption, Suggested)
                : QFileDialog::getOpenFileName(this, Caption, Suggested);
}

} // namespace bvx
