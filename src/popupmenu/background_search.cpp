// Count threads of the find box.
#include "popupmenu/background_search.h"

#include "database/db_connection.h"
#include "database/db_errors.h"
#include "phrasedata/sql_rows.h"

#include <QMetaObject>

namespace bvx
{

// Builds one statement for each selected field among 1, 5, 3 and 4. Field 2, autotext, has no
// statement: it is counted through the AutotextCount callback, so a mask with fields 2 and 4
// yields a single entry.
std::vector<TBackgroundSearchThread::TCount>
TBackgroundSearchThread::BuildCounts(TQozSearchTypes SearchTypes, int LID, bool CaseSensitive,
                                     bool Firebird)
{
    std::vector<TCount> out;
    const QString nocase = CaseSensitive ? QString() : QStringLiteral(" {IF SQLite}COLLATE NOCASE{fi}");
    auto filter = [&](TSQLCondition &C, const QString &Field) {
        // Has to be set before BuildSearchSQLFilter runs, because the filter writes its condition
        // from what this object holds.
        C.EscapeBrackets = !Firebird;
        BuildSearchSQLFilter(Field, C);
        return C.SQL + nocase;
    };
    auto add = [&](TSearchType Type, const QString &SQL, const TSQLCondition &C) {
        TCount c{Type, SQL, C.Params};
        // The value for :lid is bound here, beside those the filter produced, so a statement
        // passed to add must contain :lid.
        c.Params.emplace_back(QStringLiteral("lid"), LID);
        out.push_back(std::move(c));
    };
    if (SearchTypes & SearchTypeBit(1)) {
        TSQLCondition c;
        const QString f = filter(c, sqlrows::kDesc);
        add(1, QStringLiteral("SELECT COUNT(1) FROM datalevels WHERE (lid = :lid) AND (%1)").arg(f), c);
    }
    if (SearchTypes & SearchTypeBit(5)) {
        TSQLCondition c;
        const QString f = filter(c, QStringLiteral("plain"));
        add(5, QStringLiteral("SELECT COUNT(1) FROM phrases WHERE (lid = :lid) AND (%1)").arg(f), c);
    }
    if (SearchTypes & SearchTypeBit(3)) {
        TSQLCondition c;
        const QString f = filter(c, QStringLiteral("name"));
        // An item with two matching tags gives two joined rows; DISTINCT counts it once.
        add(3,
            QStringLiteral("SELECT COUNT(DISTINCT id) FROM datatags INNER JOIN taglevels ON "
                           "(taglevels.tid = datatags.tid AND lid = :lid) WHERE (%1)")
                .arg(f),
            c);
    }
    if (SearchTypes & SearchTypeBit(4)) {
        // The same condition over the three places a comment is kept.
        TSQLCondition c;
        // The three conditions end up in one statement and share one parameter list, so each needs
        // its own prefix; equal names would let one value replace another.
        c.ParamPrefix = QStringLiteral("ca");
        const QString a = filter(c, QStringLiteral("comments.") + QStringLiteral("{iif (MSSQL, text, FB, \"text\", SQLite, text, MySQL, `text`)}"));
        c.ParamPrefix = QStringLiteral("cb");
        const QString b = filter(c, QStringLiteral("datahistory.comment"));
        c.ParamPrefix = QStringLiteral("cc");
        const QString d = filter(c, QStringLiteral("comment"));
        // Built without add because this statement has no :lid. UNION merges equal ids, so an item
        // that matches in its comments and in its history counts once.
        TCount cnt{4,
                   QStringLiteral("SELECT COUNT(DISTINCT id) FROM (SELECT comments.id FROM comments "
                                  "WHERE %1 UNION SELECT datahistory.id FROM datahistory WHERE %2 "
                                  "UNION SELECT id FROM data WHERE %3) res")
                       .arg(a, b, d),
                   c.Params};
        out.push_back(std::move(cnt));
    }
    return out;
}

TBackgroundSearchThread::TBackgroundSearchThread(QString SearchID, QString FileGUID,
                                                 TDBParams Params, std::vector<TCount> Counts,
                                                 bool CountAutotext, QObject *Receiver,
                                                 TSearchMatchProc CallBackProc,
                                                 std::function<int()> AutotextCount)
    : fSearchID(std::move(SearchID)), fFileGUID(std::move(FileGUID)), fParams(std::move(Params)),
      fCounts(std::move(Counts)), fCountAutotext(CountAutotext), fReceiver(Receiver),
      fCallBack(std::move(CallBackProc)), fAutotextCount(std::move(AutotextCount))
{
    // Started in the body, when the other members, fShared among them, are already constructed;
    // Execute uses them at once.
    fThread = std::thread([this] { Execute(); });
}

// Starts no std::thread, so there is nothing to join later. Shared is only borrowed: this object
// has to be destroyed before that connection goes away.
TBackgroundSearchThread::TBackgroundSearchThread(QString SearchID, QString FileGUID,
                                                 TDBConnection *Shared, std::vector<TCount> Counts,
                                                 bool CountAutotext, QObject *Receiver,
                                                 TSearchMatchProc CallBackProc,
                                                 std::function<int()> AutotextCount)
    : fSearchID(std::move(SearchID)), fFileGUID(std::move(FileGUID)), fCounts(std::move(Counts)),
      fCountAutotext(CountAutotext), fReceiver(Receiver), fCallBack(std::move(CallBackProc)),
      fAutotextCount(std::move(AutotextCount))
{
    // This copy keeps the flags alive after the object is destroyed, so the queued call can test
    // them before it touches any member.
    std::shared_ptr<TShared> shared = fShared;
    // The object may be gone when the turn comes: the stop flag tells.
    QMetaObject::invokeMethod(
        Receiver,
        [this, shared, Shared] {
            if (shared->Stopping)
                return;
            // The callback is called directly, since this already is the receiver's thread. Going
            // through RunOnMain would make that thread wait for itself.
            RunCounts(*Shared, [this](TSearchType Type, int Count) {
                bool stop = false;
                if (fCallBack)
                    fCallBack(fFileGUID, fSearchID, Type, Count, stop);
                return !stop && !fShared->Stopping;
            });
            if (fCountAutotext && !fShared->Stopping && fAutotextCount)
                if (const int n = fAutotextCount(); n > 0 && fCallBack) {
                    bool stop = false;
                    fCallBack(fFileGUID, fSearchID, 2, n, stop);
                }
            fShared->Finished = true;
        },
        Qt::QueuedConnection);
}

// Runs the statements in order on one query object. It ends early on a stop, a failed Open, a
// false answer from Report or an exception; counts of zero are not reported.
void TBackgroundSearchThread::RunCounts(TDBConnection &Connection,
                                        const std::function<bool(TSearchType, int)> &Report)
{
    try {
        TDBQuery q(&Connection);
        for (const TCount &c : fCounts) {
            if (fShared->Stopping)
                break;
            // The query is reused, so the names bound for the previous statement must go before
            // the next one is set.
            q.ClearParams();
            q.SetSQL(c.SQL);
            for (const auto &[name, value] : c.Params)
                q.SetParam(name, value);
            if (!q.Open())
                break;
            const int count = q.Eof() ? 0 : int(q.AsInteger(0));
            // Closed before Report is called, so no result set stays open while the callback runs.
            q.Close();
            if (count > 0 && !Report(c.FoundType, count))
                break;
        }
    } catch (const std::exception &e) {
        // A database error ends the counts of this file.
        qWarning("Background count stopped: %s", e.what());
    }
}

TBackgroundSearchThread::~TBackgroundSearchThread()
{
    // Stop must come before join: the thread may be waiting in RunOnMain for the very thread that
    // runs this destructor, and joining first would block both.
    Stop();
    if (fThread.joinable())
        fThread.join();
}

void TBackgroundSearchThread::Stop()
{
    // The flags change under the lock, so a thread in RunOnMain cannot miss the wake-up between
    // testing its condition and going to sleep.
    std::lock_guard<std::mutex> g(fShared->Lock);
    fShared->Stopping = true;
    fShared->DoStop = true;
    fShared->Answered.notify_all();
}

// Returns true only when the job has run and no stop was asked for. Must not be called on the
// receiver's thread, which would then wait for its own event loop.
bool TBackgroundSearchThread::RunOnMain(const std::function<void(TShared &)> &Job)
{
    std::shared_ptr<TShared> shared = fShared;
    {
        std::lock_guard<std::mutex> g(shared->Lock);
        if (shared->Stopping)
            return false;
        // The shared state serves one job after another; an answer left from the last one would
        // end the wait below at once.
        shared->HasAnswer = false;
    }
    QObject *receiver = fReceiver.data();
    if (!receiver)
        return false;
    // The job holds the shared state, never the thread object: a thread
    // stopped meanwhile leaves the job nothing to answer.
    QMetaObject::invokeMethod(
        receiver,
        [shared, Job] {
            if (shared->Stopping)
                return;
            // Runs without the lock, because the job made by Report takes the same non-recursive
            // mutex itself.
            Job(*shared);
            std::lock_guard<std::mutex> g(shared->Lock);
            shared->HasAnswer = true;
            shared->Answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> l(shared->Lock);
    shared->Answered.wait(l, [&] { return shared->HasAnswer || shared->Stopping; });
    return shared->HasAnswer && !shared->DoStop;
}

bool TBackgroundSearchThread::Report(TSearchType Type, int Count)
{
    // Copied into locals so that the job captures values and not the thread object.
    const QString guid = fFileGUID, id = fSearchID;
    TSearchMatchProc cb = fCallBack;
    return RunOnMain([=](TShared &S) {
        bool stop = false;
        if (cb)
            cb(guid, id, Type, Count, stop);
        std::lock_guard<std::mutex> g(S.Lock);
        // A stop once asked for stays set, whatever later reports answer.
        S.DoStop = S.DoStop || stop;
    });
}

void TBackgroundSearchThread::Execute()
{
    try {
        TDBConnection connection;
        connection.Params() = fParams;
        connection.Open();
        RunCounts(connection, [this](TSearchType Type, int Count) { return Report(Type, Count); });
        connection.Close();
    } catch (const std::exception &e) {
        qWarning("Background count stopped: %s", e.what());
    }
    // Outside the try block, so a database error does not prevent the autotext count. After a stop
    // answer RunOnMain returns false and nothing is reported.
    if (fCountAutotext && !fShared->Stopping && fAutotextCount) {
        int found = 0;
        std::function<int()> count = fAutotextCount;
        if (RunOnMain([&found, count](TShared &) { found = count(); }) && found > 0)
            Report(2, found);
    }
    fShared->Finished = true;
}

} // namespace bvx
