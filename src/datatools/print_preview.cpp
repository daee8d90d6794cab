#include "datatools/print_preview.h"

#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/shortcut_text_switch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextTable>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

// The window's size for the program's run (0: not closed yet).
QSize gLastSize;

// A trigger's kind under the name its row in the trigger list has (the
// list's texts 3900 and on, in the list's order).
QString TriggerKindName(int Type)
{
    static const struct {
        int Type, Text;
        const char *Name;
    } kinds[] = {{7, 3900, "Autotext"}, {9, 3902, "RegEx"},     {10, 3903, "Hotkey"},
                 {4, 3904, "Window"},   {6, 3905, "Time"},      {11, 3906, "Clipboard"},
                 {5, 3907, "RegEx Clipboard"}};
    for (const auto &k : kinds)
        if (k.Type == Type)
            return AppTextOr(k.Text, k.Name);
    return {};
}

QString TriggerText(const TriggerSettings &S)
{
    if (S.AType == 10 && S.AValue.isEmpty() && S.Key)
        return ShortCutToText(S.Key);
    return S.AValue;
}

QTextTableFormat TableFormat(const QList<int> &Percents, qreal Padding)
{
    QTextTableFormat f;
    f.setBorder(0);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    f.setCellSpacing(0);
    f.setCellPadding(Padding);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    for (int p : Percents)
        widths << QTextLength(QTextLength::PercentageLength, p);
    f.setColumnWidthConstraints(widths);
    return f;
}

void SetCellVAlign(QTextTableCell Cell, QTextCharFormat::VerticalAlignment Align)
{
    QTextCharFormat f = Cell.format();
    f.setVerticalAlignment(Align);
    Cell.setFormat(f);
}

bool IsSectionFolder(TCustomQozData *Item)
{
    TCustomQozFolder *f = Item ? Item->AsFolder() : nullptr;
    return f && (Item->DataType() == dtFolder || Item->IsFileNode()) && !f->IsTrashFolder();
}

} // namespace

QString CutPrintText(const QString &Text, int Max)
{
    QString t = Text;
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    if (t.size() <= Max)
        return t;
    return t.left(Max) + QChar(0x2026);
}

QString PrintSectionTitle(TCustomQozFolder *Folder)
{
    if (!Folder)
        return {};
    if (Folder->IsFileNode())
        return Folder->Description();
    QStringList parts;
    for (TCustomQozFolder *p = Folder->ParentData(); p && p->DataType() != dtMainFile; p = p->ParentData())
        parts.prepend(p->Description());
    return parts.join(u'/') + u'/' + Folder->Description();
}

TPrintPreviewDlg::TPrintPreviewDlg(QWidget *Parent) : QDialog(Parent), fPrinter(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("PrintPreviewDlg"));
    setWindowTitle(AppTextOr(5650, "Print preview"));
    fPrinter.setPageMargins(QMarginsF(10, 15, 10, 10), QPageLayout::Millimeter);
    fPreview = new QPrintPreviewWidget(&fPrinter, this);
    fPreview->setObjectName(QStringLiteral("RVPrintPreview"));
    connect(fPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *P) { PrintTo(P); });
    connect(fPreview, &QPrintPreviewWidget::previewChanged, this, [this] { UpdateButtons(); });

    PrevBtn = new QPushButton(AppTextOr(1064, "&Previous page"), this);
    PrevBtn->setObjectName(QStringLiteral("PrevBtn"));
    NextBtn = new QPushButton(AppTextOr(1063, "&Next page"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    PrintBtn = new QPushButton(AppTextOr(1062, "&Print"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setDefault(true);
    CancelBtn = new QPushButton(AppTextOr(701, "&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    fPageLbl = new QLabel(this);
    fPageLbl->setObjectName(QStringLiteral("PageLbl"));

    connect(PrevBtn, &QPushButton::clicked, this, [this] {
        fPreview->setCurrentPage(CurrentPage() - 1);
        UpdateButtons();
    });
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        fPreview->setCurrentPage(CurrentPage() + 1);
        UpdateButtons();
    });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintDocument(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PrevBtn);
    buttons->addWidget(NextBtn);
    buttons->addWidget(fPageLbl);
    buttons->addStretch(1);
    buttons->addWidget(PrintBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fPreview, 1);
    layout->addLayout(buttons);
    resize(720, 820);
    UpdateButtons();
}

TPrintPreviewDlg::~TPrintPreviewDlg() = default;

int TPrintPreviewDlg::PageCount() const
{
    return fPreview->pageCount();
}

int TPrintPreviewDlg::CurrentPage() const
{
    return fPreview->currentPage();
}

void TPrintPreviewDlg::Clear()
{
    fDoc.clear();
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    fDoc.setDefaultFont(font);
    fPrintData = nullptr;
}

void TPrintPreviewDlg::AddRow(QTextCursor &Cursor, TCustomQozData *Item)
{
    QTextTable *table = Cursor.currentTable();
    if (!table)
        return;
    table->appendRows(1);
    const int row = table->rows() - 1;
    QTextTableCell desc = table->cellAt(row, 0);
    SetCellVAlign(desc, QTextCharFormat::AlignTop);
    desc.firstCursorPosition().insertText(CutPrintText(Item->Description(), 32));

    TQozData *data = Item->AsData();
    if (!data)
        return;
    const TCustomQozFile *file = Item->ParentFile();
    const int level = file ? file->CurPhraseLevel() : 1;
    QList<const TriggerSettings *> triggers;
    for (const TriggerEntry &t : data->GetTriggersForSearch())
        if (t.settings.Level == level || t.settings.Level <= 0)
            triggers << &t.settings;
    if (triggers.isEmpty())
        return;
    QTextCursor c = table->cellAt(row, 1).firstCursorPosition();
    QTextTable *inner = c.insertTable(int(triggers.size()), 2, TableFormat({40, 60}, 4));
    for (int i = 0; i < triggers.size(); ++i) {
        QTextTableCell kind = inner->cellAt(i, 0), text = inner->cellAt(i, 1);
        SetCellVAlign(kind, QTextCharFormat::AlignMiddle);
        SetCellVAlign(text, QTextCharFormat::AlignMiddle);
        kind.firstCursorPosition().insertText(TriggerKindName(triggers[i]->AType));
        text.firstCursorPosition().insertText(CutPrintText(TriggerText(*triggers[i]), 60));
    }
}

void TPrintPreviewDlg::AddSection(TCustomQozFolder *Folder)
{
    if (!Folder || !Folder->FirstChild())
        return;
    QTextCursor c(&fDoc);
    c.movePosition(QTextCursor::End);
    if (!fDoc.isEmpty())
        c.insertBlock();
    QTextTable *head = c.insertTable(1, 1, TableFormat({100}, 4));
    QTextCursor hc = head->cellAt(0, 0).firstCursorPosition();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(12);
    hc.insertText(AppTextOr(1065, "Overview of %s").replace(QLatin1String("%s"), PrintSectionTitle(Folder)), bold);

    c.movePosition(QTextCursor::End);
    QTextTable *items = c.insertTable(1, 2, TableFormat({50, 50}, 4));
    items->cellAt(0, 0).firstCursorPosition().insertText(AppTextOr(1066, "Description"), bold);
    items->cellAt(0, 1).firstCursorPosition().insertText(AppTextOr(1067, "Triggers"), bold);
    QTextCursor ic = items->cellAt(0, 0).firstCursorPosition();
    QList<TCustomQozFolder *> subs;
    for (TCustomQozData *child = Folder->FirstChild(); child; child = child->NextData()) {
        if (child->DataType() == dtSeparator)
            continue;
        if (child->DataType() != dtFolder && child->DataType() != dtPhrase && child->DataType() != dtVariable)
            continue;
        AddRow(ic, child);
        if (IsSectionFolder(child))
            subs << child->AsFolder();
    }
    for (TCustomQozFolder *s : subs)
        AddSection(s);
}

void TPrintPreviewDlg::RenderData(TCustomQozData *AData)
{
    RenderItems(AData ? QList<TCustomQozData *>{AData} : QList<TCustomQozData *>{});
}

void TPrintPreviewDlg::RenderItems(const QList<TCustomQozData *> &Items)
{
    Clear();
    QTextCursor *rows = nullptr;
    QTextCursor rowCursor(&fDoc);
    for (TCustomQozData *item : Items) {
        if (!item)
            continue;
        if (!fPrintData)
            fPrintData = item;
        if (IsSectionFolder(item)) {
            if (!item->AsFolder()->IsTrashFolder())
                AddSection(item->AsFolder());
            rows = nullptr;
            continue;
        }
        if (item->DataType() == dtSeparator)
            continue;
        if (!rows) {
            rowCursor = QTextCursor(&fDoc);
            rowCursor.movePosition(QTextCursor::End);
            if (!fDoc.isEmpty())
                rowCursor.insertBlock();
            QTextTable *t = rowCursor.insertTable(1, 2, TableFormat({50, 50}, 4));
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            t->cellAt(0, 0).firstCursorPosition().insertText(AppTextOr(1066, "Description"), bold);
            t->cellAt(0, 1).firstCursorPosition().insertText(AppTextOr(1067, "Triggers"), bold);
            rowCursor = t->cellAt(0, 0).firstCursorPosition();
            rows = &rowCursor;
        }
        AddRow(*rows, item);
    }
    Finish();
}

void TPrintPreviewDlg::Finish()
{
    fPreview->updatePreview();
    fPreview->fitToWidth();
    fPreview->setCurrentPage(1);
    UpdateButtons();
}

void TPrintPreviewDlg::UpdateButtons()
{
    const int pages = PageCount(), page = CurrentPage();
    PrevBtn->setVisible(pages > 1);
    NextBtn->setVisible(pages > 1);
    PrevBtn->setEnabled(page > 1);
    NextBtn->setEnabled(page < pages);
    fPageLbl->setText(pages > 1 ? QStringLiteral("%1 / %2").arg(page).arg(pages) : QString());
    PrintBtn->setEnabled(!fDoc.isEmpty() && fPrintData);
}

bool TPrintPreviewDlg::PrintDocument()
{
    if (fDoc.isEmpty() || !fPrintData || fDoc.toPlainText().trimmed().isEmpty())
        return false;
    const int pages = PageCount();
    fPrinter.setFromTo(1, pages);
    fPrinter.setPrintRange(QPrinter::AllPages);
    bool ok = false;
    if (AskPrinter) {
        ok = AskPrinter(fPrinter, pages);
    } else {
        QPrintDialog dlg(&fPrinter, this);
        dlg.setMinMax(1, pages);
        dlg.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                       QAbstractPrintDialog::PrintToFile);
        ok = RunModal(dlg) == QDialog::Accepted;
    }
    if (!ok)
        return false;
    PrintBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    fPrinter.setDocName(QStringLiteral("%1 - %2").arg(QApplication::applicationDisplayName(), fPrintData->Description()));
    // The document's print follows the printer's range and copies.
    PrintTo(&fPrinter);
    CancelBtn->setEnabled(true);
    UpdateButtons();
    accept();
    return true;
}

void TPrintPreviewDlg::PrintTo(QPrinter *P)
{
    // Laid out on the printer's page (its margins), in the layout's own
    // pixels: the document adds no margins of its own.
    const qreal dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchX() : 96;
    fDoc.setDocumentMargin(0);
    fDoc.setPageSize(P->pageLayout().paintRect(QPageLayout::Inch).size() * dpi);
    fDoc.print(P);
}

void TPrintPreviewDlg::RememberSize()
{
    gLastSize = size();
}

void TPrintPreviewDlg::showEvent(QShowEvent *Event)
{
    if (gLastSize.width() > 0 && gLastSize.height() > 0)
        resize(gLastSize);
    QDialog::showEvent(Event);
    fPreview->fitToWidth();
    UpdateButtons();
}

void TPrintPreviewDlg::closeEvent(QCloseEvent *Event)
{
    RememberSize();
    QDialog::closeEvent(Event);
}

void TPrintPreviewDlg::done(int Result)
{
    RememberSize();
    QDialog::done(Result);
}

} // namespace bvx
