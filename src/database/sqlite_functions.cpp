/*
 * Callbacks that SQLite calls from SQL statements, each built from the same steps: ArgText reads
 * the first argument, a text function changes it and ResultText hands back UTF-8. The GUID
 * callback reads no argument.
 */
#include "database/sqlite_functions.h"

#include "foundation/codepage.h"
#include "foundation/macro_crypt.h"

#include <QUuid>

#include <sqlite3.h>

namespace bvx {
namespace {

QString ArgText(int argc, sqlite3_value **argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return {};
    // The text is asked for before its length, because this call may convert the value and the
    // byte count must be that of the converted form.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    return QString::fromUtf8(p, sqlite3_value_bytes(argv[0]));
}

void ResultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because u is gone when this
    // function returns.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

} // namespace

QString NewGUIDText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString Utf8ConvertText(const QString &s)
{
    // For example "Ã¼" becomes the bytes C3 BC, which read as UTF-8 are "ü".
    return QString::fromUtf8(StringToAnsi(s));
}

void SQLiteGUIDFuncCalculate(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, NewGUIDText());
}

void SQLiteLowerFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ResultText(ctx, ArgText(argc, argv).toLower());
}

void SQLiteUpperFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ResultText(ctx, ArgText(argc, argv).toUpper());
}

void SQLiteUtf8ConvFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ResultText(ctx, Utf8ConvertText(ArgText(argc, argv)));
}

void SQLiteEncPlainFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ResultText(ctx, EncryptMacroText(ArgText(argc, argv), false, false));
}

void SQLiteEncRTFFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ResultText(ctx, EncryptMacroText(ArgText(argc, argv), false, true));
}

void SQLiteUpdEncPlainFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ResultText(ctx, EncryptMacroText(DecryptMacroText(ArgText(argc, argv), false, false, true), false, false));
}

void SQLiteUpdEncRTFFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Differs from the plain variant only in the third argument of both calls, which must change
    // together.
    ResultText(ctx, EncryptMacroText(DecryptMacroText(ArgText(argc, argv), false, true, true), false, true));
}

} // namespace bvx
