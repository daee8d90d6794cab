#include "dialogs/settings_features.h"

#include "dialogs/settings_controls.h"
#include "dialogs/settings_window.h"
#include "foundation/hotkey_codes.h"
#include "foundation/system_shell.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"
#include "ui/language.h"
#include "ui/optional_messages.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <canberra.h>

namespace bvx
{

using namespace settingscontrols;

// Plays the sound files of the sounds page; a playing sound ends when the
// window hides.
class TSoundPlayer
{
public:
    TSoundPlayer()
    {
        if (ca_context_create(&fContext) != CA_SUCCESS)
            fContext = nullptr;
    }
    ~TSoundPlayer()
    {
        if (fContext)
            ca_context_destroy(fContext);
    }
    void Play(const QString &File)
    {
        if (!fContext)
            return;
        Stop();
        const QByteArray path = QFile::encodeName(QFileInfo(File).absoluteFilePath());
        ca_context_play(fContext, kId, CA_PROP_MEDIA_FILENAME, path.constData(),
                        CA_PROP_EVENT_DESCRIPTION, "Brevantix sound", nullptr);
    }
    void Stop()
    {
        if (fContext)
            ca_context_cancel(fContext, kId);
    }

private:
    static constexpr uint32_t kId = 1;
    ca_context *fContext = nullptr;
};

namespace
{

const QString kGeneral = QStringLiteral("General");
const QString kDialogs = QStringLiteral("Dialogs");

bool B(TSettingsForm &F, const QString &S, const char *N)
{
    return F.Settings().Bool(S, QLatin1String(N));
}
int I(TSettingsForm &F, const QString &S, const char *N)
{
    return F.Settings().Int(S, QLatin1String(N));
}
void Set(TSettingsForm &F, const QString &S, const char *N, const QVariant &V)
{
    F.Settings().SetValue(S, QLatin1String(N), V);
}

// An optional message's flag, in memory and in the settings.
void SetDlgFlag(TSettingsForm &F, int Index, bool On)
{
    DlgFlags[size_t(Index)] = On;
    const char *name = DlgFlagNames[size_t(Index)];
    if (name && *name && FindSettingKey(kDialogs, QLatin1String(name)) >= 0)
        F.Settings().SetValue(kDialogs, QLatin1String(name), On);
}

// A small picture button beside a box: its hint is shown as a message on a click.
QToolButton *InfoImage(QWidget *Parent, const char *Name, int HintTag, const char *Hint,
                       bool Warning = false)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setAutoRaise(true);
    b->setIcon(QApplication::style()->standardIcon(Warning ? QStyle::SP_MessageBoxWarning
                                                           : QStyle::SP_MessageBoxInformation));
    b->setToolTip(AppTextOr(HintTag, Hint));
    b->setProperty("bvxHintTag", HintTag);
    QObject::connect(b, &QToolButton::clicked, b, [b] {
        if (!b->toolTip().isEmpty())
            ShowMessageBox(b->window(), b->toolTip(), AppTextOr(837, "Information"),
                           MB_OK | MB_ICONINFORMATION);
    });
    return b;
}

// A check box with a button after it in one row.
void Row(QBoxLayout *L, QWidget *First, QWidget *Second)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(First);
    row->addWidget(Second);
    row->addStretch(1);
    L->addLayout(row);
}

TVisualHotkeyEdit *HotkeyRow(QWidget *Parent, QGridLayout *G, int Line, const char *Name, int Tag,
                             const char *Text)
{
    auto *l = new QLabel(AppTextOr(Tag, Text), Parent);
    SetObjectTag(l, Tag);
    auto *e = new TVisualHotkeyEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    l->setBuddy(e);
    G->addWidget(l, Line, 0);
    G->addWidget(e, Line, 1);
    return e;
}

QStringList LanguageNames()
{
    QStringList names;
    for (const QString &entry : AppLanguage().LangStr().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char('|'), 0, 0);
    return names;
}

} // namespace

QString AutostartFile(const QString &StartupFolder)
{
    if (StartupFolder.isEmpty())
        return {};
    return QDir(StartupFolder).filePath(QStringLiteral("brevantix.desktop"));
}

TFeaturesPages::TFeaturesPages() : fPlayer(std::make_unique<TSoundPlayer>())
{
    OpenSoundDialog = [](const QString &Folder) {
        return QFileDialog::getOpenFileName(nullptr, QString(), Folder,
                                            AppTextOr(4803, "Audio Files") +
                                                QStringLiteral(" (*.wav)"));
    };
    PlaySound = [this](const QString &File) {
        if (File.compare(QLatin1String("beep"), Qt::CaseInsensitive) == 0)
            QApplication::beep();
        else
            fPlayer->Play(File);
    };
}

TFeaturesPages::~TFeaturesPages() = default;

bool TFeaturesPages::Owns(int Page) const
{
    return Page == spFeatures || Page == spHotkeys || Page == spDialogs || Page == spSounds;
}

void TFeaturesPages::Build(TSettingsForm &F)
{
    // Features.
    GeneralGroup = Group(F, spFeatures, "GeneralGroup", 370, "General");
    auto *gl = new QVBoxLayout(GeneralGroup);
    DoCCCheck = Check(GeneralGroup, nullptr, "DoCCCheck", 437, "Keep a clipboard cache");
    GotoClbBtn = new QToolButton(GeneralGroup);
    GotoClbBtn->setObjectName(QStringLiteral("GotoClbBtn"));
    GotoClbBtn->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirLinkIcon));
    GotoClbBtn->setAutoRaise(true);
    Row(gl, DoCCCheck, GotoClbBtn);
    DoLUPCheck = Check(GeneralGroup, nullptr, "DoLUPCheck", 438, "Keep the last used phrases");
    GotoLastUsedBtn = new QToolButton(GeneralGroup);
    GotoLastUsedBtn->setObjectName(QStringLiteral("GotoLastUsedBtn"));
    GotoLastUsedBtn->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirLinkIcon));
    GotoLastUsedBtn->setAutoRaise(true);
    Row(gl, DoLUPCheck, GotoLastUsedBtn);
    NoCapsCheck = Check(GeneralGroup, gl, "NoCapsCheck", 382, "Ignore capitals of autotexts");
    DoStatsCheck = Check(GeneralGroup, nullptr, "DoStatsCheck", 373, "Collect usage statistics");
    StatsImg = InfoImage(GeneralGroup, "StatsImg", 375,
                         "Statistics show how much typing the phrases saved.");
    Row(gl, DoStatsCheck, StatsImg);
    AutoSkipCheck = Check(GeneralGroup, gl, "AutoSkipCheck", 397, "Detect unwanted autotexts");
    FirstCapsCheck =
        Check(GeneralGroup, gl, "FirstCapsCheck", 368, "Capitalise the first letter of sentences");
    FixDoubleCapsCheck =
        Check(GeneralGroup, gl, "FixDoubleCapsCheck", 569, "Correct TWo INitial CApitals");
    GenderCheck = Check(GeneralGroup, gl, "GenderCheck", 1095, "Salutations follow the gender");

    StartupGroup = Group(F, spFeatures, "StartupGroup", 403, "Start-up");
    auto *sl = new QVBoxLayout(StartupGroup);
    StartCheck = Check(StartupGroup, sl, "StartCheck", 404, "Start with the &desktop");
    DebugCheck = Check(StartupGroup, nullptr, "DebugCheck", 1097, "Start with a debug log");
    DebugImg =
        InfoImage(StartupGroup, "DebugImg", 1096,
                  "The debug log records what the program does; it slows the program down.", true);
    Row(sl, DebugCheck, DebugImg);

    QObject::connect(DoCCCheck, &QCheckBox::toggled, GotoClbBtn, &QWidget::setVisible);
    QObject::connect(DoLUPCheck, &QCheckBox::toggled, GotoLastUsedBtn, &QWidget::setVisible);
    QObject::connect(GotoClbBtn, &QToolButton::clicked, &F,
                     [&F] { F.CloseWithFolder(srOpenClipCache); });
    QObject::connect(GotoLastUsedBtn, &QToolButton::clicked, &F,
                     [&F] { F.CloseWithFolder(srOpenLastUsed); });
    QObject::connect(StartCheck, &QCheckBox::clicked, &F, [this, &F] { StartCheckClick(F); });
    QObject::connect(DebugCheck, &QCheckBox::clicked, &F, [this, &F] {
        if (!F.OptsLoading && DebugCheck->isChecked() &&
            ShowMessageBox(
                &F,
                AppTextOr(
                    1096,
                    "The debug log records what the program does; it slows the program down."),
                AppTextOr(840, "Note"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            DebugCheck->setChecked(false);
        DebugImg->setVisible(DebugCheck->isChecked());
    });
    QObject::connect(DoStatsCheck, &QCheckBox::clicked, &F, [this, &F] {
        if (!F.OptsLoading && !DoStatsCheck->isChecked() &&
            ShowMessageBox(&F, AppTextOr(3996, "Delete the statistics collected so far?"),
                           AppTextOr(840, "Note"),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES &&
            F.Host().DeleteDBStats)
            F.Host().DeleteDBStats();
        StatsImg->setVisible(DoStatsCheck->isChecked());
    });

    // Hotkeys.
    TntGroupBox5 = Group(F, spHotkeys, "TntGroupBox5", 401, "Program hotkeys");
    auto *hg = new QGridLayout(TntGroupBox5);
    NewPhraseHotkeyEdit =
        HotkeyRow(TntGroupBox5, hg, 0, "NewPhraseHotkeyEdit", 4804, "New phrase:");
    LastUsedEdit = HotkeyRow(TntGroupBox5, hg, 1, "LastUsedEdit", 4805, "Last used phrases:");
    OpenSetHKEdit = HotkeyRow(TntGroupBox5, hg, 2, "OpenSetHKEdit", 4806, "Settings:");
    ClearClbHKEdit =
        HotkeyRow(TntGroupBox5, hg, 3, "ClearClbHKEdit", 4807, "Clear clipboard cache:");
    TrayPopupHKEdit = HotkeyRow(TntGroupBox5, hg, 4, "TrayPopupHKEdit", 4808, "Tray pop-up menu:");
    SkipHKEdit = HotkeyRow(TntGroupBox5, hg, 5, "SkipHKEdit", 3855, "Skip the next autotext:");
    auto *countLbl = new QLabel(AppTextOr(3856, "Presses needed:"), TntGroupBox5);
    SetObjectTag(countLbl, 3856);
    SkipCountEdit = new TStdSpinEdit(TntGroupBox5);
    SkipCountEdit->setObjectName(QStringLiteral("SkipCountEdit"));
    SkipCountEdit->SetMin(1);
    SkipCountEdit->SetMax(3);
    SkipCountEdit->SetDefaultValue(1);
    // The spin edit has no size of its own in a layout.
    SkipCountEdit->setFixedWidth(ScaleFor96(60, SkipCountEdit));
    hg->addWidget(countLbl, 6, 0);
    hg->addWidget(SkipCountEdit, 6, 1, Qt::AlignLeft);
    auto *lenLbl = new QLabel(AppTextOr(4447, "Skip when paused longer than:"), TntGroupBox5);
    SetObjectTag(lenLbl, 4447);
    SkipLengthEdit = new TStdSpinEdit(TntGroupBox5);
    SkipLengthEdit->setObjectName(QStringLiteral("SkipLengthEdit"));
    SkipLengthEdit->SetMin(1);
    SkipLengthEdit->SetMax(999999);
    SkipLengthEdit->SetDefaultValue(10);
    SkipLengthEdit->setFixedWidth(ScaleFor96(80, SkipLengthEdit));
    auto *secLbl = new QLabel(AppTextOr(4448, "seconds"), TntGroupBox5);
    SetObjectTag(secLbl, 4448);
    auto *lenRow = new QHBoxLayout;
    lenRow->addWidget(SkipLengthEdit);
    lenRow->addWidget(secLbl);
    lenRow->addStretch(1);
    hg->addWidget(lenLbl, 7, 0);
    hg->addLayout(lenRow, 7, 1);
    hg->setColumnStretch(1, 1);
    SkipHKEdit->OnChange = [this] { UpdateSkipLength(); };
    // The tray pop-up's and the skip key are not restricted to combinations.
    TrayPopupHKEdit->SetRestrictHotkeys(false);
    SkipHKEdit->SetRestrictHotkeys(false);
    NewPhraseHotkeyEdit->setProperty("bvxSetting", QStringLiteral("NewPhraseShortcut"));
    LastUsedEdit->setProperty("bvxSetting", QStringLiteral("LastUsedShortcut"));
    OpenSetHKEdit->setProperty("bvxSetting", QStringLiteral("OpenSetShortcut"));
    ClearClbHKEdit->setProperty("bvxSetting", QStringLiteral("ClearClbCacheHotkey"));
    TrayPopupHKEdit->setProperty("bvxSetting", QStringLiteral("TrayPopupShortcut"));
    SkipHKEdit->setProperty("bvxSetting", QStringLiteral("SkipHotkey"));

    // Dialogs.
    auto *dlgGroup = Group(F, spDialogs, "DlgGroup", 4809, "Messages and windows");
    auto *dl = new QVBoxLayout(dlgGroup);
    ShowAllBtn = new QPushButton(AppTextOr(414, "Show all messages again"), dlgGroup);
    ShowAllBtn->setObjectName(QStringLiteral("ShowAllBtn"));
    SetObjectTag(ShowAllBtn, 414);
    auto *btnRow = new QHBoxLayout;
    btnRow->addWidget(ShowAllBtn);
    btnRow->addStretch(1);
    dl->addLayout(btnRow);
    NewPhraseDlgCheck =
        Check(dlgGroup, dl, "NewPhraseDlgCheck", 411, "Ask for the description of a new phrase");
    EmptyLevelsCheck = Check(dlgGroup, dl, "EmptyLevelsCheck", 389, "Show empty levels");
    QObject::connect(ShowAllBtn, &QPushButton::clicked, &F, [this, &F] { ShowAllBtnClick(F); });

    WndGroup = Group(F, spDialogs, "WndGroup", 680, "Program window");
    auto *wl = new QVBoxLayout(WndGroup);
    MinWndCheck =
        Check(WndGroup, wl, "MinWndCheck", 681, "Closing the window keeps the program running");
    ESCCancelRadio = new QRadioButton(AppTextOr(682, "Escape cancels"), WndGroup);
    ESCCancelRadio->setObjectName(QStringLiteral("ESCCancelRadio"));
    SetObjectTag(ESCCancelRadio, 682);
    ESCOkRadio = new QRadioButton(AppTextOr(683, "Escape closes and keeps the changes"), WndGroup);
    ESCOkRadio->setObjectName(QStringLiteral("ESCOkRadio"));
    SetObjectTag(ESCOkRadio, 683);
    wl->addWidget(ESCCancelRadio);
    wl->addWidget(ESCOkRadio);
    WndGroup->setVisible(false);

    LangGroup = Group(F, spDialogs, "LangGroup", 425, "Language");
    auto *ll = new QHBoxLayout(LangGroup);
    LangCombo = new QComboBox(LangGroup);
    LangCombo->setObjectName(QStringLiteral("LangCombo"));
    ll->addWidget(LangCombo);
    ll->addStretch(1);
    FillLanguages(F);
    QObject::connect(LangCombo, &QComboBox::currentIndexChanged, &F,
                     [this, &F] { LangComboChange(F); });

    SkinGroup = Group(F, spDialogs, "SkinGroup", 4220, "Theme");
    auto *kl = new QHBoxLayout(SkinGroup);
    auto *skinLbl = new QLabel(AppTextOr(4221, "Colours:"), SkinGroup);
    SetObjectTag(skinLbl, 4221);
    SkinCombo = new QComboBox(SkinGroup);
    SkinCombo->setObjectName(QStringLiteral("SkinCombo"));
    SkinCombo->addItems(
        {AppTextOr(4810, "Automatic"), AppTextOr(4811, "Light"), AppTextOr(4812, "Dark")});
    kl->addWidget(skinLbl);
    kl->addWidget(SkinCombo);
    kl->addStretch(1);
    QObject::connect(SkinCombo, &QComboBox::activated, &F, [this, &F](int Index) {
        (void)this;
        if (F.Host().ThemeChanged)
            F.Host().ThemeChanged(Index);
    });

    // Sounds.
    GroupBox5 = Group(F, spSounds, "GroupBox5", 2780, "Play a sound");
    auto *ng = new QGridLayout(GroupBox5);
    const std::pair<int, const char *> rows[6] = {{2781, "When a phrase is inserted"},
                                                  {2782, "When a pop-up menu opens"},
                                                  {2783, "When an unwanted autotext is detected"},
                                                  {2784, "When an autotext is skipped"},
                                                  {2785, "When a correction is added"},
                                                  {381, "When the clipboard cache is updated"}};
    for (int i = 0; i < 6; ++i) {
        auto *c = new QCheckBox(AppTextOr(rows[i].first, rows[i].second), GroupBox5);
        c->setObjectName(QStringLiteral("SoundCheck%1").arg(i));
        SetObjectTag(c, rows[i].first);
        auto *browse = new QToolButton(GroupBox5);
        browse->setObjectName(QStringLiteral("BrowseSoundBtn%1").arg(i));
        browse->setText(AppTextOr(383, "..."));
        SetObjectTag(browse, 383);
        auto *play = new QToolButton(GroupBox5);
        play->setObjectName(QStringLiteral("PlayBtn%1").arg(i));
        play->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaPlay));
        play->setAutoRaise(true);
        ng->addWidget(c, i, 0);
        ng->addWidget(browse, i, 1);
        ng->addWidget(play, i, 2);
        SoundChecks[size_t(i)] = c;
        BrowseSoundButtons[size_t(i)] = browse;
        PlayButtons[size_t(i)] = play;
        QObject::connect(c, &QCheckBox::clicked, &F, [this, &F, i] { SoundCheckClick(F, i); });
        QObject::connect(browse, &QToolButton::clicked, &F, [this, &F, i] { BrowseSound(F, i); });
        QObject::connect(play, &QToolButton::clicked, &F, [this, i] {
            if (PlaySound)
                PlaySound(NewSoundFiles[size_t(i)]);
        });
    }
    ng->setColumnStretch(0, 1);
}

void TFeaturesPages::FillLanguages(TSettingsForm &F)
{
    const bool was = F.SkipLang;
    F.SkipLang = true;
    LangCombo->clear();
    LangCombo->addItem(AppTextOr(426, "Automatic"));
    LangCombo->addItems(LanguageNames());
    F.SkipLang = was;
}

void TFeaturesPages::UpdateSkipLength()
{
    SkipLengthEdit->setEnabled(SkipHKEdit->Hotkey() != 0);
}

void TFeaturesPages::UpdateSoundButtons()
{
    for (size_t i = 0; i < 6; ++i) {
        const QString &f = NewSoundFiles[i];
        PlayButtons[i]->setVisible(
            !f.isEmpty() &&
            (f.compare(QLatin1String("beep"), Qt::CaseInsensitive) == 0 || QFileInfo::exists(f)));
    }
}

void TFeaturesPages::LoadStartupState(TSettingsForm &F)
{
    StartupGroup->setVisible(!F.Host().Portable);
    const QString user = AutostartFile(F.Host().UserStartupFolder);
    const QString common = AutostartFile(F.Host().CommonStartupFolder);
    StartCheck->setChecked((!user.isEmpty() && QFileInfo::exists(user)) ||
                           (!common.isEmpty() && QFileInfo::exists(common)));
}

void TFeaturesPages::Load(TSettingsForm &F)
{
    // The features.
    DoCCCheck->setChecked(F.Host().ClipCacheOn && F.Host().ClipCacheOn());
    DoLUPCheck->setChecked(F.Host().LastUsedOn && F.Host().LastUsedOn());
    DoStatsCheck->setChecked(B(F, kGeneral, "DoStats"));
    AutoSkipCheck->setChecked(B(F, kGeneral, "AutoSkip"));
    GenderCheck->setChecked(B(F, kGeneral, "SalutaSense"));
    // The sound rows.
    for (int i = 0; i < 6; ++i) {
        SoundChecks[size_t(i)]->setChecked(
            F.Settings().Bool(kGeneral, QStringLiteral("DoSound%1").arg(i)));
        NewSoundFiles[size_t(i)] = F.Settings().Str(kGeneral, QStringLiteral("SoundFile%1").arg(i));
    }
    NoCapsCheck->setChecked(B(F, kGeneral, "IgnoreCaps"));
    EmptyLevelsCheck->setChecked(B(F, kGeneral, "ShowEmptyLevels"));
    DoStatsCheck->setEnabled(!F.Host().NetworkCount || F.Host().NetworkCount() == 0);
    DoCCCheck->setEnabled(!F.Host().Tallowpen);
    LangCombo->setEnabled(!F.Host().Tallowpen);
    FirstCapsCheck->setChecked(B(F, QStringLiteral("Auto"), "DoFirstCaps"));
    FixDoubleCapsCheck->setChecked(B(F, QStringLiteral("Auto"), "FixDoubleCaps"));
    NewPhraseDlgCheck->setChecked(DlgFlags[0]);
    SkinCombo->setCurrentIndex(B(F, kDialogs, "AutoThemeChange") ? 0
                               : B(F, kDialogs, "AppsLight")     ? 1
                                                                 : 2);
    MinWndCheck->setChecked(B(F, kDialogs, "MinOnClose"));
    (B(F, kDialogs, "CancelOnEscape") ? ESCCancelRadio : ESCOkRadio)->setChecked(true);
    DebugCheck->setChecked(B(F, kGeneral, "StartWithDebug"));
    // The hotkeys.
    NewPhraseHotkeyEdit->SetHotkey(TExShortcut(I(F, kGeneral, "NewPhraseShortcut")));
    LastUsedEdit->SetHotkey(TExShortcut(I(F, kGeneral, "LastUsedShortcut")));
    OpenSetHKEdit->SetHotkey(TExShortcut(I(F, kGeneral, "OpenSetShortcut")));
    ClearClbHKEdit->SetHotkey(TExShortcut(I(F, kGeneral, "ClearClbCacheHotkey")));
    TrayPopupHKEdit->SetHotkey(TExShortcut(I(F, kGeneral, "TrayPopupShortcut")));
    SkipHKEdit->SetHotkey(TExShortcut(I(F, kGeneral, "SkipHotkey")));
    SkipCountEdit->SetPosition(I(F, kGeneral, "SkipHotkeyCount"));
    SkipLengthEdit->SetPosition(I(F, QStringLiteral("Expert"), "SkipAtextThreshold"));
    UpdateSkipLength();
    // The language: entry 0 follows the desktop.
    {
        const bool was = F.SkipLang;
        F.SkipLang = true;
        const int stored = I(F, kDialogs, "Language");
        LangCombo->setCurrentIndex(stored <= 0 ? 0 : std::min(stored, LangCombo->count() - 1));
        F.SkipLang = was;
    }
    // The dependent controls.
    GotoClbBtn->setVisible(DoCCCheck->isChecked());
    GotoLastUsedBtn->setVisible(DoLUPCheck->isChecked());
    StatsImg->setVisible(DoStatsCheck->isChecked());
    DebugImg->setVisible(DebugCheck->isChecked());
    UpdateSoundButtons();
    LoadStartupState(F);
}

void TFeaturesPages::ApplyHotkeyEdit(TSettingsForm &F, TVisualHotkeyEdit *Edit)
{
    TExShortcut code = Edit->IsBadHotkey() ? 0 : Edit->Hotkey();
    if (Edit == SkipHKEdit) {
        // A single plain key skips only when it must be pressed more than once.
        if (SkipCountEdit->Position() < 2 && Edit->IsSignleKey())
            code = 0;
        Set(F, kGeneral, "SkipHotkey", int(code));
        Set(F, kGeneral, "SkipHotkeyCount", SkipCountEdit->Position());
        UpdateSkipLength();
        return;
    }
    F.Settings().SetValue(kGeneral, Edit->property("bvxSetting").toString(), int(code));
}

void TFeaturesPages::Save(TSettingsForm &F)
{
    Set(F, kGeneral, "DoStats", DoStatsCheck->isChecked());
    Set(F, kGeneral, "AutoSkip", AutoSkipCheck->isChecked());
    Set(F, kGeneral, "IgnoreCaps", NoCapsCheck->isChecked());
    Set(F, kGeneral, "SalutaSense", GenderCheck->isChecked());
    // The theme: light and dark choose; automatic keeps the last choice.
    if (SkinCombo->currentIndex() == 1)
        Set(F, kDialogs, "AppsLight", true);
    else if (SkinCombo->currentIndex() == 2)
        Set(F, kDialogs, "AppsLight", false);
    Set(F, kDialogs, "AutoThemeChange", SkinCombo->currentIndex() == 0);
    Set(F, kGeneral, "ShowEmptyLevels", EmptyLevelsCheck->isChecked());
    SetDlgFlag(F, 0, NewPhraseDlgCheck->isChecked());
    Set(F, kDialogs, "MinOnClose", MinWndCheck->isChecked());
    Set(F, kGeneral, "StartWithDebug", DebugCheck->isChecked());
    Set(F, kDialogs, "CancelOnEscape", ESCCancelRadio->isChecked());
    Set(F, QStringLiteral("Auto"), "DoFirstCaps", FirstCapsCheck->isChecked());
    Set(F, QStringLiteral("Auto"), "FixDoubleCaps", FixDoubleCapsCheck->isChecked());
    Set(F, QStringLiteral("Expert"), "SkipAtextThreshold", SkipLengthEdit->Position());
    for (TVisualHotkeyEdit *e : {NewPhraseHotkeyEdit, LastUsedEdit, OpenSetHKEdit, ClearClbHKEdit,
                                 SkipHKEdit, TrayPopupHKEdit})
        ApplyHotkeyEdit(F, e);
    for (int i = 0; i < 6; ++i) {
        F.Settings().SetValue(kGeneral, QStringLiteral("DoSound%1").arg(i),
                              SoundChecks[size_t(i)]->isChecked());
        F.Settings().SetValue(kGeneral, QStringLiteral("SoundFile%1").arg(i),
                              NewSoundFiles[size_t(i)]);
    }
    SetDlgFlag(F, 0, NewPhraseDlgCheck->isChecked());
    // With every warning off, the delete confirmation takes the others with it.
    if (B(F, kDialogs, "NoWarnings") && DlgFlags[1])
        for (int i = 2; i <= 8; ++i)
            SetDlgFlag(F, i, false);
    if (F.Host().SetClipCacheOn)
        F.Host().SetClipCacheOn(DoCCCheck->isChecked());
    if (F.Host().SetLastUsedOn)
        F.Host().SetLastUsedOn(DoLUPCheck->isChecked());
}

bool TFeaturesPages::CanClose(TSettingsForm &F)
{
    // A hotkey chosen here that another program hotkey or a phrase already has.
    const std::array<TVisualHotkeyEdit *, 6> edits = {NewPhraseHotkeyEdit, LastUsedEdit,
                                                      OpenSetHKEdit,       ClearClbHKEdit,
                                                      TrayPopupHKEdit,     SkipHKEdit};
    for (size_t i = 0; i < edits.size(); ++i) {
        const TExShortcut code = edits[i]->IsBadHotkey() ? 0 : edits[i]->Hotkey();
        if (!code)
            continue;
        QString owner;
        for (size_t j = 0; j < i && owner.isEmpty(); ++j)
            if (!edits[j]->IsBadHotkey() && edits[j]->Hotkey() == code)
                owner = AppTextOr(4813, "another program hotkey");
        const QString setting = edits[i]->property("bvxSetting").toString();
        if (owner.isEmpty() && F.Host().HotkeyTakenBy &&
            code != F.Settings().Int(kGeneral, setting))
            owner = F.Host().HotkeyTakenBy(code, setting);
        if (owner.isEmpty())
            continue;
        F.SelectPage(spHotkeys);
        ShowMessageBox(&F,
                       AppTextOr(4814, "The hotkey %1 is already used by %2.")
                           .arg(HotkeyCodeToText(code), owner),
                       AppTextOr(825, "Error"), MB_OK | MB_ICONERROR);
        edits[i]->setFocus();
        return false;
    }
    return true;
}

void TFeaturesPages::Reset(TSettingsForm &F, int Page)
{
    switch (Page) {
    case spFeatures:
        DoCCCheck->setChecked(false);
        DoLUPCheck->setChecked(true);
        NoCapsCheck->setChecked(false);
        AutoSkipCheck->setChecked(false);
        GenderCheck->setChecked(true);
        // The shortcut itself stays; the next showing shows its real state.
        StartCheck->setChecked(true);
        DebugCheck->setChecked(false);
        GotoClbBtn->setVisible(false);
        GotoLastUsedBtn->setVisible(true);
        DebugImg->setVisible(false);
        break;
    case spHotkeys:
        NewPhraseHotkeyEdit->SetHotkey(3139);
        LastUsedEdit->SetHotkey(0);
        OpenSetHKEdit->SetHotkey(0);
        ClearClbHKEdit->SetHotkey(0);
        TrayPopupHKEdit->SetHotkey(2080);
        SkipHKEdit->SetHotkey(0);
        SkipCountEdit->SetPosition(1);
        SkipLengthEdit->SetPosition(10);
        UpdateSkipLength();
        break;
    case spDialogs:
        ShowAllBtnClick(F);
        EmptyLevelsCheck->setChecked(true);
        MinWndCheck->setChecked(true);
        ESCCancelRadio->setChecked(true);
        SkinCombo->setCurrentIndex(0);
        if (LangCombo->currentIndex() != 0)
            LangCombo->setCurrentIndex(0); // the automatic language, at once
        break;
    case spSounds:
        for (size_t i = 0; i < 6; ++i) {
            NewSoundFiles[i].clear();
            SoundChecks[i]->setChecked(false);
            PlayButtons[i]->setVisible(false);
        }
        break;
    default:
        break;
    }
}

void TFeaturesPages::Translate(TSettingsForm &F)
{
    const int index = LangCombo->currentIndex();
    FillLanguages(F);
    const bool was = F.SkipLang;
    F.SkipLang = true;
    LangCombo->setCurrentIndex(std::max(0, index));
    F.SkipLang = was;
    const int skin = SkinCombo->currentIndex();
    SkinCombo->clear();
    SkinCombo->addItems(
        {AppTextOr(4810, "Automatic"), AppTextOr(4811, "Light"), AppTextOr(4812, "Dark")});
    SkinCombo->setCurrentIndex(skin);
    for (QToolButton *img : {StatsImg, DebugImg})
        img->setToolTip(
            AppTextOr(img->property("bvxHintTag").toInt(), img->toolTip().toUtf8().constData()));
    GotoClbBtn->setToolTip(AppTextOr(4512, "Show the clipboard cache"));
    GotoLastUsedBtn->setToolTip(AppTextOr(4513, "Show the last used phrases"));
}

void TFeaturesPages::Hidden(TSettingsForm &F)
{
    (void)F;
    fPlayer->Stop();
}

void TFeaturesPages::StartCheckClick(TSettingsForm &F)
{
    if (F.OptsLoading)
        return;
    const QString user = AutostartFile(F.Host().UserStartupFolder);
    if (StartCheck->isChecked()) {
        QDir().mkpath(F.Host().UserStartupFolder);
        if (user.isEmpty() || !CreateShortcut(F.Host().ProgramPath, QString(), user)) {
            StartCheck->setChecked(false);
            ShowMessageBox(
                &F,
                AppTextOr(4815, "The start-up entry could not be written to the folder %1.")
                    .arg(QDir::toNativeSeparators(F.Host().UserStartupFolder)),
                AppTextOr(825, "Error"), MB_OK | MB_ICONERROR);
        }
        return;
    }
    const std::pair<QString, int> places[] = {{user, 4826},
                                              {AutostartFile(F.Host().CommonStartupFolder), 4827}};
    for (const auto &[file, text] : places) {
        if (file.isEmpty() || !QFileInfo::exists(file) || QFile::remove(file))
            continue;
        const QString question = AppTextOr(
            text, "The start-up entry %s could not be deleted. Show it in the file manager?");
        if (ShowMessageBox(
                &F, QString(question).replace(QLatin1String("%s"), QDir::toNativeSeparators(file)),
                AppTextOr(825, "Error"), MB_YESNO | MB_ICONQUESTION) == IDYES &&
            F.Host().ShowInFileManager)
            F.Host().ShowInFileManager(file);
    }
}

void TFeaturesPages::SoundCheckClick(TSettingsForm &F, int Row)
{
    if (F.OptsLoading)
        return;
    const size_t i = size_t(Row);
    auto exists = [&] {
        return !NewSoundFiles[i].isEmpty() && QFileInfo::exists(NewSoundFiles[i]);
    };
    if (SoundChecks[i]->isChecked() && !exists()) {
        BrowseSound(F, Row);
        if (!exists())
            SoundChecks[i]->setChecked(false);
    }
    PlayButtons[i]->setVisible(exists());
}

void TFeaturesPages::BrowseSound(TSettingsForm &F, int Row)
{
    const QString file = OpenSoundDialog ? OpenSoundDialog(fSoundFolder) : QString();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    const size_t i = size_t(Row);
    NewSoundFiles[i] = file;
    const bool was = F.OptsLoading;
    F.OptsLoading = true;
    SoundChecks[i]->setChecked(true);
    F.OptsLoading = was;
    PlayButtons[i]->setVisible(true);
    fSoundFolder = QFileInfo(file).absolutePath();
}

void TFeaturesPages::ShowAllBtnClick(TSettingsForm &F)
{
    for (int i = 1; i < DlgFlagCount; ++i)
        SetDlgFlag(F, i, true);
    NewPhraseDlgCheck->setChecked(true);
    Set(F, kDialogs, "ShowNewPhraseTarget", true);
    if (F.Host().ResetCloudSync)
        F.Host().ResetCloudSync();
    if (F.Host().ResetFirstStart)
        F.Host().ResetFirstStart();
}

void TFeaturesPages::LangComboChange(TSettingsForm &F)
{
    if (F.SkipLang || F.Host().Tallowpen)
        return;
    const int index = LangCombo->currentIndex();
    if (index < 0)
        return;
    // Stored 0 follows the desktop's language: the first language of the
    // library when it has none for it.
    F.Settings().SetValue(kDialogs, QStringLiteral("Language"), index);
    // The program applies the stored language on its change (and translates
    // every window, this one too); a window on its own does it here.
    if (!F.Settings().OnChanged) {
        AppLanguage().SetCurrentLanguage(
            index > 0 ? index - 1
                      : std::max(0, AppLanguage().IndexOfLangID(F.Host().UILanguageId)));
        F.Translate();
    }
}

std::unique_ptr<TSettingsPageGroup> MakeFeaturesPageGroup()
{
    return std::make_unique<TFeaturesPages>();
}

} // namespace bvx
