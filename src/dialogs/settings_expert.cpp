#include "dialogs/settings_expert.h"

#include "foundation/text_delimiters.h"

#include "dialogs/paste_methods_dialog.h"
#include "dialogs/settings_controls.h"
#include "dialogs/settings_window.h"
#include "foundation/system_processes.h"
#include "foundation/system_versions.h"
#include "settings/settings.h"
#include "settings/settings_catalog.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"
#include "ui/spin_edit.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace bvx
{

using namespace settingscontrols;

namespace
{

const QString kExpert = QStringLiteral("Expert"), kAutoLearn = QStringLiteral("AutoLearn"),
              kEdit = QStringLiteral("Edit"), kUI = QStringLiteral("UI");
constexpr int kAlwaysKeys = 99999;

QLabel *MoreLink(QWidget *Parent, const char *Name)
{
    auto *l = new QLabel(
        QStringLiteral("(<a href=\"more\">%1</a>)").arg(AppTextOr(80, "more").toHtmlEscaped()),
        Parent);
    l->setObjectName(QLatin1String(Name));
    l->setTextFormat(Qt::RichText);
    return l;
}

struct TDelayRow {
    const char *Key;
    int Minimum; // recommended
};
const TDelayRow kDelays[4] = {
    {"FocusDelay", 200}, {"PlainClbDelay2", 50}, {"SimKeyDelay", 90}, {"RestoreClbDelay", 450}};

} // namespace

int FormatToIndex(int Format)
{
    if (Format == 0)
        return 0;
    if (Format >= 1 && Format <= 3)
        return 1;
    if (Format == 4)
        return 2;
    return 3;
}

int IndexToFormat(int Index)
{
    return Index == 2 ? 4 : Index == 1 ? 1 : 0;
}

bool TExpertPages::Owns(int Page) const
{
    return Page == spAutolearnExpert || Page == spExpert || Page == spExpertOutput ||
           Page == spDelays || Page == spExpertMisc;
}

void TExpertPages::Build(TSettingsForm &Form)
{
    fForm = &Form;
    // Learning.
    auto *al1 = Group(Form, spAutolearnExpert, "AlGroup1", 399, "Learn");
    auto *v1 = new QVBoxLayout(al1);
    DoLWCheck = Check(al1, "DoLWCheck", 429, "Learn often typed words");
    DoLSCheck = Check(al1, "DoLSCheck", 649, "Learn often typed sentences");
    CorrectCheck = Check(al1, "CorrectCheck", 422, "Learn corrections");
    for (QCheckBox *c : {DoLWCheck, DoLSCheck, CorrectCheck})
        v1->addWidget(c);
    auto *al2 = Group(Form, spAutolearnExpert, "AlGroup2", 2640, "A sentence");
    auto *v2 = new QVBoxLayout(al2);
    SentenceLetterCheck = Check(al2, "SentenceLetterCheck", 2641, "may start with a letter");
    SentenceBigCheck = Check(al2, "SentenceBigCheck", 2642, "may start with a capital letter");
    SentenceNumCheck = Check(al2, "SentenceNumCheck", 2643, "may start with a number");
    SentenceSpecCheck = Check(al2, "SentenceSpecCheck", 2644, "may start with another character");
    for (QCheckBox *c :
         {SentenceLetterCheck, SentenceBigCheck, SentenceNumCheck, SentenceSpecCheck})
        v2->addWidget(c);
    const struct {
        QCheckBox *Box;
        int Kind;
    } learned[] = {{DoLWCheck, 0}, {DoLSCheck, 1}, {CorrectCheck, 2}};
    for (const auto &l : learned) {
        QObject::connect(
            l.Box, &QCheckBox::toggled, l.Box, [this, box = l.Box, kind = l.Kind](bool On) {
                if (On || fForm->OptsLoading || !fForm->Host().LearnedHasEntries ||
                    !fForm->Host().LearnedHasEntries(kind))
                    return;
                if (ShowMessageBox(
                        fForm,
                        AppTextOr(
                            2248,
                            "The learned entries of this kind will be deleted. Switch it off?"),
                        AppTextOr(840, "Note"),
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                    box->setChecked(true);
            });
    }

    // Expert.
    auto *ge = Group(Form, spExpert, "DelimGroup", 0, "Autotext");
    auto *fe = new QFormLayout(ge);
    BeforeCharsEdit = new QLineEdit(ge);
    BeforeCharsEdit->setObjectName(QStringLiteral("BeforeCharsEdit"));
    fe->addRow(AppTextOr(431, "Characters allowed before an autotext:"), BeforeCharsEdit);
    AfterCharsEdit = new QLineEdit(ge);
    AfterCharsEdit->setObjectName(QStringLiteral("AfterCharsEdit"));
    fe->addRow(AppTextOr(432, "Characters that end an autotext:"), AfterCharsEdit);
    EnterCheck = Check(ge, "EnterCheck", 424, "Enter ends an autotext without being typed");
    fe->addRow(EnterCheck);
    for (const auto &[edit, key] :
         {std::pair{BeforeCharsEdit, "CharsBefore"}, std::pair{AfterCharsEdit, "CharsAfter"}}) {
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, edit = edit, key = key] {
            if (!edit->text().isEmpty() || fForm->OptsLoading || !IsDlgEnabled(6))
                return;
            if (ShowOptionalMsgDlgOwned(fForm, 6, AppLanguage().TranslateStr(829)) == mrYes)
                edit->setText(EncodeDelimiterChars(fForm->Settings().Str(kExpert, QLatin1String(key))));
        });
    }
    auto *ga = Group(Form, spExpert, "AppsGroup2", 690, "Programs");
    auto *ha = new QHBoxLayout(ga);
    AllowAppsCheck2 = Check(ga, "AllowAppsCheck2", 0, "");
    AllowAppsLbl2 = new QLabel(ga);
    AllowAppsLbl2->setObjectName(QStringLiteral("AllowAppsLbl2"));
    AllowAppsMoreLbl2 = MoreLink(ga, "AllowAppsMoreLbl2");
    ha->addWidget(AllowAppsCheck2);
    ha->addWidget(AllowAppsLbl2);
    ha->addWidget(AllowAppsMoreLbl2);
    ha->addStretch(1);
    auto *gm = Group(Form, spExpert, "MailGroup", 491, "Mail");
    auto *vm = new QVBoxLayout(gm);
    MailToRadio = Radio(gm, "MailToRadio", 492, "The desktop's mail program (mailto)");
    MAPIRadio = Radio(gm, "MAPIRadio", 493, "Quick mail");
    OLRadio = Radio(gm, "OLRadio", 494, "The outbox of the mail account");
    GMailRadio = Radio(gm, "GMailRadio", 495, "The web mail's compose page");
    UTFCheck = Check(gm, "UTFCheck", 459, "Send mailto addresses as UTF-8");
    for (QWidget *w :
         std::initializer_list<QWidget *>{MailToRadio, UTFCheck, MAPIRadio, OLRadio, GMailRadio})
        vm->addWidget(w);
    for (QRadioButton *r : {MailToRadio, MAPIRadio, OLRadio, GMailRadio})
        QObject::connect(r, &QRadioButton::toggled, r,
                         [this] { UTFCheck->setEnabled(MailToRadio->isChecked()); });
    ScanRVFBtn = new QPushButton(AppTextOr(3501, "Scan the formatted phrases"));
    ScanRVFBtn->setObjectName(QStringLiteral("ScanRVFBtn"));
    Form.PageLayout(spExpert)->addWidget(ScanRVFBtn, 0, Qt::AlignLeft);
    QObject::connect(ScanRVFBtn, &QPushButton::clicked, ScanRVFBtn, [this] {
        if (fForm->Host().ScanPhrases)
            fForm->Host().ScanPhrases();
    });
    QObject::connect(AllowAppsCheck2, &QCheckBox::toggled, AllowAppsCheck2, [this](bool On) {
        if (fForm->SkipCheck || fForm->OptsLoading)
            return;
        if (On) {
            OpenAppLists();
            return;
        }
        for (const char *k : {"AllowedApps", "DeclinedApps"})
            fForm->Settings().SetValue(kExpert, QLatin1String(k), QString());
        UpdateAppsLabels();
    });
    QObject::connect(AllowAppsMoreLbl2, &QLabel::linkActivated, AllowAppsMoreLbl2,
                     [this] { OpenAppLists(); });

    // Output.
    auto *go = Group(Form, spExpertOutput, "MethodGroup", 475, "Output");
    auto *vo = new QVBoxLayout(go);
    KbkRadio = Radio(go, "KbkRadio", 476, "Type key by key");
    ClbRadio = Radio(go, "ClbRadio", 477, "Paste through the clipboard");
    AutoCheck = Check(go, "AutoCheck", 448, "Use the clipboard for texts longer than");
    clbLenEdit = new TStdSpinEdit(go);
    clbLenEdit->setObjectName(QStringLiteral("clbLenEdit"));
    clbLenEdit->SetMin(1);
    clbLenEdit->SetMax(kAlwaysKeys);
    clbLenEdit->SetDefaultValue(300);
    clbLenEdit->setFixedWidth(ScaleFor96(80, clbLenEdit));
    auto *useRow = new QHBoxLayout;
    useRow->addSpacing(ScaleFor96(20, go));
    useRow->addWidget(AutoCheck);
    useRow->addWidget(clbLenEdit);
    useRow->addWidget(new QLabel(AppTextOr(449, "characters"), go));
    useRow->addStretch(1);
    MethodCombo = new QComboBox(go);
    MethodCombo->setObjectName(QStringLiteral("MethodCombo"));
    MethodCombo->addItems({QStringLiteral("VK_Packet (recommended)"), QStringLiteral("SendKey")});
    vo->addWidget(KbkRadio);
    vo->addLayout(useRow);
    vo->addWidget(MethodCombo);
    vo->addWidget(ClbRadio);
    ClbModeCombo = new QComboBox(go);
    ClbModeCombo->setObjectName(QStringLiteral("ClbModeCombo"));
    ClbModeCombo->addItems({QStringLiteral("Auto"), QStringLiteral("All"), QStringLiteral("RTF"),
                            QStringLiteral("HTML")});
    auto *fo = new QFormLayout;
    fo->addRow(AppTextOr(2895, "Clipboard formats:"), ClbModeCombo);
    vo->addLayout(fo);
    auto *hm = new QHBoxLayout;
    AllowAppsCheck3 = Check(go, "AllowAppsCheck3", 0, "");
    AllowAppsLbl3 = new QLabel(go);
    AllowAppsLbl3->setObjectName(QStringLiteral("AllowAppsLbl3"));
    AllowAppsMoreLbl3 = MoreLink(go, "AllowAppsMoreLbl3");
    hm->addWidget(AllowAppsCheck3);
    hm->addWidget(AllowAppsLbl3);
    hm->addWidget(AllowAppsMoreLbl3);
    hm->addStretch(1);
    vo->addLayout(hm);
    AutoCapsCheck =
        Check(go, "AutoCapsCheck", 2104, "Correct two capitals at the start of a word, after");
    AutoCapsEdit = new TStdSpinEdit(go);
    AutoCapsEdit->setObjectName(QStringLiteral("AutoCapsEdit"));
    AutoCapsEdit->SetMin(1);
    AutoCapsEdit->SetMax(99);
    AutoCapsEdit->SetDefaultValue(2);
    AutoCapsEdit->setFixedWidth(ScaleFor96(60, AutoCapsEdit));
    auto *hc = new QHBoxLayout;
    hc->addWidget(AutoCapsCheck);
    hc->addWidget(AutoCapsEdit);
    hc->addWidget(new QLabel(AppTextOr(2105, "letters"), go));
    hc->addStretch(1);
    vo->addLayout(hc);
    ClbBackupCheck = Check(go, "ClbBackupCheck", 458, "Restore the clipboard after pasting");
    FFCheck = Check(go, "FFCheck", 419, "Bring the target window to the front");
    MinOnExecCheck =
        Check(go, "MinOnExecCheck", 689, "Minimize the program window when a phrase runs");
    for (QCheckBox *c : {ClbBackupCheck, FFCheck, MinOnExecCheck})
        vo->addWidget(c);
    QObject::connect(AutoCapsCheck, &QCheckBox::toggled, AutoCapsEdit, &QWidget::setEnabled);
    QObject::connect(KbkRadio, &QRadioButton::clicked, KbkRadio, [this] { MethodClicked(); });
    QObject::connect(ClbRadio, &QRadioButton::clicked, ClbRadio, [this] { MethodClicked(); });
    QObject::connect(AutoCheck, &QCheckBox::clicked, AutoCheck, [this](bool On) {
        if (On) {
            KbkRadio->setChecked(true);
            clbLenEdit->SetPosition(100);
            fUseClbLength = 100;
        } else if (KbkRadio->isChecked()) {
            fUseClbLength = kAlwaysKeys;
        }
        MethodClicked();
    });
    clbLenEdit->OnChange = [this](TStdSpinEdit *) {
        if (fForm->OptsLoading || !AutoCheck->isChecked())
            return;
        ShowUseClb(clbLenEdit->Position());
    };
    QObject::connect(AllowAppsCheck3, &QCheckBox::toggled, AllowAppsCheck3, [this](bool On) {
        if (fForm->SkipCheck || fForm->OptsLoading)
            return;
        if (On) {
            OpenAppMethods();
            return;
        }
        fForm->Settings().SetValue(kExpert, QStringLiteral("AppMethods"), QString());
        UpdateAppsLabels();
    });
    QObject::connect(AllowAppsMoreLbl3, &QLabel::linkActivated, AllowAppsMoreLbl3,
                     [this] { OpenAppMethods(); });

    // Delays.
    auto *gd = Group(Form, spDelays, "DelaysGroup", 440, "Delays");
    auto *fd = new QFormLayout(gd);
    const struct {
        QSlider **Slider;
        QLabel **Value;
        const char *Name;
        int Text;
        const char *English;
    } delays[4] = {
        {&pdEdit, &DelayLbl2, "pdEdit", 485, "After the focus changes:"},
        {&PlainDelayEdit, &PlainDelayLbl2, "PlainDelayEdit", 468, "After pasting plain text:"},
        {&SimKeyDelayEdit, &KeyDelayLbl2, "SimKeyDelayEdit", 914, "Between simulated keys:"},
        {&RestoreClbDelayEdit, &RestoreClbDelayLbl2, "RestoreClbDelayEdit", 915,
         "Before the clipboard is restored:"},
    };
    for (const auto &d : delays) {
        auto *slider = new QSlider(Qt::Horizontal, gd);
        slider->setObjectName(QLatin1String(d.Name));
        slider->setRange(0, 1200);
        auto *value = new QLabel(gd);
        value->setMinimumWidth(ScaleFor96(80, value));
        auto *row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(value);
        fd->addRow(AppTextOr(d.Text, d.English), row);
        *d.Slider = slider;
        *d.Value = value;
        QObject::connect(slider, &QSlider::valueChanged, slider, [this] { UpdateDelayLabels(); });
    }

    // Formats.
    auto *gf = Group(Form, spExpertMisc, "GroupBox3", 450, "New phrases");
    auto *ff = new QFormLayout(gf);
    FormatCombo = new QComboBox(gf);
    FormatCombo->setObjectName(QStringLiteral("FormatCombo"));
    FormatCombo->addItems({QStringLiteral("Plain text"), QStringLiteral("RTF"),
                           QStringLiteral("Word"), QStringLiteral("Last used")});
    ff->addRow(AppTextOr(2626, "Format of new phrases:"), FormatCombo);
    DefFontBtn = new QPushButton(gf);
    DefFontBtn->setObjectName(QStringLiteral("DefFontBtn"));
    ff->addRow(AppTextOr(2639, "Default font:"), DefFontBtn);
    HTMLFontCombo = new QComboBox(gf);
    HTMLFontCombo->setObjectName(QStringLiteral("HTMLFontCombo"));
    HTMLFontCombo->addItems({QStringLiteral("Ignore default"), QStringLiteral("Convert all"),
                             QStringLiteral("Remove all")});
    ff->addRow(AppTextOr(2631, "Fonts of HTML text:"), HTMLFontCombo);
    QObject::connect(FormatCombo, &QComboBox::currentIndexChanged, FormatCombo, [this](int Index) {
        if (fForm->OptsLoading || Index == 0 || Index == FormatCombo->count() - 1)
            return;
        if (ShowMessageBox(
                fForm, AppTextOr(979, "Phrases in this format cannot be typed key by key. Use it?"),
                AppTextOr(840, "Note"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            FormatCombo->setCurrentIndex(0);
    });
    QObject::connect(DefFontBtn, &QPushButton::clicked, DefFontBtn, [this] {
        QFont f = fDefFont;
        bool ok = false;
        if (ChooseFont)
            ok = ChooseFont(f);
        else
            f = QFontDialog::getFont(&ok, f, fForm);
        if (ok)
            SetDefFont(f);
    });
}

void TExpertPages::ShowUseClb(int Value)
{
    fUseClbLength = Value;
    const bool keys = Value != 0;
    KbkRadio->setChecked(keys);
    ClbRadio->setChecked(!keys);
    AutoCheck->setChecked(keys && Value < kAlwaysKeys);
    if (keys && Value < kAlwaysKeys)
        clbLenEdit->SetPosition(Value);
    for (QWidget *w : std::initializer_list<QWidget *>{AutoCheck, clbLenEdit, MethodCombo})
        w->setEnabled(keys);
}

void TExpertPages::MethodClicked()
{
    if (ClbRadio->isChecked())
        fUseClbLength = 0;
    else if (AutoCheck->isChecked())
        fUseClbLength = clbLenEdit->Position();
    else
        fUseClbLength = kAlwaysKeys;
    for (QWidget *w : std::initializer_list<QWidget *>{AutoCheck, clbLenEdit, MethodCombo})
        w->setEnabled(KbkRadio->isChecked());
}

void TExpertPages::OpenAppLists()
{
    TSettings &s = fForm->Settings();
    QString allowed = s.Str(kExpert, QStringLiteral("AllowedApps")),
            declined = s.Str(kExpert, QStringLiteral("DeclinedApps"));
    if (fForm->Host().EditAppLists && fForm->Host().EditAppLists(allowed, declined)) {
        s.SetValue(kExpert, QStringLiteral("AllowedApps"), allowed);
        s.SetValue(kExpert, QStringLiteral("DeclinedApps"), declined);
    }
    UpdateAppsLabels();
}

void TExpertPages::OpenAppMethods()
{
    TSettings &s = fForm->Settings();
    QString list = s.Str(kExpert, QStringLiteral("AppMethods"));
    bool ok = false;
    if (EditAppMethods) {
        ok = EditAppMethods(list);
    } else {
        TPasteGridDlg dlg(fForm);
        dlg.Translate();
        dlg.Clear();
        dlg.SetAppMethods(list);
        ok = RunModal(dlg) == QDialog::Accepted;
        list = dlg.AppMethods();
    }
    if (ok)
        s.SetValue(kExpert, QStringLiteral("AppMethods"), list);
    UpdateAppsLabels();
}

void TExpertPages::UpdateAppsLabels()
{
    const TSettings &s = fForm->Settings();
    const QString allowed = s.Str(kExpert, QStringLiteral("AllowedApps")),
                  declined = s.Str(kExpert, QStringLiteral("DeclinedApps"));
    const bool global = !allowed.isEmpty() || !declined.isEmpty();
    const auto names = [](const QString &List, QChar Sep) {
        QStringList out;
        for (const QString &e : List.split(Sep, Qt::SkipEmptyParts)) {
            const QString name = e.section(u'|', 0, 0).trimmed();
            if (!name.isEmpty())
                out << GetAppDisplayName(name);
        }
        return JoinAppNames(out);
    };
    QString text;
    if (!global)
        text = AppTextOr(719, "The program works in every application");
    else if (!declined.isEmpty() && !allowed.isEmpty())
        text = AppTextOr(723, "The program works in some applications only");
    else if (!allowed.isEmpty())
        text = AppTextOr(720, "The program works only in %s")
                   .replace(QLatin1String("%s"), names(allowed, u';'));
    else
        text = AppTextOr(721, "The program does not work in %s")
                   .replace(QLatin1String("%s"), names(declined, u';'));
    AllowAppsLbl2->setText(text);
    AllowAppsMoreLbl2->setVisible(global);
    const bool skip = fForm->SkipCheck;
    fForm->SkipCheck = true;
    AllowAppsCheck2->setChecked(global);
    const QString methods = s.Str(kExpert, QStringLiteral("AppMethods"));
    const bool methodsOn = !names(methods, u':').isEmpty();
    QString methodsText = AppTextOr(2910, "The same output method in every application");
    if (methodsOn) {
        // The names when they fit beside the link, else the short form.
        methodsText = AppTextOr(2911, "Own output methods for %s")
                          .replace(QLatin1String("%s"), names(methods, u':'));
        if (AllowAppsLbl3->fontMetrics().horizontalAdvance(methodsText) >
            ScaleFor96(420, AllowAppsLbl3))
            methodsText = AppTextOr(2912, "Own output methods for several applications");
    }
    AllowAppsLbl3->setText(methodsText);
    AllowAppsMoreLbl3->setVisible(methodsOn);
    AllowAppsCheck3->setChecked(methodsOn);
    fForm->SkipCheck = skip;
}

void TExpertPages::UpdateDelayLabels()
{
    const struct {
        QSlider *S;
        QLabel *L;
        int Min;
    } rows[4] = {{pdEdit, DelayLbl2, kDelays[0].Minimum},
                 {PlainDelayEdit, PlainDelayLbl2, kDelays[1].Minimum},
                 {SimKeyDelayEdit, KeyDelayLbl2, kDelays[2].Minimum},
                 {RestoreClbDelayEdit, RestoreClbDelayLbl2, kDelays[3].Minimum}};
    for (const auto &r : rows) {
        r.L->setText(QStringLiteral("%1 %2").arg(r.S->value()).arg(AppTextOr(469, "ms")));
        // Below the recommended minimum in red.
        r.L->setStyleSheet(r.S->value() < r.Min ? QStringLiteral("color: #CC4C33") : QString());
    }
}

void TExpertPages::SetDefFont(const QFont &Font)
{
    fDefFont = Font;
    DefFontBtn->setFont(Font);
    DefFontBtn->setText(QStringLiteral("%1, %2pt").arg(Font.family()).arg(Font.pointSize()));
}

void TExpertPages::Load(TSettingsForm &Form)
{
    const TSettings &s = Form.Settings();
    DoLWCheck->setChecked(s.Bool(kAutoLearn, QStringLiteral("LastWords")));
    DoLSCheck->setChecked(s.Bool(kAutoLearn, QStringLiteral("LastSentences")));
    CorrectCheck->setChecked(s.Bool(kAutoLearn, QStringLiteral("AutoCorrect")));
    SentenceLetterCheck->setChecked(s.Bool(kAutoLearn, QStringLiteral("SmallSentence")));
    SentenceBigCheck->setChecked(s.Bool(kAutoLearn, QStringLiteral("BigSentence")));
    SentenceNumCheck->setChecked(s.Bool(kAutoLearn, QStringLiteral("NumberSentence")));
    SentenceSpecCheck->setChecked(s.Bool(kAutoLearn, QStringLiteral("SpecSentence")));
    BeforeCharsEdit->setText(EncodeDelimiterChars(s.Str(kExpert, QStringLiteral("CharsBefore"))));
    AfterCharsEdit->setText(EncodeDelimiterChars(s.Str(kExpert, QStringLiteral("CharsAfter"))));
    EnterCheck->setChecked(s.Bool(kExpert, QStringLiteral("DoRouteEnter")));
    const bool account = !Form.Host().MailAccountExists || Form.Host().MailAccountExists();
    OLRadio->setEnabled(account);
    QRadioButton *mail[4] = {MailToRadio, MAPIRadio, OLRadio, GMailRadio};
    const int mode = s.Int(kExpert, QStringLiteral("MailMode"));
    if (mode >= 0 && mode < 4)
        mail[mode]->setChecked(true);
    if (OLRadio->isChecked() && !OLRadio->isEnabled())
        MAPIRadio->setChecked(true);
    UTFCheck->setChecked(s.Bool(kExpert, QStringLiteral("UTFMail")));
    UTFCheck->setEnabled(MailToRadio->isChecked());
    ScanRVFBtn->setVisible(Form.Host().ShowDebug);
    ShowUseClb(s.Int(kExpert, QStringLiteral("UseClbFrom")));
    MethodCombo->setCurrentIndex(
        std::min(1, std::max(0, s.Int(kExpert, QStringLiteral("KeyByKeyPasteMethod")))));
    ClbModeCombo->setCurrentIndex(
        std::clamp(s.Int(kExpert, QStringLiteral("ClbPasteFormat")), 0, 3));
    AutoCapsCheck->setChecked(s.Bool(kExpert, QStringLiteral("DoAutoCaps")));
    AutoCapsEdit->SetPosition(s.Int(kExpert, QStringLiteral("AutoCapsCount")));
    AutoCapsEdit->setEnabled(AutoCapsCheck->isChecked());
    ClbBackupCheck->setChecked(s.Bool(kExpert, QStringLiteral("ClipboardBackup")));
    FFCheck->setChecked(s.Bool(kExpert, QStringLiteral("ForceFocus")));
    MinOnExecCheck->setChecked(s.Bool(kExpert, QStringLiteral("MinimizeOnExec")));
    QSlider *sliders[4] = {pdEdit, PlainDelayEdit, SimKeyDelayEdit, RestoreClbDelayEdit};
    for (int i = 0; i < 4; ++i)
        sliders[i]->setValue(s.Int(kExpert, QLatin1String(kDelays[i].Key)));
    UpdateDelayLabels();
    FormatCombo->setCurrentIndex(
        s.Bool(kEdit, QStringLiteral("DoLastUsedFormat"))
            ? FormatCombo->count() - 1
            : std::min(FormatCombo->count() - 1,
                       FormatToIndex(s.Int(kEdit, QStringLiteral("LastFormat")))));
    QFont f(s.Str(kUI, QStringLiteral("PlainFontName")));
    f.setPointSize(std::max(1, s.Int(kUI, QStringLiteral("PlainFontSize"))));
    SetDefFont(f);
    HTMLFontCombo->setCurrentIndex(
        std::clamp(s.Int(kUI, QStringLiteral("HTMLFontConversionType")), 0, 2));
    UpdateAppsLabels();
}

void TExpertPages::Save(TSettingsForm &Form)
{
    TSettings &s = Form.Settings();
    s.SetValue(kAutoLearn, QStringLiteral("LastWords"), DoLWCheck->isChecked());
    s.SetValue(kAutoLearn, QStringLiteral("LastSentences"), DoLSCheck->isChecked());
    s.SetValue(kAutoLearn, QStringLiteral("AutoCorrect"), CorrectCheck->isChecked());
    s.SetValue(kAutoLearn, QStringLiteral("SmallSentence"), SentenceLetterCheck->isChecked());
    s.SetValue(kAutoLearn, QStringLiteral("BigSentence"), SentenceBigCheck->isChecked());
    s.SetValue(kAutoLearn, QStringLiteral("NumberSentence"), SentenceNumCheck->isChecked());
    s.SetValue(kAutoLearn, QStringLiteral("SpecSentence"), SentenceSpecCheck->isChecked());
    s.SetValue(kExpert, QStringLiteral("CharsBefore"), DecodeDelimiterChars(BeforeCharsEdit->text()));
    s.SetValue(kExpert, QStringLiteral("CharsAfter"), DecodeDelimiterChars(AfterCharsEdit->text()));
    s.SetValue(kExpert, QStringLiteral("DoRouteEnter"), EnterCheck->isChecked());
    const QRadioButton *mail[4] = {MailToRadio, MAPIRadio, OLRadio, GMailRadio};
    for (int i = 0; i < 4; ++i)
        if (mail[i]->isChecked())
            s.SetValue(kExpert, QStringLiteral("MailMode"), i);
    s.SetValue(kExpert, QStringLiteral("UTFMail"), UTFCheck->isChecked());
    s.SetValue(kExpert, QStringLiteral("UseClbFrom"), fUseClbLength);
    s.SetValue(kExpert, QStringLiteral("KeyByKeyPasteMethod"), MethodCombo->currentIndex());
    s.SetValue(kExpert, QStringLiteral("ClbPasteFormat"), ClbModeCombo->currentIndex());
    s.SetValue(kExpert, QStringLiteral("DoAutoCaps"), AutoCapsCheck->isChecked());
    s.SetValue(kExpert, QStringLiteral("AutoCapsCount"), AutoCapsEdit->Position());
    s.SetValue(kExpert, QStringLiteral("ClipboardBackup"), ClbBackupCheck->isChecked());
    s.SetValue(kExpert, QStringLiteral("ForceFocus"), FFCheck->isChecked());
    s.SetValue(kExpert, QStringLiteral("MinimizeOnExec"), MinOnExecCheck->isChecked());
    const QSlider *sliders[4] = {pdEdit, PlainDelayEdit, SimKeyDelayEdit, RestoreClbDelayEdit};
    for (int i = 0; i < 4; ++i)
        s.SetValue(kExpert, QLatin1String(kDelays[i].Key), sliders[i]->value());
    const int format = FormatCombo->currentIndex();
    if (format == FormatCombo->count() - 1) {
        s.SetValue(kEdit, QStringLiteral("DoLastUsedFormat"), true);
    } else {
        s.SetValue(kEdit, QStringLiteral("LastFormat"), IndexToFormat(format));
        s.SetValue(kEdit, QStringLiteral("DoLastUsedFormat"), false);
    }
    s.SetValue(kUI, QStringLiteral("PlainFontName"), fDefFont.family());
    s.SetValue(kUI, QStringLiteral("PlainFontSize"), fDefFont.pointSize());
    s.SetValue(kUI, QStringLiteral("HTMLFontConversionType"), HTMLFontCombo->currentIndex());
}

void TExpertPages::Reset(TSettingsForm &Form, int Page)
{
    TSettings &s = Form.Settings();
    const auto def = [](const QString &Section, const char *Name) {
        return DefaultOf(Section, QLatin1String(Name));
    };
    switch (Page) {
    case spAutolearnExpert:
        DoLWCheck->setChecked(def(kAutoLearn, "LastWords").toBool());
        DoLSCheck->setChecked(def(kAutoLearn, "LastSentences").toBool());
        CorrectCheck->setChecked(def(kAutoLearn, "AutoCorrect").toBool());
        SentenceLetterCheck->setChecked(def(kAutoLearn, "SmallSentence").toBool());
        SentenceBigCheck->setChecked(def(kAutoLearn, "BigSentence").toBool());
        SentenceNumCheck->setChecked(def(kAutoLearn, "NumberSentence").toBool());
        SentenceSpecCheck->setChecked(def(kAutoLearn, "SpecSentence").toBool());
        break;
    case spExpert:
        BeforeCharsEdit->setText(EncodeDelimiterChars(def(kExpert, "CharsBefore").toString()));
        AfterCharsEdit->setText(EncodeDelimiterChars(def(kExpert, "CharsAfter").toString()));
        EnterCheck->setChecked(def(kExpert, "DoRouteEnter").toBool());
        // The application lists go at once.
        s.SetValue(kExpert, QStringLiteral("AllowedApps"), QString());
        s.SetValue(kExpert, QStringLiteral("DeclinedApps"), QString());
        MAPIRadio->setChecked(true);
        UTFCheck->setChecked(false);
        UpdateAppsLabels();
        break;
    case spExpertOutput:
        clbLenEdit->SetPosition(100);
        ShowUseClb(100);
        MethodCombo->setCurrentIndex(0);
        ClbModeCombo->setCurrentIndex(0);
        s.SetValue(kExpert, QStringLiteral("AppMethods"), def(kExpert, "AppMethods"));
        AutoCapsCheck->setChecked(def(kExpert, "DoAutoCaps").toBool());
        AutoCapsEdit->SetPosition(def(kExpert, "AutoCapsCount").toInt());
        ClbBackupCheck->setChecked(def(kExpert, "ClipboardBackup").toBool());
        FFCheck->setChecked(def(kExpert, "ForceFocus").toBool());
        MinOnExecCheck->setChecked(def(kExpert, "MinimizeOnExec").toBool());
        UpdateAppsLabels();
        break;
    case spDelays: {
        QSlider *sliders[4] = {pdEdit, PlainDelayEdit, SimKeyDelayEdit, RestoreClbDelayEdit};
        for (int i = 0; i < 4; ++i)
            sliders[i]->setValue(def(kExpert, kDelays[i].Key).toInt());
        break;
    }
    case spExpertMisc: {
        FormatCombo->setCurrentIndex(0);
        QFont f(def(kUI, "PlainFontName").toString());
        f.setPointSize(def(kUI, "PlainFontSize").toInt());
        SetDefFont(f);
        HTMLFontCombo->setCurrentIndex(0);
        break;
    }
    default:
        break;
    }
}

void TExpertPages::Translate(TSettingsForm &Form)
{
    (void)Form;
    UpdateDelayLabels();
    UpdateAppsLabels();
}

std::unique_ptr<TSettingsPageGroup> MakeExpertPageGroup()
{
    return std::make_unique<TExpertPages>();
}

} // namespace bvx
