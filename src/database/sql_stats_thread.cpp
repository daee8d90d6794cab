// The statistics writer thread.

#include "database/sql_stats_thread.h"

#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "foundation/sql_text.h"
#include "foundation/text_addresses.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace bvx {

namespace {

QString Cut(const QString &s)
{
    return s.left(SQLKeyTextLength);
}

const QString kActionCol = QStringLiteral(
    "{iif MSSQL, \"action\", FB, \"action\", SQLite, \"action\", MySQL, `action`}");

} // namespace

TSQLStatsThread::TSQLStatsThread(ISQLStatsOwner *AOwner, const QString &AServer, const QString &AUserName,
                                 const QString &AUserDomain, const QString &AUserGroups, qint16 AUserSpeed,
                                 long double AUserLoan)
    : Owner(AOwner), UserName(AUserName), UserDomain(AUserDomain), UserGroups(AUserGroups), UserSpeed(AUserSpeed),
      UserLoan(AUserLoan), DBData(std::make_unique<TAnyDBData>())
{
    QString rest;
    int num = 0;
    bool flag = false;
    ParseFlagIntPrefix(AServer, rest, num, flag);
    osAuth = flag;
    drv = num;
    APath = rest;
    Start();
}

TSQLStatsThread::~TSQLStatsThread()
{
    Stop();
    WaitFor();
    *fAlive = false;
}

void TSQLStatsThread::Stop()
{
    Terminate();
    std::lock_guard l(fLock);
    fWake.notify_all();
}

void TSQLStatsThread::Post(std::function<void(ISQLStatsOwner &)> Call)
{
    if (!Owner)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    std::weak_ptr<std::atomic<bool>> alive = fAlive;
    ISQLStatsOwner *owner = Owner;
    QMetaObject::invokeMethod(
        app,
        [alive, owner, Call = std::move(Call)] {
            const auto a = alive.lock();
            if (a && a->load())
                Call(*owner);
        },
        Qt::QueuedConnection);
}

void TSQLStatsThread::AddStatsEntry(TStatsAction Action, const QString &FileGUID, const QString &PID,
                                    const QString &DataID, int ParentType, int DataType, int ActionData,
                                    const QString &ActionDataStr, int ActionData2, const QString &ActionDataStr2)
{
    TStatsEntry e;
    e.FileGUID = FileGUID;
    e.Action = Action;
    e.PID = PID;
    e.DataID = DataID;
    e.ParentType = ParentType;
    e.DataType = DataType;
    e.ActionData = ActionData;
    e.ActionData2 = ActionData2;
    e.ActionDataStr = ActionDataStr;
    e.ActionDataStr2 = ActionDataStr2;
    std::lock_guard l(fLock);
    CmdList.push_back(std::move(e));
    fWork = true;
    fWake.notify_all();
}

void TSQLStatsThread::AddDescEntry(const QString &FileGUID, const QString &DataDesc, const QString &DataID)
{
    TStatsEntry e;
    e.IsDescription = true;
    e.FileGUID = FileGUID;
    e.DataID = DataID;
    e.Description = DataDesc;
    // Goes with the next action; the worker is not woken.
    std::lock_guard l(fLock);
    DescCmdList.push_back(std::move(e));
}

void TSQLStatsThread::RequestFileStats(const QString &FileGUID, TFileStatsDone Done)
{
    std::lock_guard l(fLock);
    StatsRequests.emplace_back(FileGUID, std::move(Done));
    fWork = true;
    fWake.notify_all();
}

void TSQLStatsThread::ReadRequestedStats(std::vector<std::pair<QString, TFileStatsDone>> &Requests)
{
    for (auto &[guid, done] : Requests) {
        std::vector<TFileStatsRow> rows;
        QString error;
        qint64 fid = 0;
        try {
            fid = ReadStatsOfFile(DBData->Query, guid, [&rows](TDBQuery &Row) {
                rows.push_back({Row.AsString(0), Row.AsInteger(1, 0), Row.AsString(2)});
            });
            if (DBData->Transaction.Active())
                DBData->Transaction.Commit();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            if (error.isEmpty())
                error = DBData->LastDBError;
        }
        Post([done = std::move(done), fid, rows = std::move(rows), error](ISQLStatsOwner &) {
            done(fid, rows, error);
        });
    }
    Requests.clear();
}

qint64 TSQLStatsThread::FileId(const QString &GUID)
{
    const auto it = FileList.constFind(GUID);
    if (it != FileList.constEnd())
        return it.value();
    ++fFileIdLookups;
    const qint64 fid = GetStatsFileId(DBData->Query, GUID);
    if (fid >= 0)
        FileList.insert(GUID, fid);
    return fid;
}

void TSQLStatsThread::SendBatch(const QString &UID, std::vector<TStatsEntry> &Actions,
                                std::vector<TStatsEntry> &Descriptions)
{
    // File ids first: their lookups write rows of their own.
    QHash<QString, qint64> fids;
    for (const auto *list : {&Actions, &Descriptions})
        for (const TStatsEntry &e : *list)
            if (!e.FileGUID.isEmpty() && !fids.contains(e.FileGUID))
                fids.insert(e.FileGUID, FileId(e.FileGUID));
    TDBQuery &q = DBData->Query;
    TDBTransaction &t = DBData->Transaction;
    if (!t.Active())
        t.StartTransaction();
    try {
        for (const TStatsEntry &e : Actions) {
            QString cols = QStringLiteral("uid, ") + kActionCol + QStringLiteral(", actiondata, actiondata2");
            QString vals = QStringLiteral(":uid, :act, :ad, :ad2");
            q.ClearParams();
            q.SetParam(QStringLiteral("uid"), UID.toLongLong());
            q.SetParam(QStringLiteral("act"), e.Action);
            q.SetParam(QStringLiteral("ad"), e.ActionData);
            q.SetParam(QStringLiteral("ad2"), e.ActionData2);
            if (!e.ActionDataStr.isEmpty()) {
                cols += QStringLiteral(", actiondatastr");
                vals += QStringLiteral(", :ads");
                q.SetParam(QStringLiteral("ads"), Cut(e.ActionDataStr));
            }
            if (!e.ActionDataStr2.isEmpty()) {
                cols += QStringLiteral(", actiondatastr2");
                vals += QStringLiteral(", :ads2");
                q.SetParam(QStringLiteral("ads2"), Cut(e.ActionDataStr2));
            }
            if (!e.DataID.isEmpty()) {
                cols += QStringLiteral(", pid, parenttype, dataid, datatype");
                vals += QStringLiteral(", :pid, :pt, :did, :dt");
                q.SetParam(QStringLiteral("pid"), e.PID);
                q.SetParam(QStringLiteral("pt"), e.ParentType);
                q.SetParam(QStringLiteral("did"), e.DataID);
                q.SetParam(QStringLiteral("dt"), e.DataType);
            }
            if (!e.FileGUID.isEmpty()) {
                cols += QStringLiteral(", fid");
                vals += QStringLiteral(", :fid");
                q.SetParam(QStringLiteral("fid"), fids.value(e.FileGUID));
            }
            q.ExecSQL(QStringLiteral("INSERT INTO actions (%1) VALUES(%2)").arg(cols, vals));
        }
        for (const TStatsEntry &e : Descriptions) {
            // MySQL keeps no descriptions.
            if (drv == dtMySQL)
                continue;
            q.ClearParams();
            q.SetParam(QStringLiteral("fid"), fids.value(e.FileGUID, -1));
            q.SetParam(QStringLiteral("dataid"), e.DataID);
            q.SetParam(QStringLiteral("name"), Cut(e.Description));
            switch (drv) {
            case dtFirebird:
                q.ExecSQL(QStringLiteral("UPDATE OR INSERT INTO descriptions (fid, dataid, name) VALUES (:fid, :dataid, "
                                         ":name) MATCHING (fid, dataid)"));
                break;
            case dtMSSQL:
                q.ExecSQL(QStringLiteral("IF EXISTS (SELECT 1 FROM descriptions WHERE fid = :fid AND dataid = :dataid) "
                                         "UPDATE descriptions SET name = :name WHERE fid = :fid AND dataid = :dataid "
                                         "ELSE INSERT INTO descriptions (fid, dataid, name) VALUES (:fid, :dataid, "
                                         ":name)"));
                break;
            default:
                q.ExecSQL(QStringLiteral("REPLACE INTO descriptions (fid, dataid, name) VALUES (:fid, :dataid, :name)"));
                break;
            }
        }
        t.Commit();
    } catch (...) {
        try {
            t.Rollback();
        } catch (...) {
        }
        Actions.clear();
        Descriptions.clear();
        throw;
    }
    Actions.clear();
    Descriptions.clear();
}

bool TSQLStatsThread::RunCycle(QString &LogText)
{
    const bool lite = drv == dtSQLite;
    const QString user = lite ? QString() : SQLClientLogin();
    const QString pwd = lite ? QString() : SQLClientPassword();
    bool registered = false;
    try {
        const int r = DBData->OpenStatsDatabase(APath, StatsDBVersion, user, pwd, QStringLiteral("QOZUSER"), osAuth,
                                                drv, lite, false);
        if (r != 0) {
            LogText = DBData->LastDBError;
            return false;
        }
        fConnected = true;
        const QString path = APath;
        Post([path](ISQLStatsOwner &o) {
            o.SQLStatsServerLogMessage(QStringLiteral("Connected to the database: ") + path);
            o.SetSQLStatsConnected(true);
        });
        const qint64 uid = GetStatsUserId(DBData->Query, UserName, UserDomain, UserGroups);
        QString UID;
        auto run = [this](const QString &sql, const QHash<QString, QVariant> &params) {
            TDBQuery &q = DBData->Query;
            q.ClearParams();
            for (auto it = params.begin(); it != params.end(); ++it)
                q.SetParam(it.key(), it.value());
            q.ExecSQL(sql);
            if (DBData->Transaction.Active())
                DBData->Transaction.Commit();
        };
        const QString mark = QStringLiteral("INSERT INTO actions (uid, %1) VALUES(:uid, :act)").arg(kActionCol);
        if (uid < 0) {
            Post([](ISQLStatsOwner &o) { o.SQLStatsServerLogMessage(QStringLiteral("Failed to register user")); });
        } else {
            registered = true;
            UID = QString::number(uid);
            run(QStringLiteral("UPDATE users SET speed = :speed, loan = :loan WHERE uid = :uid"),
                {{QStringLiteral("speed"), int(UserSpeed)},
                 {QStringLiteral("loan"), FloatToSQLStr(8, double(UserLoan))},
                 {QStringLiteral("uid"), uid}});
            run(mark, {{QStringLiteral("uid"), uid}, {QStringLiteral("act"), 0}});
            std::vector<TStatsEntry> actions, descriptions;
            std::vector<std::pair<QString, TFileStatsDone>> requests;
            while (!Terminated()) {
                if (!DBData->Database.Connected())
                    break;
                bool signalled = false;
                if (actions.empty() && descriptions.empty()) {
                    std::unique_lock l(fLock);
                    signalled = fWake.wait_for(l, StopToken(), std::chrono::milliseconds(WorkWait.load()),
                                               [this] { return fWork; });
                    if (signalled && !Terminated()) {
                        actions.swap(CmdList);
                        descriptions.swap(DescCmdList);
                        requests.swap(StatsRequests);
                        fWork = false;
                    }
                }
                if (Terminated())
                    break;
                if (!requests.empty())
                    ReadRequestedStats(requests);
                if (!actions.empty() || !descriptions.empty())
                    SendBatch(UID, actions, descriptions);
            }
        }
        if (registered && DBData->Database.Connected())
            run(mark, {{QStringLiteral("uid"), uid}, {QStringLiteral("act"), 1}});
    } catch (const std::exception &e) {
        LogText = QString::fromUtf8(e.what());
        if (LogText.isEmpty())
            LogText = DBData->LastDBError;
        registered = false;
    }
    const bool wasConnected = fConnected.exchange(false);
    if (wasConnected)
        Post([](ISQLStatsOwner &o) {
            o.SetSQLStatsConnected(false);
            o.SQLStatsDisconnect();
        });
    try {
        if (DBData->Transaction.Active())
            DBData->Transaction.Commit();
        DBData->Database.Close();
    } catch (...) {
    }
    return LogText.isEmpty();
}

void TSQLStatsThread::Execute()
{
    while (!Terminated()) {
        QString logText;
        if (RunCycle(logText))
            continue;
        Post([logText](ISQLStatsOwner &o) { o.SQLStatsServerErrMessage(logText); });
        std::unique_lock l(fLock);
        fWake.wait_for(l, StopToken(), std::chrono::milliseconds(RetryInterval.load()), [] { return false; });
    }
}

} // namespace bvx
