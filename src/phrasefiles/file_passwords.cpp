// Passwords of phrase files: the checks when an archive is read, the password
// document of old archives and the dialog loop.

#include "phrasefiles/phrase_file.h"
#include "foundation/xml_event_reader.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/errors.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QThread>

namespace bvx {

namespace {

const QString &EntryName()
{
    static const QString n = QString::fromLatin1(QzpEntryName);
    return n;
}

const QString &PwdEntryName()
{
    static const QString n = QString::fromLatin1(QzpPasswordEntryName);
    return n;
}

// Shows the dialog until the check accepts a typed text or the user cancels.
bool DialogLoop(TPasswordRequest req, const std::function<bool(const QString &)> &accept,
                QString &typed, bool &doReset, bool &doSave)
{
    // Without a dialog callback the loop acts like a cancel, so a caller with no user interface
    // gets a refusal rather than an endless loop.
    const auto &ask = FileServices().AskPassword;
    if (!ask)
        return false;
    // The caller's two choices preset the dialog and are written back only after an accepted text.
    // A cancel therefore leaves doReset, doSave and typed as they were.
    req.DoReset = doReset;
    req.DoSave = doSave;
    for (;;) {
        // The request is reused for each round, so the rejected text is removed before the dialog
        // opens again.
        req.Password.clear();
        if (ask(req) != paOK)
            return false;
        if (accept(req.Password)) {
            typed = req.Password;
            doReset = req.DoReset;
            doSave = req.DoSave;
            return true;
        }
        // Wrong passwords are not counted; each one costs a pause.
        QThread::msleep(ulong(qMax(0, FileServices().WrongPasswordPause)));
        req.ShowWarning = true;
    }
}

} // namespace

// Read tells whether the XML could be parsed; if not, Error holds the parser's message and the
// other fields keep their defaults. A missing element has an empty text, so it yields an empty
// password or a false flag instead of an error.
TQzpPasswordDocument ReadQzpPasswordDocument(const QByteArray &bytes)
{
    TQzpPasswordDocument d;
    QDomDocument doc;
    if (!SetBoundedContent(doc, bytes, &d.Error))
        return d;
    d.Read = true;
    const QDomElement root = doc.documentElement();
    d.StoredPassword = QString::fromUtf8(
        QByteArray::fromBase64(root.firstChildElement(QStringLiteral("pwd")).text().toLatin1()));
    d.PwdOnOpen = ParseXMLBool(root.firstChildElement(QStringLiteral("pwdonopen")).text(), false);
    return d;
}

// The text is scrambled, then encoded as UTF-8 and Base64, and PlainPassword undoes these steps in
// reverse order. Changing one side alone makes saved passwords unreadable. Empty stays empty in
// both directions, so callers can test the stored form for "no password".
QString TQozFile::StoredPasswordForm(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    return QString::fromLatin1(ScrambleStr(plain, GetBuiltinKey()).toUtf8().toBase64());
}

QString TQozFile::PlainPassword(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // A stored text that cannot be unscrambled gives an empty password, so callers need no handler
    // of their own.
    try {
        return UnscrambleStr(QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1())),
                             GetBuiltinKey());
    } catch (const Error &) {
        return {};
    }
}

QString TQozFile::Password() const
{
    return PlainPassword(fSavedLoadPwd);
}

// A remembered load password counts by itself, even when none of the three flags is set.
bool TQozFile::PassEnabled() const
{
    return fPwdOnLoad || !fSavedLoadPwd.isEmpty() || fPwdOnOpen || fPwdOnView;
}

// Compares the typed text with a stored password and needs no archive. An empty stored password
// succeeds without a dialog and leaves newPwd alone; otherwise newPwd receives the typed text in
// stored form.
bool TQozFile::DoCheckPassWord(const QString &storedPwd, const QString &prompt, const QString &desc,
                               bool canReset, bool canSave, bool &doReset, bool &doSave,
                               QString &newPwd)
{
    if (storedPwd.isEmpty())
        return true;
    const QString expected = PlainPassword(storedPwd);
    TPasswordRequest req;
    req.Prompt = prompt;
    req.FileDesc = desc;
    req.CanReset = canReset;
    req.CanSave = canSave;
    QString typed;
    if (!DialogLoop(req, [&](const QString &t) { return t == expected; }, typed, doReset, doSave))
        return false;
    newPwd = StoredPasswordForm(typed);
    return true;
}

// Tries the built-in password, then the one handed in through newPwd, and asks the user last.
// Success leaves the archive set to the password that fitted, ready for reading entries. Only a
// typed password changes newPwd, which lets ProcPWDRead detect that there is something new to
// remember.
bool TQozFile::DoCheckPassWord(TQzpArchive &zip, const QString &prompt, const QString &desc,
                               bool canReset, bool canSave, bool &doReset, bool &doSave,
                               QString &newPwd)
{
    const QByteArray builtin = QzpArchivePassword();
    if (zip.AcceptsPassword(EntryName(), builtin)) {
        zip.SetPassword(builtin);
        return true;
    }
    // newPwd arrives in stored form, so it is turned back into plain text before the archive
    // password is derived from it.
    if (!newPwd.isEmpty()) {
        const QByteArray remembered = QzpUserPassword(PlainPassword(newPwd));
        if (zip.AcceptsPassword(EntryName(), remembered)) {
            zip.SetPassword(remembered);
            return true;
        }
    }
    TPasswordRequest req;
    req.Prompt = prompt;
    req.FileDesc = desc;
    req.CanReset = canReset;
    req.CanSave = canSave;
    QString typed;
    if (!DialogLoop(req,
                    [&](const QString &t) {
                        // There is no stored password to compare with here: a text is right when
                        // it opens the main entry.
                        return zip.AcceptsPassword(EntryName(), QzpUserPassword(t));
                    },
                    typed, doReset, doSave))
        return false;
    zip.SetPassword(QzpUserPassword(typed));
    newPwd = StoredPasswordForm(typed);
    return true;
}

// The password document, if the archive has one, supplies the expected password; otherwise the
// main entry is tested directly. The reset and save choices and the new password are locals, so
// nothing typed here is remembered.
bool TQozFile::DoCheckPassWordOld(TQzpArchive &zip, const QString &prompt, const QString &desc)
{
    bool doReset = false, doSave = false;
    QString newPwd;
    if (!zip.HasEntry(PwdEntryName()))
        return DoCheckPassWord(zip, prompt, desc, false, false, doReset, doSave, newPwd);
    const QByteArray builtin = QzpArchivePassword();
    QString stored;
    try {
        if (!zip.AcceptsPassword(PwdEntryName(), builtin))
            return false;
        stored = ReadQzpPasswordDocument(zip.ExtractWith(PwdEntryName(), builtin)).StoredPassword;
    } catch (const Error &) {
        return false;
    }
    return DoCheckPassWord(stored, prompt, desc, false, false, doReset, doSave, newPwd);
}

// Throws when the built-in password does not fit the document, and returns false when extracting
// it fails. Unparsable XML is shown to the user but still returns true, with fPwdOnOpen unchanged.
bool TQozFile::ReadPwdDocument(TQzpArchive &zip)
{
    const QByteArray builtin = QzpArchivePassword();
    zip.SetPassword(builtin);
    if (!zip.AcceptsPassword(PwdEntryName(), builtin))
        throw EQozFileError(TranslateStr(2854));
    QByteArray bytes;
    try {
        bytes = zip.ExtractWith(PwdEntryName(), builtin);
    } catch (const Error &) {
        LogMessage(QStringLiteral("Password is not set"), 0);
        return false;
    }
    const TQzpPasswordDocument d = ReadQzpPasswordDocument(bytes);
    if (!d.Read) {
        if (FileServices().ShowError)
            FileServices().ShowError(TranslateStrOr(825, "Error"), d.Error);
        return true;
    }
    fPwdOnOpen = d.PwdOnOpen;
    return true;
}

// With an archive, the check opens its entry and may remember the result in fSavedLoadPwd. Without
// one, it compares with the view password of the database row and may remember it in fSavedPwd.
// The two fields must not be mixed up, since they answer different checks.
bool TQozFile::ProcPWDRead(TQzpArchive *zip, bool forceCheck, const QString &prompt, bool canReset,
                           bool canSave, bool forceSave)
{
    bool doReset = false;
    // A view password remembered earlier presets the save choice in the dialog.
    bool doSave = !fSavedPwd.isEmpty();
    if (zip) {
        // An archive protected with a user password: the remembered load
        // password is tried before the dialog.
        QString newPwd = fSavedLoadPwd;
        const QString before = newPwd;
        if (!DoCheckPassWord(*zip, prompt, GetCurrentFile(true), canReset, canSave, doReset, doSave,
                             newPwd))
            return false;
        // An unchanged newPwd means the built-in or remembered password fitted, so there is
        // nothing to store.
        if (newPwd != before && (doSave || forceSave))
            fSavedLoadPwd = newPwd;
        fCanView = true;
        return true;
    }
    // Databases keep the view password in their file row; other kinds none here.
    const QString stored = fFileType == ftSQL ? EncryptedViewPassword() : QString();
    // Both sides are in stored form. A password changed in the row no longer matches, and the user
    // is asked again; forceCheck skips this shortcut.
    if (!forceCheck && !fSavedPwd.isEmpty() && fSavedPwd == stored)
        return true;
    QString newPwd;
    if (!DoCheckPassWord(stored, prompt, GetCurrentFile(true), canReset, canSave, doReset, doSave,
                         newPwd))
        return false;
    fCanView = true;
    // If the row has no password, newPwd is still empty, so an outdated fSavedPwd is cleared here
    // when doSave is set.
    if (doSave || forceSave)
        fSavedPwd = newPwd;
    return true;
}

QString TQozFile::EncryptedViewPassword()
{
    TDBQuery *q = Query();
    if (!q)
        return {};
    try {
        q->Close();
        q->ClearParams();
        // The conditional parts hold the one-row limit in the syntax of each database.
        q->Open(QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} password, passcheck FROM "
                               "files {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        QString pwd;
        // ProcPWDWrite stores load as 1, open as 2 and view as 4, so 6 tests open or view. A value
        // of 1 gives no password here, while 5 (load and view) does, because 5 & 6 is 4.
        if (!q->Eof() && (q->AsInteger(1, 0) & 6) != 0)
            pwd = q->AsString(0);
        q->Close();
        CommitIfActive(*q);
        return pwd;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to load pwd: %1").arg(QString::fromUtf8(e.what())), 1);
        return {};
    }
}

bool TQozFile::IsEncrypted() const
{
    return DBData && DBData->IsEncrypted;
}

// Switching on also commits an active lock transaction; switching off only changes the flag. A
// failed commit is ignored and the flag stays set.
void TQozFile::SetSkipSQLLock(bool v)
{
    fSkipSQLLock = v;
    if (!v || !DBData)
        return;
    try {
        if (DBData->LockTransaction.Active())
            DBData->LockTransaction.Commit();
    } catch (const std::exception &) {
    }
}

bool TQozFile::DecryptDB()
{
    if (!DBData)
        return false;
    const bool skip = fSkipSQLLock;
    // The field is set directly, because SetSkipSQLLock would also commit the lock transaction.
    fSkipSQLLock = true;
    const bool ok = DBData->DecryptDBHidden();
    fSkipSQLLock = skip;
    if (ok) {
        // The copy is readable without any key: for the owner only.
        const QFileInfo fi(GetCurrentFile(false));
        // For "notes.v2.qozdb" the name is "notes.v2_plain.qozdb", since completeBaseName drops
        // only the last suffix.
        QFile::setPermissions(fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral("_plain.qozdb")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return ok;
}

// Sets a password, or removes it when the text is empty. The flags change first because the
// writing below uses them, and a failure puts the three back.
bool TQozFile::ProcPWDWrite(const QString &password, bool onStart, bool onOpen, bool onView, bool doSave)
{
    // A password must serve at least one purpose: a non-empty text with all three choices off is
    // refused before anything changes.
    if (GetReadOnly(true) || (!password.isEmpty() && !onStart && !onOpen && !onView))
        return false;
    const bool oldLoad = fPwdOnLoad, oldOpen = fPwdOnOpen, oldView = fPwdOnView;
    fPwdDate = QDateTime::currentDateTimeUtc();
    if (!password.isEmpty()) {
        const QString stored = StoredPasswordForm(password);
        fPwdOnLoad = onStart;
        fPwdOnOpen = onOpen;
        fPwdOnView = onView;
        // Each remembered form needs both the wish to save and the matching purpose; otherwise an
        // earlier one is dropped.
        fSavedLoadPwd = doSave && onStart ? stored : QString();
        fSavedPwd = doSave && onView ? stored : QString();
        fCanView = doSave && onView;
    } else {
        fSavedLoadPwd.clear();
        fSavedPwd.clear();
        fPwdOnLoad = fPwdOnOpen = fPwdOnView = false;
        fCanView = false;
    }
    SetModified(true);
    bool ok = false;
    try {
        if (fFileType == ftSQL) {
            if (!DBData)
                throw Error(QStringLiteral("No database"));
            CommitIfActive(DBData->Query);
            if (DBData->DBDriverType == dtSQLite) {
                // Only a load password encrypts an SQLite file. With just an open or view
                // password, or with none, the file is decrypted.
                ok = fPwdOnLoad ? DBData->EncryptDB(password) : DBData->DecryptDB();
                // A reopened connection has lost its working tables.
                PrepareUserWorkgroups(false);
            } else {
                // Other databases are not encrypted here; the row update below is the whole
                // change.
                ok = true;
            }
            if (ok) {
                TDBQuery *q = Query();
                q->Close();
                q->ClearParams();
                // Load and view together give 1 | 4 = 5. EncryptedViewPassword tests these bits,
                // so both places must change together.
                q->SetParam(QStringLiteral("pc"), (fPwdOnLoad ? 1 : 0) | (fPwdOnOpen ? 2 : 0) | (fPwdOnView ? 4 : 0));
                q->SetParam(QStringLiteral("pwd"), fPwdOnView ? StoredPasswordForm(password) : QString());
                q->ExecSQL(QStringLiteral("UPDATE files SET passcheck = :pc, password = :pwd"));
                CommitIfActive(*q);
            }
        } else {
            ok = SaveFile();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to write the password: ") + QString::fromUtf8(e.what()), 1);
        ok = false;
    }
    if (ok) {
        fOpenedUnlocked = fFileType == ftSQL && !fPwdOnLoad;
        if (IsSpecialFile())
            ClearOnExitOff();
    } else {
        fPwdOnLoad = oldLoad;
        fPwdOnOpen = oldOpen;
        fPwdOnView = oldView;
    }
    // The tree and the listeners are told after a failure too, and only once the flags are
    // restored, so they see the final state.
    UpdateTreeNode();
    if (TMainFile *main = Main())
        Fire(main->Events.OnDataUpdated, this);
    return ok;
}

// The flag is tested after LoadSQL has run. Without a load password no dialog appears; a refused
// one fires the event and ends in EQozPassError.
void TQozFile::CheckDatabaseLoadPassword()
{
    LoadSQL();
    if (!fPwdOnLoad)
        return;
    if (!ProcPWDRead(nullptr, false, TranslateStr(2852), false, Main() != nullptr, false)) {
        if (TMainFile *main = Main())
            Fire(main->Events.OnPasswordFailed, this);
        const QString t = TranslateStr(2853);
        throw EQozPassError(t.isEmpty() ? QStringLiteral("Wrong password") : t);
    }
}

void TQozFile::CheckLoadPassword(TQzpArchive &zip)
{
    // This always throws, so no code after a call to it runs.
    auto refuse = [&] {
        if (TMainFile *main = Main())
            Fire(main->Events.OnPasswordFailed, this);
        const QString t = TranslateStr(2853);
        throw EQozPassError(t.isEmpty() ? QStringLiteral("Wrong password") : t);
    };
    const QString prompt = TranslateStr(2852);
    if (zip.HasEntry(PwdEntryName())) {
        ReadPwdDocument(zip);
        if (!ProcPWDRead(nullptr, false, prompt, false, Main() != nullptr, false))
            refuse();
        return;
    }
    // When no load password is expected, the built-in one is tried first, without going through
    // ProcPWDRead and so without setting fCanView. If it does not fit, the user is asked after
    // all.
    if (!fPwdOnLoad) {
        const QByteArray builtin = QzpArchivePassword();
        if (zip.AcceptsPassword(EntryName(), builtin)) {
            zip.SetPassword(builtin);
            return;
        }
    }
    if (!ProcPWDRead(&zip, false, prompt, false, Main() != nullptr, false))
        refuse();
}

} // namespace bvx
