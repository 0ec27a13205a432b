// Jet's catalogue kept inside the SQLite file, in three tables of ours:
//
//   MSysQ_LinkedTables (Name, Connect, SourceTableName, Attributes)
//       table definitions that link to another database (ODBC or another file)
//   MSysQ_Queries (Name, SQL, Connect, ODBCTimeout, ReturnsRecords)
//       saved query definitions; a non-blank Connect makes a pass-through query
//   MSysQ_Security (Id, Algorithm, Iterations, Salt, Hash)
//       the database password as PBKDF2-HMAC-SHA256 of the password with a
//       random 16-byte salt; the password itself is never written
//
// Each table is created the first time something is stored in it, so a file
// made with sqlite3 alone, without any of them, is a valid database with no
// links, no saved queries and no password.
//
// The password is an access check, as Jet's is, not an encryption: the data
// pages stay readable with any SQLite tool.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dao {

class Connection;

inline constexpr const char* kLinkedTablesTable = "MSysQ_LinkedTables";
inline constexpr const char* kQueriesTable = "MSysQ_Queries";
inline constexpr const char* kSecurityTable = "MSysQ_Security";

struct LinkedTable {
  std::string name;
  std::string connect;
  std::string sourceTableName;
  long attributes = 0;
};

struct SavedQuery {
  std::string name;
  std::string sql;
  std::string connect;
  long odbcTimeout = 60;
  bool returnsRecords = true;
};

// The value of "pwd=" in a connect text (";pwd=secret" -> "secret"); "" when absent.
std::string PasswordFromConnect(std::string_view connect);

// Reads the schema of `schema` ("main" or an attached alias): raises 3343 for a
// file that is not a database, 3049 for a damaged one, 3043 for a read failure.
void CheckFileReadable(Connection& c, const std::string& schema, const std::string& path);
// Raises 3031 unless `password` is the file's password (any text opens a file without one).
void CheckPassword(Connection& c, const std::string& schema, const std::string& password);
bool HasPassword(Connection& c);
// Stores the new password's hash ("" removes the password).
void StorePassword(Connection& c, const std::string& password);

bool CatalogueTableExists(Connection& c, const char* table);

std::vector<LinkedTable> LinkedTables(Connection& c);
std::optional<LinkedTable> FindLinkedTable(Connection& c, std::string_view name);
// Inserts or replaces the entry of that name.
void SaveLinkedTable(Connection& c, const LinkedTable& t);
void DeleteLinkedTable(Connection& c, std::string_view name);

std::vector<SavedQuery> SavedQueries(Connection& c);
std::optional<SavedQuery> FindSavedQuery(Connection& c, std::string_view name);
// Inserts (raising 3012 when the name is taken) or updates the entry.
void InsertSavedQuery(Connection& c, const SavedQuery& q);
void UpdateSavedQuery(Connection& c, const SavedQuery& q);
void DeleteSavedQuery(Connection& c, std::string_view name);

// True for the catalogue's own tables and SQLite's internal ones.
bool IsCatalogueTable(std::string_view name);

}  // namespace dao
