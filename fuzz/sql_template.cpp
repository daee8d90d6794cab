// The dialect template expander and the named-parameter scanner, for every
// server kind.
#include "fuzz_target.h"

#include "database/db_errors.h"
#include "database/sql_template.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QString sql = fuzz::Utf8(Data, Size);
    for (TDriverType d : {dtFirebird, dtMSSQL, dtSQLite, dtMySQL}) {
        fuzz::Refusable([&] {
            const QString expanded = ExpandSQLTemplate(sql, d);
            (void)ParseNamedParams(expanded, d);
        });
        fuzz::Refusable([&] { (void)ParseNamedParams(sql, d); });
        fuzz::Refusable([&] { (void)QuoteSQLIdentifier(sql, d); });
    }
    return 0;
}
