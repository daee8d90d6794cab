// Phrase content rows of database phrase files: the "phrases" row of the
// current level and the decoding of its rich-text column across schemas.

#include "phrasedata/sql_rows.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/codepage.h"
#include "foundation/text_encoding.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

namespace bvx {

using namespace sqlrows;

namespace {

QString DecryptParams(const QString &s, bool rtf)
{
    const MacroServices *m = Services().macros;
    return m ? m->DecryptMacroParams(s, rtf) : s;
}

QString EncryptParams(const QString &s, bool rtf)
{
    const MacroServices *m = Services().macros;
    return m ? m->EncryptMacroParams(s, rtf) : s;
}

} // namespace

QByteArray TQozPhrase::ReadRichTextField(TDBQuery &q)
{
    const int schema = SQLDBVersion();
    const QString text = Text(q, QStringLiteral("rtf"));
    try {
        if (OldRTFDecode)
            return StringToAnsi(schema < 16000008 ? UnscrambledColumn(text) : text);
        const TCustomQozFile *file = ParentFile();
        if (schema >= 16000008 || (file && file->DBDriverType() != 0)) {
            QByteArray bytes = Bytes(q, QStringLiteral("rtf"));
            if (bytes.isEmpty())
                return {};
            if (IsBase64Block(bytes))
                return StringToAnsi(UnscrambledColumn(text));
            if (bytes.endsWith('\0'))
                bytes.chop(1);
            return bytes;
        }
        if (IsHexStr(text))
            return HexToUtf16BEText(text);
        return StringToAnsi(UnscrambledColumn(text));
    } catch (...) {
        try {
            return StringToAnsi(UnscrambleXorText(text, GetBuiltinKey()));
        } catch (...) {
            return {};
        }
    }
}

bool TQozPhrase::LoadContentFromQuery(TDBQuery &q)
{
    const int schema = SQLDBVersion();
    fContentLoadFailed = true;
    try {
        fHistoryLoaded = false;
        LoadedLevel = CurrentLevelID();
        fNewRichFormat = true;
        const qint64 mode = Int(q, QStringLiteral("viewmode"), 0);
        if (mode < -1 || mode > 6)
            throw ERangeError(QStringLiteral("Range check error"));
        fViewMode = int(mode);
        const QString plain = Text(q, QStringLiteral("plain"));
        if (schema < 16000008) {
            try {
                fPlainText = UnscrambledColumn(plain);
            } catch (...) {
                fPlainText = UnscrambleXorText(plain, GetBuiltinKey());
            }
        } else {
            fPlainText = DecryptParams(plain, false);
        }
        fRichText = ReadRichTextField(q);
        const QString html = Text(q, QStringLiteral("html"));
        fHTMLText = schema < 16000008 && !html.isEmpty() ? UnscrambledColumn(html) : html;
        if (fRichText.isEmpty() && fHTMLText.isEmpty()) {
            QString old = Text(q, QStringLiteral("rtf1"));
            if (schema < 16000008 && !old.isEmpty()) {
                try {
                    old = UnscrambledColumn(old);
                } catch (...) {
                    old.clear();
                }
            }
            if (!old.isEmpty()) {
                fNewRichFormat = false;
                fRichText = StringToAnsi(schema >= 16000008 ? DecryptParams(old, true) : old);
            }
        }
        if (HasColumn(q, QStringLiteral("lang")))
            fLanguage = Text(q, QStringLiteral("lang"));
        ContentModified = false;
        fExtraDataLoaded = true;
        UpdatePasteType();
        UpdateViewModeIcon();
        fContentLoadFailed = false;
        return true;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to load SQL phrase %1: %2").arg(fID).arg(QString::fromUtf8(e.what())), 8);
        return false;
    }
}

void TQozPhrase::LoadFromDataQuery(TDBQuery &q)
{
    TQozData::LoadFromDataQuery(q);
    if (HasColumn(q, QStringLiteral("viewmode")) && !IsNull(q, QStringLiteral("viewmode")))
        LoadContentFromQuery(q);
}

bool TQozPhrase::LoadSQL()
{
    const QString key = GetIDStrNoReg();
    if (fID < 0 && key.isEmpty())
        return false;
    if (key.isEmpty())
        return false;
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return false;
    try {
        fNewRichFormat = true;
        LoadEmbFilesSQL();
        LoadTagsSQL();
        q->Close();
        q->ClearParams();
        q->SetSQL(QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} * FROM phrases WHERE "
                                 "id = :id AND (lid = :lid OR lid = 1) ORDER BY lid DESC "
                                 "{IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("id"), key);
        q->SetParam(QStringLiteral("lid"), CurrentLevelID());
        q->Open();
        bool read = true;
        if (q->Eof()) {
            fHistoryLoaded = false;
            fContentLoadFailed = false;
        } else {
            read = LoadContentFromQuery(*q);
        }
        q->Close();
        ContentModified = false;
        return read;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to load SQL phrase %1: %2").arg(fID).arg(QString::fromUtf8(e.what())), 8);
        fContentLoadFailed = true;
        return false;
    }
}

void TQozPhrase::SaveSQL()
{
    QString key;
    TDBQuery *q = ExtraRowsQuery(key);
    if (!q)
        return;
    const int level = CurrentLevelID();
    try {
        TNodeTransaction tx(q, fDataLocked);
        SaveFilesSQL();
        const bool rich = !fRichText.isEmpty();
        const QByteArray rv = rich && fNewRichFormat ? fRichText : QByteArray();
        QString rtf;
        // Rich text of the program's own format goes into "rtf" as bytes, RTF into "rtf1".
        if (rich && !fNewRichFormat)
            rtf = EncryptParams(AnsiToString(fRichText), true);
        if (rv.size())
            OldRTFDecode = false;
        auto bind = [&] {
            q->SetParam(QStringLiteral("id"), key);
            q->SetParam(QStringLiteral("lid"), level);
            q->SetParam(QStringLiteral("vm"), fViewMode);
            q->SetParam(QStringLiteral("lang"), Cut(fLanguage, 125));
            q->SetParam(QStringLiteral("PLAINDATA"), EncryptParams(fPlainText, false));
            q->SetParam(QStringLiteral("RVDATA"), rv);
            q->SetParam(QStringLiteral("RTFDATA"), rtf);
            q->SetParam(QStringLiteral("HTMLDATA"), fHTMLText);
        };
        q->Close();
        q->ClearParams();
        if (IsSQLite()) {
            q->SetSQL(QStringLiteral("REPLACE INTO phrases (id, lid, viewmode, lang, plain, rtf, "
                                     "rtf1, html, rtfd) VALUES(:id, :lid, :vm, :lang, :PLAINDATA, "
                                     ":RVDATA, :RTFDATA, :HTMLDATA, '')"));
            bind();
            q->ExecSQL();
        } else {
            q->SetSQL(QStringLiteral("UPDATE phrases SET viewmode = :vm, lang = :lang, plain = "
                                     ":PLAINDATA, rtf = :RVDATA, rtf1 = :RTFDATA, html = :HTMLDATA, "
                                     "rtfd = NULL WHERE id = :id AND lid = :lid"));
            bind();
            q->ExecSQL();
            if (q->RowsAffected() == 0 && !LevelRowExists(q, QStringLiteral("phrases"), key, level)) {
                q->Close();
                q->ClearParams();
                q->SetSQL(QStringLiteral("INSERT INTO phrases (id, lid, viewmode, lang, plain, rtf, "
                                         "rtf1, html, rtfd) VALUES(:id, :lid, :vm, :lang, "
                                         ":PLAINDATA, :RVDATA, :RTFDATA, :HTMLDATA, NULL)"));
                bind();
                q->ExecSQL();
            }
        }
        tx.Commit();
        ContentModified = false;
        if (TCustomQozFile *file = ParentFile())
            file->OnPhraseDataSaved(this);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to save SQL for phrase: %1").arg(QString::fromUtf8(e.what())), 8);
    }
}

// ---------------------------------------------------------------- other levels

namespace {

// Plain text of a content row: old schemas store it scrambled in Base64.
QString StoredPlain(const QString &plain, int schema)
{
    if (schema >= 16000008)
        return plain;
    try {
        return UnscrambledColumn(plain);
    } catch (...) {
        return UnscrambleXorText(plain, GetBuiltinKey());
    }
}

// Opens the content row of one level on the file's query; false without one.
bool OpenLevelRow(TQozPhrase *p, int levelID, TDBQuery *&q)
{
    TCustomQozFile *file = p->ParentFile();
    q = file ? file->Query() : nullptr;
    if (!q)
        return false;
    Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} plain, rtf FROM phrases "
                               "WHERE id = :id AND lid = :lid {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT "
                               "1{fi}"));
    q->SetParam(QStringLiteral("id"), p->IDStr());
    q->SetParam(QStringLiteral("lid"), levelID);
    q->Open();
    if (q->Eof()) {
        q->Close();
        CommitIfActive(q);
        return false;
    }
    return true;
}

void CloseLevelRow(TDBQuery *q)
{
    q->Close();
    CommitIfActive(q);
}

} // namespace

QString TQozPhrase::GetPlainTextInLevel(int levelID)
{
    if (!IsSQL())
        return fPlainText;
    TDBQuery *q = nullptr;
    if (!OpenLevelRow(this, levelID, q))
        return {};
    const QString plain = StoredPlain(Text(*q, QStringLiteral("plain")), SQLDBVersion());
    CloseLevelRow(q);
    return plain;
}

QByteArray TQozPhrase::GetRichTextInLevel(int levelID)
{
    if (!IsSQL())
        return fRichText;
    TDBQuery *q = nullptr;
    if (!OpenLevelRow(this, levelID, q))
        return {};
    const QByteArray rich = ReadRichTextField(*q);
    CloseLevelRow(q);
    return rich;
}

void TQozPhrase::GetDataInLevel(int levelID, QString &plain, QByteArray &rich)
{
    if (!IsSQL()) {
        plain = fPlainText;
        rich = fRichText;
        return;
    }
    plain.clear();
    rich.clear();
    TDBQuery *q = nullptr;
    if (!OpenLevelRow(this, levelID, q))
        return;
    const int schema = SQLDBVersion();
    plain = StoredPlain(Text(*q, QStringLiteral("plain")), schema);
    if (schema >= 16000008)
        plain = DecryptParams(plain, false);
    rich = ReadRichTextField(*q);
    CloseLevelRow(q);
}

} // namespace bvx
