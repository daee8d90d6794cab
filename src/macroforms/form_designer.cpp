#include "macroforms/form_designer.h"

#include "macroforms/form_field_builder.h"
#include "macroforms/form_window.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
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
#include <QStyle>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace bvx
{

namespace
{

// Per kind: value columns, multi-line values, several entries, concatenation, table.
struct TKindInfo {
    int ValCount;
    bool MultiLine, MultiItem, Concat, Table;
};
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

const std::array<QLatin1String, 7> kTypeNames = {QLatin1String("email"),      QLatin1String("url"),
                                                 QLatin1String("filepath"),   QLatin1String("folderpath"),
                                                 QLatin1String("letters"),    QLatin1String("numbers"),
                                                 QLatin1String("text")};

QString Part(const QStringList &L, int I)
{
    return I >= 0 && I < L.size() ? L[I] : QString();
}

QStringList AtLeastThree(QStringList L)
{
    while (L.size() < 3)
        L << QString();
    return L;
}

QString Tr(int Id, const char *Fallback)
{
    const QString s = AppLanguage().TranslateStr(Id);
    return s.isEmpty() ? QString::fromUtf8(Fallback) : s;
}

} // namespace

void MarkSplitRisk(QLineEdit *Edit, bool IsLabel)
{
    const QString t = Edit->text();
    // The form would cut a label at an option word and an entry at a bar.
    const bool split = IsLabel ? ParseFormFieldOptions(0, QStringLiteral("-text ") + t).Text != t.trimmed()
                               : SplitTopLevel(t, u'|', true).size() > 1;
    QAction *mark = Edit->findChild<QAction *>(QStringLiteral("SplitWarning"));
    if (split && !mark) {
        mark = Edit->addAction(Edit->style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
        mark->setObjectName(QStringLiteral("SplitWarning"));
        mark->setToolTip(IsLabel ? Tr(3725, "The form would end this text at the option word in it.")
                                 : Tr(3726, "The form would split this entry at its \"|\"."));
    }
    if (mark)
        mark->setVisible(split);
}

// ---- one row -------------------------------------------------------------

TParamSection::TParamSection(QWidget *AOwner, int ValCount, bool ParamMultiLine, bool ParamMultiItem)
    : QWidget(AOwner)
{
    Q_UNUSED(ParamMultiLine);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 4, 6, 6);
    for (int i = 0; i < ValCount; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("EditValueFrame%1").arg(i));
        connect(e, &QLineEdit::textChanged, e, [e] { MarkSplitRisk(e, false); });
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString &Text) {
            // A new entry's value follows its text until the user sets it apart.
            if (i == 0 && SameValues && ValCols.size() >= 2 && AddBtn)
                ValCols[1]->setText(Text);
            else if (i == 1 && ValCols[1]->text() != ValCols[0]->text())
                SameValues = false;
            if (OnChange)
                OnChange();
        });
        if (i == 0)
            connect(e, &QLineEdit::editingFinished, this, [this] { SameValues = false; });
        l->addWidget(e, 1);
        ValCols << e;
    }
    if (ParamMultiItem) {
        DelBtn = new QToolButton(this);
        DelBtn->setText(QStringLiteral("\u2212"));
        DelBtn->setObjectName(QStringLiteral("DelBtn"));
        AddBtn = new QToolButton(this);
        AddBtn->setText(QStringLiteral("+"));
        AddBtn->setObjectName(QStringLiteral("AddBtn"));
        for (QToolButton *b : {DelBtn, AddBtn})
            b->setFixedSize(25, 25);
        l->addWidget(DelBtn);
        l->addWidget(AddBtn);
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

bool TParamSection::Empty() const
{
    for (const QLineEdit *e : ValCols)
        if (!e->text().isEmpty())
            return false;
    return true;
}

QStringList TParamSection::SectionData() const
{
    QStringList values;
    for (const QLineEdit *e : ValCols)
        values << e->text();
    return values;
}

void TParamSection::SetSectionData(const QStringList &Values)
{
    for (int i = 0; i < ValCols.size(); ++i)
        ValCols[i]->setText(Part(Values, i));
    if (Values.size() >= 2)
        SameValues = Values[0].isEmpty() && Values[1].isEmpty();
    if (OnChange)
        OnChange();
}

void TParamSection::Clear()
{
    for (QLineEdit *e : ValCols)
        e->clear();
    if (OnChange)
        OnChange();
}

// ---- the designer ----------------------------------------------------------

TMacroDlgSuperForm::TMacroDlgSuperForm(QWidget *AOwner) : TMacroBaseFrame(AOwner), Formular(new TFormular(this))
{
    Formular->SetIgnoreVisibility(true);
    Formular->setWindowFlag(Qt::Dialog);
    auto *main = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    FormTypeBtn = new QToolButton(this);
    FormTypeBtn->setObjectName(QStringLiteral("FormTypeBtn"));
    FormTypeBtn->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(FormTypeBtn);
    for (int k : {0, 1, 2, 4, 5, 6, 7}) {
        QAction *a = menu->addAction(KindCaption(k));
        a->setData(k);
    }
    QMenu *tables = menu->addMenu(Tr(3619, "Table"));
    for (int k = 9; k <= 12; ++k)
        tables->addAction(KindCaption(k))->setData(k);
    connect(menu, &QMenu::triggered, this, [this](QAction *A) {
        SetCurFormType(A->data().toInt());
        DoParamsChange();
    });
    FormTypeBtn->setMenu(menu);
    top->addRow(Tr(3594, "Type:"), FormTypeBtn);
    VisPanel = new QWidget(this);
    auto *vis = new QHBoxLayout(VisPanel);
    vis->setContentsMargins(0, 0, 0, 0);
    VisGroupCheck = new QCheckBox(Tr(3607, "Visible only when group active:"), VisPanel);
    VisGroupEdit = new QComboBox(VisPanel);
    VisGroupEdit->setEditable(true);
    vis->addWidget(VisGroupCheck);
    vis->addWidget(VisGroupEdit, 1);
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
    MacroEditorDef = new QLineEdit(DefPanel);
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
    QWidget *rowSpace = nullptr;
    rowBase->addWidget(captionRow(RowBasePanel, RowLbls, rowSpace));
    RowLbls[0]->setText(Tr(3596, "Rows:"));
    RowLbls[1]->setText(Tr(3658, "Values:"));
    RowLbls[2]->setText(Tr(3657, "Values unchecked:"));
    RowPanel = new QWidget(RowBasePanel);
    RowLayout = new QVBoxLayout(RowPanel);
    RowLayout->setContentsMargins(6, 0, 0, 0);
    RowLayout->setSpacing(0);
    rowBase->addWidget(RowPanel);
    main->addWidget(RowBasePanel);
    main->addWidget(captionRow(this, ParamLbls, ParamBtnSpace));
    ParamPanel = new QWidget(this);
    ParamLayout = new QVBoxLayout(ParamPanel);
    ParamLayout->setContentsMargins(6, 0, 0, 0);
    ParamLayout->setSpacing(0);
    main->addWidget(ParamPanel);

    SepPanel = new QWidget(this);
    auto *sep = new QFormLayout(SepPanel);
    DelimEdit = new QLineEdit(SepPanel);
    LastDelimEdit = new QLineEdit(SepPanel);
    RowDelimEdit = new QLineEdit(SepPanel);
    SortCheck = new QCheckBox(Tr(3659, "Sort"), SepPanel);
    sep->addRow(Tr(1316, "Delimiter:"), DelimEdit);
    sep->addRow(Tr(1317, "Last delimiter:"), LastDelimEdit);
    sep->addRow(Tr(3591, "Row delimiter:"), RowDelimEdit);
    sep->addRow(SortCheck);
    main->addWidget(SepPanel);
    main->addStretch(1);
    Clear();
}

TMacroDlgSuperForm::~TMacroDlgSuperForm() = default;

QString TMacroDlgSuperForm::KindCaption(TFormCtrlType K) const
{
    static const char *names[] = {"Single-line edit box", "Multi-line edit box", "Check box", "Radio button",
                                  "Combo box",            "Check-list combo box", "Radio group", "Check group",
                                  "Group",                "Single-line edit boxes", "Multi-line edit boxes",
                                  "Check boxes",          "Radio buttons"};
    const int k = std::clamp(K, 0, 12);
    const QString name = Tr((k < 9 ? 3610 : 3616) + k, names[k]);
    if (k < 9)
        return name;
    QString table = Tr(3595, "Table of %s");
    return table.replace(QLatin1String("%s"), name);
}

void TMacroDlgSuperForm::Clear()
{
    TextEdit->clear();
    MacroEditorDef->clear();
    DelimEdit->clear();
    LastDelimEdit->clear();
    RowDelimEdit->clear();
    RegExCombo->setEditText(QString());
    for (QCheckBox *c : {VisGroupCheck, HorizCheck, EditCheck, SortCheck, DefCheck, DefLastCheck, ReqCheck})
        c->setChecked(false);
    VisGroupEdit->setEditText(QString());
    ReqCombo->setCurrentIndex(0);
    LastParamsGrid.clear();
    LastRowsGrid.clear();
    fCurFormType = -1;
    SetCurFormType(0);
    EditCheck->setChecked(true);
    ReqCombo->setEnabled(true);
}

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
    if (ParamMultiItem)
        while (LastParamsGrid.size() > Sections.size())
            LastParamsGrid.removeLast();
    if (ParamTable)
        for (int k = 0; k < RowSections.size(); ++k) {
            if (k >= LastRowsGrid.size())
                LastRowsGrid << QStringList{QString(), QString(), QString()};
            LastRowsGrid[k] = AtLeastThree(RowSections[k]->SectionData());
        }
}

void TMacroDlgSuperForm::SetCurFormType(TFormCtrlType Value)
{
    SaveSectionGrids();
    fCurFormType = std::clamp(Value, 0, 12);
    FormTypeBtn->setText(KindCaption(fCurFormType));
    UpdateTypeLayout();
}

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
    for (int i = 0; i < ParamLbls.size(); ++i) {
        ParamLbls[i]->setVisible(i < captions.size());
        if (i < captions.size())
            ParamLbls[i]->setText(Tr(captions[i].Id, captions[i].Text));
    }
    ParamBtnSpace->setVisible(ParamMultiItem);
    RebuildSections();
    ReportSize();
}

void TMacroDlgSuperForm::ReportSize()
{
    if (!SizeCallback)
        return;
    if (QLayout *l = layout())
        l->activate();
    SizeCallback(std::max(sizeHint().height(), minimumSizeHint().height()));
}

bool TMacroDlgSuperForm::ResizeUI(int &NewWidth, int &NewHeight)
{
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
    const Qt::KeyboardModifiers mods = Shift & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier || (Key != Qt::Key_N && Key != Qt::Key_Return && Key != Qt::Key_Enter))
        return;
    QWidget *focus = window()->focusWidget();
    if (!focus || fRowAddPending)
        return;
    for (bool table : {false, true})
        for (TParamSection *s : table ? RowSections : Sections)
            if (s->isAncestorOf(focus) && s->AddBtn) {
                // The host hands a key to the frame once per widget it passes;
                // the row is added once, after the key.
                fRowAddPending = true;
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
    if (QMenu *m = FormTypeBtn->menu(); m && m->isVisible())
        m->close();
}

void InstallFormDesigner()
{
    MacroFrameSlot(QStringLiteral("TMacroDlgSuperForm")) = [] { return new TMacroDlgSuperForm; };
}

void TMacroDlgSuperForm::RebuildSections()
{
    ClearSections(Sections);
    ClearSections(RowSections);
    if (!ParamTable) {
        for (int k = 0; k < LastParamsGrid.size() && (ParamMultiItem || k == 0); ++k)
            AddParamSection(nullptr, false, false)->SetSectionData(LastParamsGrid[k]);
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

TParamSection *TMacroDlgSuperForm::AddParamSection(TParamSection *After, bool Before, bool TableRow)
{
    QList<TParamSection *> &list = TableRow ? RowSections : Sections;
    QVBoxLayout *layout = TableRow ? RowLayout : ParamLayout;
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
    if (list.size() <= 1) {
        Section->Clear();
        return;
    }
    list.removeAll(Section);
    Section->deleteLater();
    Section->hide();
}

QString TMacroDlgSuperForm::GetParameters()
{
    QStringList out;
    const int t = fCurFormType;
    const QString label = TextEdit->text();
    if (!label.isEmpty())
        out << QStringLiteral("-text ") + label.left(256);
    out << QStringLiteral("-type %1").arg(t < 9 ? t : t - 9);
    QStringList lists[3];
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
        if (labels.isEmpty() && vals.isEmpty())
            out << QStringLiteral("-rowlabels");
        out << QStringLiteral("-rowenum ") + RowDelimEdit->text();
    }
    if (ParamConcat)
        out << QStringLiteral("-enum ") + DelimEdit->text() + QStringLiteral(" -lastenum ") + LastDelimEdit->text();
    if (!SortCheck->isHidden() && SortCheck->isChecked())
        out << QStringLiteral("-sortoutput");
    if (t >= 4 && t <= 6 && !MacroEditorDef->text().isEmpty())
        out << QStringLiteral("-def ") + MacroEditorDef->text();
    if ((t == 2 || t == 3) && DefCheck->isChecked())
        out << QStringLiteral("-def True");
    if (!DefLastCheck->isHidden() && DefLastCheck->isChecked())
        out << QStringLiteral("-lastdef");
    if (!HorizCheck->isHidden() && HorizCheck->isChecked())
        out << QStringLiteral("-horizontal");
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

void TMacroDlgSuperForm::SetParameters(const QString &Value)
{
    Clear();
    VisGroupEdit->clear();
    QStringList names = MacroState().FormFieldNames;
    VisGroupCheck->setChecked(false);
    ReqCombo->setCurrentIndex(0);
    DelimEdit->setText(QStringLiteral(", "));
    LastDelimEdit->setText(Tr(3597, " and "));
    RowDelimEdit->setText(QStringLiteral("{#asc 13 -variablename %1}").arg(Tr(3598, "NewLine")));
    QStringList first, second, third, rowLabels, rowVals, rowEmpty;
    bool table = false, readonly = false;
    int kind = 0;
    QString group;
    QString text = Value;
    int p = int(text.size()) + 1;
    while (PrevTopLevelPos(text, p)) {
        // An option name counts at the start or after a blank only.
        if (p > 1 && text[p - 2] != u' ')
            continue;
        const QString rest = text.mid(p - 1);
        int option = -1;
        for (int o = 0; o < int(kOptions.size()) && option < 0; ++o)
            if (rest.startsWith(kOptions[size_t(o)], Qt::CaseInsensitive) &&
                (rest.size() == kOptions[size_t(o)].size() || rest[kOptions[size_t(o)].size()] == u' '))
                option = o;
        if (option < 0)
            continue;
        const QString v = rest.mid(kOptions[size_t(option)].size() + 1);
        text.truncate(std::max(0, p - 2));
        switch (option) {
        case 0: TextEdit->setText(v); break;
        case 2: first = SplitTopLevel(v, u'|', true); break;
        case 3: second = SplitTopLevel(v, u'|', true); break;
        case 4: DelimEdit->setText(v); break;
        case 5: LastDelimEdit->setText(v); break;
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
        case 11: RowDelimEdit->setText(v); break;
        case 12:
            first = QStringList{v};
            DefCheck->setChecked(v.compare(u"true", Qt::CaseInsensitive) == 0);
            MacroEditorDef->setText(v);
            break;
        case 13: {
            const QString r = v.trimmed().toLower();
            int index = -1;
            for (int i = 0; i < int(kTypeNames.size()); ++i)
                if (r == kTypeNames[size_t(i)])
                    index = i;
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
        kind = std::clamp(kind, 0, 3) + 9;
    }
    kind = std::clamp(kind, 0, 12);
    LastParamsGrid.clear();
    LastRowsGrid.clear();
    if (kind == 2 || kind == 3) {
        LastParamsGrid << QStringList{Part(second, 0), Part(second, 1), QString()};
    } else {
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
    if (kind == 4 || kind == 6)
        for (const QString &f : first)
            names.removeAll(f);
    VisGroupEdit->addItems(names);
    if (!group.isEmpty())
        VisGroupEdit->setEditText(group);
    else if (names.contains(MacroState().LastVisGroup)) {
        VisGroupEdit->setEditText(MacroState().LastVisGroup);
        VisGroupCheck->setChecked(false);
    } else
        VisGroupEdit->setEditText(QString());
    VisPanel->setVisible(!names.isEmpty() || !group.isEmpty());
    EditCheck->setChecked(!readonly);
    fCurFormType = -1;
    ParamTable = false;
    SetCurFormType(kind);
    VisGroupEdit->setEnabled(VisGroupCheck->isChecked() || VisGroupEdit->currentText().isEmpty());
    ReqCombo->setEnabled(EditCheck->isHidden() || EditCheck->isChecked());
    DoParamsChange();
}

QString TMacroDlgSuperForm::GetAutoVarName()
{
    QString s = TextEdit->text().isEmpty() ? FormTypeBtn->text() : TextEdit->text();
    if (s.size() > 31)
        s = s.left(31) + QStringLiteral("\u2026");
    return s.trimmed();
}

void TMacroDlgSuperForm::PreviewBtnClick()
{
    Formular->RestoreRootParent();
    Formular->Clear(false);
    Formular->CancelBtn->hide();
    Formular->PreviewBtn->hide();
    Formular->SetEmbedParams(GetEmbedCallback ? GetEmbedCallback() : QString());
    Formular->SetShowSimplePreview(true);
    Formular->AddControl(254, GetParameters(), QString());
    Formular->ProcShowForm();
    Formular->SetShowSimplePreview(false);
}

} // namespace bvx
