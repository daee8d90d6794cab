/*
 * Edits the parameters of one form field: SetParameters reads an option text into the widgets and
 * GetParameters writes it back from them. A kind from 0 to 12 drives the layout, where 9 to 12 are
 * the table forms of 0 to 3. On a change of kind the entry rows are first saved to LastParamsGrid
 * and LastRowsGrid, then the panels are switched and new rows are built from those grids. The
 * grids outlive the row widgets, so saving has to come before rebuilding. Row edits reach
 * DoParamsChange through OnChange. One TFormular serves both the preview and the samples in the
 * kind menu.
 */
#include "macroforms/form_designer.h"

#include "macroforms/form_field_builder.h"
#include "macroforms/form_window.h"
#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "phrasedata/menu_hints.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace bvx
{

namespace
{

// Per kind: value columns, multi-line values, several entries, concatenation, table.
struct TKindInfo {
    int ValCount;
    bool MultiLine, MultiItem, Concat, Table;
};
// Indexed by kind, so the order is fixed. Entry 5, for example, has three value columns and
// several entries that are joined with delimiters; entry 9 is the first table.
const std::array<TKindInfo, 13> kKinds = {{{1, false, false, false, false},
                                           {1, true, false, false, false},
                                           {2, true, false, false, false},
                                           {2, true, false, false, false},
                                           {2, false, true, false, false},
                                           {3, false, true, true, false},
                                           {2, false, true, false, false},
                                           {3, false, true, true, false},
                                           {1, false, true, true, false},
                                           {2, false, true, true, true},
                                           {2, true, true, true, true},
                                           {3, true, true, true, true},
                                           {3, true, true, false, true}}};

// Clamping lets a kind of -1, used while no rows are to be saved, read entry 0 instead of running
// off the table.
const TKindInfo &Kind(TFormCtrlType K)
{
    return kKinds[size_t(std::clamp(K, 0, 12))];
}

// The option names the designer reads, in the order they are tried.
const std::array<QLatin1String, 19> kOptions = {
    QLatin1String("-text"),       QLatin1String("-hint"),      QLatin1String("-items"),
    QLatin1String("-vals"),       QLatin1String("-enum"),      QLatin1String("-lastenum"),
    QLatin1String("-uncheckedvals"), QLatin1String("-rowlabels"), QLatin1String("-rowvals"),
    QLatin1String("-rowemptyvals"), QLatin1String("-type"),    QLatin1String("-rowenum"),
    QLatin1String("-def"),        QLatin1String("-required"),  QLatin1String("-readonly"),
    QLatin1String("-visgroup"),   QLatin1String("-lastdef"),   QLatin1String("-horizontal"),
    QLatin1String("-sortoutput")};

// The order matches the requirement combo from its third item on: index 0 here is combo item 2 and
// index 6 is item 8. GetParameters and SetParameters both rely on that offset of 2.
const std::array<QLatin1String, 7> kTypeNames = {QLatin1String("email"),      QLatin1String("url"),
                                                 QLatin1String("filepath"),   QLatin1String("folderpath"),
                                                 QLatin1String("letters"),    QLatin1String("numbers"),
                                                 QLatin1String("text")};

// An index outside the list gives an empty string, so lists of unequal length can be read side by
// side.
QString Part(const QStringList &L, int I)
{
    return I >= 0 && I < L.size() ? L[I] : QString();
}

// Grid entries are indexed by column 0 to 2 without a check, so a shorter list is padded before it
// is stored.
QStringList AtLeastThree(QStringList L)
{
    while (L.size() < 3)
        L << QString();
    return L;
}

const std::array<const char *, 13> kKindNames = {
    "Single-line edit box",   "Multi-line edit box",   "Check box",   "Radio button", "Combo box",
    "Check-list combo box",   "Radio group",           "Check group", "Group",        "Single-line edit boxes",
    "Multi-line edit boxes",  "Check boxes",           "Radio buttons"};

// The English text stands in when the language has no text for the number.
QString Tr(int Id, const char *Fallback)
{
    const QString s = AppLanguage().TranslateStr(Id);
    return s.isEmpty() ? QString::fromUtf8(Fallback) : s;
}

// The single-line macro fields of the frame: delimiters and default.
TMacroEditFrame *SingleLineMacroEditor(QWidget *Parent, const char *Name)
{
    auto *e = new TMacroEditFrame(Parent);
    e->setObjectName(QLatin1String(Name));
    e->SetSingleLineMode(true);
    e->setFixedHeight(ScaleFor96(23, Parent));
    return e;
}

// A scroll box of rows that asks for the height of all its rows, so that the
// host grows with them, and scrolls once it is given less.
class TRowsScrollBox : public QScrollArea
{
public:
    explicit TRowsScrollBox(QWidget *Parent) : QScrollArea(Parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        // The scroll bar's width is reserved from the start, so the rows are not cut off when it
        // appears.
        return {content.width() + verticalScrollBar()->sizeHint().width(), content.height() + 2 * frameWidth()};
    }
    QSize minimumSizeHint() const override { return {0, ScaleFor96(34, this)}; }

protected:
    // QScrollArea installs itself as a filter on the widget it is given, so layout requests of the
    // row panel arrive here without further setup.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Rows added or removed change the height asked for.
        if (Watched == widget() && Event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(Watched, Event);
    }
};

// Holds a reference to the splitter's callback, not a copy. The handles are made when the panels
// are added, before the callback is assigned, and a copy taken then would stay empty.
class TRowColSplitterHandle : public QSplitterHandle
{
public:
    TRowColSplitterHandle(Qt::Orientation O, QSplitter *Parent, std::function<void()> &DblClick)
        : QSplitterHandle(O, Parent), fDblClick(DblClick)
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (fDblClick)
            fDblClick();
    }

private:
    std::function<void()> &fDblClick;
};

class TRowColSplitter : public QSplitter
{
public:
    explicit TRowColSplitter(QWidget *Parent) : QSplitter(Qt::Vertical, Parent) {}
    std::function<void()> OnHandleDblClick;

protected:
    QSplitterHandle *createHandle() override
    {
        return new TRowColSplitterHandle(orientation(), this, OnHandleDblClick);
    }
};

} // namespace

namespace
{

// Whether the form would cut the text apart: a label at an option word, an
// entry at a bar.
bool SplitRisk(const QString &Text, bool IsLabel)
{
    // A label is tested by a round trip: it is parsed as a "-text" option and must come back whole
    // apart from outer blanks. An entry is tested by splitting, so "A|B" gives two parts and is at
    // risk.
    return IsLabel ? ParseFormFieldOptions(0, QStringLiteral("-text ") + Text).Text != Text.trimmed()
                   : SplitTopLevel(Text, u'|', true).size() > 1;
}

QString SplitRiskHint(bool IsLabel)
{
    return IsLabel ? Tr(3725, "The form would end this text at the option word in it.")
                   : Tr(3726, "The form would split this entry at its \"|\".");
}

} // namespace

// The mark is created at the first risky text and afterwards just shown or hidden; its object name
// is how later calls find it. The tooltip is set once, so a given edit must be called with the
// same IsLabel each time.
void MarkSplitRisk(QLineEdit *Edit, bool IsLabel)
{
    const bool split = SplitRisk(Edit->text(), IsLabel);
    QAction *mark = Edit->findChild<QAction *>(QStringLiteral("SplitWarning"));
    if (split && !mark) {
        mark = Edit->addAction(Edit->style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
        mark->setObjectName(QStringLiteral("SplitWarning"));
        mark->setToolTip(SplitRiskHint(IsLabel));
    }
    if (mark)
        mark->setVisible(split);
}

// Works as for a plain edit, but with a label placed in the frame's own layout. If that layout is
// not horizontal the label is not inserted into it.
void MarkSplitRisk(TEditValueFrame *Field, bool IsLabel)
{
    const bool split = SplitRisk(Field->Value(), IsLabel);
    auto *mark = Field->findChild<QLabel *>(QStringLiteral("SplitWarning"));
    if (split && !mark) {
        mark = new QLabel(Field);
        mark->setObjectName(QStringLiteral("SplitWarning"));
        const int size = Field->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, Field);
        mark->setPixmap(Field->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
        mark->setToolTip(SplitRiskHint(IsLabel));
        // Before the field's menu button.
        if (auto *l = qobject_cast<QHBoxLayout *>(Field->layout()))
            l->insertWidget(l->count() - 1, mark);
    }
    if (mark)
        mark->setVisible(split);
}

// ---- one row -------------------------------------------------------------

TParamSection::TParamSection(QWidget *AOwner, int ValCount, bool ParamMultiLine, bool ParamMultiItem)
    : QWidget(AOwner)
{
    auto *l = new QHBoxLayout(this);
    // The right margin is dropped for a lone column without buttons, so that a single value uses
    // the full width.
    l->setContentsMargins(0, ScaleFor96(4, this), ValCount == 1 && !ParamMultiItem ? 0 : ScaleFor96(6, this),
                          ScaleFor96(6, this));
    // The values take text, insert, message-box, action and interpreter macros.
    constexpr int kValueMacroTypes = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 6);
    QIcon clearIcon;
    LoadResIconForDPI(clearIcon, QStringLiteral("BUTTON_ICON_%s20"), logicalDpiX() > 0 ? logicalDpiX() : 96, 32, false);
    for (int i = 0; i < ValCount; ++i) {
        auto *e = new TEditValueFrame(this);
        e->setObjectName(QStringLiteral("EditValueFrame%1").arg(i));
        TMacroEditFrame *editor = e->MacroEditor();
        editor->AllowedMacroTypes = kValueMacroTypes;
        if (ParamMultiLine) {
            editor->SetSingleLineMode(false);
            e->setFixedHeight(ScaleFor96(53, this));
        }
        // Three columns and the buttons fit the host's narrowest width.
        e->setMinimumWidth(ScaleFor96(50, this));
        editor->setMinimumWidth(ScaleFor96(24, this));
        editor->Editor()->setMinimumWidth(ScaleFor96(20, this));
        e->EditDefBtn()->setText(QString());
        if (!clearIcon.isNull())
            e->EditDefBtn()->setIcon(clearIcon);
        // While SameValues holds, typing "S" into the first column also puts "S" into the second.
        // A second value that equals the first leaves the link on; a different one ends it. AddBtn
        // is tested because the link applies just to kinds with several entries.
        e->OnChange = [this, e, i] {
            MarkSplitRisk(e, false);
            // A new entry's value follows its text until the user sets it apart.
            if (i == 0 && SameValues && ValCols.size() >= 2 && AddBtn)
                ValCols[1]->SetValue(e->Value());
            else if (i == 1 && ValCols[1]->Value() != ValCols[0]->Value())
                SameValues = false;
            if (OnChange)
                OnChange();
        };
        // The first column is watched so that leaving it can end the link between the two values.
        if (i == 0)
            editor->Editor()->installEventFilter(this);
        l->addWidget(e, 1);
        ValCols << e;
    }
    if (ParamMultiItem) {
        DelBtn = new QToolButton(this);
        DelBtn->setObjectName(QStringLiteral("DelBtn"));
        AddBtn = new QToolButton(this);
        AddBtn->setObjectName(QStringLiteral("AddBtn"));
        const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        // If an icon cannot be loaded the button shows a minus or plus sign instead, so it stays
        // recognisable.
        for (auto [b, res, glyph] : {std::tuple{DelBtn, "BUTTON_ICON_%s19", "\u2212"},
                                     std::tuple{AddBtn, "BUTTON_ICON_%s18", "+"}}) {
            QIcon icon;
            if (LoadResIconForDPI(icon, QLatin1String(res), dpi, 32, false))
                b->setIcon(icon);
            else
                b->setText(QString::fromUtf8(glyph));
            b->setAutoRaise(true);
            b->setFixedSize(ScaleFor96(25, this), ScaleFor96(25, this));
            l->addWidget(b, 0, ParamMultiLine ? Qt::AlignTop : Qt::Alignment());
        }
        // With Ctrl held the new row goes before this one, otherwise after it.
        connect(AddBtn, &QToolButton::clicked, this, [this] {
            if (OnAddBtnClick)
                OnAddBtnClick(this, QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        });
        connect(DelBtn, &QToolButton::clicked, this, [this] {
            if (OnDelBtnClick)
                OnDelBtnClick(this);
        });
    }
}

// The event is passed on to the base class, so the editor still handles its loss of focus as
// usual.
bool TParamSection::eventFilter(QObject *Watched, QEvent *Event)
{
    // Leaving the first value sets the second one apart.
    if (Event->type() == QEvent::FocusOut && !ValCols.isEmpty() &&
        Watched == ValCols.first()->MacroEditor()->Editor())
        SameValues = false;
    return QWidget::eventFilter(Watched, Event);
}

// One filled column is enough to keep the row; GetParameters leaves out rows where this returns
// true.
bool TParamSection::Empty() const
{
    for (const TEditValueFrame *e : ValCols)
        if (!e->Value().isEmpty())
            return false;
    return true;
}

QStringList TParamSection::SectionData() const
{
    QStringList values;
    for (const TEditValueFrame *e : ValCols)
        values << e->Value();
    return values;
}

// Columns beyond the given values are emptied. The link between text and value is restored when
// both are empty and ended otherwise; a list with a single value leaves it as it was. OnChange
// comes last, when the row is complete.
void TParamSection::SetSectionData(const QStringList &Values)
{
    for (int i = 0; i < ValCols.size(); ++i) {
        ValCols[i]->SetValue(Part(Values, i));
        MarkSplitRisk(ValCols[i], false);
    }
    if (Values.size() >= 2)
        SameValues = Values[0].isEmpty() && Values[1].isEmpty();
    if (OnChange)
        OnChange();
}

void TParamSection::Clear()
{
    for (TEditValueFrame *e : ValCols) {
        e->SetValue(QString());
        MarkSplitRisk(e, false);
    }
    if (OnChange)
        OnChange();
}

// ---- the designer ----------------------------------------------------------

TMacroDlgSuperForm::TMacroDlgSuperForm(QWidget *AOwner) : TMacroBaseFrame(AOwner), Formular(new TFormular(this))
{
    // The form holds a single field here, so no other field could switch on the group it depends
    // on. Ignoring visibility keeps it in view in the preview and the samples.
    Formular->SetIgnoreVisibility(true);
    Formular->setWindowFlag(Qt::Dialog);
    auto *main = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    FormTypeBtn = new QToolButton(this);
    FormTypeBtn->setObjectName(QStringLiteral("FormTypeBtn"));
    FormTypeBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FormTypeBtn->setMinimumWidth(ScaleFor96(200, this));
    connect(FormTypeBtn, &QToolButton::clicked, this, &TMacroDlgSuperForm::FormTypeBtnClick);
    top->addRow(Tr(3594, "Type:"), FormTypeBtn);
    VisPanel = new QWidget(this);
    auto *vis = new QHBoxLayout(VisPanel);
    vis->setContentsMargins(0, 0, 0, 0);
    VisGroupCheck = new QCheckBox(Tr(3607, "Visible only when group active:"), VisPanel);
    VisGroupEdit = new QComboBox(VisPanel);
    VisGroupEdit->setEditable(true);
    vis->addWidget(VisGroupCheck);
    vis->addWidget(VisGroupEdit, 1);
    // Entering a group name ticks the box, also when code sets the text. SetParameters has to
    // untick it again after filling in a mere suggestion.
    connect(VisGroupEdit, &QComboBox::editTextChanged, this, [this](const QString &T) {
        if (!T.isEmpty())
            VisGroupCheck->setChecked(true);
    });
    top->addRow(VisPanel);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    connect(TextEdit, &QLineEdit::textChanged, this, [this] {
        MarkSplitRisk(TextEdit, true);
        DoParamsChange();
    });
    top->addRow(Tr(1700, "Text:"), TextEdit);
    HorizCheck = new QCheckBox(Tr(1169, "Horizontal"), this);
    EditCheck = new QCheckBox(Tr(1704, "Allowed custom values"), this);
    top->addRow(HorizCheck);
    top->addRow(EditCheck);
    main->addLayout(top);

    DefPanel = new QWidget(this);
    auto *def = new QHBoxLayout(DefPanel);
    def->setContentsMargins(0, 0, 0, 0);
    MacroEditorDef = SingleLineMacroEditor(DefPanel, "MacroEditorDef");
    DefCheck = new QCheckBox(Tr(1743, "Default"), DefPanel);
    DefLastCheck = new QCheckBox(Tr(3674, "Last selected"), DefPanel);
    def->addWidget(new QLabel(Tr(1702, "Default:"), DefPanel));
    def->addWidget(MacroEditorDef, 1);
    def->addWidget(DefCheck);
    def->addWidget(DefLastCheck);
    main->addWidget(DefPanel);

    ReqPanel = new QWidget(this);
    auto *req = new QHBoxLayout(ReqPanel);
    req->setContentsMargins(0, 0, 0, 0);
    ReqCombo = new QComboBox(ReqPanel);
    // The ten requirements, from one language text when it has them all.
    QStringList requirements = AppLanguage().TranslateStr(1760).split(u'|');
    // A list of another length is rejected as a whole, because the item positions have fixed
    // meanings: 0 no requirement, 1 anything, 2 to 8 the named types, 9 a custom expression.
    if (requirements.size() != 10)
        requirements = {QStringLiteral("No"),        QStringLiteral("Anything"), QStringLiteral("Email"),
                        QStringLiteral("URL"),       QStringLiteral("File path"), QStringLiteral("Folder"),
                        QStringLiteral("Letters"),   QStringLiteral("Numbers"),  QStringLiteral("Text"),
                        QStringLiteral("Custom")};
    ReqCombo->addItems(requirements);
    RegExCombo = new QComboBox(ReqPanel);
    RegExCombo->setEditable(true);
    RegExCombo->addItems({QStringLiteral("^([1-9]|[1-9][0-9])$"), QStringLiteral("[0-9A-F]+"),
                          QStringLiteral("[a-zA-Z]{6}[0-9a-zA-Z]{2}([0-9a-zA-Z]{3})?")});
    RegExCombo->setCurrentIndex(-1);
    RegExCombo->hide();
    ReqCheck = new QCheckBox(Tr(3702, "Required"), ReqPanel);
    req->addWidget(new QLabel(Tr(1701, "Required:"), ReqPanel));
    req->addWidget(ReqCombo);
    req->addWidget(RegExCombo, 1);
    req->addWidget(ReqCheck);
    connect(ReqCombo, &QComboBox::currentIndexChanged, this, [this](int I) {
        RegExCombo->setVisible(I == 9);
        if (I == 9)
            RegExCombo->setFocus();
    });
    // Without custom values the user can just pick from the entries, so the requirement is
    // disabled. Kinds that do not show EditCheck keep it enabled.
    connect(EditCheck, &QCheckBox::toggled, this, [this](bool On) { ReqCombo->setEnabled(On || EditCheck->isHidden()); });
    main->addWidget(ReqPanel);

    RowBasePanel = new QWidget(this);
    auto *rowBase = new QVBoxLayout(RowBasePanel);
    rowBase->setContentsMargins(0, 0, 0, 0);
    // Column captions over the table rows and over the entries, as wide as
    // the value fields below them.
    const auto captionRow = [](QWidget *Parent, QList<QLabel *> &Labels, QWidget *&ButtonSpace) {
        auto *row = new QWidget(Parent);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(6, 0, 6, 0);
        for (int i = 0; i < 3; ++i) {
            auto *label = new QLabel(row);
            label->setObjectName(QStringLiteral("MainParamLbl%1").arg(i + 1));
            l->addWidget(label, 1);
            Labels << label;
        }
        ButtonSpace = new QWidget(row);
        ButtonSpace->setFixedWidth(56);
        l->addWidget(ButtonSpace);
        return row;
    };
    // This spacer is not kept because table rows are built with their buttons in each case; the
    // one over the entries is hidden for kinds without buttons.
    QWidget *rowSpace = nullptr;
    rowBase->addWidget(captionRow(RowBasePanel, RowLbls, rowSpace));
    RowBasePanel->setObjectName(QStringLiteral("RowBasePanel"));
    RowLbls[0]->setText(Tr(3596, "Rows:"));
    RowLbls[1]->setText(Tr(3658, "Values:"));
    RowLbls[2]->setText(Tr(3657, "Values unchecked:"));
    RowScrollBox = new TRowsScrollBox(RowBasePanel);
    RowScrollBox->setObjectName(QStringLiteral("RowScrollBox"));
    RowPanel = new QWidget;
    RowLayout = new QVBoxLayout(RowPanel);
    RowLayout->setContentsMargins(ScaleFor96(6, this), 0, 0, 0);
    RowLayout->setSpacing(0);
    // The stretch stays last in the layout and pushes the rows to the top. AddParamSection inserts
    // in front of it.
    RowLayout->addStretch(1);
    RowScrollBox->setWidget(RowPanel);
    rowBase->addWidget(RowScrollBox, 1);
    ParamBasePanel = new QWidget(this);
    auto *paramBase = new QVBoxLayout(ParamBasePanel);
    paramBase->setContentsMargins(0, 0, 0, 0);
    paramBase->addWidget(captionRow(ParamBasePanel, ParamLbls, ParamBtnSpace));
    ParamScrollBox = new TRowsScrollBox(ParamBasePanel);
    ParamScrollBox->setObjectName(QStringLiteral("ParamScrollBox"));
    ParamPanel = new QWidget;
    ParamLayout = new QVBoxLayout(ParamPanel);
    ParamLayout->setContentsMargins(ScaleFor96(6, this), 0, 0, 0);
    ParamLayout->setSpacing(0);
    ParamLayout->addStretch(1);
    ParamScrollBox->setWidget(ParamPanel);
    paramBase->addWidget(ParamScrollBox, 1);
    // Table rows above, entries below; each part keeps at least 70 pixels.
    auto *splitter = new TRowColSplitter(this);
    RowColSplitter = splitter;
    RowColSplitter->setObjectName(QStringLiteral("RowColSplitter"));
    RowColSplitter->setChildrenCollapsible(false);
    RowColSplitter->addWidget(RowBasePanel);
    RowColSplitter->addWidget(ParamBasePanel);
    splitter->OnHandleDblClick = [this] { RowColSplitterDblClick(); };
    RowBasePanel->setMinimumHeight(ScaleFor96(70, this));
    ParamBasePanel->setMinimumHeight(ScaleFor96(70, this));
    // Entries with several rows take the height the host adds.
    RowColSplitter->setStretchFactor(0, 0);
    RowColSplitter->setStretchFactor(1, 1);
    main->addWidget(RowColSplitter, 1);

    SepPanel = new QWidget(this);
    auto *sep = new QFormLayout(SepPanel);
    DelimEdit = SingleLineMacroEditor(SepPanel, "DelimEdit");
    LastDelimEdit = SingleLineMacroEditor(SepPanel, "LastDelimEdit");
    RowDelimEdit = SingleLineMacroEditor(SepPanel, "RowDelimEdit");
    SortCheck = new QCheckBox(Tr(3659, "Sort"), SepPanel);
    sep->addRow(Tr(1316, "Delimiter:"), DelimEdit);
    sep->addRow(Tr(1317, "Last delimiter:"), LastDelimEdit);
    sep->addRow(Tr(3591, "Row delimiter:"), RowDelimEdit);
    sep->addRow(SortCheck);
    main->addWidget(SepPanel);
    // Comes last because it touches nearly every widget made above and builds the rows of the
    // first kind.
    Clear();
}

TMacroDlgSuperForm::~TMacroDlgSuperForm()
{
    // An open kind menu gives the lent sample back before the frame goes.
    if (fTypePopup && fTypePopup->IsVisible())
        fTypePopup->HideMenu(hrProgram);
}

// Text numbers run from 3610 for kinds 0 to 8 and are 3616 plus the kind for tables: kind 4 uses
// 3614, kind 9 uses 3625. A table name is then put into the "%s" of text 3595, such as "Table of
// Check boxes" for kind 11.
QString TMacroDlgSuperForm::KindCaption(TFormCtrlType K) const
{
    const int k = std::clamp(K, 0, 12);
    const QString name = Tr((k < 9 ? 3610 : 3616) + k, kKindNames[size_t(k)]);
    if (k < 9)
        return name;
    QString table = Tr(3595, "Table of %s");
    return table.replace(QLatin1String("%s"), name);
}

void TMacroDlgSuperForm::Clear()
{
    TextEdit->clear();
    MacroEditorDef->SetText(QString());
    DelimEdit->SetText(QString());
    LastDelimEdit->SetText(QString());
    RowDelimEdit->SetText(QString());
    RegExCombo->setEditText(QString());
    for (QCheckBox *c : {VisGroupCheck, HorizCheck, EditCheck, SortCheck, DefCheck, DefLastCheck, ReqCheck})
        c->setChecked(false);
    VisGroupEdit->setEditText(QString());
    ReqCombo->setCurrentIndex(0);
    LastParamsGrid.clear();
    LastRowsGrid.clear();
    // Marks the rows on screen as not worth saving. Otherwise SetCurFormType would store their old
    // values in the grids just emptied.
    fCurFormType = -1;
    SetCurFormType(0);
    // Custom values are allowed unless "-readonly" says otherwise, so this box starts ticked
    // although the loop above cleared it.
    EditCheck->setChecked(true);
    ReqCombo->setEnabled(true);
}

// Deletes the rows at once, so it must not run from a signal of one of those rows. RemoveSection
// handles that case with a delayed deletion.
void TMacroDlgSuperForm::ClearSections(QList<TParamSection *> &List)
{
    qDeleteAll(List);
    List.clear();
}

void TMacroDlgSuperForm::SaveSectionGrids()
{
    if (fCurFormType < 0)
        return;
    for (int k = 0; k < Sections.size(); ++k) {
        if (k >= LastParamsGrid.size())
            LastParamsGrid << QStringList{QString(), QString(), QString()};
        const QStringList data = Sections[k]->SectionData();
        // Only the columns this kind shows; the others keep their values.
        for (int c = 0; c < data.size(); ++c)
            LastParamsGrid[k][c] = data[c];
    }
    // Kinds with several entries drop grid rows whose widgets were removed. A single-value kind
    // leaves the further rows in the grid, so passing through it from a combo box with three
    // entries does not lose the second and third.
    if (ParamMultiItem)
        while (LastParamsGrid.size() > Sections.size())
            LastParamsGrid.removeLast();
    // Table rows have all three columns, so the stored row is replaced as a whole.
    if (ParamTable)
        for (int k = 0; k < RowSections.size(); ++k) {
            if (k >= LastRowsGrid.size())
                LastRowsGrid << QStringList{QString(), QString(), QString()};
            LastRowsGrid[k] = AtLeastThree(RowSections[k]->SectionData());
        }
}

// Saving comes first, because SaveSectionGrids reads the ParamMultiItem and ParamTable flags of
// the kind being left, and UpdateTypeLayout overwrites them. Values outside 0 to 12 are clamped.
void TMacroDlgSuperForm::SetCurFormType(TFormCtrlType Value)
{
    SaveSectionGrids();
    fCurFormType = std::clamp(Value, 0, 12);
    FormTypeBtn->setText(KindCaption(fCurFormType));
    UpdateTypeLayout();
}

// Sets the flags, then the visible parts, and then rebuilds the rows, which depend on the flags.
// GetParameters checks whether several of these widgets are hidden, so a change of visibility here
// also changes which options are written.
void TMacroDlgSuperForm::UpdateTypeLayout()
{
    const TKindInfo &k = Kind(fCurFormType);
    ParamValCount = k.ValCount;
    ParamMultiLine = k.MultiLine;
    ParamMultiItem = k.MultiItem;
    ParamConcat = k.Concat;
    ParamTable = k.Table;
    const int t = fCurFormType;
    DefPanel->setVisible(t >= 2 && t <= 6);
    MacroEditorDef->setVisible(t >= 4 && t <= 6);
    DefCheck->setVisible(t == 2 || t == 3);
    DefLastCheck->setVisible(t >= 2 && t <= 6);
    HorizCheck->setVisible(t == 6 || t == 7);
    ReqPanel->setVisible(t == 0 || t == 1 || t == 2 || t == 4 || t == 5 || t == 6);
    ReqCombo->setVisible(t != 2);
    ReqCheck->setVisible(t == 2);
    EditCheck->setVisible(t == 4);
    DelimEdit->setVisible(ParamConcat);
    LastDelimEdit->setVisible(ParamConcat);
    RowDelimEdit->setVisible(ParamTable);
    RowBasePanel->setVisible(ParamTable);
    SortCheck->setVisible(ParamConcat && !ParamTable);
    SepPanel->setVisible(ParamConcat || ParamTable);
    // The captions of the value columns of this kind.
    struct TCaption {
        int Id;
        const char *Text;
    };
    static const TCaption kDefault{1705, "Default"}, kChecked{1741, "Checked value:"},
        kUnchecked{1742, "Unchecked value:"}, kItems{1751, "Items:"}, kValues{1752, "Values:"},
        kColumns{3600, "Columns:"}, kFields{3592, "Fields:"};
    QList<TCaption> captions;
    switch (t) {
    case 0: case 1: captions = {kDefault}; break;
    case 2: case 3: captions = {kChecked, kUnchecked}; break;
    case 4: case 6: captions = {kItems, kValues}; break;
    case 5: case 7: captions = {kItems, kChecked, kUnchecked}; break;
    case 8: captions = {kFields}; break;
    case 9: case 10: captions = {kColumns, kDefault}; break;
    default: captions = {kColumns, kChecked, kUnchecked}; break;
    }
    // A kind can have fewer captions than the three labels; the surplus labels are hidden so that
    // the rest line up with the value columns.
    for (int i = 0; i < ParamLbls.size(); ++i) {
        ParamLbls[i]->setVisible(i < captions.size());
        if (i < captions.size())
            ParamLbls[i]->setText(Tr(captions[i].Id, captions[i].Text));
    }
    ParamBtnSpace->setVisible(ParamMultiItem);
    RebuildSections();
    // Each part as high as its rows, until the user moves the splitter.
    RowColSplitter->setSizes({ParamTable ? RowBasePanel->sizeHint().height() : 0,
                              ParamBasePanel->sizeHint().height()});
    ReportSize();
}

// The row boxes and the parts around them learn of new rows only later;
// they are asked again now, from the rows up.
void TMacroDlgSuperForm::RefreshRowHeights()
{
    for (QWidget *w : {static_cast<QWidget *>(RowScrollBox), static_cast<QWidget *>(ParamScrollBox), RowBasePanel,
                       ParamBasePanel, static_cast<QWidget *>(RowColSplitter)})
        w->updateGeometry();
}

// Without a callback there is no host to tell and nothing is done. The layout is activated first,
// since the size hints would otherwise still describe the previous rows.
void TMacroDlgSuperForm::ReportSize()
{
    if (!SizeCallback)
        return;
    RefreshRowHeights();
    if (QLayout *l = layout())
        l->activate();
    // At 96 dpi, a wish of 1200 on a screen with 1000 usable pixels becomes 840, unless the
    // frame's own minimum is higher.
    int wanted = std::max(sizeHint().height(), minimumSizeHint().height());
    // Beyond the screen the rows scroll instead; the host adds its own parts.
    if (const QScreen *screen = this->screen())
        wanted = std::min(wanted, std::max(minimumSizeHint().height(),
                                           screen->availableGeometry().height() - ScaleFor96(160, this)));
    SizeCallback(wanted);
}

// NewHeight is raised to the frame's minimum if it was below it, and the result tells the host
// that its wish was changed. The row heights are refreshed first, so the minimum fits the current
// rows.
bool TMacroDlgSuperForm::ResizeUI(int &NewWidth, int &NewHeight)
{
    RefreshRowHeights();
    if (QLayout *l = layout())
        l->activate();
    const int need = minimumSizeHint().height();
    const bool raised = NewHeight < need;
    if (raised)
        NewHeight = need;
    resize(NewWidth, NewHeight);
    return raised;
}

QWidget *TMacroDlgSuperForm::GetAdditionalBottomLeftControl()
{
    auto *preview = new QPushButton(Tr(3601, "Preview"));
    preview->setObjectName(QStringLiteral("PreviewBtn"));
    connect(preview, &QPushButton::clicked, this, &TMacroDlgSuperForm::PreviewBtnClick);
    // The host owns the button; it goes with the frame.
    connect(this, &QObject::destroyed, preview, &QObject::deleteLater);
    return preview;
}

void TMacroDlgSuperForm::ProcKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // The keypad flag is removed so that Ctrl with the keypad's Enter counts as well. Further
    // modifiers make the shortcut fail.
    const Qt::KeyboardModifiers mods = Shift & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier || (Key != Qt::Key_N && Key != Qt::Key_Return && Key != Qt::Key_Enter))
        return;
    QWidget *focus = window()->focusWidget();
    if (!focus || fRowAddPending)
        return;
    // Looks for the row that contains the focus, entries first and then table rows. A row without
    // an add button belongs to a single-value kind and is not extended.
    for (bool table : {false, true})
        for (TParamSection *s : table ? RowSections : Sections)
            if (s->isAncestorOf(focus) && s->AddBtn) {
                // The host hands a key to the frame once per widget it passes;
                // the row is added once, after the key.
                fRowAddPending = true;
                // The row may be deleted before the timer fires; the pointer is then null and no
                // row is added, while the pending flag has already been reset.
                QPointer<TParamSection> row(s);
                QTimer::singleShot(0, this, [this, row, table] {
                    fRowAddPending = false;
                    if (row)
                        AddParamSection(row, false, table)->ValCols.first()->setFocus();
                });
                return;
            }
}

void TMacroDlgSuperForm::ProcMouseActivate(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &)
{
    if (fTypePopup && fTypePopup->IsVisible())
        fTypePopup->HideMenu(hrProgram);
}

// The menu object is made once and kept, but its entries are rebuilt on each call. An open menu is
// closed before its entries are cleared.
void TMacroDlgSuperForm::BuildTypeMenu()
{
    if (!fTypePopup) {
        const auto &create = Services().createPopupMenu;
        fTypePopup = create ? create() : std::make_unique<TExPopupMenu>();
        fTypePopup->QuickSearchCount = 0;
        fTypePopup->ItemHints = true;
        fTypePopup->HintLength = 255;
    }
    TExPopupMenu &menu = *fTypePopup;
    if (menu.IsVisible())
        menu.HideMenu(hrProgram);
    menu.BeginUpdate();
    menu.Items().Clear();
    // Two units narrower than the button, because FormTypeBtnClick opens the menu one unit inside
    // the button's edge.
    const int width = std::max(0, FormTypeBtn->width() - ScaleFor96(2, this));
    menu.MinPopupWidth = width;
    menu.SetMaxPopupWidth(std::max(width, menu.MinPopupWidth));
    // A negative Kind makes a plain heading for a submenu, without click or sample. Otherwise the
    // kind is captured by value, so the handlers stay valid after this method ends.
    const auto add = [this](TExMenuItem &Level, int Kind, const QString &Caption) {
        TExMenuItemParams p;
        p.caption = QString(Caption).replace(u'&', QStringLiteral("&&"));
        TExCustomMenuItem *entry = Level.InsertLast(CreateExMenuItem(p));
        if (Kind < 0)
            return entry;
        entry->OnClick = [this, Kind](TExCustomMenuItem *) {
            SetCurFormType(Kind);
            DoParamsChange();
        };
        entry->OnItemHint = [this, Kind](TExCustomMenuItem *, TMenuHint &Hint) { TypeMenuItemHint(Kind, Hint); };
        return entry;
    };
    // Kinds 3 and 8 are not offered here, yet SetParameters still accepts them from an existing
    // text.
    for (int k : {0, 1, 2, 4, 5, 6, 7})
        add(menu.Items(), k, Tr(3610 + k, kKindNames[size_t(k)]));
    // The table kinds go into a submenu, which exists just if the created item is of the type that
    // can hold children.
    if (auto *tables = dynamic_cast<TExMenuItem *>(add(menu.Items(), -1, Tr(3619, "Table"))))
        for (int k = 9; k <= 12; ++k)
            add(*tables, k, Tr(3616 + k, kKindNames[size_t(k)]));
    menu.EndUpdate(false);
}

void TMacroDlgSuperForm::FormTypeBtnClick()
{
    if (!fTypePopup)
        BuildTypeMenu();
    const int inside = ScaleFor96(1, this);
    const QPoint at = FormTypeBtn->mapToGlobal(QPoint(inside, FormTypeBtn->height() - inside));
    fTypePopup->Popup(at.x(), at.y(), 0, quintptr(window()->winId()));
}

// Builds a small parameter text for the kind, lets the form render it and hands the form's root
// control to the hint. Kind 10, for example, is written as type 1 with column items and
// "-rowlabels", which makes it a table.
void TMacroDlgSuperForm::TypeMenuItemHint(TFormCtrlType Kind, TMenuHint &Hint)
{
    const int k = std::clamp(Kind, 0, 12);
    const int written = k < 9 ? k : k - 9;
    const QString label = Tr(3660, "Label");
    QString sample;
    switch (k) {
    case 0: case 1:
        sample = QStringLiteral("-type %1 -text %2 -def %3").arg(written).arg(label, Tr(3661, "Default text"));
        break;
    case 2: case 3: sample = QStringLiteral("-type %1 -text %2").arg(written).arg(label); break;
    case 4:
        // The number is filled in first and the texts together in one step, so a percent sign
        // inside a translated text is not taken for a placeholder.
        sample = QStringLiteral("-type %1 -text %2 -items %3 -def %4")
                     .arg(written)
                     .arg(label, Tr(3663, "First|Second|Third"), Tr(3662, "First"));
        break;
    case 5: case 6: case 7:
        sample = QStringLiteral("-type %1 -text %2 -items %3").arg(written).arg(label, Tr(3663, "First|Second|Third"));
        break;
    case 8: sample = QStringLiteral("-type %1 -text %2 -items {#formeditbox}").arg(written).arg(label); break;
    default:
        sample = QStringLiteral("-type %1 -text %2 -items %3 -rowlabels %4")
                     .arg(written)
                     .arg(label, Tr(3664, "Column 1|Column 2"), Tr(3665, "Row 1|Row 2"));
        break;
    }
    // An earlier hint may still hold the root control, so it is taken back before the form is
    // emptied and filled again.
    Formular->RestoreRootParent();
    Formular->Clear(true);
    Formular->SetShowSimplePreview(false);
    const int width = ScaleFor96(k >= 9 ? 380 : 240, this);
    Formular->resize(width, Formular->height());
    Formular->AddControl(254, sample, QString());
    TFormScrollBox *root = Formular->RootControl();
    root->resize(width, root->ContentBottom() + ScaleFor96(12, this));
    root->setAutoFillBackground(true);
    // The root and its content widget both get the tooltip colour, since the content covers the
    // root's own background.
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
    root->setPalette(pal);
    if (QWidget *content = root->widget())
        content->setPalette(pal);
    Hint.Format = hfCtrl;
    Hint.HintCtrl = root;
    Hint.Title = Tr(3666, "Sample");
}

// Gives the entries just the height they need, four rows for kinds with several entries, and the
// table rows the rest. With rows of 33, a caption of 16 and 96 dpi that is 132 + 16 + 14 = 162; of
// 400 pixels, 238 remain for the table rows.
void TMacroDlgSuperForm::RowColSplitterDblClick()
{
    if (Sections.isEmpty() || RowBasePanel->isHidden())
        return;
    const int row = Sections.first()->sizeHint().height();
    const int caption = ParamLbls.first()->sizeHint().height();
    const int entries = row * (ParamMultiItem ? 4 : 1) + caption + ScaleFor96(14, this);
    const int total = RowColSplitter->height() - RowColSplitter->handleWidth();
    RowColSplitter->setSizes({std::max(0, total - entries), entries});
}

// Registers a factory under the frame's name, so it must run before that frame is requested. Each
// call of the factory makes a new frame without a parent.
void InstallFormDesigner()
{
    MacroFrameSlot(QStringLiteral("TMacroDlgSuperForm")) = [] { return new TMacroDlgSuperForm; };
}

void TMacroDlgSuperForm::RebuildSections()
{
    ClearSections(Sections);
    ClearSections(RowSections);
    if (!ParamTable) {
        // Kinds with a single value take the first grid row and leave the others stored.
        for (int k = 0; k < LastParamsGrid.size() && (ParamMultiItem || k == 0); ++k)
            AddParamSection(nullptr, false, false)->SetSectionData(LastParamsGrid[k]);
        // At least one row is kept on screen, so there is a place to type even with empty grids.
        if (Sections.isEmpty())
            AddParamSection(nullptr, false, false);
        return;
    }
    if (!LastRowsGrid.isEmpty()) {
        for (const QStringList &r : LastRowsGrid)
            AddParamSection(nullptr, false, true)->SetSectionData(r);
        for (const QStringList &p : LastParamsGrid)
            AddParamSection(nullptr, false, false)->SetSectionData(p);
    } else {
        // Turns a plain list into a table when no row data exists: the old items become row labels
        // and the columns are numbered. "Red" with value "r" and "Blue" with "b" give the rows Red
        // and Blue and the column entries 1 with "r" and 2 with "b".
        for (int k = 0; k < LastParamsGrid.size(); ++k) {
            const QStringList &e = LastParamsGrid[k];
            AddParamSection(nullptr, false, true)->SetSectionData({Part(e, 0)});
            AddParamSection(nullptr, false, false)->SetSectionData({QString::number(k + 1), Part(e, 1), Part(e, 2)});
        }
        if (RowSections.isEmpty())
            AddParamSection(nullptr, false, true);
    }
    if (Sections.isEmpty())
        AddParamSection(nullptr, false, false);
}

// A null or unknown After appends the row. For a row at position 1, Before inserts at 1 and
// otherwise at 2. The list position is also used in the layout, which keeps the closing stretch
// below the rows.
TParamSection *TMacroDlgSuperForm::AddParamSection(TParamSection *After, bool Before, bool TableRow)
{
    QList<TParamSection *> &list = TableRow ? RowSections : Sections;
    QVBoxLayout *layout = TableRow ? RowLayout : ParamLayout;
    // Table rows have three single-line columns for label, value and unchecked value, whatever the
    // kind; entries follow the kind's flags.
    auto *s = TableRow ? new TParamSection(RowPanel, 3, false, true)
                       : new TParamSection(ParamPanel, ParamValCount, ParamMultiLine, ParamMultiItem);
    int at = list.indexOf(After);
    at = at < 0 ? int(list.size()) : (Before ? at : at + 1);
    list.insert(at, s);
    layout->insertWidget(at, s);
    s->show();
    s->OnAddBtnClick = [this, TableRow](TParamSection *Row, bool Before) {
        AddParamSection(Row, Before, TableRow)->ValCols.first()->setFocus();
    };
    s->OnDelBtnClick = [this, TableRow](TParamSection *Row) { RemoveSection(Row, TableRow); };
    s->OnChange = [this, s] {
        DoParamsChange();
    };
    return s;
}

void TMacroDlgSuperForm::RemoveSection(TParamSection *Section, bool TableRow)
{
    QList<TParamSection *> &list = TableRow ? RowSections : Sections;
    // The last row is emptied instead of removed, so the user keeps a row with an add button.
    if (list.size() <= 1) {
        Section->Clear();
        return;
    }
    list.removeAll(Section);
    // The call comes from a button inside this row, so deleting it at once would destroy the
    // sender during its own signal. Hiding frees its space until the deletion takes place.
    Section->deleteLater();
    Section->hide();
}

// Writes the options in a fixed order that SetParameters relies on when "-items" and "-def" both
// occur. It also has a side effect: the visibility group written is remembered as a suggestion for
// the next field.
QString TMacroDlgSuperForm::GetParameters()
{
    QStringList out;
    const int t = fCurFormType;
    const QString label = TextEdit->text();
    if (!label.isEmpty())
        out << QStringLiteral("-text ") + label.left(256);
    // A table has no type number of its own: kind 11 is written as 2, and the row options below
    // tell the reader that it is a table.
    out << QStringLiteral("-type %1").arg(t < 9 ? t : t - 9);
    QStringList lists[3];
    // Wholly empty rows are left out, but a kept row adds to each of its columns, even an empty
    // text. That keeps the lists aligned: S with "s", an empty row and M without a value give
    // items "S|M" and values "s|".
    for (const TParamSection *s : Sections)
        if (!s->Empty()) {
            const QStringList d = s->SectionData();
            for (int c = 0; c < d.size() && c < 3; ++c)
                lists[c] << d[c];
        }
    if (t >= 4) {
        const char *names[] = {"-items ", "-vals ", "-uncheckedvals "};
        for (int c = 0; c < 3; ++c) {
            const QString joined = lists[c].join(u'|');
            if (!joined.isEmpty())
                out << QLatin1String(names[c]) + joined;
        }
    } else if (t <= 1) {
        out << QStringLiteral("-def ") + (Sections.isEmpty() ? QString() : Sections.first()->SectionData().value(0));
    } else {
        // Both values are written even when empty, so the bar still separates checked from
        // unchecked.
        const QStringList d = Sections.isEmpty() ? QStringList() : Sections.first()->SectionData();
        out << QStringLiteral("-vals ") + Part(d, 0) + u'|' + Part(d, 1);
    }
    if (ParamTable) {
        QStringList rows[3];
        for (const TParamSection *s : RowSections)
            if (!s->Empty()) {
                const QStringList d = s->SectionData();
                for (int c = 0; c < 3; ++c)
                    rows[c] << Part(d, c);
            }
        const QString labels = rows[0].join(u'|'), vals = rows[1].join(u'|'), empty = rows[2].join(u'|');
        if (!labels.isEmpty())
            out << QStringLiteral("-rowlabels ") + labels;
        if (!vals.isEmpty())
            out << QStringLiteral("-rowvals ") + vals;
        if (!empty.isEmpty())
            out << QStringLiteral("-rowemptyvals ") + empty;
        // A bare "-rowlabels" keeps the field a table when no row is filled in; without a row
        // option it would be read back as the plain kind.
        if (labels.isEmpty() && vals.isEmpty())
            out << QStringLiteral("-rowlabels");
        out << QStringLiteral("-rowenum ") + RowDelimEdit->Text();
    }
    if (ParamConcat)
        out << QStringLiteral("-enum ") + DelimEdit->Text() + QStringLiteral(" -lastenum ") + LastDelimEdit->Text();
    // A tick left over from another kind is ignored while its box is hidden.
    if (!SortCheck->isHidden() && SortCheck->isChecked())
        out << QStringLiteral("-sortoutput");
    if (t >= 4 && t <= 6 && !MacroEditorDef->Text().isEmpty())
        out << QStringLiteral("-def ") + MacroEditorDef->Text();
    if ((t == 2 || t == 3) && DefCheck->isChecked())
        out << QStringLiteral("-def True");
    if (!DefLastCheck->isHidden() && DefLastCheck->isChecked())
        out << QStringLiteral("-lastdef");
    if (!HorizCheck->isHidden() && HorizCheck->isChecked())
        out << QStringLiteral("-horizontal");
    // A requirement disabled because custom values are not allowed is left out as well.
    if (!ReqPanel->isHidden() && ReqCombo->isEnabled()) {
        if (t == 2) {
            if (ReqCheck->isChecked())
                out << QStringLiteral("-required");
        } else {
            const int r = ReqCombo->currentIndex();
            if (r == 1)
                out << QStringLiteral("-required");
            else if (r >= 2 && r <= 8)
                out << QStringLiteral("-required ") + kTypeNames[size_t(r - 2)];
            else if (r == 9)
                out << QStringLiteral("-required ") + EscapeStrayBraces(RegExCombo->currentText());
        }
    }
    if (!EditCheck->isHidden() && !EditCheck->isChecked())
        out << QStringLiteral("-readonly");
    if (!VisPanel->isHidden() && VisGroupCheck->isChecked() && !VisGroupEdit->currentText().isEmpty()) {
        out << QStringLiteral("-visgroup ") + VisGroupEdit->currentText();
        MacroState().LastVisGroup = VisGroupEdit->currentText();
    }
    return out.join(u' ');
}

// Resets the frame and sets defaults, then lets the options found overwrite them, then fills the
// grids and switches the kind. A separator the text does not mention therefore keeps the default
// set here.
void TMacroDlgSuperForm::SetParameters(const QString &Value)
{
    Clear();
    BuildTypeMenu();
    VisGroupEdit->clear();
    QStringList names = MacroState().FormFieldNames;
    VisGroupCheck->setChecked(false);
    ReqCombo->setCurrentIndex(0);
    DelimEdit->SetText(QStringLiteral(", "));
    LastDelimEdit->SetText(Tr(3597, " and "));
    RowDelimEdit->SetText(QStringLiteral("{#asc 13 -variablename %1}").arg(Tr(3598, "NewLine")));
    QStringList first, second, third, rowLabels, rowVals, rowEmpty;
    bool table = false, readonly = false;
    int kind = 0;
    QString group;
    QString text = Value;
    // The text is read from its end, so what follows an option name is its value, and both are
    // then cut off. For "-type 4 -text Size" the first hit is "-text" with "Size"; "-type 4"
    // remains and is read next.
    int p = int(text.size()) + 1;
    while (PrevTopLevelPos(text, p)) {
        // An option name counts at the start or after a blank only.
        if (p > 1 && text[p - 2] != u' ')
            continue;
        const QString rest = text.mid(p - 1);
        int option = -1;
        // A name must be followed by a blank or the end of the text, so "-default" is not taken
        // for "-def".
        for (int o = 0; o < int(kOptions.size()) && option < 0; ++o)
            if (rest.startsWith(kOptions[size_t(o)], Qt::CaseInsensitive) &&
                (rest.size() == kOptions[size_t(o)].size() || rest[kOptions[size_t(o)].size()] == u' '))
                option = o;
        if (option < 0)
            continue;
        const QString v = rest.mid(kOptions[size_t(option)].size() + 1);
        // Cuts the option and the single blank before it. Further blanks belong to the previous
        // value, so a delimiter of comma and blank keeps its blank.
        text.truncate(std::max(0, p - 2));
        switch (option) {
        case 0: TextEdit->setText(v); break;
        // "-items" is written before "-def" and is thus read after it, so it replaces the
        // one-entry list that "-def" put into first.
        case 2: first = SplitTopLevel(v, u'|', true); break;
        case 3: second = SplitTopLevel(v, u'|', true); break;
        case 4: DelimEdit->SetText(v); break;
        case 5: LastDelimEdit->SetText(v); break;
        case 6: third = SplitTopLevel(v, u'|', true); break;
        case 7: rowLabels = SplitTopLevel(v, u'|', true); table = true; break;
        case 8: rowVals = SplitTopLevel(v, u'|', true); table = true; break;
        case 9: rowEmpty = SplitTopLevel(v, u'|', true); table = true; break;
        case 10: {
            bool ok = false;
            kind = v.trimmed().toInt(&ok);
            if (!ok)
                kind = 0;
            break;
        }
        case 11: RowDelimEdit->SetText(v); break;
        // The kind may not be known yet, so the default is stored in three places: as the text of
        // an edit field, as the tick of a check box and as the default of a list.
        case 12:
            first = QStringList{v};
            DefCheck->setChecked(v.compare(u"true", Qt::CaseInsensitive) == 0);
            MacroEditorDef->SetText(v);
            break;
        case 13: {
            const QString r = v.trimmed().toLower();
            int index = -1;
            for (int i = 0; i < int(kTypeNames.size()); ++i)
                if (r == kTypeNames[size_t(i)])
                    index = i;
            // A bare option means that anything will do. The combo and the check box are both set,
            // because the type option usually comes up later in this backward read.
            if (r.isEmpty()) {
                ReqCombo->setCurrentIndex(1);
                ReqCheck->setChecked(true);
            } else if (index >= 0) {
                ReqCombo->setCurrentIndex(index + 2);
            } else {
                ReqCombo->setCurrentIndex(9);
                QString expr = v.trimmed();
                UnescapeMacroText(expr, false);
                RegExCombo->setEditText(expr);
            }
            break;
        }
        case 14: readonly = true; break;
        case 15:
            group = v;
            VisGroupCheck->setChecked(true);
            break;
        case 16: DefLastCheck->setChecked(true); break;
        case 17: HorizCheck->setChecked(true); break;
        case 18: SortCheck->setChecked(true); break;
        default: break; // the hint is not kept
        }
    }
    if (table) {
        if (rowLabels.isEmpty())
            rowLabels << QString();
        if (first.isEmpty())
            first << QString();
        // The type written for a table is its plain form, so 2 becomes kind 11. Types above 3 have
        // no table form and end up as kind 12.
        kind = std::clamp(kind, 0, 3) + 9;
    }
    kind = std::clamp(kind, 0, 12);
    LastParamsGrid.clear();
    LastRowsGrid.clear();
    // For these two kinds the value list is one row: "yes|no" gives checked "yes" and unchecked
    // "no". For the others each position is a row, so items "S|M" with values "s|m" give the rows
    // S, s and M, m.
    if (kind == 2 || kind == 3) {
        LastParamsGrid << QStringList{Part(second, 0), Part(second, 1), QString()};
    } else {
        // The longer of the two lists sets the number of rows, and missing parts become empty.
        const int n = int(std::max(first.size(), second.size()));
        for (int k = 0; k < n; ++k)
            LastParamsGrid << QStringList{Part(first, k), Part(second, k), Part(third, k)};
    }
    if (table) {
        const int m = int(std::max(rowLabels.size(), rowVals.size()));
        for (int k = 0; k < m; ++k)
            LastRowsGrid << QStringList{Part(rowLabels, k), Part(rowVals, k), Part(rowEmpty, k)};
    }
    // A field cannot depend on itself.
    if (kind <= 3)
        names.removeAll(TextEdit->text());
    // These kinds use their entries as group names, so each entry is taken off the list of groups
    // offered.
    if (kind == 4 || kind == 6)
        for (const QString &f : first)
            names.removeAll(f);
    VisGroupEdit->addItems(names);
    if (!group.isEmpty())
        VisGroupEdit->setEditText(group);
    else if (names.contains(MacroState().LastVisGroup)) {
        VisGroupEdit->setEditText(MacroState().LastVisGroup);
        // Setting the text has just ticked the box. The last used group is a suggestion here, so
        // the tick is taken back and the group is not written unless the user wants it.
        VisGroupCheck->setChecked(false);
    } else
        VisGroupEdit->setEditText(QString());
    VisPanel->setVisible(!names.isEmpty() || !group.isEmpty());
    EditCheck->setChecked(!readonly);
    // The grids now hold the new values while the rows on screen are still those made by Clear.
    // With -1 they are not saved over the new ones.
    fCurFormType = -1;
    ParamTable = false;
    SetCurFormType(kind);
    VisGroupEdit->setEnabled(VisGroupCheck->isChecked() || VisGroupEdit->currentText().isEmpty());
    // Has to follow SetCurFormType, which decides whether EditCheck is hidden for this kind.
    ReqCombo->setEnabled(EditCheck->isHidden() || EditCheck->isChecked());
    DoParamsChange();
}

// Takes the label, or the kind's caption when there is none. Names longer than 31 characters are
// cut to 31 plus an ellipsis.
QString TMacroDlgSuperForm::GetAutoVarName()
{
    QString s = TextEdit->text().isEmpty() ? FormTypeBtn->text() : TextEdit->text();
    if (s.size() > 31)
        s = s.left(31) + QStringLiteral("\u2026");
    return s.trimmed();
}

void TMacroDlgSuperForm::PreviewBtnClick()
{
    // The kind menu's sample uses the same form, so its root control is taken back before the form
    // is cleared and filled with the current parameters.
    Formular->RestoreRootParent();
    Formular->Clear(false);
    Formular->CancelBtn->hide();
    Formular->PreviewBtn->hide();
    Formular->SetEmbedParams(GetEmbedCallback ? GetEmbedCallback() : QString());
    Formular->SetShowSimplePreview(true);
    Formular->AddControl(254, GetParameters(), QString());
    Formular->ProcShowForm();
    // Switched off again so that the form's next use does not start in this mode.
    Formular->SetShowSimplePreview(false);
}

} // namespace bvx
