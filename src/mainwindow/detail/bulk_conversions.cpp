// Commands that rewrite many phrases at once: "Convert to RTF" (phrases that
// hold an embedded word-processor document become formatted phrases of it),
// "Remove formatting" (phrases become plain text), and the clean-up that
// writes every formatted phrase anew from its own texts when saving their
// metadata was switched off. Also the text rewriters of exports and
// converted files.
#include "mainwindow/detail/bulk_conversions.h"

#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/frame/named_commands.h"

#include "database/db_connection.h"
#include "integrations/office_convert.h"
#include "foundation/errors.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_syntax.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <exception>

namespace bvx
{

// ---------------------------------------------------------------- text rewriters

void StripMacrosFilter(const QString &Text, bool IsRich, QString &Result, bool RichFormat)
{
    if (IsRich) {
        // Macro code standing as ordinary text becomes macro runs first, so
        // that every macro is left out when the text is written.
        RichDocument doc;
        QByteArray out;
        if (!Text.isEmpty() && LoadRichText(doc, Text.toLatin1(), RichFormat)) {
            ConvertMacroItems(doc);
            const std::vector<TMacroSpan> spans = MacroSpans(doc);
            for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
                QTextCursor c(doc.Document());
                c.setPosition(it->Start);
                c.setPosition(it->End, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
            // Macro labels are written as the empty replacement.
            if (ReplaceMacrosInRichText(WriteRTF(doc), QString(), true, out, false)) {
                Result = QString::fromLatin1(out);
                return;
            }
        }
        Result = Text;
        return;
    }
    Result.clear();
    const QStringView t(Text);
    int resume = 1, p = 1;
    for (;;) {
        bool isVar = false;
        const int start = FindNextMacroStart(t, p, isVar);
        if (start <= 0)
            break;
        const int end = FindMacroEnd(t, start + 1, isVar);
        if (end > 0) {
            Result += t.mid(resume - 1, start - resume);
            resume = end + (isVar ? 2 : 1);
            p = resume;
        } else {
            // An unclosed start stays in the text.
            p = start + 1;
        }
    }
    if (resume <= Text.size())
        Result += t.mid(resume - 1);
}

bool ReplaceInsertIdsWithPaths(QString &Text, const std::function<QString(const QString &Id)> &PathOf)
{
    bool replaced = false;
    int depth = 0;
    int nameStart = 0;  // where the name of the innermost macro begins (1-based)
    bool inInsert = false;
    int p = 1;
    while (p <= Text.size()) {
        const QStringView t(Text);
        if (IsMacroStartAt(t, p)) {
            ++depth;
            p += 2;
            nameStart = p;
            inInsert = false;
            continue;
        }
        if (depth > 0 && IsMacroEndAt(t, p)) {
            --depth;
            if (depth == 0) {
                nameStart = 0;
                inInsert = false;
            }
            ++p;
            continue;
        }
        const QChar c = Text.at(p - 1);
        if (depth > 0 && nameStart > 0 && c == u' ') {
            // The first blank after the name tells which macro this is.
            inInsert = Text.mid(nameStart - 1, p - nameStart).compare(u"insert", Qt::CaseInsensitive) == 0;
            nameStart = 0;
            ++p;
            continue;
        }
        if (inInsert && Text.mid(p - 1, 4).compare(u"-id ", Qt::CaseInsensitive) == 0) {
            const int idStart = p + 4;
            const int macroEnd = FindMacroEnd(t, idStart, false);
            int idEnd = macroEnd > 0 ? macroEnd : int(Text.size()) + 1;
            const int blank = Text.indexOf(u' ', idStart - 1) + 1;
            if (blank > 0 && blank < idEnd)
                idEnd = blank;
            const QString id = Text.mid(idStart - 1, idEnd - idStart);
            const QString path = id.isEmpty() || !PathOf ? QString() : PathOf(id);
            if (!path.isEmpty()) {
                Text.replace(idStart - 1, id.size(), path);
                idEnd = idStart + int(path.size());
                replaced = true;
            }
            inInsert = false;
            p = idEnd;
            continue;
        }
        ++p;
    }
    return replaced;
}

QString WordDocumentExtension(const QByteArray &Stream)
{
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (Stream.startsWith(compound))
        return QStringLiteral(".doc");
    // An office zip names its main part among the first entries.
    if (Stream.startsWith(QByteArray("PK\x03\x04", 4)) && Stream.contains("word/"))
        return QStringLiteral(".docx");
    return {};
}

QByteArray StripRTFMetadata(const QByteArray &Rtf)
{
    // Destinations that describe the document and its maker, not its content.
    static const QByteArrayView kDropped[] = {"{\\info", "{\\*\\generator", "{\\*\\userprops"};
    // Most texts hold none of them: they come back as they are, unshared.
    bool any = false;
    for (QByteArrayView k : kDropped)
        any = any || Rtf.contains(k);
    if (!any)
        return Rtf;
    QByteArray out;
    out.reserve(Rtf.size());
    const qsizetype n = Rtf.size();
    const char *d = Rtf.constData();
    // "\binN" is followed by N raw bytes that may hold braces: p moves past them.
    const auto skipBinary = [&](qsizetype &p) {
        if (p + 4 < n && d[p + 1] == 'b' && d[p + 2] == 'i' && d[p + 3] == 'n') {
            qsizetype q = p + 4, len = 0;
            while (q < n && d[q] >= '0' && d[q] <= '9' && len < (qsizetype(1) << 40))
                len = len * 10 + (d[q++] - '0');
            if (q < n && d[q] == ' ')
                ++q;
            p = qMin(n, q + len);
            return true;
        }
        return false;
    };
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    qsizetype i = 0;
    while (i < n) {
        // Plain text up to the next group or control word goes over at once.
        qsizetype j = i;
        while (j < n && d[j] != '{' && d[j] != '\\')
            ++j;
        out.append(d + i, j - i);
        i = j;
        if (i >= n)
            break;
        if (d[i] == '\\') {
            const qsizetype start = i;
            if (!skipBinary(i))
                i = qMin(n, i + 2); // an escaped character or a control word's first letter
            out.append(d + start, i - start);
            continue;
        }
        bool drop = false;
        const QByteArrayView rest(d + i, n - i);
        for (QByteArrayView k : kDropped)
            if (rest.startsWith(k) && !(rest.size() > k.size() && isLetter(rest[k.size()])))
                drop = true;
        if (!drop) {
            out.append('{');
            ++i;
            continue;
        }
        int depth = 0;
        while (i < n) {
            if (d[i] == '\\') {
                if (!skipBinary(i))
                    i += 2;
                continue;
            }
            if (d[i] == '{')
                ++depth;
            else if (d[i] == '}' && --depth == 0) {
                ++i;
                break;
            }
            ++i;
        }
    }
    return out;
}

QStringList BuildRemoveFormatSQL(const QString &IdClause)
{
    if (IdClause.trimmed().isEmpty())
        return {};
    // Formatted columns that hold something (an empty value counts as none).
    QStringList filled;
    for (const char *column : {"rtf", "rtf1", "rtfd", "html"})
        filled << QStringLiteral("{IF SQLite}LENGTH(%1){fi}{IF MySQL}LENGTH(%1){fi}"
                                 "{IF FB}OCTET_LENGTH(%1){fi}{IF MSSQL}DATALENGTH(%1){fi} > 0")
                      .arg(QLatin1String(column));
    // The clause is made of the folders' own keys, never of user text. Only
    // rows with something to clear are changed, so that they can be counted.
    return {QStringLiteral("UPDATE data SET {IF SQLite}moddate = DATETIME('now'),{fi} icon = -1 "
                           "WHERE datatype = 4 AND (%1)")
                .arg(IdClause),
            QStringLiteral("UPDATE phrases SET viewmode = 0, rtf = NULL, rtf1 = NULL, rtfd = NULL, "
                           "html = NULL WHERE (viewmode <> 0 OR %2) AND EXISTS (SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} 1 "
                           "FROM data WHERE data.id = phrases.id AND (%1){IF SQLite} LIMIT 1{fi}"
                           "{IF MySQL} LIMIT 1{fi})")
                .arg(IdClause, filled.join(QStringLiteral(" OR ")))};
}

// ---------------------------------------------------------------- commands

namespace
{

TQozPhrase *ChangeablePhrase(TCustomQozData *Item)
{
    auto *p = dynamic_cast<TQozPhrase *>(Item);
    if (!p || Item->DataType() != dtPhrase || Item->IsLink() || !Item->CheckCanChange(false, false))
        return nullptr;
    return p;
}

// The phrases a selected item stands for: a phrase itself; a folder's
// direct phrases, those of its whole subtree with Deep.
void CollectPhrases(TCustomQozData *Item, bool Deep, bool Top, QList<TCustomQozData *> &Out)
{
    if (TCustomQozFolder *f = Item->AsFolder()) {
        if (!Top && !Deep)
            return;
        // Child by child along the list (an index would walk it from the start each time).
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            CollectPhrases(c, Deep, false, Out);
        return;
    }
    Out << Item;
}

// Each item once (a phrase selected beside its folder), in the order met.
void KeepFirstOfEach(QList<TCustomQozData *> &Items)
{
    QSet<TCustomQozData *> seen;
    seen.reserve(Items.size());
    Items.removeIf([&seen](TCustomQozData *D) {
        if (seen.contains(D))
            return true;
        seen.insert(D);
        return false;
    });
}

// Converts a word-processor document to RTF through the office program.
bool WordStreamToRTF(const QByteArray &Stream, QByteArray &Rtf, QString &Error)
{
    const QString ext = WordDocumentExtension(Stream);
    if (ext.isEmpty()) {
        Error = QStringLiteral("the embedded document is no word-processor document");
        return false;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        Error = QStringLiteral("no folder for the conversion could be made");
        return false;
    }
    const QString path = work.filePath(QStringLiteral("document") + ext);
    if (!WriteFileNoFollow(path, Stream)) {
        Error = QStringLiteral("the document could not be written for the conversion");
        return false;
    }
    return LoadWordFileAsRichText(path, Rtf, Error);
}

} // namespace

bool TItemCommands::BeginBulkConversion(bool &WholeSubTree)
{
    if (!W.PhraseViews() || !W.PhraseViews()->GetCurrentData() || !W.PhraseFiles())
        return false;
    if (!AskRecurse(WholeSubTree))
        return false;
    if (CheckSelectionTreeLocked(WholeSubTree)) {
        ShowMessageBox(&W,
                       TranslateStrOr(4493, "Some of these items are locked by other users or "
                                            "may not be changed by you: nothing was changed."),
                       TranslateStrOr(825, "Error"), MB_OK | MB_ICONERROR);
        return false;
    }
    // The phrase being edited goes first, and comes back in its new form.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Refreshing the phrase files"), false, 0);
    W.EnableProgram(false);
    W.PhraseFiles()->MainFile().BeginUpdate();
    return true;
}

void TItemCommands::EndBulkConversion()
{
    W.PhraseFiles()->MainFile().EndUpdate();
    W.EnableProgram(true);
    W.StatusBar().StopWaitProgress();
    if (W.FrameHost() && W.PhraseViews())
        if (TCustomQozData *last = W.HelpBubbles().LastSelectedItem())
            W.FrameHost()->LoadFrame(last, int(W.PhraseViews()->ActiveTree()));
}

int TItemCommands::ConvertToRTFActExecute()
{
    bool deep = false;
    if (!BeginBulkConversion(deep))
        return 0;
    QElapsedTimer clock;
    clock.start();
    QList<TCustomQozData *> items;
    for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree()))
        CollectPhrases(d, deep, true, items);
    KeepFirstOfEach(items);
    int converted = 0;
    for (TCustomQozData *d : items) {
        TQozPhrase *p = ChangeablePhrase(d);
        if (!p)
            continue;
        try {
            p->CheckSQLLoaded(true);
            if (!p->HasOLE())
                continue;
            QByteArray rtf;
            QString error;
            if (!WordStreamToRTF(p->OLEStream(), rtf, error))
                throw Error(error);
            RichDocument doc;
            if (!LoadRichText(doc, rtf, false))
                throw Error(QStringLiteral("the converted document could not be read"));
            // The embedded document goes: the phrase holds its text from now on.
            p->SetData(GetRichViewText(doc), rtf, false, false, {}, {}, nullptr, nullptr, {});
            p->SetViewMode(1);
            p->SaveAllSQL(false);
            ++converted;
        } catch (const std::exception &e) {
            W.DoLog(QStringLiteral("RTF Conversion failed for \"%1\": %2")
                        .arg(d->Description(), QString::fromUtf8(e.what())),
                    0);
        }
    }
    EndBulkConversion();
    W.DoLog(QStringLiteral("Convert to RTF Formatting Time: %1 ms").arg(clock.elapsed()), 0);
    W.DoLog(QStringLiteral("Converted to RTF: %1 phrases").arg(converted), 0);
    return converted;
}

int TItemCommands::RemFormatActExecute()
{
    bool deep = false;
    if (!BeginBulkConversion(deep))
        return 0;
    QElapsedTimer clock;
    clock.start();
    int changed = 0;
    try {
        QList<TCustomQozData *> items;
        for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree())) {
            TCustomQozFolder *folder = d->AsFolder();
            if (folder && d->IsSQL()) {
                changed += RemoveFolderFormatSQL(folder, deep);
                continue;
            }
            CollectPhrases(d, deep, true, items);
        }
        KeepFirstOfEach(items);
        for (TCustomQozData *d : items) {
            TQozPhrase *p = ChangeablePhrase(d);
            if (!p)
                continue;
            p->CheckSQLLoaded(true);
            if (p->ViewMode() == 0 && p->StoredRichText().isEmpty() && p->StoredHTML().isEmpty())
                continue;
            p->SetData(p->GetPlainText(false), {}, false, false, {}, {}, nullptr, nullptr, {});
            p->SetViewMode(0);
            p->SaveAllSQL(false);
            ++changed;
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Remove formatting failed: ") + QString::fromUtf8(e.what()), 8);
        EndBulkConversion();
        ShowMessageBox(&W, QString::fromUtf8(e.what()), TranslateStrOr(825, "Error"),
                       MB_OK | MB_ICONERROR);
        return changed;
    }
    EndBulkConversion();
    W.DoLog(QStringLiteral("Remove Formatting Time: %1 ms").arg(clock.elapsed()), 0);
    W.DoLog(QStringLiteral("Formatting removed: %1 phrases").arg(changed), 0);
    return changed;
}

int TItemCommands::RemoveFolderFormatSQL(TCustomQozFolder *Folder, bool Deep)
{
    TCustomQozFile *file =
        Folder->IsFileNode() ? dynamic_cast<TCustomQozFile *>(Folder) : Folder->ParentFile();
    TDBQuery *q = file ? file->Query2() : nullptr;
    if (!q)
        return 0;
    const QString clause = Folder->TreeSQLWHEREIDsEx(q, Deep, true, false, QStringLiteral("pid"));
    const QStringList statements = BuildRemoveFormatSQL(clause);
    if (statements.isEmpty())
        return 0;
    q->ExecSQL(statements.at(0));
    q->ExecSQL(statements.at(1));
    const int rows = int(q->RowsAffected());
    // The phrases in memory read their rows again when they are next shown.
    QList<TCustomQozData *> loaded;
    CollectPhrases(Folder, Deep, true, loaded);
    for (TCustomQozData *d : loaded)
        if (d->DataType() == dtPhrase)
            d->SetExtraDataLoaded(false);
    return rows;
}

namespace
{

// A formatted phrase written anew from its own texts as RTF; pictures and
// embedded parts stay. Whether it was one.
bool RewriteFromOwnTexts(TQozPhrase &P)
{
    // A database phrase reads its row first and writes it back at once: its
    // file stores nothing more when it is saved.
    const bool row = P.IsSQL();
    if (row)
        P.CheckSQLLoaded(true);
    const QByteArray rich = P.StoredRichText();
    if (rich.isEmpty())
        return false;
    QByteArray rtf;
    if (rich.startsWith("{\\rtf")) {
        rtf = StripRTFMetadata(rich);
    } else {
        // The editor's own format is stored as RTF from now on.
        RichDocument doc;
        rtf = LoadRichText(doc, rich, true) ? GetRichViewRTF(doc) : rich;
    }
    const QByteArray ole = P.OLEStream(), graphic = P.GraphicStream();
    P.SetDataStream(P.GetPlainText(false), rtf, false, false, P.ImageFileName(), P.GraphicExt(),
                    ole.isEmpty() ? nullptr : &ole, graphic.isEmpty() ? nullptr : &graphic,
                    P.StoredHTML());
    if (row && rtf != rich)
        P.SaveAllSQL(false);
    return true;
}

int RemoveFolderMetadata(TCustomQozFolder *Folder)
{
    int count = 0;
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        if (TCustomQozFolder *f = c->AsFolder())
            count += RemoveFolderMetadata(f);
        else if (c->DataType() == dtPhrase && !c->IsLink())
            // The phrase itself refuses a change where it may not be changed.
            if (auto *p = dynamic_cast<TQozPhrase *>(c))
                count += RewriteFromOwnTexts(*p) ? 1 : 0;
    }
    return count;
}

} // namespace

int TItemCommands::RemoveMetadata(bool Ask)
{
    if (!W.PhraseFiles())
        return 0;
    if (Ask && ShowMessageBox(&W,
                              TranslateStrOr(891, "Remove the stored metadata from every formatted "
                                                  "phrase of the open phrase files?"),
                              TranslateStrOr(840, "Note"),
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
    TMainFile &main = W.PhraseFiles()->MainFile();
    int count = 0;
    for (TCustomQozData *c = main.FirstChild(); c; c = c->NextData())
        if (TCustomQozFolder *f = c->AsFolder())
            count += RemoveFolderMetadata(f);
    W.DoLog(QStringLiteral("Metadata removed: %1 phrases").arg(count), 0);
    return count;
}

void TItemCommands::CreateBulkConversionCommands(QMenu *Menu)
{
    QAction *rtf = ConnectNamedCommand(W, "ConvertToRTFAct", TranslateStrOr(173, "Convert to RTF"),
                                       [this] { ConvertToRTFActExecute(); });
    QAction *plain = ConnectNamedCommand(W, "RemFormatAct", TranslateStrOr(282, "Remove formatting"),
                                         [this] { RemFormatActExecute(); });
    if (Menu) {
        Menu->addAction(rtf);
        Menu->addAction(plain);
    }
}

} // namespace bvx
