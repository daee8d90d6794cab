#pragma once
// The document generator's preview: the picked phrases as the first page of
// the document the office program builds from them, or, without it, as
// formatted text. Its place and size are kept for the run of the program.
#include <climits>
#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

class QLineEdit;
class QScrollArea;
class QTextEdit;

namespace bvx
{

class TCustomQozData;
class TFixOleContainer;

class TPreviewDocDlg : public QDialog
{
public:
    explicit TPreviewDocDlg(QWidget *Parent = nullptr);

    // True until a document preview failed or none could be made: the
    // formatted text is then shown instead of the page.
    bool WordAvailable() const { return fWordAvailable; }
    void SetWordAvailable(bool Available);

    // The items as formatted text: counters by their value, phrases by
    // their formatted or plain content, one paragraph each.
    void RichPreview(const QList<TCustomQozData *> &List);
    // The items composed into a document on TemplateFile (empty: blank) and
    // the picture of its first page shown; false with Error when the office
    // program is missing or fails.
    bool WordPreview(const QList<TCustomQozData *> &List, const QString &TemplateFile, QString &Error);
    // Shows the page scaled to the window, or at its natural size across
    // the window's width.
    void ToggleScaled();
    bool Scaled() const;

    QScrollArea *WordScrollBox = nullptr;
    TFixOleContainer *OleContainer = nullptr;
    QTextEdit *RichMemo = nullptr;
    QLineEdit *DummyEdit = nullptr;

    // Where the preview stood last in this run: its left, top, width and
    // height; an unset value is the largest integer.
    struct TPlace {
        int Left = INT_MAX, Top = INT_MAX, Width = INT_MAX, Height = INT_MAX;
    };
    static TPlace &RememberedPlace();

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool fWordAvailable = true;
    bool fPlaced = false;
    QSize fPage;
    void Remember();
    void FitPage();
};

} // namespace bvx
