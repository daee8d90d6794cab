#pragma once
// The print preview: a folder tree or items laid out as an overview of
// descriptions and triggers, shown page by page and printed.
#include <QDialog>
#include <QList>
#include <QPrinter>
#include <QTextDocument>

#include <functional>

class QLabel;
class QPrintPreviewWidget;
class QPushButton;
class QTextCursor;

namespace bvx
{

class TCustomQozData;
class TCustomQozFolder;

class TPrintPreviewDlg : public QDialog
{
public:
    explicit TPrintPreviewDlg(QWidget *Parent = nullptr);
    ~TPrintPreviewDlg() override;

    // Lays out AData: a folder or phrase file as its section followed by
    // the sections of its sub-folders, any other item as a row of an item
    // table. The preview then shows the first page, zoomed to its width.
    void RenderData(TCustomQozData *AData);
    // The same for several items (the selection), in their order.
    void RenderItems(const QList<TCustomQozData *> &Items);

    QTextDocument &Document() { return fDoc; }
    QPrinter &Printer() { return fPrinter; }
    QPrintPreviewWidget *Preview() const { return fPreview; }
    int PageCount() const;
    int CurrentPage() const;
    TCustomQozData *PrintData() const { return fPrintData; }

    QPushButton *PrevBtn = nullptr;
    QPushButton *NextBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Sets up the printer for a print (pages, copies); false: cancelled.
    // Unset, the print dialog asks.
    std::function<bool(QPrinter &Printer, int PageCount)> AskPrinter;

    // The "Print" button's work: nothing without text or an item; else the
    // printer is asked for, the document printed and the window closed
    // with OK. True when it printed.
    bool PrintDocument();

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void done(int Result) override;

private:
    void Clear();
    void Finish();
    void UpdateButtons();
    void AddSection(TCustomQozFolder *Folder);
    void AddRow(QTextCursor &Cursor, TCustomQozData *Item);
    void RememberSize();
    void PrintTo(QPrinter *P);

    QTextDocument fDoc;
    QPrinter fPrinter;
    QPrintPreviewWidget *fPreview = nullptr;
    QLabel *fPageLbl = nullptr;
    TCustomQozData *fPrintData = nullptr;
};

// The heading of a folder's section: the file's description, or a folder's
// path of descriptions joined by "/".
QString PrintSectionTitle(TCustomQozFolder *Folder);
// Text cut to Max characters, with an ellipsis when it was longer.
QString CutPrintText(const QString &Text, int Max);

} // namespace bvx
