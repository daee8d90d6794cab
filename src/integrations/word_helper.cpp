#include "integrations/word_helper.h"

#include "integrations/docx_text.h"
#include "integrations/office_convert.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QPointer<QDialog> &EditWindow()
{
    static QPointer<QDialog> w;
    return w;
}

QString Text(int Id, const char *Fallback)
{
    return TranslateStrOr(Id, Fallback);
}

} // namespace

QString &WordEditStep()
{
    static QString step;
    return step;
}

std::function<bool(const QString &)> &TWordHelper::Opener()
{
    static std::function<bool(const QString &)> open = [](const QString &FileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
    };
    return open;
}

QWidget *TWordHelper::ActiveWindow()
{
    return EditWindow().data();
}

TWordHelper::TWordHelper(TQozPhrase *AData) : fData(AData) {}

bool TWordHelper::Edit(QWidget *Parent, QString &Error)
{
    fChanged = false;
    EditFinished = false;
    EditResult = false;
    WordEditStep() = QStringLiteral("create");
    const QByteArray document = fData ? fData->OLEStream() : QByteArray();
    // The embedded stream of a word-processor document is the .docx itself.
    if (!document.startsWith("PK")) {
        Error = Text(6404, "The embedded object is not a word-processor document.");
        return false;
    }
    // A folder only the user can read (0700), removed with what is in it.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        Error = folder.errorString();
        return false;
    }
    WordEditStep() = QStringLiteral("copy");
    const QString file = folder.filePath(QStringLiteral("document.docx"));
    {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size() || !out.commit()) {
            Error = out.errorString();
            return false;
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    WordEditStep() = QStringLiteral("activate");
    const auto &open = Opener();
    if (!open || !open(file)) {
        Error = Text(6405, "No program of this desktop opens word-processor documents.");
        return false;
    }
    QDialog window(Parent);
    window.setObjectName(QStringLiteral("WordEditWnd"));
    window.setWindowTitle(Text(6401, "Edit document"));
    window.setModal(false);
    window.setMinimumWidth(420);
    auto *rows = new QVBoxLayout(&window);
    auto *label = new QLabel(Text(6402, "The document is open in the word processor. Save it there, then click "
                                        "Done to store it in the phrase, or Cancel to leave the phrase as it was."),
                             &window);
    label->setWordWrap(true);
    rows->addWidget(label);
    auto *buttons = new QDialogButtonBox(&window);
    QPushButton *done = buttons->addButton(Text(6403, "Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("DoneBtn"));
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    rows->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    QEventLoop wait;
    QObject::connect(&window, &QDialog::finished, &wait, [&](int Result) {
        EditResult = Result == QDialog::Accepted;
        EditFinished = true;
        wait.quit();
    });
    EditWindow() = &window;
    window.show();
    window.raise();
    window.activateWindow();
    // The rest of the program goes on while the user edits.
    wait.exec();
    EditWindow() = nullptr;
    bool ok = true;
    if (EditResult) {
        WordEditStep() = QStringLiteral("store");
        ok = StoreBack(file, Error);
    }
    if (ok)
        WordEditStep().clear();
    return ok;
}

bool TWordHelper::StoreBack(const QString &FileName, QString &Error)
{
    QFile in(FileName);
    if (!in.open(QIODevice::ReadOnly)) {
        Error = in.errorString();
        return false;
    }
    const QByteArray saved = in.readAll();
    if (saved == fData->OLEStream())
        return true; // nothing saved there: nothing to store
    QString text;
    if (!saved.startsWith("PK") || !GetWordDocText(FileName, text, Error)) {
        if (Error.isEmpty())
            Error = Text(6404, "The embedded object is not a word-processor document.");
        return false;
    }
    // The document's formatted form beside it, where the office program can
    // make one; its text is enough to paste without it.
    QByteArray rtf;
    QString why;
    if (!LoadWordFileAsRichText(FileName, rtf, why))
        rtf.clear();
    while (!text.isEmpty() && (text.back().isSpace() || text.back().category() == QChar::Other_Control))
        text.chop(1);
    text.replace(u'\r', QStringLiteral("\r\n"));
    fChanged = fData->SetData(text, rtf, false, false, {}, {}, &saved, nullptr, QString());
    fData->SetViewMode(4);
    return true;
}

} // namespace bvx
