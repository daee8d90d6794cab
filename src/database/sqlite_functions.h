#pragma once
// Application-defined SQLite functions of the data module. Each reads its
// argument as text (NULL as the empty text) and answers text.

#include <QString>

#include <sqlite3.h>

namespace bvx {

// NEWID: a new GUID, 36 upper-case characters without braces; arguments are
// ignored (NEWID(id) forces one value per row, DEFAULT (NEWID()) has none).
void SQLiteGUIDFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// LOWERUNICODE / UPPERUNICODE: full Unicode case mapping.
void SQLiteLowerFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void SQLiteUpperFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// UTF8CONVERT: the text as Windows-1252 bytes, read again as UTF-8 (invalid
// sequences become U+FFFD); repairs UTF-8 that was once read as ANSI.
void SQLiteUtf8ConvFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// ENCRYPTPLAINMACROS / ENCRYPTRTFMACROS: macro parameters enciphered;
// UPDENCRYPTPLAINMACROS / UPDENCRYPTRTFMACROS: deciphered under the earlier
// exclusions and enciphered again. Registered only around upgrade steps.
void SQLiteEncPlainFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void SQLiteEncRTFFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void SQLiteUpdEncPlainFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void SQLiteUpdEncRTFFuncCalculate(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// A new GUID in the stored form (upper case, no braces).
QString NewGUIDText();
// The repair of UTF8CONVERT on one text.
QString Utf8ConvertText(const QString &s);

} // namespace bvx
