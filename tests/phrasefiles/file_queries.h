#pragma once
// Statements of a test on a database file's own connection, committed.

#include "database/row_helpers.h"
#include "phrasefiles/phrase_file.h"

#include <QHash>
#include <QVariant>

namespace bvx::test {

inline TDBQuery *Bound(TQozFile *f, const QHash<QString, QVariant> &params)
{
    TDBQuery *q = f->Query();
    q->Close();
    q->ClearParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        q->SetParam(it.key(), it.value());
    return q;
}

inline void ExecOn(TQozFile *f, const QString &sql, const QHash<QString, QVariant> &params = {})
{
    TDBQuery *q = Bound(f, params);
    q->ExecSQL(sql);
    CommitIfActive(*q);
}

// The first value of the statement's first row.
inline QVariant OneOn(TQozFile *f, const QString &sql, const QHash<QString, QVariant> &params = {})
{
    TDBQuery *q = Bound(f, params);
    q->Open(sql);
    const QVariant v = q->Eof() ? QVariant() : q->Field(0);
    q->Close();
    CommitIfActive(*q);
    return v;
}

} // namespace bvx::test
