#include "dialogs/settings_popup.h"

#include "dialogs/num_lock.h"
#include "dialogs/settings_controls.h"
#include "dialogs/settings_window.h"
#include "settings/settings.h"
#include "settings/settings_catalog.h"
#include "ui/dialog_windows.h"
#include "ui/graphics_colours.h"
#include "ui/hotkey_edits.h"
#include "ui/language.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace bvx
{

using namespace settingscontrols;

namespace
{

const QString kGeneral = QStringLiteral("General"), kPopup = QStringLiteral("Popup"),
              kExpert = QStringLiteral("Expert"), kDialogs = QStringLiteral("Dialogs");

// The text and selected-text keys of the four columns.
const char *const kTextSets[4] = {"", "Auto", "Hotkey", "Hot"};

QString TextKey(int Column, bool Selected)
{
    return QStringLiteral("Popup%1TextColor%2")
        .arg(QLatin1String(kTextSets[Column]), Selected ? QStringLiteral("Selected") : QString());
}

QComboBox *Combo(QWidget *Parent, const char *Name, std::initializer_list<const char *> Items)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    for (const char *i : Items)
        c->addItem(QCoreApplication::translate("bvx::TPopupPages", i));
    return c;
}

QFont MenuSystemFont()
{
    return QApplication::font("QMenu");
}

// "name|size|styles" of the stored pop-up font; empty: the system menu font.
QFont StoredPopupFont(const TSettings &S)
{
    const QStringList parts =
        S.Str(QStringLiteral("Popup"), QStringLiteral("PopupFont")).split(u'|');
    QFont f = MenuSystemFont();
    if (parts.size() < 3 || parts[2].size() < 3 || parts[0].trimmed().isEmpty())
        return f;
    f.setFamily(parts[0].trimmed());
    if (const int size = parts[1].trimmed().toInt(); size > 0)
        f.setPointSize(size);
    f.setBold(parts[2][0] == u'1');
    f.setItalic(parts[2][1] == u'1');
    f.setUnderline(parts[2][2] == u'1');
    return f;
}

QString FontText(const QFont &F)
{
    return QStringLiteral("%1|%2|%3%4%5")
        .arg(F.family())
        .arg(F.pointSize())
        .arg(F.bold() ? u'1' : u'0')
        .arg(F.italic() ? u'1' : u'0')
        .arg(F.underline() ? u'1' : u'0');
}

} // namespace

TPopupSortChoice SortChoiceOf(int Mode, int Column, int Direction)
{
    TPopupSortChoice c;
    c.Sorted = Mode != 0;
    c.Type = Mode == 1 || Mode == 2 ? Mode - 1 : 0;
    c.Column = Mode > 2 ? Mode - 1 : Column;
    c.Direction = Direction;
    return c;
}

void StoreSortChoice(const TPopupSortChoice &Choice, int &Mode, int &Column, int &Direction)
{
    if (!Choice.Sorted) {
        Mode = 0;
    } else if (Choice.Column >= 2) {
        Mode = Choice.Column + 1;
    } else {
        Mode = Choice.Type + 1;
        Column = Choice.Column;
    }
    Direction = Choice.Direction;
}

// ---- preview ---------------------------------------------------------------

TPopupPreview::TPopupPreview(QWidget *Parent, TSettings *Settings)
    : QWidget(Parent), fSettings(Settings)
{
    setObjectName(QStringLiteral("MenuBox"));
    fFont = MenuSystemFont();
}

QString TPopupPreview::Caption(int Row, int Column) const
{
    static const char *const english[4] = {"Phrase %d", "abbr%d", "Ctrl+%d", "%d"};
    return AppTextOr(2574 + Column, english[Column])
        .replace(QLatin1String("%d"), QString::number(Row));
}

int TPopupPreview::CellWidth(int Row, int Column) const
{
    const int w = QFontMetrics(fFont).horizontalAdvance(Caption(Row, Column)) + 16;
    return Column == 3 ? w + ScaleFor96(16, this) : w;
}

void TPopupPreview::SizePreview(const QFont &Chosen)
{
    const auto measure = [this] {
        fRowWidth = 0;
        for (int c = 0; c < 4; ++c)
            fRowWidth += std::max(CellWidth(1, c), CellWidth(2, c));
        fRowHeight =
            QFontMetrics(fFont).height() +
            (fSettings ? fSettings->Int(QStringLiteral("Popup"), QStringLiteral("HOffset")) : 16);
    };
    fFont = Chosen;
    measure();
    if (fRowWidth > ScaleFor96(450, this) || 2 * fRowHeight + 2 > ScaleFor96(200, this)) {
        fFont = MenuSystemFont();
        measure();
    }
    setFixedSize(fRowWidth + 2, 2 * fRowHeight + 2);
    update();
}

QSize TPopupPreview::sizeHint() const
{
    return {fRowWidth + 2, 2 * fRowHeight + 2};
}

void TPopupPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto colour = [this](const char *Name) {
        return ToQColor(
            TColor(fSettings ? fSettings->Int(QStringLiteral("Popup"), QLatin1String(Name)) : 0));
    };
    const QColor back = colour("BackColor"), selBack = colour("SelBackColor"),
                 selRect = colour("SelRectColor"), border = colour("BorderColor");
    const int rowH = (height() - 2) / 2;
    p.setFont(fFont);
    for (int row = 1; row <= 2; ++row) {
        const QRect r(1, 1 + (row - 1) * rowH, width() - 2, rowH);
        p.fillRect(r, back);
        if (row == 1) {
            QColor blend((back.red() + selBack.red()) / 2, (back.green() + selBack.green()) / 2,
                         (back.blue() + selBack.blue()) / 2);
            p.fillRect(r.adjusted(1, 1, -1, -1), blend);
            p.setPen(selRect);
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        int x = 8;
        for (int c = 0; c < 4; ++c) {
            p.setPen(colour(TextKey(c, row == 1).toLatin1().constData()));
            p.drawText(QRect(x, r.top(), CellWidth(row, c), r.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, Caption(row, c));
            x += CellWidth(row, c);
        }
    }
    p.setPen(border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

int TPopupPreview::EntryAt(const QPoint &Pos) const
{
    const int half = std::max(1, (height() - 2) / 2);
    const int row = Pos.y() / half;
    if (row < 0 || row > 2)
        return -1;
    const int textH = QFontMetrics(fFont).height();
    const int top = row * half + (half - textH) / 2;
    int x = 1;
    for (int c = 0; c < 4; ++c) {
        const int w = CellWidth(row + 1, c);
        if (Pos.x() >= x && Pos.x() < x + w) {
            const int rightMargin = c == 3 ? ScaleFor96(16, this) + 8 : 8;
            const bool background = Pos.x() < x + 8 || Pos.x() >= x + w - rightMargin ||
                                    Pos.y() < top || Pos.y() > top + textH;
            if (row == 2)
                return !background && c == 0 ? 7 : 6;
            if (background)
                return row == 0 ? 1 : 0;
            return 2 + c;
        }
        x += w;
    }
    return -1;
}

void TPopupPreview::mouseReleaseEvent(QMouseEvent *E)
{
    const int entry = EntryAt(E->position().toPoint());
    if (entry >= 0 && OnPick)
        OnPick(entry, E->button() == Qt::RightButton);
}

// ---- pages -----------------------------------------------------------------

bool TPopupPages::Owns(int Page) const
{
    return Page == spPopup || Page == spPopupColors || Page == spPopupHotkeys ||
           Page == spQuickSearch;
}

void TPopupPages::Build(TSettingsForm &Form)
{
    fForm = &Form;
    // Design and position.
    auto *g6 = Group(Form, spPopup, "GroupBox6", 470, "Design");
    auto *f6 = new QFormLayout(g6);
    PopupModeCombo =
        Combo(g6, "PopupModeCombo",
              {"Description - Hot", "Hot - Description", "Autotext - Description - Hot",
               "Autotext - Hot - Description", "Hot - Description - Autotext",
               "Description - Autotext - Hot", "Description - Autotext - Hotkey - Hot",
               "Hot - Autotext - Description - Hotkey", "Autotext - Hot - Description - Hotkey",
               "Autotext - Description - Hot - Hotkey", "Description - Hotkey - QuickKey",
               "QuickKey - Description - Hotkey"});
    f6->addRow(AppTextOr(2560, "Layout:"), PopupModeCombo);
    SortCheck = Check(g6, "SortCheck", 2600, "Sort entries");
    SortTypeCombo = Combo(g6, "SortTypeCombo", {"Alphabetically", "Length"});
    SortColCombo = Combo(g6, "SortColCombo", {"Description", "Autotext", "Usage", "Last used"});
    SortDirCombo = Combo(g6, "SortDirCombo", {"Ascending", "Descending"});
    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(SortCheck);
    sortRow->addWidget(SortColCombo);
    sortRow->addWidget(SortTypeCombo);
    sortRow->addWidget(SortDirCombo);
    sortRow->addStretch(1);
    f6->addRow(sortRow);
    PopupHintCheck =
        Check(g6, "PopupHintCheck", 454, "Show hints with the phrase text, characters:");
    PopupHintEdit = new TStdSpinEdit(g6);
    PopupHintEdit->setObjectName(QStringLiteral("PopupHintEdit"));
    PopupHintEdit->SetMin(0);
    PopupHintEdit->SetMax(2048);
    // The spin edit has no size of its own in a layout.
    PopupHintEdit->setFixedWidth(ScaleFor96(60, PopupHintEdit));
    PopupHintEdit->hide();
    auto *hintRow = new QHBoxLayout;
    hintRow->addWidget(PopupHintCheck);
    hintRow->addWidget(PopupHintEdit);
    hintRow->addStretch(1);
    f6->addRow(hintRow);
    FilterTrayCheck =
        Check(g6, "FilterTrayCheck", 2100, "Filter the tray menu by the program in front");
    f6->addRow(FilterTrayCheck);
    ShowExtraButtonsCheck =
        Check(g6, "ShowExtraButtonsCheck", 4446, "Show the extra buttons of entries");
    f6->addRow(ShowExtraButtonsCheck);
    ShowTitleCheck =
        Check(g6, "ShowTitleCheck", 4850, "Show a title bar on every level of the pop-ups");
    f6->addRow(ShowTitleCheck);
    RefineEdit = new TStdSpinEdit(g6);
    RefineEdit->setObjectName(QStringLiteral("RefineEdit"));
    RefineEdit->SetMin(2);
    RefineEdit->SetMax(64);
    RefineEdit->SetDefaultValue(3);
    f6->addRow(AppTextOr(486, "Refine the list after typed characters:"), RefineEdit);

    auto *g7 = Group(Form, spPopup, "GroupBox7", 405, "Position");
    auto *f7 = new QFormLayout(g7);
    PopupPosCombo =
        Combo(g7, "PopupPosCombo", {"Automatic", "Bottom", "Top", "Cursor", "Tray", "Fixed"});
    f7->addRow(AppTextOr(3494, "Pop-up position:"), PopupPosCombo);
    PosCombo = Combo(g7, "PosCombo",
                     {"Near tray", "Center in Window", "Center in primary Monitor",
                      "Center in Monitor", "Near mouse", "Fixed"});
    PosLbl = new QLabel(AppTextOr(531, "Without a caret:"), g7);
    PosLbl->setObjectName(QStringLiteral("PosLbl"));
    f7->addRow(PosLbl, PosCombo);
    AccCheck = Check(g7, "AccCheck", 488, "Find the caret through accessibility");
    AccCheck->hide();
    f7->addRow(AccCheck);

    // Colours and font.
    auto *gc = Group(Form, spPopupColors, "PopupColorGroup", 2572, "Colors");
    auto *vc = new QVBoxLayout(gc);
    auto *tip = new QLabel(AppTextOr(2578, "Click a part of the preview to change its color."), gc);
    tip->setObjectName(QStringLiteral("TipLbl"));
    tip->setWordWrap(true);
    vc->addWidget(tip);
    MenuBox = new TPopupPreview(gc, &Form.Settings());
    vc->addWidget(MenuBox, 0, Qt::AlignLeft);
    MenuColorCombo =
        Combo(gc, "MenuColorCombo",
              {"Background", "Selection", "Description text", "Autotext text", "Hotkey text",
               "Quick key text", "Auto-learn background", "Auto-learn text"});
    ColorEdit = new QPushButton(gc);
    ColorEdit->setObjectName(QStringLiteral("ColorEdit"));
    ColorEdit->setFixedWidth(ScaleFor96(60, ColorEdit));
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(MenuColorCombo);
    colorRow->addWidget(ColorEdit);
    colorRow->addStretch(1);
    vc->addLayout(colorRow);
    FontBtn = new QPushButton(AppTextOr(2514, "Font..."), gc);
    FontBtn->setObjectName(QStringLiteral("FontBtn"));
    vc->addWidget(FontBtn, 0, Qt::AlignLeft);
    DarkColorsCheck = Check(nullptr, "DarkColorsCheck", 3993, "Darker colors in the dark theme");
    Form.PageLayout(spPopupColors)->addWidget(DarkColorsCheck);
    ResetPopupSizeBtn = new QPushButton(AppTextOr(2579, "Reset the pop-up size"));
    ResetPopupSizeBtn->setObjectName(QStringLiteral("ResetPopupSizeBtn"));
    Form.PageLayout(spPopupColors)->addWidget(ResetPopupSizeBtn, 0, Qt::AlignLeft);

    // Keys inside a pop-up.
    auto *gh = Group(Form, spPopupHotkeys, "PopupHotGroup", 394, "Pop-up keys");
    auto *fh = new QFormLayout(gh);
    ExecEdit = new TExHotkeyEdit(gh);
    ExecEdit->setObjectName(QStringLiteral("ExecEdit"));
    fh->addRow(AppTextOr(395, "Execute the selected entry:"), ExecEdit);
    ExtraKeyEdit = new TExHotkeyEdit(gh);
    ExtraKeyEdit->setObjectName(QStringLiteral("ExtraKeyEdit"));
    fh->addRow(AppTextOr(4445, "Reach the extra buttons:"), ExtraKeyEdit);
    PopModCombo = Combo(gh, "PopModCombo", {"None", "Shift", "Alt", "Ctrl", "Win"});
    fh->addRow(AppTextOr(391, "Modifier of the quick keys:"), PopModCombo);
    PopRangeCombo = Combo(gh, "PopRangeCombo",
                          {"None", "Numbers (main keyboard)", "Numpad", "Letters [a-z]", "F1-F12"});
    fh->addRow(AppTextOr(2390, "Quick keys:"), PopRangeCombo);
    qsHotkeyEdit = new TExHotkeyEdit(gh);
    qsHotkeyEdit->setObjectName(QStringLiteral("qsHotkeyEdit"));
    fh->addRow(AppTextOr(408, "Start the quick search:"), qsHotkeyEdit);

    // Quick search.
    auto *gq = Group(Form, spQuickSearch, "qsGroup", 496, "Quick search");
    auto *vq = new QVBoxLayout(gq);
    qsInlineCheck =
        Check(gq, "qsInlineCheck", 498, "Find the typed text anywhere in a description");
    qsCaseCheck = Check(gq, "qsCaseCheck", 499, "Match case");
    qsRecurseCheck = Check(gq, "qsRecurseCheck", 500, "Include sub-folders");
    qsExtCheck = Check(gq, "qsExtCheck", 647, "Extended search");
    qsDescCheck = Check(gq, "qsDescCheck", 497, "Search in phrase contents");
    qsQuickJumpCheck = Check(gq, "qsQuickJumpCheck", 528, "Quick Jump");
    for (QCheckBox *c :
         {qsInlineCheck, qsCaseCheck, qsRecurseCheck, qsExtCheck, qsDescCheck, qsQuickJumpCheck})
        vq->addWidget(c);
    qsExtCheck->hide();
    qsDescCheck->hide();

    // Rules between the controls.
    QObject::connect(SortCheck, &QCheckBox::toggled, SortCheck, [this](bool On) {
        for (QComboBox *c : {SortTypeCombo, SortColCombo, SortDirCombo})
            c->setEnabled(On);
    });
    QObject::connect(SortColCombo, &QComboBox::currentIndexChanged, SortColCombo,
                     [this] { ColumnRule(); });
    QObject::connect(PopupHintCheck, &QCheckBox::toggled, PopupHintCheck, [this](bool On) {
        if (fForm->SkipCheck || fForm->OptsLoading)
            return;
        fForm->SkipCheck = true;
        PopupHintEdit->SetPosition(On ? 256 : 0);
        fForm->SkipCheck = false;
    });
    PopupHintEdit->OnChange = [this](TStdSpinEdit *) {
        // The stored pair is shown as stored, also a length without hints.
        if (fForm->SkipCheck || fForm->OptsLoading)
            return;
        fForm->SkipCheck = true;
        PopupHintCheck->setChecked(PopupHintEdit->Position() > 0);
        fForm->SkipCheck = false;
    };
    QObject::connect(PopupPosCombo, &QComboBox::currentIndexChanged, PopupPosCombo,
                     [this] { PositionRule(); });
    QObject::connect(AccCheck, &QCheckBox::toggled, AccCheck, [this](bool On) {
        if (!On || fForm->OptsLoading)
            return;
        if (ShowMessageBox(
                fForm,
                AppTextOr(
                    968,
                    "Finding the caret through accessibility can slow some programs down. Use it?"),
                AppTextOr(823, "Confirm"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            AccCheck->setChecked(false);
    });
    QObject::connect(
        PopRangeCombo, &QComboBox::currentIndexChanged, PopRangeCombo, [this](int Index) {
            if (fForm->OptsLoading || Index != 2)
                return;
            const bool on = fForm->Host().NumLockOn ? fForm->Host().NumLockOn() : NumLockIsOn();
            if (on)
                return;
            if (ShowMessageBox(
                    fForm,
                    AppTextOr(
                        976,
                        "Num Lock is off, so the numeric keypad types no numbers. Switch it on?"),
                    AppTextOr(840, "Note"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                if (fForm->Host().TurnNumLockOn)
                    fForm->Host().TurnNumLockOn();
                else
                    SwitchNumLockOn();
            }
        });
    QObject::connect(MenuColorCombo, &QComboBox::currentIndexChanged, MenuColorCombo,
                     [this] { ShowEntryColor(); });
    QObject::connect(ColorEdit, &QPushButton::clicked, ColorEdit, [this] {
        uint32_t c = EntryColor(MenuColorCombo->currentIndex());
        bool ok = false;
        if (ChooseColor) {
            ok = ChooseColor(c);
        } else {
            const QColor chosen = QColorDialog::getColor(ToQColor(c), fForm);
            ok = chosen.isValid();
            c = FromQColor(chosen);
        }
        if (ok)
            ApplyColor(c);
    });
    MenuBox->OnPick = [this](int Entry, bool Right) {
        MenuColorCombo->setCurrentIndex(std::min(Entry, MenuColorCombo->count() - 1));
        ShowEntryColor();
        fForm->ColorsChanged = true;
        if (Right && Entry >= 2 && Entry <= 5)
            SetAllTextColors(EntryColor(Entry));
    };
    QObject::connect(FontBtn, &QPushButton::clicked, FontBtn, [this] {
        QFont f = StoredPopupFont(fForm->Settings());
        bool ok = false;
        if (ChooseFont)
            ok = ChooseFont(f);
        else
            f = QFontDialog::getFont(&ok, f, fForm);
        if (ok)
            ApplyFont(f);
    });
    QObject::connect(ResetPopupSizeBtn, &QPushButton::clicked, ResetPopupSizeBtn, [this] {
        if (fForm->Host().ResetPopupSize)
            fForm->Host().ResetPopupSize();
        ResetPopupSizeBtn->setEnabled(false);
    });
}

void TPopupPages::ColumnRule()
{
    // Usage and last use have no order of their own to choose.
    SortTypeCombo->setVisible(SortColCombo->currentIndex() < 2);
}

void TPopupPages::PositionRule()
{
    const bool own = PopupPosCombo->currentIndex() <= 2;
    for (QWidget *w : std::initializer_list<QWidget *>{PosLbl, PosCombo, AccCheck})
        w->setEnabled(own);
}

uint32_t TPopupPages::EntryColor(int Entry) const
{
    const TSettings &s = fForm->Settings();
    switch (Entry) {
    case 0:
        return uint32_t(s.Int(kPopup, QStringLiteral("BackColor")));
    case 1:
        return uint32_t(s.Int(kPopup, QStringLiteral("SelBackColor")));
    case 6:
        return uint32_t(s.Int(kPopup, QStringLiteral("AutolearnColor")));
    case 7:
        return uint32_t(s.Int(kPopup, QStringLiteral("AutolearnTextColor")));
    default:
        if (Entry >= 2 && Entry <= 5)
            return uint32_t(s.Int(kPopup, TextKey(Entry - 2, false)));
        return 0;
    }
}

void TPopupPages::ShowEntryColor()
{
    const QColor c = ToQColor(EntryColor(MenuColorCombo->currentIndex()));
    ColorEdit->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
    MenuBox->update();
}

void TPopupPages::ApplyColor(uint32_t Color)
{
    TSettings &s = fForm->Settings();
    const int entry = MenuColorCombo->currentIndex();
    const auto set = [&](const QString &Key, uint32_t V) {
        s.SetValue(kPopup, Key, qint64(qint32(V)));
    };
    switch (entry) {
    case 0:
        set(QStringLiteral("BackColor"), Color);
        set(QStringLiteral("SeparatorColor"), AdjustBrightness(ColorToRGB(Color), -16));
        set(QStringLiteral("BorderColor"), AdjustBrightness(ColorToRGB(Color), -26));
        break;
    case 1:
        set(QStringLiteral("SelBackColor"), Color);
        set(QStringLiteral("SelRectColor"), AdjustSaturation(ColorToRGB(Color), 70));
        break;
    case 6:
        set(QStringLiteral("AutolearnColor"), Color);
        break;
    case 7:
        set(QStringLiteral("AutolearnTextColor"), Color);
        break;
    default:
        if (entry >= 2 && entry <= 5) {
            set(TextKey(entry - 2, false), Color);
            set(TextKey(entry - 2, true), Color);
        }
    }
    ShowEntryColor();
    fForm->ColorsChanged = true;
}

void TPopupPages::SetAllTextColors(uint32_t Color)
{
    for (int c = 0; c < 4; ++c)
        for (bool sel : {false, true})
            fForm->Settings().SetValue(kPopup, TextKey(c, sel), qint64(qint32(Color)));
    ShowEntryColor();
    fForm->ColorsChanged = true;
}

void TPopupPages::ApplyFont(const QFont &Font)
{
    fForm->Settings().SetValue(kPopup, QStringLiteral("PopupFont"), FontText(Font));
    MenuBox->SizePreview(Font);
}

void TPopupPages::UpdateResetSizeBtn()
{
    const TSettings &s = fForm->Settings();
    ResetPopupSizeBtn->setEnabled(
        !(s.Int(kPopup, QStringLiteral("MaxPopupWidth")) ==
              DefaultOf(kPopup, QStringLiteral("MaxPopupWidth")).toInt() &&
          s.Int(kGeneral, QStringLiteral("PopupMaxItems")) ==
              DefaultOf(kGeneral, QStringLiteral("PopupMaxItems")).toInt()));
}

void TPopupPages::Load(TSettingsForm &Form)
{
    const TSettings &s = Form.Settings();
    const int mode = s.Int(kGeneral, QStringLiteral("PopupDisplayMode"));
    if (mode >= 0 && mode < PopupModeCombo->count())
        PopupModeCombo->setCurrentIndex(mode);
    const int pos = s.Int(kGeneral, QStringLiteral("PopupPositionMode"));
    if (pos >= 0 && pos < PopupPosCombo->count())
        PopupPosCombo->setCurrentIndex(pos);
    PosCombo->setCurrentIndex(
        std::clamp(s.Int(kDialogs, QStringLiteral("CaretPositionMode")), 0, PosCombo->count() - 1));
    qsInlineCheck->setChecked(s.Bool(kGeneral, QStringLiteral("PopupSearchInline")));
    qsCaseCheck->setChecked(s.Bool(kGeneral, QStringLiteral("PopupSearchCase")));
    qsRecurseCheck->setChecked(s.Bool(kGeneral, QStringLiteral("PopupSearchRecurse")));
    qsExtCheck->setChecked(s.Bool(kGeneral, QStringLiteral("PopupSearchExtended")));
    qsDescCheck->setChecked(s.Bool(kGeneral, QStringLiteral("PopupSearchMenuText")));
    qsQuickJumpCheck->setChecked(s.Bool(kGeneral, QStringLiteral("PopupSearchQJ")));
    ExecEdit->SetHotkey(TExShortcut(s.Int(kGeneral, QStringLiteral("ExecKey"))));
    ExtraKeyEdit->SetHotkey(TExShortcut(s.Int(kPopup, QStringLiteral("ExtraButtonsKey"))));
    qsHotkeyEdit->SetHotkey(TExShortcut(s.Int(kGeneral, QStringLiteral("QuickSearchShortcut"))));
    PopModCombo->setCurrentIndex(
        std::clamp(s.Int(kGeneral, QStringLiteral("PopupModifier")), 0, PopModCombo->count() - 1));
    PopRangeCombo->setCurrentIndex(std::clamp(s.Int(kGeneral, QStringLiteral("PopupShortcutType")),
                                              0, PopRangeCombo->count() - 1));
    const TPopupSortChoice sort = SortChoiceOf(s.Int(kPopup, QStringLiteral("SortPopupMode")),
                                               s.Int(kPopup, QStringLiteral("SortPopupCol")),
                                               s.Int(kPopup, QStringLiteral("SortPopupDir")));
    SortCheck->setChecked(sort.Sorted);
    SortTypeCombo->setCurrentIndex(std::clamp(sort.Type, 0, 1));
    SortColCombo->setCurrentIndex(std::clamp(sort.Column, 0, 3));
    SortDirCombo->setCurrentIndex(std::clamp(sort.Direction, 0, 1));
    for (QComboBox *c : {SortTypeCombo, SortColCombo, SortDirCombo})
        c->setEnabled(sort.Sorted);
    ColumnRule();
    PopupHintCheck->setChecked(s.Bool(kPopup, QStringLiteral("PopupShowHint")));
    PopupHintEdit->SetPosition(s.Int(kPopup, QStringLiteral("PopupHintLength")));
    DarkColorsCheck->setChecked(s.Bool(kPopup, QStringLiteral("AutoDarkColors")));
    FilterTrayCheck->setChecked(s.Bool(kPopup, QStringLiteral("FilterTray")));
    ShowExtraButtonsCheck->setChecked(s.Bool(kPopup, QStringLiteral("ShowExtraButtons")));
    ShowTitleCheck->setChecked(s.Bool(kPopup, QStringLiteral("ShowPopupTitle")));
    UpdateResetSizeBtn();
    RefineEdit->SetPosition(s.Int(kExpert, QStringLiteral("MinRefineLength")));
    AccCheck->setChecked(s.Bool(kExpert, QStringLiteral("DoACC")));
    PositionRule();
    MenuBox->SizePreview(StoredPopupFont(s));
    ShowEntryColor();
    Form.ColorsChanged = true;
}

void TPopupPages::Save(TSettingsForm &Form)
{
    TSettings &s = Form.Settings();
    s.SetValue(kGeneral, QStringLiteral("PopupDisplayMode"), PopupModeCombo->currentIndex());
    s.SetValue(kGeneral, QStringLiteral("PopupPositionMode"), PopupPosCombo->currentIndex());
    s.SetValue(kDialogs, QStringLiteral("CaretPositionMode"), PosCombo->currentIndex());
    s.SetValue(kExpert, QStringLiteral("DoACC"), AccCheck->isChecked());
    TPopupSortChoice sort;
    sort.Sorted = SortCheck->isChecked();
    sort.Type = SortTypeCombo->currentIndex();
    sort.Column = SortColCombo->currentIndex();
    sort.Direction = SortDirCombo->currentIndex();
    int mode = 0, column = s.Int(kPopup, QStringLiteral("SortPopupCol")), dir = 0;
    StoreSortChoice(sort, mode, column, dir);
    s.SetValue(kPopup, QStringLiteral("SortPopupMode"), mode);
    s.SetValue(kPopup, QStringLiteral("SortPopupCol"), column);
    s.SetValue(kPopup, QStringLiteral("SortPopupDir"), dir);
    s.SetValue(kPopup, QStringLiteral("PopupHintLength"), PopupHintEdit->Position());
    s.SetValue(kPopup, QStringLiteral("PopupShowHint"), PopupHintCheck->isChecked());
    s.SetValue(kPopup, QStringLiteral("FilterTray"), FilterTrayCheck->isChecked());
    s.SetValue(kPopup, QStringLiteral("ShowExtraButtons"), ShowExtraButtonsCheck->isChecked());
    s.SetValue(kPopup, QStringLiteral("ShowPopupTitle"), ShowTitleCheck->isChecked());
    s.SetValue(kPopup, QStringLiteral("AutoDarkColors"), DarkColorsCheck->isChecked());
    s.SetValue(kExpert, QStringLiteral("MinRefineLength"), RefineEdit->Position());
    s.SetValue(kGeneral, QStringLiteral("ExecKey"), int(ExecEdit->Hotkey()));
    s.SetValue(kPopup, QStringLiteral("ExtraButtonsKey"), int(ExtraKeyEdit->Hotkey()));
    s.SetValue(kGeneral, QStringLiteral("QuickSearchShortcut"), int(qsHotkeyEdit->Hotkey()));
    s.SetValue(kGeneral, QStringLiteral("PopupModifier"), PopModCombo->currentIndex());
    s.SetValue(kGeneral, QStringLiteral("PopupShortcutType"), PopRangeCombo->currentIndex());
    s.SetValue(kGeneral, QStringLiteral("PopupSearchInline"), qsInlineCheck->isChecked());
    s.SetValue(kGeneral, QStringLiteral("PopupSearchCase"), qsCaseCheck->isChecked());
    s.SetValue(kGeneral, QStringLiteral("PopupSearchRecurse"), qsRecurseCheck->isChecked());
    s.SetValue(kGeneral, QStringLiteral("PopupSearchExtended"), qsExtCheck->isChecked());
    s.SetValue(kGeneral, QStringLiteral("PopupSearchMenuText"), qsDescCheck->isChecked());
    s.SetValue(kGeneral, QStringLiteral("PopupSearchQJ"), qsQuickJumpCheck->isChecked());
}

void TPopupPages::Reset(TSettingsForm &Form, int Page)
{
    TSettings &s = Form.Settings();
    const auto def = [](const QString &Section, const char *Name) {
        return DefaultOf(Section, QLatin1String(Name));
    };
    switch (Page) {
    case spPopup:
        PopupModeCombo->setCurrentIndex(def(kGeneral, "PopupDisplayMode").toInt());
        SortCheck->setChecked(false);
        SortTypeCombo->setCurrentIndex(0);
        SortColCombo->setCurrentIndex(0);
        SortDirCombo->setCurrentIndex(0);
        PopupHintCheck->setChecked(def(kPopup, "PopupShowHint").toBool());
        PopupHintEdit->SetPosition(def(kPopup, "PopupHintLength").toInt());
        FilterTrayCheck->setChecked(def(kPopup, "FilterTray").toBool());
        ShowExtraButtonsCheck->setChecked(def(kPopup, "ShowExtraButtons").toBool());
        ShowTitleCheck->setChecked(def(kPopup, "ShowPopupTitle").toBool());
        RefineEdit->SetPosition(def(kExpert, "MinRefineLength").toInt());
        PopupPosCombo->setCurrentIndex(def(kGeneral, "PopupPositionMode").toInt());
        PosCombo->setCurrentIndex(def(kDialogs, "CaretPositionMode").toInt());
        AccCheck->setChecked(def(kExpert, "DoACC").toBool());
        ColumnRule();
        PositionRule();
        break;
    case spPopupColors: {
        // Written at once, as every colour change of this page.
        for (const char *k : {"BackColor", "SeparatorColor", "BorderColor", "SelBackColor",
                              "SelRectColor", "AutolearnColor", "AutolearnTextColor", "PopupFont"})
            s.SetValue(kPopup, QLatin1String(k), def(kPopup, k));
        for (int c = 0; c < 4; ++c)
            for (bool sel : {false, true})
                s.SetValue(kPopup, TextKey(c, sel), DefaultOf(kPopup, TextKey(c, sel)));
        DarkColorsCheck->setChecked(def(kPopup, "AutoDarkColors").toBool());
        MenuBox->SizePreview(MenuSystemFont());
        MenuColorCombo->setCurrentIndex(0);
        ShowEntryColor();
        Form.ColorsChanged = true;
        break;
    }
    case spPopupHotkeys:
        ExecEdit->SetHotkey(TExShortcut(def(kGeneral, "ExecKey").toInt()));
        ExtraKeyEdit->SetHotkey(TExShortcut(def(kPopup, "ExtraButtonsKey").toInt()));
        qsHotkeyEdit->SetHotkey(TExShortcut(def(kGeneral, "QuickSearchShortcut").toInt()));
        PopModCombo->setCurrentIndex(def(kGeneral, "PopupModifier").toInt());
        PopRangeCombo->setCurrentIndex(def(kGeneral, "PopupShortcutType").toInt());
        break;
    case spQuickSearch:
        qsInlineCheck->setChecked(def(kGeneral, "PopupSearchInline").toBool());
        qsCaseCheck->setChecked(def(kGeneral, "PopupSearchCase").toBool());
        qsRecurseCheck->setChecked(def(kGeneral, "PopupSearchRecurse").toBool());
        qsExtCheck->setChecked(def(kGeneral, "PopupSearchExtended").toBool());
        qsDescCheck->setChecked(def(kGeneral, "PopupSearchMenuText").toBool());
        qsQuickJumpCheck->setChecked(def(kGeneral, "PopupSearchQJ").toBool());
        break;
    default:
        break;
    }
}

void TPopupPages::Translate(TSettingsForm &Form)
{
    (void)Form;
    MenuBox->SizePreview(MenuBox->MenuFont());
}

std::unique_ptr<TSettingsPageGroup> MakePopupPageGroup()
{
    return std::make_unique<TPopupPages>();
}

} // namespace bvx
