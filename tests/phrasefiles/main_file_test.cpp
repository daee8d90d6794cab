/*
 * Exercises the main file object, which owns the open phrase files and the registries they share:
 * autotexts, tags, levels and lookup by path. Further tests cover the saved file list with its
 * passwords, the special files with their bounded lists, the events and the trash folder. Each
 * test builds its own FileFixture and acts through fx.main, then looks at the registries, the
 * fixture's monitor or recorded events. FileServices() is reached globally rather than through the
 * fixture, so hooks and switches set there affect whatever runs after them.
 */
#include "file_fixture.h"

#include "foundation/system_files.h"
#include "platform/desktop/secret_store.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace bvx;
using namespace bvx::test;

TEST(MainFileRegistry, AutotextPartsCountOnceAndCompareCaseSensitively)
{
    struct Case {
        const char *text;
        int registered;
    };
    // The text is split at the bars, and empty parts are skipped. "ab|cd|ab|" has the parts ab,
    // cd, ab and an empty one, which leaves two, while "AB|ab" counts two because case matters.
    // With "||" nothing remains, and RegisterAutotext must return false.
    const std::vector<Case> cases = {
        {"ab|cd|ab|", 2},
        {"AB|ab", 2},
        {"||", 0},
        {"one", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FileFixture fx;
        TQozFile *f = fx.NewFile();
        auto *p = FileFixture::AddPhrase(f, QStringLiteral("P"), QString());
        // The setup may already have reached the monitor; emptying it makes the count below that
        // of this one call.
        fx.monitor.items.clear();
        EXPECT_EQ(fx.main->RegisterAutotext(QString::fromLatin1(c.text), p), c.registered > 0);
        EXPECT_EQ(int(fx.monitor.items.size()), c.registered);
        // An empty text takes off everything registered for the phrase, so a single call has to
        // clear both entries of the first two cases.
        fx.main->UnRegisterAutotext(QString(), p);
        EXPECT_TRUE(fx.monitor.items.empty());
    }
}

TEST(MainFileRegistry, NestedUpdatesStartTheBulkRegistrationOnce)
{
    FileFixture fx;
    // The counters start from zero here so that bulk registrations during the fixture's setup do
    // not count. After that the depth goes 1, 2, 1, 0: the start is reported on the way to 1 and
    // the end only on the way back to 0.
    fx.monitor.bulkStarts = fx.monitor.bulkEnds = 0;
    fx.main->BeginUpdate();
    fx.main->BeginUpdate();
    EXPECT_EQ(fx.monitor.bulkStarts, 1);
    EXPECT_EQ(fx.main->TreeUpdateDepth(), 2);
    fx.main->EndUpdate();
    EXPECT_EQ(fx.monitor.bulkEnds, 0);
    EXPECT_TRUE(fx.main->Updating());
    fx.main->EndUpdate();
    EXPECT_EQ(fx.monitor.bulkEnds, 1);
    EXPECT_EQ(fx.main->TreeUpdateDepth(), 0);
    EXPECT_FALSE(fx.main->Updating());
}

// The tag registry answers which phrases carry a tag, across every change a
// phrase's tags go through; a phrase that goes leaves no entry behind.
TEST(MainFileRegistry, TagsFollowTheirPhrasesThroughChangesRenamesAndUnloads)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    TQozFile *other = fx.NewFile(QStringLiteral("Other"));
    auto *a = static_cast<TQozPhrase *>(FileFixture::AddPhrase(f, QStringLiteral("A"), QString()));
    auto *b = static_cast<TQozPhrase *>(FileFixture::AddPhrase(f, QStringLiteral("B"), QString()));
    auto *c =
        static_cast<TQozPhrase *>(FileFixture::AddPhrase(other, QStringLiteral("C"), QString()));
    // Looks a tag up in the registry, not in the phrases, and returns the descriptions of the hits
    // as one string such as "A,C". Sorting makes the result independent of the order in which the
    // registry lists them.
    const auto with = [&](const char *tag) {
        std::vector<TQozPhrase *> found;
        fx.main->FindDataWithTag(QString::fromLatin1(tag), found);
        QStringList names;
        for (TQozPhrase *p : found)
            names << p->Description();
        names.sort();
        return names.join(u',');
    };
    QString added;
    ASSERT_TRUE(a->AddTag(QStringLiteral("Mail"), added));
    ASSERT_TRUE(a->AddTag(QStringLiteral("Work"), added));
    ASSERT_TRUE(b->AddTag(QStringLiteral("mail"), added));
    ASSERT_TRUE(c->AddTag(QStringLiteral("Work"), added));
    struct Step {
        const char *what;
        std::function<void()> run;
        const char *mail, *work, *home;
    };
    // The steps build on each other, so their order matters. The tag "Mail" of A and "mail" of B
    // are one tag, because lookup, deletion and renaming ignore case. The rename moves A and C,
    // which live in different files, from work to mail; dropping the tags of the second file then
    // leaves only A there.
    const Step steps[] = {
        {"as added", [] {}, "A,B", "A,C", ""},
        {"a tag taken off one phrase", [&] { b->DeleteTag(QStringLiteral("MAIL")); }, "A", "A,C",
         ""},
        {"tags read again from rows",
         [&] {
             // The rows replace the whole set instead of adding to it. A loses Mail, keeps Work
             // and gains Home, and since B lost its tag one step earlier, nobody is left under
             // mail.
             a->TakeSQLTags({QStringLiteral("Home"), QStringLiteral("Work")}, {1, 2});
         },
         "", "A,C", "A"},
        {"a tag renamed in every phrase",
         [&] { fx.main->RenameTag(QStringLiteral("work"), QStringLiteral("Mail")); }, "A,C", "",
         "A"},
        {"a file's tags dropped", [&] { fx.main->UnRegisterTagsFile(other); }, "A", "", "A"},
        {"a phrase freed", [&] { a->Delete(true); }, "", "", ""},
    };
    // All three tags are looked up after every step, so an entry left behind under a tag the step
    // did not mean to touch shows as well.
    for (const Step &s : steps) {
        s.run();
        EXPECT_EQ(with("mail"), QString::fromLatin1(s.mail)) << s.what;
        EXPECT_EQ(with("Work"), QString::fromLatin1(s.work)) << s.what;
        EXPECT_EQ(with("home"), QString::fromLatin1(s.home)) << s.what;
    }
    // Tags given after a file's drop register again.
    ASSERT_TRUE(c->AddTag(QStringLiteral("Home"), added));
    EXPECT_EQ(with("home"), QStringLiteral("C"));
}

TEST(MainFileRegistry, WriteAllowedByFiles)
{
    FileFixture fx;
    EXPECT_FALSE(fx.main->WriteAllowed());
    TQozFile *f = fx.NewFile();
    EXPECT_TRUE(fx.main->WriteAllowed());
    // NoEdit outweighs a writable file. It is switched back before the file is deleted, so the
    // last refusal comes from having no file and not from this switch.
    FileServices().NoEdit = true;
    EXPECT_FALSE(fx.main->WriteAllowed());
    FileServices().NoEdit = false;
    f->Delete(true);
    EXPECT_EQ(fx.main->FilesCount(), 0);
    EXPECT_FALSE(fx.main->WriteAllowed());
}

TEST(MainFileRegistry, FindDataByPath)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    auto *p = FileFixture::AddPhrase(f, QStringLiteral("P"), QString());
    // This creates the trash folder, so it must run before GetTrashFolder() is used as a parent on
    // the next line.
    f->ProcTrashFolder(true);
    auto *trashed = FileFixture::AddPhrase(f->GetTrashFolder(), QStringLiteral("T"), QString());
    const QString guid = f->GetFileGUID();
    const QString id = QString::number(p->ID());
    struct Case {
        const char *name;
        QString path;
        bool activeOnly;
        TCustomQozData *expected;
    };
    // A path is "guid|key", or either part alone. A known GUID with an unknown key falls back to
    // the file itself, but an unknown GUID gives null even though the key exists in an open file.
    // An item in the trash is found unless only active items are wanted.
    const std::vector<Case> cases = {
        {"empty", QString(), false, fx.main.get()},
        {"guid and key", guid + u'|' + id, false, p},
        {"guid and unknown key", guid + QStringLiteral("|99999"), false, f},
        {"unknown guid", QStringLiteral("FFFFFFFF|") + id, false, nullptr},
        {"bare key", id, false, p},
        {"bare guid", guid, false, f},
        {"uuid key", p->GetUUID(), false, p},
        {"in trash", QString::number(trashed->ID()), false, trashed},
        {"in trash, active only", QString::number(trashed->ID()), true, nullptr},
        {"malformed", QStringLiteral("x|y|z"), false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fx.main->FindDataByPath(c.path, c.activeOnly), c.expected);
    }
}

TEST(MainFileRegistry, DuplicatePaths)
{
    FileFixture fx;
    TQozFile *a = fx.NewFile(QStringLiteral("A"));
    a->SetLocation(fx.Path(QStringLiteral("A.qzp")), ftLocal, true, false);
    TQozFile *b = fx.NewFile(QStringLiteral("B"));
    // False means the place is taken. "a.QZP" collides with "A.qzp" because case is ignored, a
    // file never collides with itself, and the same path under another file type is free.
    // CheckDuplicateFileName compares the name without its folder, so "/elsewhere/A.qzp" is taken
    // too.
    EXPECT_FALSE(fx.main->CheckDuplicatePath(fx.Path(QStringLiteral("a.QZP")), ftLocal, b));
    EXPECT_TRUE(fx.main->CheckDuplicatePath(fx.Path(QStringLiteral("A.qzp")), ftLocal, a));
    EXPECT_TRUE(fx.main->CheckDuplicatePath(fx.Path(QStringLiteral("A.qzp")), ftURL, b));
    EXPECT_FALSE(fx.main->CheckDuplicateFileName(QStringLiteral("/elsewhere/A.qzp"), ftLocal, b));
}

TEST(MainFileLoad, DefaultDatabaseFileWhenNoFileIsOpen)
{
    {
        FileFixture fx;
        // The list has a version but no file entry, which makes LoadFromXML add a file by itself:
        // a database in the user's data folder that asks for its password.
        fx.main->LoadFromXML(QStringLiteral("<phrases><version>4.0.21</version></phrases>"));
        ASSERT_EQ(fx.main->FilesCount(), 1);
        TQozFile *f = fx.main->MainPhraseFile();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->QozFileType(), ftSQL);
        EXPECT_EQ(f->SQLLocation(), QStringLiteral("12|") + UserDataFolder() +
                                        QStringLiteral("phrases.qozdb"));
        EXPECT_TRUE(f->AskForPassword);
        // Last used items on, the other special files off.
        EXPECT_TRUE(fx.main->LastItemsFolder());
        EXPECT_FALSE(fx.main->ClipboardCache());
        EXPECT_FALSE(fx.main->LastSentenceFolder());
        EXPECT_EQ(fx.main->LastItemsFolder()->ExType(), etLastUsed);
    }
    {
        FileFixture fx;
        TQozFile *f = fx.NewFile();
        f->SetLocationPath(fx.Path(QStringLiteral("own.qzp")));
        const QString list = QString::fromUtf8(fx.main->SaveFileList());
        // Loading replaces what is open instead of adding to it: one file before, one in the list,
        // one afterwards. That is why the file is fetched again through MainPhraseFile() and the
        // earlier pointer is not used.
        fx.main->LoadFromXML(QStringLiteral("<phrases>") + list + QStringLiteral("</phrases>"));
        ASSERT_EQ(fx.main->FilesCount(), 1);
        EXPECT_EQ(fx.main->MainPhraseFile()->QozFileType(), ftLocal);
        EXPECT_EQ(fx.main->MainPhraseFile()->StoredLocalLocation(), fx.Path(QStringLiteral("own.qzp")));
    }
}

TEST(MainFileLoad, FileListKeepsPathsAndIdentity)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile(QStringLiteral("Büro & Co"));
    // The ampersand and the angle brackets have to be escaped in the list and turned back on
    // loading, and the umlauts must survive UTF-8. An unescaped name would break the XML even
    // though only the path is compared.
    f->SetLocationPath(fx.Path(QStringLiteral("ü <x>.qzp")));
    const QString guid = f->GetFileGUID();
    const QString list = QString::fromUtf8(fx.main->SaveFileList());
    fx.main->LoadFromXML(QStringLiteral("<phrases>") + list + QStringLiteral("</phrases>"));
    TQozFile *g = fx.main->MainPhraseFile();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->StoredLocalLocation(), fx.Path(QStringLiteral("ü <x>.qzp")));
    // Item paths have the form "guid|id", so a file that got a new GUID at each start would leave
    // them pointing nowhere.
    EXPECT_EQ(g->GetFileGUID(), guid);
}

// A remembered password of an older file list (scrambled with the built-in
// key, so reversible by anyone) moves to the user's secret store at the next
// save; the list keeps none, and the next load still knows it.
TEST(MainFileLoad, RememberedPasswordsMoveFromTheListToTheSecretStore)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile(QStringLiteral("Locked"));
    f->SetLocationPath(fx.Path(QStringLiteral("locked.qzp")));
    FileFixture::AddPhrase(f, QStringLiteral("Hello"), QStringLiteral("Hello there"));
    ASSERT_TRUE(f->SaveFile());
    ASSERT_GT(QFileInfo(fx.Path(QStringLiteral("locked.qzp"))).size(), 0);
    const QString guid = f->GetFileGUID();
    const QString loadForm = TQozFile::StoredPasswordForm(QStringLiteral("hunter2"));
    const QString viewForm = TQozFile::StoredPasswordForm(QStringLiteral("viewer9"));
    QString older = QString::fromUtf8(fx.main->SaveFileList());
    // The replacement below would do nothing, without any error, if the list had no closing file
    // tag, and the rest would then test a list without passwords.
    ASSERT_TRUE(older.contains(QStringLiteral("</file>")));
    older.replace(QStringLiteral("</file>"), QStringLiteral("<pwd>%1</pwd><viewpwd>%2</viewpwd></file>").arg(loadForm, viewForm));

    // Without a store (a program part that has none) the list keeps them.
    fx.main->LoadFromXML(QStringLiteral("<phrases>") + older + QStringLiteral("</phrases>"));
    EXPECT_TRUE(QString::fromUtf8(fx.main->SaveFileList()).contains(loadForm));

    // No Secret Service on this bus: the store's own file, as the program uses.
    TSecretStore store(fx.Path(QStringLiteral("data/secrets")), QStringLiteral("PhraseFiles"));
    // The hooks are set only after the load and save above, which have to run without a store.
    // They refer to the local store, so it must exist for as long as they are called.
    FileServices().StoreSecret = [&](const QString &n, const QString &s) { return store.Store(n, s); };
    FileServices().LookupSecret = [&](const QString &n) { return store.Lookup(n); };
    fx.main->LoadFromXML(QStringLiteral("<phrases>") + older + QStringLiteral("</phrases>"));
    ASSERT_TRUE(fx.main->MainPhraseFile());
    EXPECT_EQ(fx.main->MainPhraseFile()->Password(), QStringLiteral("hunter2"));
    const QString saved = QString::fromUtf8(fx.main->SaveFileList());
    EXPECT_FALSE(saved.contains(QStringLiteral("<pwd>"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("<viewpwd>"))) << saved.toStdString();
    // The entries are named after the file's GUID plus "/pwd" or "/viewpwd", and they hold the
    // plain password rather than the form used in the list.
    EXPECT_EQ(store.Lookup(guid + QStringLiteral("/pwd")), QStringLiteral("hunter2"));
    EXPECT_EQ(store.Lookup(guid + QStringLiteral("/viewpwd")), QStringLiteral("viewer9"));

    // The saved list alone: the passwords come back from the store.
    fx.main->LoadFromXML(QStringLiteral("<phrases>") + saved + QStringLiteral("</phrases>"));
    TQozFile *g = fx.main->MainPhraseFile();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Password(), QStringLiteral("hunter2"));
    // Password() is already plain, but SavedViewPassword() returns the stored form and has to be
    // converted before it can be compared.
    EXPECT_EQ(TQozFile::PlainPassword(g->SavedViewPassword()), QStringLiteral("viewer9"));

    // A password no longer remembered leaves the store at the next save.
    FileServices().LookupSecret = nullptr;
    // Neither the list nor a lookup supplies a password here, so the file comes up as one whose
    // password is not remembered. The hook is back before SaveFileList(), which has to remove the
    // entry.
    fx.main->LoadFromXML(QStringLiteral("<phrases>") + saved + QStringLiteral("</phrases>"));
    FileServices().LookupSecret = [&](const QString &n) { return store.Lookup(n); };
    fx.main->SaveFileList();
    EXPECT_TRUE(store.Lookup(guid + QStringLiteral("/pwd")).isEmpty());
}

TEST(MainFileSpecial, SwitchingLastSentencesOffKeepsItsDatabase)
{
    FileFixture fx;
    const QString db = UserDataFolder() + QStringLiteral("autolearn.qozdb");
    ForceDirs(UserDataFolder());
    FileFixture::WriteAll(db, "x");
    ASSERT_FALSE(fx.main->LastSentenceFolder());
    // The folder is already off, so this call has nothing to close, and it must not touch the
    // database file either.
    fx.main->SetLastSentenceActive(false);
    EXPECT_TRUE(QFileInfo::exists(db));
    // The single byte written above is no database, so it goes before the folder is switched on.
    QFile::remove(db);

    int created = 0;
    std::vector<int> deleted;
    // Kind 2 is the last-sentences folder. The deletion handler gets the kind and a null file, so
    // a listener must not expect an object to work with.
    fx.main->Events.OnExtendedCreate = [&](int kind, TCustomQozFile *) { created += kind == 2; };
    fx.main->Events.OnExtendedDeleted = [&](int kind, TCustomQozFile *f) {
        EXPECT_EQ(f, nullptr);
        deleted.push_back(kind);
    };
    fx.main->SetLastSentenceActive(true);
    ASSERT_TRUE(fx.main->LastSentenceFolder());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(fx.main->LastSentenceFolder()->MaxItemsCount(), 2147483647);
    // The file is written again so that the check after switching off does not depend on whether
    // switching on created one.
    FileFixture::WriteAll(db, "x");
    fx.main->SetLastSentenceActive(false);
    EXPECT_FALSE(fx.main->LastSentenceFolder());
    EXPECT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(deleted, std::vector<int>({2}));

    // Not while the main file is cleared.
    fx.main->SetClipboardCacheActive(true);
    // The 2 from switching off is still in the list. After it is emptied, Clear has to remove the
    // clipboard cache without reporting any deletion.
    deleted.clear();
    fx.main->Clear(true);
    EXPECT_TRUE(deleted.empty());
    EXPECT_FALSE(fx.main->ClipboardCache());
}

TEST(MainFileSpecial, BoundedItemLists)
{
    FileFixture fx;
    TExtendedFile *clip = fx.main->EnsureClipboardCache();
    ASSERT_TRUE(clip);
    clip->SetMaxItemsCount(3);
    // A null predecessor means the top, so the list reads item2, item1, item0. The fourth insert
    // pushes out the oldest entry at the bottom, item0, which leaves item1 as the last.
    for (int i = 0; i < 3; ++i)
        clip->InsertNew(nullptr, dtPhrase, QStringLiteral("item%1").arg(i), QString(), false);
    ASSERT_EQ(clip->Count(), 3);
    clip->InsertNew(nullptr, dtPhrase, QStringLiteral("newest"), QString(), false);
    EXPECT_EQ(clip->Count(), 3);
    EXPECT_EQ(clip->FirstChild()->Description(), QStringLiteral("newest"));
    EXPECT_EQ(clip->LastChild()->Description(), QStringLiteral("item1"));

    // Lowering the bound trims the list at once, without waiting for the next insert. With a bound
    // of 1, inserting after the only item drops that item and keeps the new one.
    clip->SetMaxItemsCount(1);
    EXPECT_EQ(clip->Count(), 1);
    clip->InsertNew(clip->FirstChild(), dtPhrase, QStringLiteral("only"), QString(), false);
    EXPECT_EQ(clip->Count(), 1);
    EXPECT_EQ(clip->FirstChild()->Description(), QStringLiteral("only"));
    // Special files are never read-only through rights or block reasons.
    clip->SetBlockReason(brNotLoaded);
    EXPECT_FALSE(clip->GetReadOnly(true));
}

TEST(MainFileSpecial, ItemsMovedInKeepTheBound)
{
    // An item taken from an ordinary file and put into a full list.
    enum Where { AfterFirst, BeforeLast, Top };
    const struct {
        int max;
        Where where;
        QStringList order;
    } cases[] = {
        {3, AfterFirst, {QStringLiteral("a"), QStringLiteral("moved"), QStringLiteral("b")}},
        // The item it goes next to stays; the one before it makes room.
        {3, BeforeLast, {QStringLiteral("a"), QStringLiteral("moved"), QStringLiteral("c")}},
        {3, Top, {QStringLiteral("moved"), QStringLiteral("a"), QStringLiteral("b")}},
        {1, AfterFirst, {QStringLiteral("moved")}},
        {1, BeforeLast, {QStringLiteral("moved")}},
    };
    // Worked through for a, b, c with a bound of 3: after the first gives a, moved, b, c and c
    // drops out; before the last gives a, b, moved, c and b drops out, because c is the neighbour
    // that was asked for.
    for (const auto &c : cases) {
        FileFixture fx;
        TQozFile *file = fx.NewFile();
        TExtendedFile *last = fx.main->EnsureLastItemsFolder();
        ASSERT_TRUE(last);
        last->SetMaxItemsCount(c.max);
        // Each one goes to the top, so the reverse order yields a, b, c. With a bound of 1 each
        // insert displaces the one before, and only a is left.
        for (const char *d : {"c", "b", "a"})
            last->InsertNew(nullptr, dtPhrase, QLatin1String(d), QString(), false);
        TCustomQozData *item = FileFixture::AddPhrase(file, QStringLiteral("moved"), QStringLiteral("x"));
        // The item has to leave its old file before it enters another list. Remove only detaches
        // it; the object lives on and is inserted below.
        file->Remove(item);
        const bool inserted = c.where == BeforeLast ? last->InsertBefore(last->LastChild(), item, false, true)
                                                    : last->InsertAfter(c.where == Top ? nullptr : last->FirstChild(),
                                                                        item, false, true, false);
        ASSERT_TRUE(inserted);
        QStringList order;
        for (TCustomQozData *n = last->FirstChild(); n; n = n->NextData())
            order << n->Description();
        EXPECT_EQ(order, c.order) << c.max << " " << int(c.where);
    }
}

TEST(MainFileEvents, MissingHandlersAreNoOpsAndLoadsReportTheirEnd)
{
    FileFixture fx;
    // With every handler unset, inserting, saving and loading must all run through, so each event
    // has to cope with having no listener.
    fx.main->Events = TMainFileEvents();
    TQozFile *f = fx.NewFile();
    f->SetLocationPath(fx.Path(QStringLiteral("e.qzp")));
    FileFixture::AddPhrase(f, QStringLiteral("x"), QString());
    f->SetModified(true);
    EXPECT_TRUE(f->SaveFile());
    EXPECT_TRUE(f->LoadFile(false));

    // The handlers are attached after the first save and load, so the vector records the second
    // load alone. The old content is cleared before the start is reported, and the update comes
    // after the end, each exactly once.
    std::vector<std::string> order;
    fx.main->Events.OnStartLoad = [&](TCustomQozFile *) { order.push_back("start"); };
    fx.main->Events.OnEndLoad = [&](TCustomQozFile *) { order.push_back("end"); };
    fx.main->Events.OnClearFileBegin = [&](TCustomQozFile *) { order.push_back("clear"); };
    fx.main->Events.OnDataUpdated = [&](TCustomQozData *) { order.push_back("updated"); };
    f->LoadFile(false);
    EXPECT_EQ(order, std::vector<std::string>({"clear", "start", "end", "updated"}));
}

TEST(MainFileTrash, TwoTrashFoldersBecomeOneAtTheEnd)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    auto trash = [&](const QString &desc) {
        auto *t = static_cast<TCustomQozFolder *>(
            f->InsertNew(f->LastChild(), dtFolder, desc, QString(), false));
        // The tag is what turns an ordinary folder into a trash folder; the description plays no
        // part.
        t->SetTag(TrashFolderTag);
        return t;
    };
    TCustomQozFolder *first = trash(QStringLiteral("Trash 1"));
    FileFixture::AddPhrase(first, QStringLiteral("a"), QString());
    TCustomQozFolder *second = trash(QStringLiteral("Trash 2"));
    FileFixture::AddPhrase(second, QStringLiteral("b"), QString());
    FileFixture::AddPhrase(f, QStringLiteral("top"), QString());
    // The first trash folder in child order is kept.
    TCustomQozFolder *kept = nullptr;
    // The walk finds out which folder comes first instead of assuming that the children stand in
    // the order they were inserted.
    for (TCustomQozData *c = f->FirstChild(); c && !kept; c = c->NextData())
        if (c == first || c == second)
            kept = static_cast<TCustomQozFolder *>(c);
    // If the kept folder were last already, the check that it ends up last would prove nothing.
    ASSERT_NE(f->LastChild(), kept);
    const QString keptItem = kept->FirstChild()->Description();
    f->ProcTrashFolder(true);
    EXPECT_EQ(f->LastChild(), kept);
    // Three children become two, the phrase "top" and the kept folder. That folder now holds both
    // phrases, its own still in front of the one taken over.
    EXPECT_EQ(f->Count(), 2);
    ASSERT_EQ(kept->Count(), 2);
    EXPECT_EQ(kept->FirstChild()->Description(), keptItem);

    // A write-blocked file gets no trash folder.
    TQozFile *g = fx.NewFile(QStringLiteral("Blocked"));
    g->SetBlockReason(brXMLError);
    g->ProcTrashFolder(true);
    EXPECT_FALSE(g->GetTrashFolder());
}

TEST(MainFileLevels, Registry)
{
    FileFixture fx;
    TQozFile *a = fx.NewFile(QStringLiteral("A"));
    TQozFile *b = fx.NewFile(QStringLiteral("B"));
    std::vector<std::pair<quint16, bool>> hotkeys;
    FileServices().LevelHotkey = [&](TQozLevel *, quint16 key, bool add) {
        hotkeys.push_back({key, add});
    };
    // Names and ids are unique only within a file: "German" with id 2 exists in both. Only one of
    // the four levels has a key, so the hook should hear of that one alone.
    fx.main->RegisterLevel(std::make_unique<TQozLevel>(QString(), QString(), 1, 0, a));
    fx.main->RegisterLevel(std::make_unique<TQozLevel>(QStringLiteral("German"), QStringLiteral("DE"), 2, 0x0C44, a));
    fx.main->RegisterLevel(std::make_unique<TQozLevel>(QStringLiteral("French"), QString(), 3, 0, a));
    fx.main->RegisterLevel(std::make_unique<TQozLevel>(QStringLiteral("German"), QString(), 2, 0, b));
    EXPECT_EQ(fx.main->LevelsCount(), 4);
    EXPECT_TRUE(fx.main->HasAnyLevels());
    // Names are compared without case. With a file given, its own level is found; with null, the
    // one registered first wins, here that of file A.
    EXPECT_EQ(fx.main->LevelByNameForFile(QStringLiteral("german"), b)->ParentFile(), b);
    EXPECT_EQ(fx.main->LevelByNameForFile(QStringLiteral("GERMAN"), nullptr)->ParentFile(), a);
    // The index counts from 0 within one file: A has the ids 1, 2 and 3, so index 2 gives 3, and
    // index 3 lies past the end and gives 0.
    EXPECT_EQ(fx.main->LevelIDByIndexForFile(a, 2), 3);
    EXPECT_EQ(fx.main->LevelIDByIndexForFile(a, 3), 0);
    EXPECT_EQ(fx.main->LevelByNameForFile(QStringLiteral("text3226"), a)->LID(), 1);

    int changed = 0;
    fx.main->Events.OnLevelschanged = [&](TCustomQozData *) { ++changed; };
    // Level 2 is made current so that its removal has to move the file back to level 1.
    a->SetCurPhraseLevel(2);
    fx.main->UnRegisterLevel(a, 2);
    EXPECT_EQ(a->CurPhraseLevel(), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(hotkeys, (std::vector<std::pair<quint16, bool>>{{0x0C44, true}, {0x0C44, false}}));
    // This takes the remaining levels 1 and 3 of file A and leaves that of B. Unlike the single
    // removal above, it raises no change event, so the counter stays at 1.
    fx.main->UnRegisterFileLevels(a);
    EXPECT_EQ(fx.main->LevelsCount(), 1);
    EXPECT_EQ(changed, 1);
}
