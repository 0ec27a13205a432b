// Running Access-dialect text on a connection (internal): the translation
// cache, external files, record set sources and commands. Shared by Database
// and QueryDef.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dao/connection.h"
#include "platform/dao/jet_functions.h"
#include "platform/dao/jet_sql.h"
#include "platform/dao/recordset_core.h"
#include "vb/error.h"

namespace dao {

// The translation of a text, translated once per distinct text in the process.
// Translator failures are recorded in DBEngine.Errors and rethrown.
std::shared_ptr<const jet::Translation> Translate(std::string_view accessSql);

// Attaches the external files a translation names (once per connection and
// file; the password is checked as OpenDatabase checks it). No lock file is
// made for them: they are read and written through the open database.
void AttachAll(Connection& c, const jet::Translation& t);

// What OpenRecordset(nameOrSql, type, options) opens: a table, a saved query,
// or a SQL text. Raises 3078 for a name that is no table or query, 3151 for a
// linked table or pass-through query (ODBC is not available yet), 3219 for
// a table-type open of a query, 3219 for an action statement.
RecordsetSource ResolveSource(Connection& c, std::string_view nameOrSql, int type, int options);

// Runs a command (INSERT, UPDATE, DELETE, DDL); returns the rows affected.
// Raises 3065 for a SELECT.
long ExecuteCommand(Connection& c, std::string_view accessSql, int options);

// Records a vb::Error raised outside the engine's own Raise in DBEngine.Errors.
[[noreturn]] void RecordAndRethrow(const vb::Error& e);

}  // namespace dao
