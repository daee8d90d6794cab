// A phrase file named from outside (the command line of a second start, a
// file handed over): opened beside the others, or taken as the new place of
// one of them, as the user chooses.
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/main_tray.h"

#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QFileInfo>

namespace bvx
{

void TFileCommands::OpenPhraseFile(const QString &Path)
{
    W.Forward(QStringLiteral("OpenPhraseFile: ") + Path);
    if (!W.PhraseFiles())
        return;
    const QString suffix = QFileInfo(Path).suffix().toLower();
    if (suffix != QLatin1String("qozdb") && suffix != QLatin1String("qzp")) {
        W.Sink().ImportFile(Path);
        return;
    }
    // The user's own files, each a possible target.
    QList<TQozFile *> files;
    QStringList names;
    for (TCustomQozFile *f : W.PhraseFiles()->MainFile().Files())
        if (auto *q = dynamic_cast<TQozFile *>(f); q && q->DataType() != dtExtendedFile) {
            files << q;
            names << q->Description();
        }
    int action = 0, target = -1;
    if (!IsDlgEnabled(25)) {
        action = std::max(0, LastOpenDlgRes);
    } else if (!files.isEmpty()) {
        // Importing into a file is not offered: the import of phrase files
        // is not part of the program.
        action = ShowOpenChoiceDlg(names, false, true, target);
        if (action < 0)
            return;
    }
    const QString name = QFileInfo(Path).fileName();
    const auto notFound = [&] {
        W.Tray().ShowBubble(
            AppTextOr(865, "%s could not be opened.").replace(QLatin1String("%s"), name), 0, false);
    };
    if (action == 2 && target >= 0 && target < files.size()) {
        if (W.CloudSync().ChangeFileLocation(files[target], Path, true) != 0)
            notFound();
        return;
    }
    if (!W.OpenLocalPhraseFile(Path))
        notFound();
}

} // namespace bvx
