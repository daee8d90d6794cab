/*
 * Builds the calendar and message box frames, each converting between a macro's parameter text and
 * its widgets. The calendar works from a table of options with readers and writers, and runs
 * HandleDateTimeMacro to show sample dates; its fFilling flag marks changes made by code rather
 * than by the user. The message box works out its button mode from the options present, links
 * button rows to phrase nodes, and keeps references it cannot resolve so that they can be written
 * back. In both, SetParameters relies on the order of its steps: defaults first, then the values
 * read.
 */
#include "macrodialogs/calendar_msgbox_frames.h"

#include "dialogs/data_select.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/date_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "ui/spin_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// Row i of FormatList shows preset i, so the position links the list, the -f reader and
// FormatListClick.
const char *const kPresets[] = {"dd.mm.yyyy",    "mm'/'dd'/'yyyy", "dddddd",
                                "dd. mmmm yyyy", "dd. mmmm",       "dd.mm.",
                                "yyyy",          "mmmm",           "dddd"};
// The letters match the ShCombo items by position: days, work days Mo-Fr, work days Mo-Sa, months,
// years. Case matters, as "w" and "W" are different units.
const char kUnits[] = {'D', 'w', 'W', 'M', 'Y'};

// Writes the form that ReadShortDate parses. Both use the system's short date format, so a text
// written under other regional settings may not parse; the -def reader then falls back to today.
QString ShortDate(const QDate &D)
{
    return QLocale::system().toString(D, QLocale::system().dateFormat(QLocale::ShortFormat));
}

QDate ReadShortDate(const QString &S)
{
    return QLocale::system().toDate(S.trimmed(),
                                    QLocale::system().dateFormat(QLocale::ShortFormat));
}

QString DefaultHeader()
{
    return MacroText(1339, QStringLiteral("Choose a date"));
}

QStringList LocaleNames()
{
    // The list is built on the first call and reused afterwards.
    static const QStringList names = [] {
        QStringList out;
        for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                         QLocale::AnyTerritory)) {
            // The C locale and entries without a territory are left out; the others are listed in
            // the form "de-DE" instead of "de_DE".
            if (l.language() == QLocale::C || l.territory() == QLocale::AnyTerritory)
                continue;
            const QString n = l.name().replace(u'_', u'-');
            if (!n.isEmpty() && !out.contains(n))
                out << n;
        }
        out.sort();
        return out;
    }();
    return names;
}
} // namespace

// ---- calendar ---------------------------------------------------------------------------

namespace
{
// Entries are known by their position. The closing list {0, 4, 6, 5, 7, 8} names exactly the
// entries that have a writer, so inserting an option in the middle shifts those numbers. The
// readers set widgets directly and count on SetParameters to hold fFilling and block the locale
// combo's signals meanwhile.
const TFrameOptionTable<TCalendarForm> &CalendarTable()
{
    using F = TCalendarForm;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -f "),
          [](F &f, const QString &v) {
              const QString format = v.trimmed();
              f.MacroEditorFormat->SetText(format);
              // Clearing the row first leaves nothing selected when the format is no preset. The
              // comparison ignores case but the editor keeps the text as written: "DD.MM.YYYY"
              // selects the first row without being replaced by it, because fFilling mutes the row
              // handler.
              f.FormatList->setCurrentRow(-1);
              for (int i = 0; i < int(std::size(kPresets)); ++i)
                  if (format.compare(QLatin1String(kPresets[i]), Qt::CaseInsensitive) == 0)
                      f.FormatList->setCurrentRow(i);
          },
          [](F &f, QString &t) { t += QStringLiteral("-f ") + f.MacroEditorFormat->Text(); }},
         // Options of the macro the frame has no control for.
         {QStringLiteral(" -d "), nullptr, nullptr},
         {QStringLiteral(" -w "), nullptr, nullptr},
         {QStringLiteral(" -s "),
          [](F &f, const QString &v) {
              const QString shift = v.trimmed();
              // An empty value leaves the choice at the current date, which SetParameters set
              // beforehand.
              if (shift.isEmpty())
                  return;
              f.ShiftRadio->setChecked(true);
              bool ok = false;
              // The last character is the unit and the rest the number: "-3M" gives -3 and index
              // 3, Months. An unknown letter falls back to days, an unreadable number to 1.
              const int n = shift.left(shift.size() - 1).toInt(&ok);
              int unit = 0;
              for (int i = 0; i < 5; ++i)
                  if (shift.back() == QLatin1Char(kUnits[i]))
                      unit = i;
              f.ShCombo->setCurrentIndex(unit);
              // Called directly because setCurrentIndex sends no signal when the index stays the
              // same. It sets the limits before the position, so that the number meets the range
              // of its own unit.
              f.ShComboChange();
              f.ShEdit->SetPosition(ok ? n : 1);
          },
          nullptr},
         {QStringLiteral(" -def "),
          [](F &f, const QString &v) {
              f.FixedRadio->setChecked(true);
              const QDate d = ReadShortDate(v);
              f.DefEdit->setDate(d.isValid() ? d : QDate::currentDate());
          },
          [](F &f, QString &t) {
              // One writer covers both -def and -s, since the radio buttons allow only one of
              // them; that is why the -s entry has none. A shift of 2 in work days Mo-Fr is
              // written as "2w", and the current date writes nothing.
              if (f.FixedRadio->isChecked())
                  AppendOption(t, QStringLiteral("def"), ShortDate(f.DefEdit->date()));
              else if (f.ShiftRadio->isChecked() && !f.ShiftUnit().isEmpty())
                  AppendOption(t, QStringLiteral("s"),
                               QString::number(f.ShEdit->Position()) + f.ShiftUnit());
          }},
         {QStringLiteral(" -manual"), [](F &f, const QString &) { f.ManCheck->setChecked(true); },
          [](F &f, QString &t) {
              AppendFlagIf(t, QStringLiteral("manual"), f.ManCheck->isChecked());
          }},
         {QStringLiteral(" -head"), [](F &f, const QString &v) { f.HeadEdit->setText(v.trimmed()); },
          [](F &f, QString &t) {
              // The header is limited to 256 characters here, on writing, and not in the edit
              // field.
              AppendNonEmpty(t, QStringLiteral("head"), f.HeadEdit->text().left(256));
          }},
         {QStringLiteral(" -locale"),
          [](F &f, const QString &v) { f.LocaleCombo->setEditText(v.trimmed()); },
          [](F &f, QString &t) {
              // isVisibleTo tells whether the combo would show once the frame does. isVisible
              // would be false while the frame itself is hidden, and the locale would be lost.
              if (f.LocaleCombo->isVisibleTo(&f))
                  AppendNonEmpty(t, QStringLiteral("locale"), f.LocaleCombo->currentText());
          }},
         {QStringLiteral(" -visgroup"), [](F &f, const QString &v) { f.Vis.Read(v); },
          [](F &f, QString &t) { f.Vis.Write(t); }}},
        0, {0, 4, 6, 5, 7, 8});
    return table;
}
} // namespace

TCalendarForm::TCalendarForm(QWidget *Parent) : TMacroBaseFrame(Parent), Vis(this)
{
    setObjectName(QStringLiteral("CalendarForm"));
    auto *v = new QVBoxLayout(this);
    auto *tip =
        MakeLabel("TipLbl", 1350,
                  QStringLiteral("Shows a calendar; the chosen date is written in the format."));
    tip->setWordWrap(true);
    v->addWidget(tip);
    auto *head = new QHBoxLayout;
    HeadEdit = new QLineEdit(this);
    HeadEdit->setObjectName(QStringLiteral("HeadEdit"));
    InstallEditMacroMenu(HeadEdit);
    head->addWidget(MakeLabel("FormatLbl", 1341, QStringLiteral("Header:")));
    head->addWidget(HeadEdit, 1);
    v->addLayout(head);
    v->addWidget(MakeLabel("PresetLbl", 1340, QStringLiteral("Date Format")));
    FormatList = new QListWidget(this);
    FormatList->setObjectName(QStringLiteral("FormatList"));
    v->addWidget(FormatList, 1);
    auto *fmt = new QGridLayout;
    MacroEditorFormat = new TMacroEditFrame(this);
    MacroEditorFormat->setObjectName(QStringLiteral("MacroEditorFormat"));
    MacroEditorFormat->SetSingleLineMode(true);
    MacroEditorFormat->setMaximumHeight(S(26));
    LocaleLbl = MakeLabel("LocaleLbl", 3586, QStringLiteral("Locale:"));
    LocaleCombo = new QComboBox(this);
    LocaleCombo->setObjectName(QStringLiteral("LocaleCombo"));
    LocaleCombo->setEditable(true);
    LocaleCombo->setInsertPolicy(QComboBox::NoInsert);
    fmt->addWidget(MakeLabel("Label1", 1296, QStringLiteral("Format:")), 0, 0);
    fmt->addWidget(MacroEditorFormat, 0, 1);
    fmt->addWidget(LocaleLbl, 0, 2);
    fmt->addWidget(LocaleCombo, 0, 3);
    fmt->setColumnStretch(1, 1);
    v->addLayout(fmt);
    auto *defGroup = new QGroupBox(MacroText(1343, QStringLiteral("Default value")), this);
    defGroup->setObjectName(QStringLiteral("DefGroup"));
    auto *d = new QGridLayout(defGroup);
    CurRadio = new QRadioButton(MacroText(1344, QStringLiteral("Current date")), defGroup);
    CurRadio->setObjectName(QStringLiteral("CurRadio"));
    ShiftRadio =
        new QRadioButton(MacroText(1345, QStringLiteral("Shift from current date")), defGroup);
    ShiftRadio->setObjectName(QStringLiteral("ShiftRadio"));
    FixedRadio = new QRadioButton(MacroText(1346, QStringLiteral("Fixed date")), defGroup);
    FixedRadio->setObjectName(QStringLiteral("FixedRadio"));
    ShEdit = new TStdSpinEdit(defGroup);
    ShEdit->setObjectName(QStringLiteral("ShEdit"));
    ShEdit->SetMin(-2147483646);
    ShEdit->SetDefaultValue(1);
    ShEdit->SetPosition(1);
    ShEdit->setFixedHeight(S(23));
    ShEdit->setMinimumWidth(S(80));
    ShCombo = new QComboBox(defGroup);
    ShCombo->setObjectName(QStringLiteral("ShCombo"));
    ShCombo->addItems({QStringLiteral("Days"), QStringLiteral("Work days (Mo-Fr)"),
                       QStringLiteral("Work days (Mo-Sa)"), QStringLiteral("Months"),
                       QStringLiteral("Years")});
    DefEdit = new QDateEdit(QDate::currentDate(), defGroup);
    DefEdit->setObjectName(QStringLiteral("DefEdit"));
    DefEdit->setCalendarPopup(true);
    d->addWidget(CurRadio, 0, 0, 1, 3);
    d->addWidget(ShiftRadio, 1, 0);
    d->addWidget(ShEdit, 1, 1);
    d->addWidget(ShCombo, 1, 2);
    d->addWidget(FixedRadio, 2, 0);
    d->addWidget(DefEdit, 2, 1, 1, 2);
    CurRadio->setChecked(true);
    v->addWidget(defGroup);
    ManCheck = new QCheckBox(MacroText(1342, QStringLiteral("Show manual input field")), this);
    ManCheck->setObjectName(QStringLiteral("ManCheck"));
    v->addWidget(ManCheck);
    v->addWidget(Vis.Build(this));
    auto *preview = new QGroupBox(MacroText(1200, QStringLiteral("Preview")), this);
    preview->setObjectName(QStringLiteral("PreviewGroup"));
    auto *p = new QVBoxLayout(preview);
    PreviewLbl = new QLabel(preview);
    PreviewLbl->setObjectName(QStringLiteral("PreviewLbl"));
    p->addWidget(PreviewLbl);
    v->addWidget(preview);
    // Rows also change when code refills or preselects the list; only a choice by the user may
    // overwrite the format.
    connect(FormatList, &QListWidget::currentRowChanged, this, [this] {
        if (!fFilling)
            FormatListClick();
    });
    MacroEditorFormat->OnChange = [this](TMacroEditFrame *) {
        UpdatePreview();
        DoParamsChange();
    };
    // The preset samples are written in the chosen locale, so a new locale rebuilds the list as
    // well as the preview.
    connect(LocaleCombo, &QComboBox::editTextChanged, this, [this] {
        FillFormatList();
        UpdatePreview();
        DoParamsChange();
    });
    connect(ShCombo, &QComboBox::currentIndexChanged, this, [this] {
        ShComboChange();
        DoParamsChange();
    });
    // clicked comes from the user and not from setChecked, so loading a text does not move the
    // focus.
    connect(FixedRadio, &QRadioButton::clicked, this, [this] { DefEdit->setFocus(); });
    connect(ShiftRadio, &QRadioButton::clicked, this, [this] {
        if (ShCombo->currentIndex() < 0)
            ShCombo->setCurrentIndex(0);
        ShEdit->setFocus();
    });
    connect(DefEdit, &QDateEdit::dateChanged, this, [this] {
        // Picking a date implies the fixed choice, but a date set by SetParameters must leave the
        // radio buttons as they are.
        if (!fFilling)
            FixedRadio->setChecked(true);
        DoParamsChange();
    });
    for (QRadioButton *r : {CurRadio, ShiftRadio, FixedRadio})
        connect(r, &QRadioButton::toggled, this, [this] { DoParamsChange(); });
    connect(HeadEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    // Has to run after the widgets exist, since it shows or hides three of them.
    SetIsFormCtrl(false);
    resize(S(420), S(520));
}

// Set the mode before SetParameters, which hands the flag to Vis.Complete and builds the preview
// according to whether the locale combo is shown.
void TCalendarForm::SetIsFormCtrl(bool Value)
{
    fIsFormCtrl = Value;
    LocaleLbl->setVisible(Value);
    LocaleCombo->setVisible(Value);
    ManCheck->setVisible(!Value);
}

// Runs each preset through the date macro, for example as "-f yyyy -locale de-DE", and restores
// the selected row that clear() loses.
void TCalendarForm::FillFormatList()
{
    const int keep = FormatList->currentRow();
    // The flag is set and dropped here, not restored to its earlier value, so a caller that needs
    // fFilling must raise it after this call.
    fFilling = true;
    FormatList->clear();
    const QString locale = LocaleCombo->currentText();
    for (const char *preset : kPresets) {
        QString p = QStringLiteral("-f ") + QLatin1String(preset);
        if (!locale.isEmpty())
            p += QStringLiteral(" -locale ") + locale;
        QString r;
        if (HandleDateTimeMacro(p))
            GetMacroResult(r);
        // An item is added even if the macro fails, with empty text, so that row numbers keep
        // matching kPresets.
        FormatList->addItem(r);
    }
    FormatList->setCurrentRow(keep);
    fFilling = false;
}

void TCalendarForm::FormatListClick()
{
    const int row = FormatList->currentRow();
    // With no row selected the index is -1; the typed format then stays and only the preview is
    // refreshed.
    if (row >= 0 && row < int(std::size(kPresets)))
        MacroEditorFormat->SetText(QLatin1String(kPresets[row]));
    UpdatePreview();
}

void TCalendarForm::UpdatePreview()
{
    QString p = QStringLiteral("-f ") + MacroEditorFormat->Text();
    // This is the same test the -locale writer uses, so the preview follows the text that
    // GetParameters would give.
    if (LocaleCombo->isVisibleTo(this) && !LocaleCombo->currentText().isEmpty())
        p += QStringLiteral(" -locale ") + LocaleCombo->currentText();
    QString r;
    if (HandleDateTimeMacro(p))
        GetMacroResult(r);
    PreviewLbl->setText(r);
}

void TCalendarForm::ShComboChange()
{
    // Days allow 36500 either way, work days Mo-Fr 1200 and work days Mo-Sa 100. For the other
    // units the limits stay as they were.
    switch (ShCombo->currentIndex()) {
    case 0:
        ShEdit->SetMin(-36500), ShEdit->SetMax(36500);
        break;
    case 1:
        ShEdit->SetMin(-1200), ShEdit->SetMax(1200);
        break;
    case 2:
        ShEdit->SetMin(-100), ShEdit->SetMax(100);
        break;
    default:
        break;
    }
}

QString TCalendarForm::ShiftUnit() const
{
    const int i = ShCombo->currentIndex();
    // Without a selection the result is empty, which the option writer takes as the sign to leave
    // -s out.
    return i >= 0 && i < 5 ? QString(QLatin1Char(kUnits[i])) : QString();
}

void TCalendarForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    CurRadio->setChecked(true);
    // Without the flag, dateChanged would check FixedRadio and undo the choice made just above.
    fFilling = true;
    DefEdit->setDate(QDate::currentDate());
    fFilling = false;
    {
        // Clearing the locale would otherwise start the combo's handler and report a change. The
        // names are loaded only while the combo has no items.
        const QSignalBlocker block(LocaleCombo);
        const QString keep = LocaleCombo->currentText();
        if (LocaleCombo->count() == 0)
            LocaleCombo->addItems(LocaleNames());
        LocaleCombo->setEditText(QString());
        Q_UNUSED(keep);
    }
    FillFormatList();
    // Row 0 is only preselected: under the flag its format does not reach the editor.
    // FormatListClick does that further down if the text brings no format.
    fFilling = true;
    FormatList->setCurrentRow(0);
    fFilling = false;
    ShCombo->setCurrentIndex(0);
    ShComboChange();
    ShEdit->SetPosition(1);
    HeadEdit->setText(DefaultHeader());
    // Vis.Prepare comes before the table's -visgroup reader runs, and Vis.Complete after it, once
    // the header is known.
    Vis.Prepare();
    {
        // The locale handler calls FillFormatList, which drops fFilling. Left unblocked, it would
        // wake the other handlers in the middle of the read.
        const QSignalBlocker block(LocaleCombo);
        fFilling = true;
        // What the read returns is kept for GetParameters, which passes it back to Write.
        fMain = CalendarTable().Read(*this, Value);
        fFilling = false;
    }
    Vis.Complete(HeadEdit->text(), fIsFormCtrl);
    // With an empty editor and a text without a format, the preselected first preset dd.mm.yyyy is
    // used. A text that does contain "-f " keeps its format, even an empty one.
    if (MacroEditorFormat->Text().isEmpty() && !Value.contains(QLatin1String("-f ")))
        FormatListClick();
    // The combo's signals were blocked during the read, so the samples were made without the
    // locale and need a second pass.
    if (!LocaleCombo->currentText().isEmpty())
        FillFormatList();
    UpdatePreview();
}

QString TCalendarForm::GetParameters()
{
    return CalendarTable().Write(*this, fMain);
}

// ---- message box ------------------------------------------------------------------------------

namespace
{
void SetNode(TMsgBoxDlg &F, int Index, TCustomQozData *Node)
{
    // A null node leaves the row as it is, whereas SetButtonData would empty it.
    if (Node)
        F.SetButtonData(Index, Node);
}
} // namespace

TMsgBoxDlg::TMsgBoxDlg(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MsgBoxDlg"));
    auto *v = new QVBoxLayout(this);
    auto *tip = MakeLabel("TipLbl", 1445,
                          QStringLiteral("Shows a message; each button may insert a phrase."));
    tip->setWordWrap(true);
    v->addWidget(tip);
    v->addWidget(MakeLabel("TitleLbl", 1439, QStringLiteral("Window title text:")));
    HeadEdit = new QLineEdit(this);
    HeadEdit->setObjectName(QStringLiteral("HeadEdit"));
    HeadEdit->setMaxLength(128);
    InstallEditMacroMenu(HeadEdit);
    v->addWidget(HeadEdit);
    v->addWidget(MakeLabel("MsgLbl", 1440, QStringLiteral("Message text:")));
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    v->addWidget(MacroEditor, 1);
    auto *group = new QGroupBox(MacroText(1441, QStringLiteral("Buttons:")), this);
    group->setObjectName(QStringLiteral("ButtonsGroup"));
    auto *g = new QGridLayout(group);
    ModeCombo = new QComboBox(group);
    ModeCombo->setObjectName(QStringLiteral("ModeCombo"));
    ModeCombo->addItems(
        {QStringLiteral("Yes / No / Cancel"), QStringLiteral("OK / Cancel"), QStringLiteral("OK")});
    g->addWidget(ModeCombo, 0, 0, 1, 4);
    auto *defaults = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        BtnRadio[i] = new QRadioButton(group);
        BtnRadio[i]->setObjectName(QStringLiteral("Btn%1Radio").arg(i + 1));
        defaults->addButton(BtnRadio[i], i);
        BtnLbl[i] = new QLabel(group);
        BtnLbl[i]->setObjectName(QStringLiteral("Btn%1Lbl").arg(i + 1));
        IdLbl[i] = new QLabel(group);
        IdLbl[i]->setObjectName(QStringLiteral("IdLbl%1").arg(i + 1));
        IdLbl[i]->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the frame watches its mouse events in eventFilter.
        IdLbl[i]->installEventFilter(this);
        ClearBtn[i] = new QToolButton(group);
        ClearBtn[i]->setObjectName(QStringLiteral("ClearBtn%1").arg(i + 1));
        ClearBtn[i]->setText(QStringLiteral("×"));
        SetButtonGlyph(ClearBtn[i], QStringLiteral("BUTTON_ICON_%s19"));
        g->addWidget(BtnRadio[i], i + 1, 0);
        g->addWidget(BtnLbl[i], i + 1, 1);
        g->addWidget(IdLbl[i], i + 1, 2);
        g->addWidget(ClearBtn[i], i + 1, 3);
        connect(ClearBtn[i], &QToolButton::clicked, this, [this, i] {
            SetButtonData(i, nullptr);
            DoParamsChange();
        });
        connect(BtnRadio[i], &QRadioButton::toggled, this, [this] { DoParamsChange(); });
    }
    g->setColumnStretch(2, 1);
    v->addWidget(group);
    BtnRadio[0]->setChecked(true);
    connect(ModeCombo, &QComboBox::currentIndexChanged, this, [this] {
        ModeComboChange();
        DoParamsChange();
    });
    connect(HeadEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    // ModeComboChange reads fData to place the clear buttons, so the rows are emptied first.
    for (int i = 0; i < 3; ++i)
        SetButtonData(i, nullptr);
    ModeComboChange();
    resize(S(440), S(420));
}

bool TMsgBoxDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    // A released mouse button on a phrase label opens the selection, and returning true ends the
    // event here. In a read-only frame the event goes on to the base class, so the phrase stays
    // unchanged.
    if (Event->type() == QEvent::MouseButtonRelease && !IsReadOnly())
        for (int i = 0; i < 3; ++i)
            if (Watched == IdLbl[i]) {
                IdLblClick(i);
                return true;
            }
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

int TMsgBoxDlg::Mode() const
{
    // The modes are 0 for Yes / No / Cancel, 1 for OK / Cancel and 2 for OK. Counting a missing
    // selection as 0 also keeps the index into the captions table valid.
    return qMax(0, ModeCombo->currentIndex());
}

int TMsgBoxDlg::DefaultButton() const
{
    for (int i = 0; i < 3; ++i)
        if (BtnRadio[i]->isChecked())
            return i;
    return 0;
}

void TMsgBoxDlg::ModeComboChange()
{
    const int mode = Mode();
    const int rows = mode == 0 ? 3 : mode == 1 ? 2 : 1;
    // Text ids by mode and row, with 0 for an unused row: 811 is Yes, 812 No, 813 OK and 814
    // Cancel. Row 1 is therefore No in mode 0 but Cancel in mode 1.
    const int captions[3][3] = {{811, 812, 814}, {813, 814, 0}, {813, 0, 0}};
    const char *defaults[] = {"&Yes", "&No", "&Cancel", "&OK"};
    for (int i = 0; i < 3; ++i) {
        const bool shown = i < rows;
        for (QWidget *w : {static_cast<QWidget *>(BtnRadio[i]), static_cast<QWidget *>(BtnLbl[i]),
                           static_cast<QWidget *>(IdLbl[i])})
            w->setVisible(shown);
        const int id = captions[mode][i];
        if (id) {
            const char *def = id == 811   ? defaults[0]
                              : id == 812 ? defaults[1]
                              : id == 814 ? defaults[2]
                                          : defaults[3];
            // A QLabel without a buddy shows "&" as a plain character, so the shortcut mark is
            // removed.
            BtnLbl[i]->setText(MacroText(id, QLatin1String(def)).remove(u'&'));
        }
        ClearBtn[i]->setVisible(shown && fData[i]);
    }
    // The default goes back to the first button here, so SetParameters can apply a stored default
    // only after calling this method.
    BtnRadio[0]->setChecked(true);
}

void TMsgBoxDlg::SetButtonData(int Index, TCustomQozData *Node)
{
    // The node is held as a plain pointer and is not deleted here; null empties the row.
    fData[Index] = Node;
    IdLbl[Index]->setText(Node ? Node->Description()
                               : MacroText(3686, QStringLiteral("(no phrase)")));
    IdLbl[Index]->setToolTip(Node ? Node->GetDataPath(QStringLiteral(" » "), true) : QString());
    // isHidden reflects the label's own setting. isVisible would be false for all labels until the
    // frame is shown, and the clear button would stay hidden.
    ClearBtn[Index]->setVisible(Node && !IdLbl[Index]->isHidden());
}

// Without a root folder, or when the selection returns nothing, the row keeps its phrase and no
// change is reported.
void TMsgBoxDlg::IdLblClick(int Index)
{
    TCustomQozData *root = FindFolderByAutotext(QString());
    if (!root)
        return;
    TCustomQozData *chosen = SelectData(MacroText(2798, QStringLiteral("Select a phrase")), root,
                                        fData[Index], atAny, false, false, false);
    if (!chosen)
        return;
    SetButtonData(Index, chosen);
    DoParamsChange();
}

void TMsgBoxDlg::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // Entries are addressed by number below: 0 and 1 are the texts, 2 to 5 the key options, 6 to 8
    // the default button and 9 to 12 the options with an autotext.
    const QStringList table = {QStringLiteral(" -head"),       QStringLiteral(" -text"),
                               QStringLiteral(" -yesid"),      QStringLiteral(" -okid"),
                               QStringLiteral(" -noid"),       QStringLiteral(" -cancelid"),
                               QStringLiteral(" -defaultno"),  QStringLiteral(" -defaultcancel"),
                               QStringLiteral(" -defaultyes"), QStringLiteral(" -yes"),
                               QStringLiteral(" -ok"),         QStringLiteral(" -no"),
                               QStringLiteral(" -cancel")};
    // A yes or no option means mode 0, failing that a cancel option means mode 1, and anything
    // else mode 2. For a text with -okid and -cancel, entries 2, 4, 9 and 11 are absent but 12 is
    // there, so the mode is 1.
    const TOptionScan s = ScanFrameOptions(Value, table, osTrimValues);
    // The buttons the box's own options name give its mode; those written
    // inside a nested macro belong to that macro.
    const int mode = s.FirstOf({2, 4, 9, 11}) >= 0 ? 0 : s.FirstOf({5, 12}) >= 0 ? 1 : 2;
    {
        // Blocking the handler keeps loading from being reported as an edit, so ModeComboChange
        // has to be called by hand, once the old phrases are gone.
        const QSignalBlocker block(ModeCombo);
        ModeCombo->setCurrentIndex(mode);
    }
    for (int i = 0; i < 3; ++i)
        SetButtonData(i, nullptr);
    ModeComboChange();
    // Cancel is the third row with three buttons and the second row otherwise, as in the captions
    // table.
    const int cancelRow = mode == 0 ? 2 : 1;
    HeadEdit->setText(s.Value(0));
    if (s.Has(1))
        MacroEditor->SetText(s.Value(1));
    // Whatever an earlier text left here must go, or GetParameters would write it into this one.
    for (int i = 0; i < 3; ++i)
        fKeepKey[i].clear(), fKeepText[i].clear();
    // A key or autotext that names no phrase is kept as it was written.
    const auto byKey = [&](int Entry, int Row) {
        const QString v = s.Value(Entry);
        if (v.isEmpty())
            return;
        if (TCustomQozData *node = FindActiveDataByPath(v))
            SetNode(*this, Row, node);
        else
            fKeepKey[Row] = v;
    };
    const auto byAutotext = [&](int Entry, int Row) {
        const QString v = s.Value(Entry);
        // A phrase already found by its key wins; the autotext is looked up only while the row is
        // empty. This is why the key options are applied before the autotext options.
        if (v.isEmpty() || fData[Row])
            return;
        if (TCustomQozData *node = FindFirstDataByAutotext(v))
            SetNode(*this, Row, node);
        else
            fKeepText[Row] = v;
    };
    byKey(2, 0);
    byKey(3, 0);
    byKey(4, 1);
    byKey(5, cancelRow);
    byAutotext(9, 0);
    byAutotext(10, 0);
    byAutotext(11, 1);
    byAutotext(12, cancelRow);
    // These tests follow ModeComboChange, which selected the first button. If several default
    // options are present the last test wins, so -defaultyes beats -defaultno.
    if (s.Has(6))
        BtnRadio[1]->setChecked(true);
    if (s.Has(7))
        BtnRadio[mode == 0 ? 2 : 1]->setChecked(true);
    if (s.Has(8))
        BtnRadio[0]->setChecked(true);
}

QString TMsgBoxDlg::GetParameters()
{
    QString t;
    AppendNonEmpty(t, QStringLiteral("head"), HeadEdit->text());
    AppendNonEmpty(t, QStringLiteral("text"), MacroEditor->Text());
    // A button with a phrase writes its key; one without writes its text
    // form (empty, or the text it was read with), so every button of the
    // mode comes back when the text is read again.
    const auto button = [&](int Row, const char *IdName, const char *TextName) {
        // A row writes a single option, the first that applies: the linked phrase, a key that
        // found nothing, an autotext that found nothing, or the bare flag.
        if (fData[Row])
            AppendOption(t, QLatin1String(IdName), fData[Row]->IDStr());
        else if (!fKeepKey[Row].isEmpty())
            AppendOption(t, QLatin1String(IdName), fKeepKey[Row]);
        else if (!fKeepText[Row].isEmpty())
            AppendOption(t, QLatin1String(TextName), fKeepText[Row]);
        else
            AppendFlag(t, QLatin1String(TextName));
    };
    const int mode = Mode();
    // All three buttons leave an option, so a later read finds a yes or no entry and returns to
    // mode 0.
    if (mode == 0) {
        button(0, "yesid", "yes");
        button(1, "noid", "no");
        button(2, "cancelid", "cancel");
        // The first button as default needs no option, because reading selects it unless told
        // otherwise.
        if (DefaultButton() == 1)
            AppendFlag(t, QStringLiteral("defaultno"));
        else if (DefaultButton() == 2)
            AppendFlag(t, QStringLiteral("defaultcancel"));
    } else {
        // The OK button alone writes nothing unless it has a phrase or text.
        if (fData[0] || !fKeepKey[0].isEmpty() || !fKeepText[0].isEmpty())
            button(0, "okid", "ok");
        // OK / Cancel without phrases and with Cancel as default ends in the flags cancel and
        // defaultcancel. On reading, entry 12 brings back mode 1 and entry 7 selects row 1.
        if (mode == 1) {
            button(1, "cancelid", "cancel");
            if (DefaultButton() == 1)
                AppendFlag(t, QStringLiteral("defaultcancel"));
        }
    }
    return t;
}

} // namespace bvx
