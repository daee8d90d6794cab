#include "macrodialogs/extraction_frames.h"

#include "macrodialogs/frame_parts.h"
#include "macrodialogs/option_scanner.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macros/macro_syntax.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

using namespace frameparts;

namespace
{
const QString kValuePlaceholder = QStringLiteral("%[%value%]%");

QString BrowseFile(QWidget *Parent, const QString &DefaultSuffix, const QString &Current)
{
    QFileDialog dlg(Parent);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(DefaultSuffix);
    if (!Current.isEmpty())
        dlg.selectFile(Current);
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        return dlg.selectedFiles().first();
    return QString();
}

void FileRow(TMacroBaseFrame *F, QGridLayout *G, int Row, QLineEdit *&Edit, QToolButton *&Btn)
{
    Edit = Line(F, "FileEdit");
    Btn = BrowseButton(F, "BrowsePathBtn");
    auto *l = new QLabel(MacroText(1772, QStringLiteral("File:")), F);
    l->setObjectName(QStringLiteral("Label1"));
    G->addWidget(l, Row, 0, 1, 2);
    G->addWidget(Edit, Row + 1, 0);
    G->addWidget(Btn, Row + 1, 1);
}
} // namespace

QString ControlCharsToRegex(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (QChar c : Text) {
        if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

// ---- XML ---------------------------------------------------------------------------------

TMacroDlgExtractXML::TMacroDlgExtractXML(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgExtractXML"));
    auto *g = new QGridLayout(this);
    FileRow(this, g, 0, FileEdit, BrowsePathBtn);
    PathEdit = Line(this, "PathEdit");
    g->addWidget(MakeLabel("Label2", 1773, QStringLiteral("XPath:")), 2, 0, 1, 2);
    g->addWidget(PathEdit, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    for (QLineEdit *e : {FileEdit, PathEdit})
        connect(e, &QLineEdit::textChanged, this, &TMacroDlgExtractXML::FileEditChange);
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TMacroDlgExtractXML::BrowsePathBtnClick);
    resize(S(340), S(140));
}

void TMacroDlgExtractXML::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral("-xpath"), QStringLiteral("-file")},
                                           osNoLeadingBlank | osCutOneBefore | osTrimValues);
    PathEdit->setText(s.Value(0));
    FileEdit->setText(s.Value(1));
    FileEditChange();
}

QString TMacroDlgExtractXML::GetParameters()
{
    QString out;
    AppendNonEmpty(out, QStringLiteral("xpath"), PathEdit->text());
    AppendNonEmpty(out, QStringLiteral("file"), FileEdit->text());
    return out;
}

void TMacroDlgExtractXML::FileEditChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, FileEdit->text().size() > 5);
    DoParamsChange();
}

void TMacroDlgExtractXML::BrowsePathBtnClick()
{
    if (const QString f = BrowseFile(this, QStringLiteral("xml"), FileEdit->text()); !f.isEmpty())
        FileEdit->setText(f);
}

// ---- cell ---------------------------------------------------------------------------------

TMacroDlgExtractCell::TMacroDlgExtractCell(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgExtractCell"));
    auto *g = new QGridLayout(this);
    FileRow(this, g, 0, FileEdit, BrowsePathBtn);
    RowEdit = Line(this, "RowEdit");
    ColEdit = Line(this, "ColEdit");
    SheetEdit = Line(this, "SheetEdit");
    for (QLineEdit *e : {RowEdit, ColEdit, SheetEdit})
        e->setText(QStringLiteral("1"));
    g->addWidget(MakeLabel("Label2", 1774, QStringLiteral("Row:")), 2, 0, 1, 2);
    g->addWidget(RowEdit, 3, 0, 1, 2);
    g->addWidget(MakeLabel("Label3", 1775, QStringLiteral("Column:")), 4, 0, 1, 2);
    g->addWidget(ColEdit, 5, 0, 1, 2);
    g->addWidget(MakeLabel("Label4", 1776, QStringLiteral("Sheet:")), 6, 0, 1, 2);
    g->addWidget(SheetEdit, 7, 0, 1, 2);
    g->setRowStretch(8, 1);
    connect(FileEdit, &QLineEdit::textChanged, this, &TMacroDlgExtractCell::FileEditChange);
    for (QLineEdit *e : {RowEdit, ColEdit})
        connect(e, &QLineEdit::textChanged, this, [this] {
            CellChanged = true;
            DoParamsChange();
        });
    connect(SheetEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TMacroDlgExtractCell::BrowsePathBtnClick);
    resize(S(340), S(240));
}

void TMacroDlgExtractCell::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    CellChanged = false;
    SheetEdit->setText(QStringLiteral("1"));
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral("-row"), QStringLiteral("-col"), QStringLiteral("-file"), QStringLiteral("-sheet")},
        osNoLeadingBlank | osCutOneBefore | osTrimValues);
    {
        const QSignalBlocker b(FileEdit);
        FileEdit->setText(s.Value(2));
    }
    if (s.Has(0))
        RowEdit->setText(s.Value(0));
    if (s.Has(1))
        ColEdit->setText(s.Value(1));
    if (s.Has(3))
        SheetEdit->setText(s.Value(3));
    if (!s.Has(0) && !s.Has(1)) {
        // Cleared to empty: the defaults of no file type yet.
        const QSignalBlocker b1(RowEdit), b2(ColEdit);
        RowEdit->setText(QStringLiteral("1"));
        ColEdit->setText(QStringLiteral("1"));
        CellChanged = false;
    }
    FileEditChange();
}

QString TMacroDlgExtractCell::GetParameters()
{
    QString out = QStringLiteral("-row ") + RowEdit->text() + QStringLiteral(" -col ") + ColEdit->text();
    if (SheetEdit->text() != u"1")
        out += QStringLiteral(" -sheet ") + SheetEdit->text();
    if (!FileEdit->text().isEmpty())
        out += QStringLiteral(" -file ") + FileEdit->text();
    return out;
}

void TMacroDlgExtractCell::FileEditChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, FileEdit->text().size() > 5);
    if (!CellChanged && !FileEdit->text().isEmpty()) {
        const bool csv = FileEdit->text().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
        const QString first = csv ? QStringLiteral("0") : QStringLiteral("1");
        RowEdit->setText(first);
        ColEdit->setText(first);
        CellChanged = false;
    }
    DoParamsChange();
}

void TMacroDlgExtractCell::BrowsePathBtnClick()
{
    if (const QString f = BrowseFile(this, QStringLiteral("csv"), FileEdit->text()); !f.isEmpty())
        FileEdit->setText(f);
}

// ---- header and footer ----------------------------------------------------------------------

TMacroDlgHeadFoot::TMacroDlgHeadFoot(QWidget *Parent) : TTextSourceFrame(3650, Parent)
{
    setObjectName(QStringLiteral("MacroDlgHeadFoot"));
    auto *v = new QVBoxLayout(MainPanel);
    v->setContentsMargins(0, 0, 0, 0);
    MacroEditorHeader = Editor(MainPanel, "MacroEditorHeader", true);
    MacroEditorFooter = Editor(MainPanel, "MacroEditorFooter", true);
    v->addWidget(MakeLabel("HeaderLbl", 3651, QStringLiteral("Header:"), MainPanel));
    v->addWidget(MacroEditorHeader, 1);
    v->addWidget(MakeLabel("FooterLbl", 3652, QStringLiteral("Footer:"), MainPanel));
    v->addWidget(MacroEditorFooter, 1);
    MacroEditorHeader->OnChange = MacroEditorFooter->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(320), S(300));
}

void TMacroDlgHeadFoot::SetParameters(const QString &Value)
{
    TTextSourceFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral(" -header"), QStringLiteral(" -footer")},
                                           osNoLeadingBlank);
    MacroEditorHeader->SetText(s.Value(0));
    MacroEditorFooter->SetText(s.Value(1));
    MacroEditor->SetText(s.Main);
}

QString TMacroDlgHeadFoot::GetParameters()
{
    return Source() + QStringLiteral(" -header ") + MacroEditorHeader->Text() + QStringLiteral(" -footer ") +
           MacroEditorFooter->Text();
}

void TMacroDlgHeadFoot::SetOuterEmbedMode(bool Value)
{
    TTextSourceFrame::SetOuterEmbedMode(Value);
    MacroEditorHeader->SetSingleLineMode(!Value);
    MacroEditorFooter->SetSingleLineMode(!Value);
}

// ---- empty text ------------------------------------------------------------------------------

TMacroDlgTextEmpty::TMacroDlgTextEmpty(QWidget *Parent) : TTextSourceFrame(3655, Parent)
{
    setObjectName(QStringLiteral("MacroDlgTextEmpty"));
    auto *v = new QVBoxLayout(MainPanel);
    v->setContentsMargins(0, 0, 0, 0);
    MacroEditorOut = Editor(MainPanel, "MacroEditorOut", false);
    v->addWidget(MakeLabel("OutLbl", 3656, QStringLiteral("Output when empty:"), MainPanel));
    v->addWidget(MacroEditorOut, 1);
    MacroEditorOut->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(320), S(260));
}

void TMacroDlgTextEmpty::SetParameters(const QString &Value)
{
    TTextSourceFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral(" -output ")}, osNoLeadingBlank);
    MacroEditorOut->SetText(s.Value(0));
    MacroEditor->SetText(s.Main);
}

QString TMacroDlgTextEmpty::GetParameters()
{
    return Source() + QStringLiteral(" -output ") + MacroEditorOut->Text();
}

// ---- regular expression match --------------------------------------------------------------

TMacroDlgRegExGet::TMacroDlgRegExGet(QWidget *Parent) : TTextSourceFrame(1492, Parent)
{
    setObjectName(QStringLiteral("MacroDlgRegExGet"));
    auto *g = new QGridLayout(MainPanel);
    g->setContentsMargins(0, 0, 0, 0);
    MacroEditorSub = Editor(MainPanel, "MacroEditorSub", false);
    SelRegExBtn = new QToolButton(MainPanel);
    SelRegExBtn->setObjectName(QStringLiteral("SelRegExBtn"));
    SelRegExBtn->setText(QStringLiteral("…"));
    SetButtonGlyph(SelRegExBtn, QStringLiteral("BUTTON_ICON_%s18"));
    FindAllCheck = new QCheckBox(MacroText(1491, QStringLiteral("Find all")), MainPanel);
    FindAllCheck->setObjectName(QStringLiteral("FindAllCheck"));
    SepLbl = MakeLabel("SepLbl", 1252, QStringLiteral("Separator:"), MainPanel);
    SepEdit = Line(MainPanel, "SepEdit");
    g->addWidget(MakeLabel("SubLbl", 3700, QStringLiteral("Regular expression:"), MainPanel), 0, 0, 1, 2);
    g->addWidget(SelRegExBtn, 0, 2);
    g->addWidget(MacroEditorSub, 1, 0, 1, 3);
    g->addWidget(FindAllCheck, 2, 0, 1, 3);
    g->addWidget(SepLbl, 3, 0);
    g->addWidget(SepEdit, 3, 1, 1, 2);
    g->setColumnStretch(1, 1);
    MacroEditorSub->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(FindAllCheck, &QCheckBox::toggled, this, [this] {
        FindAllCheckClick();
        DoParamsChange();
    });
    connect(SepEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(SelRegExBtn, &QToolButton::clicked, this, &TMacroDlgRegExGet::SelRegExBtnClick);
    FindAllCheckClick();
    resize(S(340), S(300));
}

const QStringList &TMacroDlgRegExGet::PresetExpressions()
{
    static const QStringList presets = {
        // "[\w-\.]" of the classic form is no valid class for the engine's
        // expressions; the same characters, written so that it is.
        QStringLiteral(R"RE([\w.-]+@([\w-]+\.)+[\w-]{2,4})RE"),
        QStringLiteral(R"RE(((([A-Za-z]{3,9}:(?:\/\/)?)(?:[-;:&=\+\$,\w]+@)?[A-Za-z0-9.-]+|(?:www.|[-;:&=\+\$,\w]+@))RE"
                       R"RE([A-Za-z0-9.-]+)((?:\/[\+~%\/.\w\-_]*)?\??(?:[-\+=&;%@.\w_]*)#?(?:[\w]*))?))RE"),
        QStringLiteral("[12][0-9]{3}"),
    };
    return presets;
}

void TMacroDlgRegExGet::SetParameters(const QString &Value)
{
    TTextSourceFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -expr "), QStringLiteral(" -text "),
                                            QStringLiteral(" -delim "), QStringLiteral(" -findall")});
    MacroEditorSub->SetText(UnescapeMacroTextAll(s.Value(0)));
    MacroEditor->SetText(s.Value(1));
    SepEdit->setText(s.Value(2));
    FindAllCheck->setChecked(s.Has(3));
    FindAllCheckClick();
}

QString TMacroDlgRegExGet::GetParameters()
{
    QString out = QStringLiteral("-text ") + Source() + QStringLiteral(" -expr ") +
                  EscapeStrayBraces(ControlCharsToRegex(MacroEditorSub->Text()));
    if (FindAllCheck->isChecked())
        out += QStringLiteral(" -findall -delim ") + SepEdit->text();
    return out;
}

void TMacroDlgRegExGet::FindAllCheckClick()
{
    SepLbl->setEnabled(FindAllCheck->isChecked());
    SepEdit->setEnabled(FindAllCheck->isChecked());
}

void TMacroDlgRegExGet::SelRegExBtnClick()
{
    QMenu menu(this);
    const int ids[] = {3705, 3706, 3707};
    const char *defaults[] = {"Mail address", "Web address", "Year"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = menu.addAction(MacroText(ids[i], QLatin1String(defaults[i])));
        connect(a, &QAction::triggered, this,
                [this, i] { InsertUnicodeText(MacroEditorSub->Document(), PresetExpressions().at(i)); });
    }
    menu.exec(SelRegExBtn->mapToGlobal(QPoint(0, SelRegExBtn->height() + 1)));
}

// ---- last position -------------------------------------------------------------------------

TMacroDlgLastPos::TMacroDlgLastPos(QWidget *Parent) : TTextSourceFrame(1492, Parent)
{
    setObjectName(QStringLiteral("MacroDlgLastPos"));
    auto *v = new QVBoxLayout(MainPanel);
    v->setContentsMargins(0, 0, 0, 0);
    MacroEditorSub = Editor(MainPanel, "MacroEditorSub", false);
    v->addWidget(MakeLabel("SubLbl", 1498, QStringLiteral("Search for:"), MainPanel));
    v->addWidget(MacroEditorSub, 1);
    MacroEditorSub->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(320), S(248));
}

void TMacroDlgLastPos::SetParameters(const QString &Value)
{
    TTextSourceFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral(" -substr ")}, osNoLeadingBlank);
    MacroEditorSub->SetText(s.Value(0));
    MacroEditor->SetText(s.Main);
}

QString TMacroDlgLastPos::GetParameters()
{
    return Source() + QStringLiteral(" -substr ") + MacroEditorSub->Text();
}

} // namespace bvx
