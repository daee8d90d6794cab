// Files handed over by a second start of the program ("-addrun=",
// "-addfolder=", "-embfile="): a file manager's "send to" becomes a phrase.
// Another program decides which file comes, so nothing is added before the
// user said Yes to a question that names the file and the folder.
#include "mainwindow/items/new_items.h"
#include "mainwindow/frame/main_window.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/language.h"

#include <QDir>
#include <QFileInfo>

namespace bvx
{

namespace
{

QString HandedText(int Id, const char *Fallback, const QString &A, const QString &B = QString())
{
    QString t = TranslateStr(Id);
    if (t.isEmpty())
        t = QLatin1String(Fallback);
    const qsizetype first = t.indexOf(QLatin1String("%s"));
    if (first >= 0)
        t.replace(first, 2, A);
    const qsizetype second = t.indexOf(QLatin1String("%s"), first + A.size());
    if (second >= 0)
        t.replace(second, 2, B);
    return t;
}

} // namespace

void TNewItems::AddHandedFile(const QString &FileName, bool Embed)
{
    const QFileInfo info(FileName);
    if (!info.exists() || (!info.isDir() && !info.isReadable())) {
        const QString text =
            HandedText(4900, "The file %s cannot be read: no phrase was made of it.", FileName);
        W.DoLog(text, 8);
        W.ShowErrorMessage(text);
        return;
    }
    if (!W.PhraseFiles() || !W.PhraseViews())
        return;
    // The current folder (of the current item), else the main phrase file.
    TCustomQozData *current = W.PhraseViews()->GetCurrentData();
    TCustomQozData *folder =
        current && current->IsFolder() ? current : (current ? current->ParentData() : nullptr);
    if (!folder || folder->DataType() == dtMainFile || folder->DataType() == dtExtendedFile ||
        folder->IsTrashFolder() || folder->IsInTrash() || !folder->CheckCanChange(false, false))
        folder = W.PhraseFiles()->MainFile().MainPhraseFile();
    if (!folder)
        return;
    const QString question = HandedText(4901, "Add a phrase for the file %s to the folder %s?",
                                        QDir::toNativeSeparators(info.absoluteFilePath()),
                                        folder->NonEmptyDescription());
    if (!W.Confirm(question)) {
        W.DoLog(QStringLiteral("Handed file not added: ") + FileName, 0);
        return;
    }
    const QString path = info.absoluteFilePath();
    DoAppendNewPhrase(path, folder, nullptr,
                      Embed ? GetInsertFileMacro(path) : GetOpenFileMacro(path));
}

} // namespace bvx
