/*
 * Builds the options of a date and time macro from a format, a shift, a rounding step, a value and
 * a locale, with a live preview. Edits lead to FormatEditChange, which runs the text of
 * GetParameters through the macro handler, shows the result and reports the change. SetParameters
 * goes the other way: it resets the controls, scans the option text and fills them in. SkipParse,
 * while set, keeps the change handlers from running on a half-filled form. Combo indices stand for
 * units, so the order of the entries and of the unit letters must agree.
 */
#include "macrodialogs/datetime_frame.h"

#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/date_macros.h"
#include "macros/macro_dispatch.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

namespace bvx
{

namespace
{
// Option goes into the format editor; Note is the number of a text shown in brackets after the
// sample, or 0 for none.
struct TPreset {
    const char *Option;
    int Note;
};
// The position here is the row in FormatList, so that list must not be sorted or filtered on its
// own.
const TPreset kPresets[] = {
    {"-f c", 0},         {"-f dd.mm.yyyy", 0}, {"-f mm'/'dd'/'yyyy", 0}, {"-f dddddd", 0},
    {"-f dd. mmmm yyyy", 0}, {"-f dd. mmmm", 0}, {"-f mm'/'yyyy", 0},   {"-f yyyy", 0},
    {"-f yy", 2410},     {"-f mmmm", 0},       {"-f mm", 2413},         {"-f m", 2414},
    {"-f dddd", 0},      {"-f dddd t", 0},     {"-f dd", 2411},         {"-f d", 2412},
    {"-d", 1292},        {"-w", 1293},         {"-y", 4511},            {"-f tt", 0},
    {"-f hh:nn", 0},     {"-f hh:nn am/pm", 0},
};
// Letters written after a shift count, in the order of DtShCombo. Case matters: w is work days
// Monday to Friday, W Monday to Saturday, and the lower-case d is kept for the weekday shift.
const char kDateUnits[] = "DwWMY";
// In the order of TimeShCombo; minutes use N, as M already means months.
const char kTimeUnits[] = "HNS";

// The system's languages, by display name, with their tags ("de-DE").
struct TLocaleEntry {
    QString Name, Tag;
};
// Built on the first call and kept. LocaleCombo is filled in this order, so its index is also an
// index into this list.
const QList<TLocaleEntry> &SystemLocales()
{
    static const QList<TLocaleEntry> list = [] {
        QList<TLocaleEntry> out;
        QSet<QString> seen;
        for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            if (l.language() == QLocale::C)
                continue;
            // name() gives forms such as "de_DE" without the script, so several matches can end in
            // the same tag; the first one stays.
            const QString tag = l.name().replace(u'_', u'-');
            if (seen.contains(tag))
                continue;
            seen.insert(tag);
            out.append({QLocale::languageToString(l.language()) + QStringLiteral(" (") +
                            QLocale::territoryToString(l.territory()) + u')',
                        tag});
        }
        std::sort(out.begin(), out.end(), [](const TLocaleEntry &a, const TLocaleEntry &b) {
            return a.Name.localeAwareCompare(b.Name) < 0;
        });
        return out;
    }();
    return list;
}

QString RunDateTime(const QString &Params, bool &Ok)
{
    Ok = HandleDateTimeMacro(Params);
    QString r;
    if (Ok)
        GetMacroResult(r);
    return r;
}

QComboBox *Combo(QWidget *Parent, const char *Name, const QStringList &Items)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    return c;
}

TStdSpinEdit *Spin(QWidget *Parent, const char *Name)
{
    auto *s = new TStdSpinEdit(Parent);
    s->setObjectName(QLatin1String(Name));
    s->SetMin(-999);
    s->SetMax(999);
    s->SetPosition(0);
    s->setMinimumWidth(ScaleFor96(64, Parent));
    s->setFixedHeight(ScaleFor96(23, Parent));
    return s;
}

// Takes the entries of a "|"-separated text only if there are as many as in Defaults. The index
// selects a unit, so "Hours|Minutes" for three time units would leave one out, and the defaults
// are used instead.
QStringList Items(int Id, const QStringList &Defaults)
{
    const QString t = MacroText(Id);
    const QStringList parts = t.split(u'|', Qt::SkipEmptyParts);
    return parts.size() == Defaults.size() ? parts : Defaults;
}
} // namespace

int TDateTimeForm::PresetCount()
{
    return int(std::size(kPresets));
}

QString TDateTimeForm::PresetOption(int Row)
{
    return Row >= 0 && Row < PresetCount() ? QString::fromLatin1(kPresets[Row].Option) : QString();
}

TDateTimeForm::TDateTimeForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("DateTimeForm"));
    TipLbl = MakeLabel("TipLbl", 1294, QStringLiteral("Choose a preset or write a format; the date and time can be shifted and rounded."));
    TipLbl->setWordWrap(true);
    PresetLbl = MakeLabel("PresetLbl", 1295, QStringLiteral("Presets:"));
    FormatLbl = MakeLabel("FormatLbl", 1296, QStringLiteral("Format:"));
    FormatList = new QListWidget(this);
    FormatList->setObjectName(QStringLiteral("FormatList"));
    MacroEditorFormat = new TMacroEditFrame(this);
    MacroEditorFormat->setObjectName(QStringLiteral("MacroEditorFormat"));
    MacroEditorFormat->SetSingleLineMode(true);
    LocaleLbl = MakeLabel("LocaleLbl", 3586, QStringLiteral("Locale:"));
    LocaleCombo = new QComboBox(this);
    LocaleCombo->setObjectName(QStringLiteral("LocaleCombo"));
    ValLbl = MakeLabel("ValLbl", 1310, QStringLiteral("Value:"));

    ShiftGroup = new QGroupBox(MacroText(1280, QStringLiteral("Shift")), this);
    ShiftGroup->setObjectName(QStringLiteral("ShiftGroup"));
    DtShEdit = Spin(ShiftGroup, "DtShEdit");
    DtShCombo = Combo(ShiftGroup, "DtShCombo",
                      Items(1285, {QStringLiteral("Days"), QStringLiteral("Work days (Mo-Fr)"),
                                   QStringLiteral("Work days (Mo-Sa)"), QStringLiteral("Months"), QStringLiteral("Years")}));
    TimeShEdit = Spin(ShiftGroup, "TimeShEdit");
    TimeShCombo = Combo(ShiftGroup, "TimeShCombo",
                        Items(1281, {QStringLiteral("Hours"), QStringLiteral("Minutes"), QStringLiteral("Seconds")}));
    DayShEdit = Spin(ShiftGroup, "DayShEdit");
    QStringList days;
    // Qt counts weekdays from 1 for Monday to 7 for Sunday, so the combo index plus 1 is the
    // weekday digit that GetParameters writes.
    for (int d = 1; d <= 7; ++d)
        days << QLocale().dayName(d);
    DayShCombo = Combo(ShiftGroup, "DayShCombo", Items(787, days));
    {
        auto *g = new QGridLayout(ShiftGroup);
        g->setHorizontalSpacing(S(6));
        g->addWidget(MakeLabel("DtShLbl1", 1297, QStringLiteral("Date:"), ShiftGroup), 0, 0);
        g->addWidget(DtShEdit, 0, 1);
        g->addWidget(DtShCombo, 0, 2);
        g->addWidget(MakeLabel("DtShLbl2", 1284, QString(), ShiftGroup), 0, 3);
        g->addWidget(MakeLabel("TimeShLbl1", 1298, QStringLiteral("Time:"), ShiftGroup), 1, 0);
        g->addWidget(TimeShEdit, 1, 1);
        g->addWidget(TimeShCombo, 1, 2);
        g->addWidget(MakeLabel("TimeShLbl2", 1309, QString(), ShiftGroup), 1, 3);
        g->addWidget(MakeLabel("shDayLbl", 786, QStringLiteral("Day:"), ShiftGroup), 2, 0);
        g->addWidget(DayShEdit, 2, 1);
        g->addWidget(DayShCombo, 2, 2);
        g->addWidget(MakeLabel("shDayLbl2", 1309, QString(), ShiftGroup), 2, 3);
        g->setColumnStretch(3, 1);
    }
    RoundGroup = new QGroupBox(MacroText(1304, QStringLiteral("Round time")), this);
    RoundGroup->setObjectName(QStringLiteral("RoundGroup"));
    RoundCheck = new QCheckBox(RoundGroup);
    RoundCheck->setObjectName(QStringLiteral("RoundCheck"));
    RoundCombo = Combo(RoundGroup, "RoundCombo",
                       Items(1306, {QStringLiteral("15 Minutes"), QStringLiteral("30 Minutes"), QStringLiteral("1 Hour")}));
    PosRoundCheck = new QCheckBox(MacroText(1299, QStringLiteral("Positive only")), RoundGroup);
    PosRoundCheck->setObjectName(QStringLiteral("PosRoundCheck"));
    {
        auto *h = new QHBoxLayout(RoundGroup);
        h->setSpacing(S(6));
        h->addWidget(RoundCheck);
        h->addWidget(MakeLabel("RoundLbl1", 1305, QStringLiteral("Round to"), RoundGroup));
        h->addWidget(RoundCombo);
        h->addWidget(MakeLabel("RoundLbl2", 1278, QString(), RoundGroup));
        h->addWidget(PosRoundCheck);
        h->addStretch(1);
    }
    PreviewGroup = new QGroupBox(MacroText(1200, QStringLiteral("Preview")), this);
    PreviewGroup->setObjectName(QStringLiteral("PreviewGroup"));
    PreviewLbl = new QLabel(PreviewGroup);
    PreviewLbl->setObjectName(QStringLiteral("PreviewLbl"));
    PreviewLbl->setAlignment(Qt::AlignCenter);
    PreviewLbl->setWordWrap(true);
    QFont bold = PreviewLbl->font();
    bold.setBold(true);
    PreviewLbl->setFont(bold);
    (new QVBoxLayout(PreviewGroup))->addWidget(PreviewLbl);

    connect(FormatList, &QListWidget::itemClicked, this, [this] { FormatListClick(); });
    // Moving through the list with the keys chooses as a click does.
    connect(FormatList, &QListWidget::currentRowChanged, this, [this] {
        // Code moves the current row too, for example while loading; without focus in the list,
        // that must not overwrite the format text.
        if (FormatList->hasFocus())
            FormatListClick();
    });
    for (TStdSpinEdit *s : {DtShEdit, TimeShEdit, DayShEdit})
        connect(s, &TStdSpinEdit::Changed, this, [this] { FormatEditChange(); });
    for (QComboBox *c : {DtShCombo, TimeShCombo, DayShCombo, RoundCombo})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { FormatEditChange(); });
    connect(PosRoundCheck, &QCheckBox::toggled, this, [this] { FormatEditChange(); });
    connect(RoundCheck, &QCheckBox::toggled, this, [this] {
        RoundCheckClick();
        FormatEditChange();
    });
    connect(LocaleCombo, &QComboBox::currentIndexChanged, this, [this] { LocaleComboChange(); });
    MacroEditorFormat->OnChange = [this](TMacroEditFrame *) { FormatEditChange(); };
    resize(S(580), S(388));
}

QString TDateTimeForm::LocaleName() const
{
    const int i = LocaleCombo->currentIndex();
    const QList<TLocaleEntry> &l = SystemLocales();
    return i >= 0 && i < l.size() ? l[i].Tag : QString();
}

// Each row shows the macro's result for its preset in the chosen locale, so the list is refilled
// when the locale changes. Clearing it drops the selection, so the row is saved and restored;
// signals are blocked because these steps would otherwise look like a choice by the user.
void TDateTimeForm::FillPresets()
{
    const int keep = FormatList->currentRow();
    const QString loc = LocaleName();
    const QString locOpt = loc.isEmpty() ? QString() : QStringLiteral(" -locale ") + loc;
    const QSignalBlocker block(FormatList);
    FormatList->clear();
    for (int i = 0; i < PresetCount(); ++i) {
        bool ok = false;
        QString s = RunDateTime(PresetOption(i) + locOpt, ok);
        if (const QString note = kPresets[i].Note ? MacroText(kPresets[i].Note) : QString(); !note.isEmpty())
            s += QStringLiteral(" (") + note + u')';
        FormatList->addItem(s);
    }
    FormatList->setCurrentRow(keep);
}

QString TDateTimeForm::GetParameters()
{
    QString r = MacroEditorFormat->Text();
    const int dt = DtShEdit->Position(), tm = TimeShEdit->Position(), day = DayShEdit->Position();
    // The parts follow each other without separators, as each ends in a letter. The weekday digit
    // stands between count and "d", so 3 months, -2 hours and 1 with Tuesday give " -s 3M-2H12d".
    if (dt || tm || day) {
        r += QStringLiteral(" -s ");
        if (dt)
            r += QString::number(dt) + QLatin1Char(kDateUnits[qBound(0, DtShCombo->currentIndex(), 4)]);
        if (tm)
            r += QString::number(tm) + QLatin1Char(kTimeUnits[qBound(0, TimeShCombo->currentIndex(), 2)]);
        if (day)
            r += QString::number(day) + QString::number(qBound(0, DayShCombo->currentIndex(), 6) + 1) + u'd';
    }
    if (RoundCheck->isChecked()) {
        r += QStringLiteral(" -r");
        if (PosRoundCheck->isChecked())
            r += u'p';
        static const char *mins[] = {" 15", " 30", " 60"};
        r += QLatin1String(mins[qBound(0, RoundCombo->currentIndex(), 2)]);
    }
    if (MacroEditorValue && !MacroEditorValue->Value().isEmpty())
        r += QStringLiteral(" -value ") + MacroEditorValue->Value();
    if (const QString loc = LocaleName(); !loc.isEmpty())
        r += QStringLiteral(" -locale ") + loc;
    return r;
}

void TDateTimeForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // Created on the first load and reused after that; GetParameters and ResizeUI test for null to
    // cover the time before.
    if (!MacroEditorValue) {
        MacroEditorValue = new TEditValueFrame(this);
        MacroEditorValue->setObjectName(QStringLiteral("MacroEditorValue"));
        MacroEditorValue->show();
    }
    SkipParse = true;
    // Filled once. Adding to an empty combo selects its first entry, so signals are blocked, and
    // the index is put back to -1, meaning no locale, on each load.
    if (LocaleCombo->count() == 0) {
        const QSignalBlocker block(LocaleCombo);
        for (const TLocaleEntry &e : SystemLocales())
            LocaleCombo->addItem(e.Name);
    }
    {
        const QSignalBlocker b(LocaleCombo);
        LocaleCombo->setCurrentIndex(-1);
    }
    SkipParse = false;
    FillPresets();
    for (TStdSpinEdit *s : {DtShEdit, TimeShEdit, DayShEdit})
        s->SetPosition(0);
    for (QComboBox *c : {DtShCombo, TimeShCombo, DayShCombo, RoundCombo})
        c->setCurrentIndex(0);
    RoundCheck->setChecked(false);
    PosRoundCheck->setChecked(false);
    if (FormatList->currentRow() < 0)
        FormatList->setCurrentRow(0);
    MacroEditorValue->OnChange = [this] { FormatEditChange(); };
    if (MacroEditorFormat->Text().isEmpty()) {
        lastFormat = PresetOption(FormatList->currentRow());
        SkipParse = true;
        MacroEditorFormat->SetText(lastFormat);
        SkipParse = false;
        RoundCheckClick();
    }
    SkipParse = true;
    // The positions in this table are the numbers passed to scan below: 0 for the format, 1 to 3
    // for -d, -w and -y, 4 for the shift, 5 and 6 for rounding, 7 for the value and 8 for the
    // locale.
    const QStringList table = {QStringLiteral(" -f "), QStringLiteral(" -d"), QStringLiteral(" -w"),
                               QStringLiteral(" -y"), QStringLiteral(" -s "), QStringLiteral(" -r "),
                               QStringLiteral(" -rp "), QStringLiteral(" -value "), QStringLiteral(" -locale ")};
    // The format options collect in text order; the scan itself is backwards.
    QString format;
    QString text = u' ' + Value;
    const TOptionScan scan = ScanFrameOptions(Value, table);
    (void)text;
    // Chooses the first preset equal to Option, ignoring case; a format that is not a preset gives
    // row -1 and clears the selection.
    auto selectPreset = [this](const QString &Option) {
        int row = -1;
        for (int i = 0; i < PresetCount() && row < 0; ++i)
            if (PresetOption(i).compare(Option, Qt::CaseInsensitive) == 0)
                row = i;
        FormatList->setCurrentRow(row);
    };
    if (scan.Has(0)) {
        format = QStringLiteral(" -f ") + scan.Value(0);
        lastFormat = QStringLiteral("-f ") + scan.Value(0).trimmed();
        selectPreset(lastFormat);
    }
    for (int e : {1, 2, 3}) {
        if (!scan.Has(e))
            continue;
        // An option found here goes in front of the text collected so far and takes over the
        // selection: "-f c" together with "-w" gives " -w -f c" and the -w preset.
        format = table[e] + format;
        lastFormat = table[e].trimmed();
        selectPreset(lastFormat);
    }
    if (scan.Has(4)) {
        const QString s = scan.Value(4).trimmed();
        int dateVals[5] = {}, timeVals[3] = {};
        int dayVal = 0;
        // Reads runs of signs and digits, each followed by one unit letter, and skips other
        // characters. "3M-2H12d" sets months to 3, hours to -2 and dayVal to 12. A number at the
        // end without a letter counts as days; one that cannot be read, such as "+-3", counts as
        // 0.
        for (int i = 0; i < s.size();) {
            const QChar c = s.at(i);
            if (c == u'+' || c == u'-' || c.isDigit()) {
                int j = i;
                while (j < s.size() && (s.at(j) == u'+' || s.at(j) == u'-' || s.at(j).isDigit()))
                    ++j;
                const QString num = s.mid(i, j - i);
                const QChar unit = j < s.size() ? s.at(j) : QChar(u'D');
                bool ok = false;
                int n = num.toInt(&ok);
                if (!ok)
                    n = 0;
                // strchr also finds the terminating zero, and toLatin1() yields zero for
                // characters outside Latin-1; the tests of *t and *d rule that match out. Letters
                // in neither unit string count as days.
                if (unit == u'd') {
                    dayVal = n;
                } else if (const char *t = std::strchr(kTimeUnits, unit.toLatin1()); t && unit.unicode() < 128 && *t) {
                    timeVals[t - kTimeUnits] = n;
                } else if (const char *d = std::strchr(kDateUnits, unit.toLatin1()); d && unit.unicode() < 128 && *d) {
                    dateVals[d - kDateUnits] = n;
                } else {
                    dateVals[0] = n;
                }
                i = j + 1;
            } else {
                ++i;
            }
        }
        // There is one date field, so of several nonzero units the last in kDateUnits order is
        // shown: "2D1M" appears as 1 month. The time units below work the same way.
        for (int u = 0; u < 5; ++u)
            if (dateVals[u]) {
                DtShCombo->setCurrentIndex(u);
                DtShEdit->SetPosition(dateVals[u]);
            }
        for (int u = 0; u < 3; ++u)
            if (timeVals[u]) {
                TimeShCombo->setCurrentIndex(u);
                TimeShEdit->SetPosition(timeVals[u]);
            }
        if (dayVal) {
            // Undoes the weekday coding: 23 is weekday 3 and count 2, and -12 is weekday 2 and
            // count -1, since integer division cuts toward zero. A last digit of 0, 8 or 9 leaves
            // the combo at its first entry.
            const int weekday = std::abs(dayVal) % 10;
            const int count = dayVal / 10;
            DayShEdit->SetPosition(count);
            if (weekday >= 1 && weekday <= 7)
                DayShCombo->setCurrentIndex(weekday - 1);
        }
    }
    if (const int e = scan.FirstOf({5, 6}); e >= 0) {
        // Of " -r " and " -rp " the later written one wins.
        const bool both = scan.Has(5) && scan.Has(6);
        const int use = both ? (Value.lastIndexOf(QLatin1String(" -rp "), -1, Qt::CaseInsensitive) >
                                        Value.lastIndexOf(QLatin1String(" -r "), -1, Qt::CaseInsensitive)
                                    ? 6
                                    : 5)
                             : e;
        bool ok = false;
        int n = scan.Value(use).trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        // The combo has three steps, so other numbers go down to the next one: 45 selects 30
        // minutes, 90 selects 1 hour. Below 15, or if the number cannot be read, rounding stays
        // off.
        if (n >= 15) {
            RoundCheck->setChecked(true);
            RoundCombo->setCurrentIndex(n < 30 ? 0 : n < 60 ? 1 : 2);
        }
        PosRoundCheck->setChecked(use == 6);
    }
    if (scan.Has(7))
        MacroEditorValue->SetValue(scan.Value(7).trimmed());
    if (scan.Has(8)) {
        const QString loc = scan.Value(8).trimmed();
        const QList<TLocaleEntry> &l = SystemLocales();
        // The tag may be written with a hyphen or an underscore, in upper or lower case. An
        // unknown locale leaves nothing selected. The signal is blocked because the end of the
        // method refreshes once for all controls.
        for (int i = 0; i < l.size(); ++i)
            if (l[i].Tag.compare(loc, Qt::CaseInsensitive) == 0 ||
                QString(l[i].Tag).replace(u'-', u'_').compare(loc, Qt::CaseInsensitive) == 0) {
                const QSignalBlocker b(LocaleCombo);
                LocaleCombo->setCurrentIndex(i);
                break;
            }
    }
    while (format.startsWith(u' '))
        format.remove(0, 1);
    MacroEditorFormat->SetText(format);
    PosRoundCheck->setEnabled(RoundCheck->isChecked());
    SkipParse = false;
    // SkipParse has to be off by now, or both calls would return at once. A chosen locale also
    // needs the preset samples redone; LocaleComboChange does that and then calls FormatEditChange
    // itself.
    if (LocaleCombo->currentIndex() >= 0)
        LocaleComboChange();
    else
        FormatEditChange();
    int w = width(), h = height();
    ResizeUI(w, h);
}

void TDateTimeForm::FormatEditChange()
{
    if (SkipParse)
        return;
    // The preview runs on the same options that the frame hands out. If the handler rejects them
    // the label is emptied, but the change is still reported.
    bool ok = false;
    const QString r = RunDateTime(GetParameters(), ok);
    PreviewLbl->setText(ok ? r : QString());
    DoParamsChange();
}

void TDateTimeForm::FormatListClick()
{
    if (SkipParse)
        return;
    // Setting the text can call FormatEditChange through the editor's OnChange; that is held back
    // so the preview runs once, after the text is in place. With no current row the first preset
    // is used.
    SkipParse = true;
    const int row = qMax(0, FormatList->currentRow());
    lastFormat = PresetOption(row);
    MacroEditorFormat->SetText(lastFormat);
    SkipParse = false;
    FormatEditChange();
}

// Makes PosRoundCheck usable only with rounding on. Outside of loading it also puts lastFormat,
// the last preset chosen or option loaded, back into the editor; the toggled handler updates the
// preview afterwards.
void TDateTimeForm::RoundCheckClick()
{
    PosRoundCheck->setEnabled(RoundCheck->isChecked());
    if (!SkipParse) {
        SkipParse = true;
        MacroEditorFormat->SetText(lastFormat);
        SkipParse = false;
    }
}

void TDateTimeForm::LocaleComboChange()
{
    if (SkipParse)
        return;
    FillPresets();
    FormatEditChange();
}

bool TDateTimeForm::ResizeUI(int &NewWidth, int &NewHeight)
{
    TMacroBaseFrame::ResizeUI(NewWidth, NewHeight);
    const int l = S(8), w = NewWidth;
    // Two columns with three margins. At scale 1 and w = 580, leftW is 556 * 2 / 5 = 222 and colW
    // the remaining 334, so the right column ends at 572, one margin from the edge.
    const int leftW = (w - 3 * l) * 2 / 5;
    const int colW = w - 3 * l - leftW;
    // The tip wraps, so its height depends on the width, and everything below is placed from its
    // bottom edge.
    TipLbl->setGeometry(l, S(6), w - 2 * l, TipLbl->heightForWidth(w - 2 * l));
    const int rowTop = TipLbl->geometry().bottom() + S(18);
    PresetLbl->setGeometry(l, rowTop, leftW, PresetLbl->sizeHint().height());
    const int rightX = l + leftW + l;
    FormatLbl->setGeometry(rightX, rowTop, colW / 2, FormatLbl->sizeHint().height());
    const int listTop = FormatLbl->geometry().bottom() + S(6);
    LocaleLbl->setGeometry(rightX + colW / 2 + S(6), rowTop, colW / 2 - S(6), LocaleLbl->sizeHint().height());
    const int fieldH = S(23);
    MacroEditorFormat->setGeometry(rightX, listTop, colW / 2, fieldH);
    LocaleCombo->setGeometry(rightX + colW / 2 + S(6), listTop, colW / 2 - S(6), fieldH);
    ValLbl->setGeometry(rightX, listTop + fieldH + S(6), colW, ValLbl->sizeHint().height());
    int y = ValLbl->geometry().bottom() + S(6);
    if (MacroEditorValue) {
        MacroEditorValue->setGeometry(rightX, y, colW, S(24));
        y += S(24);
    }
    y += S(12);
    ShiftGroup->setGeometry(rightX, y, colW, ShiftGroup->sizeHint().height());
    y = ShiftGroup->geometry().bottom() + S(12);
    RoundGroup->setGeometry(rightX, y, colW, RoundGroup->sizeHint().height());
    y = RoundGroup->geometry().bottom() + S(12);
    PreviewGroup->setGeometry(rightX, y, colW, qMax(S(50), PreviewGroup->sizeHint().height()));
    const int bottom = PreviewGroup->geometry().bottom();
    // The list runs from the first field down to the bottom of the preview, so it can be placed
    // only after the right column is complete.
    FormatList->setGeometry(l, listTop, leftW, bottom - listTop);
    // Raises the height when the right column does not fit: the new value goes back through
    // NewHeight, the frame resizes itself, and true is returned. A taller frame keeps its height.
    if (NewHeight < bottom + S(4)) {
        NewHeight = bottom + S(4);
        resize(NewWidth, NewHeight);
        return true;
    }
    return false;
}

} // namespace bvx
