// What comes into the phrase editor from outside: phrases dragged from the
// tree become insert macros, dropped files go to the main window, and text,
// RTF and word-processor files are inserted at the caret.
#include "editors/phrase_frame.h"

#include "integrations/office_convert.h"
#include "foundation/logger.h"
#include "foundation/text_filenames.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macros/macro_dialog_runner.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/global_variables.h"
#include "platform/richtext/rtf_io.h"
#include "ui/language.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace bvx
{

namespace
{
constexpr int kInsertRow = 10;

QString DropText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

// A text file: by its byte-order mark, else UTF-8 when it reads as such,
// else the 8-bit code page.
QString ReadInsertedText(const QString &FileName, bool &Ok)
{
    QFile f(FileName);
    Ok = f.open(QIODevice::ReadOnly);
    if (!Ok)
        return {};
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    return ReadTextFileAutoEnc(FileName);
}

// The local files of a drop; empty when it carries anything else.
QStringList DroppedFiles(const QMimeData *Data)
{
    QStringList files;
    if (!Data || !Data->hasUrls())
        return files;
    for (const QUrl &u : Data->urls()) {
        if (!u.isLocalFile())
            return {};
        files << u.toLocalFile();
    }
    return files;
}
} // namespace

void TPhraseRichEdit::dropEvent(QDropEvent *E)
{
    if (OnDrop && !isReadOnly() && OnDrop(E->mimeData(), E->position().toPoint())) {
        E->acceptProposedAction();
        // The editor's drag caret goes.
        QDragLeaveEvent leave;
        RichTextEdit::dragLeaveEvent(&leave);
        return;
    }
    RichTextEdit::dropEvent(E);
}

bool TPhraseRichEdit::canInsertFromMimeData(const QMimeData *Source) const
{
    return Source && (Source->hasUrls() || Source->hasImage() || RichTextEdit::canInsertFromMimeData(Source));
}

void TPhraseFrame::CreateDrops()
{
    RichMemo->OnDrop = [this](const QMimeData *Data, const QPoint &Pos) { return EditorDrop(Data, Pos); };
}

bool TPhraseFrame::EditorDrop(const QMimeData *Data, const QPoint &Pos)
{
    if (!Data || !curData || EditDisabled || !DoEnabled() || ViewControl->currentIndex() != kRichPage)
        return false;
    // A phrase or folder of our own tree: a reference to it where it was dropped.
    if (TCustomQozData *node = TreeDropNode ? TreeDropNode(Data) : nullptr) {
        // The edited phrase dropped onto itself: nothing.
        if (node == curData)
            return true;
        RichMemo->setTextCursor(RichMemo->cursorForPosition(Pos));
        InsertAutotext(node, node->IsFolder());
        return true;
    }
    // Files go to the main window, which decides per file once the drop is over.
    const QStringList files = DroppedFiles(Data);
    if (!files.isEmpty() && OnFilesDropped) {
        RichMemo->setTextCursor(RichMemo->cursorForPosition(Pos));
        PictureSizeAnswer = 0;
        QTimer::singleShot(0, this, [this, files, item = curData] {
            if (curData == item)
                OnFilesDropped(files, item);
        });
        return true;
    }
    return false;
}

void TPhraseFrame::InsertAutotext(TCustomQozData *AData, bool IsFolder)
{
    if (!AData || !curData || EditDisabled || !DoEnabled())
        return;
    const QString path = AData->GetUniqueDataPath();
    const QString name = TGlobalVariable::PrepareVariableName(AData->Description());
    QString text;
    if (IsFolder) {
        // Which phrase of the folder, and how, is the user's choice.
        if (!ShowMacroDialog(kInsertRow, true, false, text, 0, false, QString(), QString(),
                             QStringLiteral("-id ") + path + QStringLiteral(" -variablename ") + name))
            text.clear();
    } else {
        text = QStringLiteral("{#insert -id ") + path + QStringLiteral(" -variablename ") + name + u'}';
    }
    if (!text.isEmpty()) {
        DoInsertMacroText(text);
        RichMemo->setFocus(Qt::OtherFocusReason);
    }
    fWasNew = false;
}

void TPhraseFrame::InsertText(const QString &AText)
{
    if (AText.isEmpty())
        return;
    if (ViewControl->currentIndex() == kRichPage && DoEnabled()) {
        DoInsertMacroText(AText);
        RichMemo->setFocus(Qt::OtherFocusReason);
    }
    fWasNew = false;
}

void TPhraseFrame::ReplacePhraseText(const QString &AText)
{
    if (AText.isEmpty())
        return;
    if (ViewControl->currentIndex() == kRichPage && DoEnabled() && !RichMemo->isReadOnly()) {
        {
            TFlagScope skip(SkipTextChange);
            QTextCursor &caret = fDoc.Caret();
            caret = QTextCursor(fDoc.Document());
            caret.beginEditBlock();
            caret.select(QTextCursor::Document);
            fDoc.SetCurTextStyleNo(0);
            InsertPhraseText(fDoc, AText, -1, false);
            caret.endEditBlock();
            RichMemo->setTextCursor(caret);
        }
        CheckRichFormat();
        CharCountUpdateTimer.start();
        RichMemo->setFocus(Qt::OtherFocusReason);
    }
    fWasNew = false;
}

bool TPhraseFrame::InsertTextFile(const QString &AFileName)
{
    if (!curData || EditDisabled || !DoEnabled() || RichMemo->isReadOnly() ||
        ViewControl->currentIndex() != kRichPage)
        return false;
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    const auto message = [this](const QString &Text) {
        const QString caption = DropText(825, "Error");
        if (ShowMessage) {
            ShowMessage(caption, Text);
            return;
        }
        QMessageBox box(QMessageBox::Warning, caption, Text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    QByteArray rtf;
    QString text;
    bool asRtf = false;
    if (ext == u"rtf") {
        QFile f(AFileName);
        if (!f.open(QIODevice::ReadOnly)) {
            message(DropText(0, "The file could not be read: ") + AFileName);
            return false;
        }
        rtf = f.readAll();
        asRtf = true;
    } else if (ext == u"doc" || ext == u"docx") {
        QString error;
        const bool ok = ConvertWordFile ? ConvertWordFile(AFileName, rtf, error)
                                        : LoadWordFileAsRichText(AFileName, rtf, error);
        if (!ok) {
            Log.Add(QStringLiteral("Word file not inserted: %1 (%2)").arg(AFileName, error), true, 8);
            message(error);
            return false;
        }
        asRtf = true;
    } else {
        bool ok = false;
        text = ReadInsertedText(AFileName, ok);
        if (!ok) {
            message(DropText(0, "The file could not be read: ") + AFileName);
            return false;
        }
    }
    {
        TFlagScope skip(SkipTextChange);
        QTextCursor &caret = fDoc.Caret();
        caret = RichMemo->textCursor();
        caret.beginEditBlock();
        if (caret.hasSelection())
            caret.removeSelectedText();
        bool ok = true;
        if (asRtf) {
            ok = ReadRTF(fDoc, rtf).Ok;
        } else {
            fDoc.SetCurTextStyleNo(fDoc.StyleAtCaret());
            InsertPhraseText(fDoc, text, -1, false);
        }
        caret.endEditBlock();
        RichMemo->setTextCursor(caret);
        if (!ok) {
            message(DropText(0, "The file could not be read: ") + AFileName);
            return false;
        }
    }
    if (asRtf)
        RefreshVariableLabels();
    fWasNew = false;
    CheckRichFormat();
    NotifyTextStyleChanged();
    CharCountUpdateTimer.start();
    Log.Add(QStringLiteral("File inserted into the phrase: ") + AFileName, true, 0);
    return true;
}

} // namespace bvx
