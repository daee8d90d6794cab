/*
 * Keeps a content level's hotkey registered and its columns stored, and reads the levels block of
 * an import into a file. A setter changes the field and then writes that one column. During an
 * import StartLevelImport remembers the current level; then a "lid" element switches the level, an
 * "id" element picks an item from fImportIDs, and elements without a meaning here go to that item.
 * The "levels" element ends the block and brings the old level back. Items must therefore be known
 * through AddImportID before their block is read.
 */
#include "phrasefiles/levels.h"

#include "database/row_helpers.h"
#include "phrasedata/file_services.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

namespace bvx {

TQozLevel::TQozLevel(const QString &ADesc, const QString &AAbbr, int ALID, quint16 AHotkey,
                     TCustomQozFile *AFile)
    : fLID(ALID), fDescription(ADesc), fAbbr(AAbbr.left(16)), fParentFile(AFile)
{
    // Registered with the hotkey engine; the row has it already.
    const auto &hook = FileServices().LevelHotkey;
    fHotkey = AHotkey;
    if (fHotkey != 0 && hook)
        hook(this, fHotkey, true);
}

TQozLevel::~TQozLevel()
{
    // The hook was given this object's address, so the hotkey is taken back before the object
    // goes.
    const auto &hook = FileServices().LevelHotkey;
    if (fHotkey != 0 && hook)
        hook(this, fHotkey, false);
}

// A column name cannot be a bound parameter and becomes part of the statement; callers pass fixed
// names, and the value is bound. An error is rolled back and logged, while the field keeps its new
// value.
void TQozLevel::StoreColumn(const QString &column, const QVariant &value)
{
    TDBQuery *q = fParentFile ? fParentFile->Query() : nullptr;
    if (!q)
        return;
    try {
        sqlrows::Prepared(q, QStringLiteral("UPDATE levels SET ") + column + QStringLiteral(" = :v WHERE lid = :lid"));
        q->SetParam(QStringLiteral("v"), value);
        q->SetParam(QStringLiteral("lid"), fLID);
        q->ExecSQL();
        CommitIfActive(*q);
    } catch (const std::exception &e) {
        if (q->Transaction() && q->Transaction()->Active())
            q->Transaction()->Rollback();
        if (TQozMainFile *main = fParentFile->ParentMainFile())
            main->OnLog(QStringLiteral("Failed to save the level: ") + QString::fromUtf8(e.what()), 1);
    }
}

void TQozLevel::SetDescription(const QString &value)
{
    // The text a nameless level 1 shows already is no new name.
    if (value == fDescription || value == Description())
        return;
    fDescription = value;
    // The row takes at most the first 125 characters; the field keeps the whole text.
    StoreColumn(sqlrows::kDesc, value.left(125));
}

void TQozLevel::SetAbbr(const QString &value)
{
    // Cut before the comparison, so a longer text with the same first 16 characters causes no
    // write.
    const QString abbr = value.left(16);
    if (abbr == fAbbr)
        return;
    fAbbr = abbr;
    StoreColumn(QStringLiteral("abbr"), abbr);
}

QString TQozLevel::Description() const
{
    if (fLID == 1 && fDescription.isEmpty())
        return TranslateStr(3226);
    return fDescription;
}

void TQozLevel::SetHotkey(quint16 value)
{
    if (value == fHotkey)
        return;
    // The old key is released before the field changes, because the hook is told which key to
    // drop. 0 means no hotkey and is not registered.
    const auto &hook = FileServices().LevelHotkey;
    if (fHotkey != 0 && hook)
        hook(this, fHotkey, false);
    fHotkey = value;
    if (fHotkey != 0 && hook)
        hook(this, fHotkey, true);
    StoreColumn(QStringLiteral("hk"), int(value));
}

QMap<QString, QString> &LanguageAbbreviations()
{
    static QMap<QString, QString> table;
    return table;
}

QString LanguageAbbreviationFor(const QString &name)
{
    const QMap<QString, QString> &table = LanguageAbbreviations();
    // The table is keyed by code, so a name needs a walk. QMap is sorted by key: of two codes with
    // the same name, the smaller one is returned.
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it.value().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

// ---------------------------------------------------------------- level import

void TQozFile::AddImportID(int id, TCustomQozData *node)
{
    // Only a database reads the levels block that looks these up; other
    // files would keep an entry per read item for nothing.
    if (id > 0 && node && (fFileType == ftSQL || fImportMaps))
        fImportIDs[id] = node;
}

void TQozFile::ClearImportIDs()
{
    // During a level import the current item stays, as the elements that follow still go to it.
    fImportIDs.clear();
    if (!fLevelImport)
        fCurLevelData = nullptr;
}

void TQozFile::StartLevelImport()
{
    fLevelImport = true;
    fImportLevelNum = 0;
    fPrevImportLID = fCurLevel;
    fNewImportLevel = nullptr;
    fCurLevelData = nullptr;
}

void TQozFile::StopLevelImport()
{
    fLevelImport = false;
    fNewImportLevel = nullptr;
    fCurLevelData = nullptr;
    fImportIDs.clear();
    SetCurPhraseLevel(fPrevImportLID);
}

void TQozFile::OnLevelDataTag(const QString &tagName, const QString &tagText)
{
    auto is = [&](const char *n) { return tagName == QLatin1String(n); };
    auto number = [&] {
        // Text that is no number gives 0, which "lid" and "id" both treat as no value.
        bool ok = false;
        const int n = tagText.trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    if (is("levels")) {
        StopLevelImport();
    } else if (is("level")) {
        fNewImportLevel = nullptr;
    } else if (is("lid")) {
        int lid = number();
        if (lid < 1)
            return;
        // Levels above 1 are matched by their order, not by their id. For the lids 1, 4 and 9, 1
        // stays 1, 4 becomes the file's first level above 1 and 9 its second, or a new level when
        // there is only one.
        if (lid > 1) {
            TMainFile *main = Main();
            lid = main ? main->LevelIDByIndexForFile(this, ++fImportLevelNum) : 0;
            if (lid == 0) {
                fNewImportLevel = AddNewGlobalLevel(QString());
                if (!fNewImportLevel)
                    return;
                lid = fNewImportLevel->LID();
            }
        }
        SetCurPhraseLevel(lid);
    } else if (is("name")) {
        // Only a level created by this import takes the name; a level the file had before keeps
        // its own.
        if (fNewImportLevel)
            fNewImportLevel->SetDescription(
                QString::fromUtf8(QByteArray::fromBase64(tagText.trimmed().toLatin1())));
    } else if (is("id")) {
        const int id = number();
        // An unknown id leaves no current item, so the elements that follow are dropped up to the
        // next "id".
        const auto it = id > 0 ? fImportIDs.find(id) : fImportIDs.end();
        fCurLevelData = it != fImportIDs.end() ? it->second : nullptr;
    } else if (is("folder") || is("phrase") || is("separator") || is("variable")) {
        // The end of a node's block: its elements have been handed on. A node
        // that already has its database row keeps what the block brought for
        // this level (switching back to the level shown reads the rows again).
        if (fCurLevelData && fCurLevelData->IsSQL() && !fCurLevelData->GetIDStrNoReg().isEmpty()) {
            fCurLevelData->DoModified(true);
            fCurLevelData->SaveAllSQL(false);
        }
    } else if (fCurLevelData) {
        fCurLevelData->OnDataTag(tagName, tagText);
    }
}

} // namespace bvx
