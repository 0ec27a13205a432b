/*
 * Keeps the catalogue of linked tables, saved queries and the database password in the MSysQ_
 * tables of the main schema, reached through prepared statements on a Connection. Writers create
 * their table with CREATE TABLE IF NOT EXISTS before storing; readers first ask
 * CatalogueTableExists and answer empty or nullopt when the table is absent. The password lives in
 * one row (Id 1) as a PBKDF2-HMAC-SHA256 hash with its salt and iteration count. CheckPassword
 * reads that row from any schema, derives the hash again and compares. libcrypto is loaded on the
 * first call that needs it, through Crypto().
 */
#include "platform/dao/catalogue.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/dao/connection.h"
#include "platform/sys/on_demand_library.h"

namespace dao {
namespace {

// Stored with each hash, so changing it affects only passwords stored afterwards: CheckPassword
// derives with the count read from the file.
constexpr int kIterations = 20000;  // ~5 ms per open: the program starts once per receipt
constexpr int kSaltBytes = 16;
// CheckPassword refuses a stored hash of any other length before deriving.
constexpr int kHashBytes = 32;

// Name is a NOCASE primary key: names are unique without case, every WHERE Name = ?1 below matches
// any case, and INSERT OR REPLACE overwrites an entry whose name differs only in case.
const char* kCreateLinked =
    "CREATE TABLE IF NOT EXISTS MSysQ_LinkedTables (Name TEXT(64) COLLATE NOCASE PRIMARY KEY, Connect MEMO, "
    "SourceTableName TEXT(255), Attributes LONG NOT NULL DEFAULT 0)";
const char* kCreateQueries =
    "CREATE TABLE IF NOT EXISTS MSysQ_Queries (Name TEXT(64) COLLATE NOCASE PRIMARY KEY, SQL MEMO, Connect MEMO, "
    "ODBCTimeout LONG NOT NULL DEFAULT 60, ReturnsRecords YESNO NOT NULL DEFAULT 1)";
// CHECK (Id = 1) keeps the table to one row, the single password of the file.
const char* kCreateSecurity =
    "CREATE TABLE IF NOT EXISTS MSysQ_Security (Id INTEGER PRIMARY KEY CHECK (Id = 1), Algorithm TEXT(32), "
    "Iterations LONG, Salt LONGBINARY, Hash LONGBINARY)";

// libcrypto is opened only for a database with a password, not at every
// start of the program.
#define QUELT_CRYPTO_FUNCTIONS(F) F(PKCS5_PBKDF2_HMAC) F(EVP_sha256) F(CRYPTO_memcmp) F(RAND_bytes)

// One function-pointer member per name in QUELT_CRYPTO_FUNCTIONS, filled by Crypto().
struct CryptoApi {
  QUELT_CRYPTO_FUNCTIONS(QUELT_ON_DEMAND_MEMBER)
};

// Both statics are initialised on the first call only, so the library is opened and the four
// functions resolved once per run, and never for a file without a password.
const CryptoApi& Crypto() {
  static sys::OnDemandLibrary lib("libcrypto.so.3", "senha do banco de dados");
  static const CryptoApi api = [] {
    CryptoApi a;
#define QUELT_RESOLVE(fn) a.fn = lib.Function<decltype(a.fn)>(#fn);
    QUELT_CRYPTO_FUNCTIONS(QUELT_RESOLVE)
#undef QUELT_RESOLVE
    return a;
  }();
  return api;
}

// A NULL column reads as "".
std::string Text(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Derives kHashBytes (32) bytes with HMAC-SHA256; any return but 1 raises kReservedError naming
// PBKDF2.
std::vector<unsigned char> Derive(const std::string& password, const unsigned char* salt, int saltLen, int iterations) {
  std::vector<unsigned char> out(kHashBytes);
  if (Crypto().PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, saltLen, iterations, Crypto().EVP_sha256(),
                        kHashBytes, out.data()) != 1)
    Raise(kReservedError, {"PBKDF2"});
  return out;
}

// Column order must match the SELECT lists of LinkedTables and FindLinkedTable: Name, Connect,
// SourceTableName, Attributes.
LinkedTable ReadLinked(sqlite3_stmt* st) {
  return {Text(st, 0), Text(st, 1), Text(st, 2), static_cast<long>(sqlite3_column_int64(st, 3))};
}

// Column order must match the SELECT lists of SavedQueries and FindSavedQuery; any nonzero
// ReturnsRecords reads as true.
SavedQuery ReadQuery(sqlite3_stmt* st) {
  return {Text(st, 0), Text(st, 1), Text(st, 2), static_cast<long>(sqlite3_column_int64(st, 3)),
          sqlite3_column_int64(st, 4) != 0};
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point at a temporary or a literal
// that ends before the statement is stepped.
void BindText(sqlite3_stmt* st, int p, std::string_view s) {
  sqlite3_bind_text(st, p, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

}  // namespace

// Searches an uppercased copy so "pwd=", "PWD=" and "Pwd=" all match, but cuts the value from the
// original text to keep its case; this relies on the copy having the same length. A match counts
// only at the start or after ';' or ' ', so "XPWD=" is passed over. Example ";pwd=pdo123": match
// at 1, value from 5 to the end, "pdo123".
std::string PasswordFromConnect(std::string_view connect) {
  std::string upper = UpperAscii(connect);
  size_t at = 0;
  while ((at = upper.find("PWD=", at)) != std::string::npos) {
    if (at == 0 || upper[at - 1] == ';' || upper[at - 1] == ' ') {
      size_t start = at + 4;
      size_t end = connect.find(';', start);
      return std::string(connect.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    }
    // Move past this occurrence and look for the next one.
    at += 4;
  }
  return {};
}

// substr(0, 7) of a shorter name is the whole name, so a name under seven characters never matches
// the "SQLITE_" prefix.
bool IsCatalogueTable(std::string_view name) {
  return SameName(name, kLinkedTablesTable) || SameName(name, kQueriesTable) || SameName(name, kSecurityTable) ||
         UpperAscii(name.substr(0, 7)) == "SQLITE_";
}

// The count is discarded: only whether preparing and stepping succeed matters, and failures are
// reported with Activity::Open and the path.
void CheckFileReadable(Connection& c, const std::string& schema, const std::string& path) {
  Statement st = c.Prepare("SELECT count(*) FROM " + Quote(schema) + ".sqlite_master", Activity::Open, path);
  c.Step(st.get(), Activity::Open, path);
}

// Looks only in main, never in an attached schema; the name compares without case.
bool CatalogueTableExists(Connection& c, const char* table) {
  Statement st = c.Prepare("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  BindText(st.get(), 1, table);
  return c.Step(st.get(), Activity::Read);
}

// Returns without raising when the schema has no security table or no row 1, so any text opens
// such a file. The inner block destroys the first statement before the next is prepared.
void CheckPassword(Connection& c, const std::string& schema, const std::string& password) {
  {
    Statement exists = c.Prepare("SELECT 1 FROM " + Quote(schema) +
                                 ".sqlite_master WHERE type = 'table' AND name = 'MSysQ_Security' COLLATE NOCASE");
    if (!c.Step(exists.get(), Activity::Open)) return;
  }
  Statement st = c.Prepare("SELECT Iterations, Salt, Hash FROM " + Quote(schema) + ".MSysQ_Security WHERE Id = 1",
                           Activity::Open);
  if (!c.Step(st.get(), Activity::Open)) return;
  // The blobs are copied before the statement is released because sqlite3_column_blob pointers
  // stay valid only while the statement stays on this row.
  int iterations = sqlite3_column_int(st.get(), 0);
  const auto* salt = static_cast<const unsigned char*>(sqlite3_column_blob(st.get(), 1));
  int saltLen = sqlite3_column_bytes(st.get(), 1);
  std::vector<unsigned char> stored(static_cast<const unsigned char*>(sqlite3_column_blob(st.get(), 2)),
                                    static_cast<const unsigned char*>(sqlite3_column_blob(st.get(), 2)) +
                                        sqlite3_column_bytes(st.get(), 2));
  std::vector<unsigned char> saltCopy(salt, salt + saltLen);
  st.Return();
  // A row with a non-positive count or a hash not 32 bytes long is reported as a wrong password
  // rather than passed to PBKDF2.
  if (iterations <= 0 || stored.size() != kHashBytes) Raise(kInvalidPassword, {}, "DBEngine");
  std::vector<unsigned char> derived = Derive(password, saltCopy.data(), static_cast<int>(saltCopy.size()), iterations);
  // CRYPTO_memcmp takes the same time wherever the bytes differ; any difference raises the
  // invalid-password error under DBEngine.
  if (Crypto().CRYPTO_memcmp(derived.data(), stored.data(), kHashBytes) != 0) Raise(kInvalidPassword, {}, "DBEngine");
}

// True only when main has the table and its row 1; after StorePassword("") the table stays but is
// empty, so this returns false.
bool HasPassword(Connection& c) {
  if (!CatalogueTableExists(c, kSecurityTable)) return false;
  Statement st = c.Prepare("SELECT 1 FROM main.MSysQ_Security WHERE Id = 1");
  return c.Step(st.get(), Activity::Read);
}

// Salt and hash are made before the table is created or written, so a failing RAND_bytes or PBKDF2
// leaves the file unchanged. Each call draws a new salt, and INSERT OR REPLACE on Id 1 overwrites
// the previous password.
void StorePassword(Connection& c, const std::string& password) {
  if (password.empty()) {
    // Only the row is removed; the table remains.
    if (CatalogueTableExists(c, kSecurityTable)) c.Run("DELETE FROM main.MSysQ_Security", Activity::Command);
    return;
  }
  unsigned char salt[kSaltBytes];
  if (Crypto().RAND_bytes(salt, kSaltBytes) != 1) Raise(kReservedError, {"RAND_bytes"});
  std::vector<unsigned char> hash = Derive(password, salt, kSaltBytes, kIterations);
  c.RunScript(kCreateSecurity, Activity::CreateTable);
  Statement st = c.Prepare(
      "INSERT OR REPLACE INTO main.MSysQ_Security (Id, Algorithm, Iterations, Salt, Hash) "
      "VALUES (1, 'PBKDF2-HMAC-SHA256', ?1, ?2, ?3)",
      Activity::Command);
  sqlite3_bind_int(st.get(), 1, kIterations);
  sqlite3_bind_blob(st.get(), 2, salt, kSaltBytes, SQLITE_TRANSIENT);
  sqlite3_bind_blob(st.get(), 3, hash.data(), kHashBytes, SQLITE_TRANSIENT);
  c.Step(st.get(), Activity::Command);
}

// ORDER BY Name sorts with the column's NOCASE collation.
std::vector<LinkedTable> LinkedTables(Connection& c) {
  std::vector<LinkedTable> out;
  if (!CatalogueTableExists(c, kLinkedTablesTable)) return out;
  Statement st = c.Prepare("SELECT Name, Connect, SourceTableName, Attributes FROM main.MSysQ_LinkedTables ORDER BY Name");
  while (c.Step(st.get(), Activity::Read)) out.push_back(ReadLinked(st.get()));
  return out;
}

// The column's NOCASE collation makes "tabela_config" find "TABELA_CONFIG".
std::optional<LinkedTable> FindLinkedTable(Connection& c, std::string_view name) {
  if (!CatalogueTableExists(c, kLinkedTablesTable)) return std::nullopt;
  Statement st = c.Prepare(
      "SELECT Name, Connect, SourceTableName, Attributes FROM main.MSysQ_LinkedTables WHERE Name = ?1");
  BindText(st.get(), 1, name);
  if (!c.Step(st.get(), Activity::Read)) return std::nullopt;
  return ReadLinked(st.get());
}

void SaveLinkedTable(Connection& c, const LinkedTable& t) {
  c.RunScript(kCreateLinked, Activity::CreateTable);
  Statement st = c.Prepare(
      "INSERT OR REPLACE INTO main.MSysQ_LinkedTables (Name, Connect, SourceTableName, Attributes) "
      "VALUES (?1, ?2, ?3, ?4)",
      Activity::Command);
  BindText(st.get(), 1, t.name);
  BindText(st.get(), 2, t.connect);
  BindText(st.get(), 3, t.sourceTableName);
  sqlite3_bind_int64(st.get(), 4, t.attributes);
  c.Step(st.get(), Activity::Command);
}

// A missing table or name is not an error: nothing is deleted.
void DeleteLinkedTable(Connection& c, std::string_view name) {
  if (!CatalogueTableExists(c, kLinkedTablesTable)) return;
  Statement st = c.Prepare("DELETE FROM main.MSysQ_LinkedTables WHERE Name = ?1", Activity::Command);
  BindText(st.get(), 1, name);
  c.Step(st.get(), Activity::Command);
}

std::vector<SavedQuery> SavedQueries(Connection& c) {
  std::vector<SavedQuery> out;
  if (!CatalogueTableExists(c, kQueriesTable)) return out;
  Statement st =
      c.Prepare("SELECT Name, SQL, Connect, ODBCTimeout, ReturnsRecords FROM main.MSysQ_Queries ORDER BY Name");
  while (c.Step(st.get(), Activity::Read)) out.push_back(ReadQuery(st.get()));
  return out;
}

std::optional<SavedQuery> FindSavedQuery(Connection& c, std::string_view name) {
  if (!CatalogueTableExists(c, kQueriesTable)) return std::nullopt;
  Statement st =
      c.Prepare("SELECT Name, SQL, Connect, ODBCTimeout, ReturnsRecords FROM main.MSysQ_Queries WHERE Name = ?1");
  BindText(st.get(), 1, name);
  if (!c.Step(st.get(), Activity::Read)) return std::nullopt;
  return ReadQuery(st.get());
}

// The table is created first so FindSavedQuery can run; a name already present in any case raises
// kObjectExists with that name before anything is inserted.
void InsertSavedQuery(Connection& c, const SavedQuery& q) {
  c.RunScript(kCreateQueries, Activity::CreateTable);
  if (FindSavedQuery(c, q.name)) Raise(kObjectExists, {q.name}, "QueryDefs");
  Statement st = c.Prepare(
      "INSERT INTO main.MSysQ_Queries (Name, SQL, Connect, ODBCTimeout, ReturnsRecords) VALUES (?1, ?2, ?3, ?4, ?5)",
      Activity::Command);
  BindText(st.get(), 1, q.name);
  BindText(st.get(), 2, q.sql);
  BindText(st.get(), 3, q.connect);
  sqlite3_bind_int64(st.get(), 4, q.odbcTimeout);
  sqlite3_bind_int(st.get(), 5, q.returnsRecords ? 1 : 0);
  c.Step(st.get(), Activity::Command);
}

// Unlike InsertSavedQuery, it neither creates the table nor checks the name; an UPDATE matching no
// row changes nothing.
void UpdateSavedQuery(Connection& c, const SavedQuery& q) {
  Statement st = c.Prepare(
      "UPDATE main.MSysQ_Queries SET SQL = ?2, Connect = ?3, ODBCTimeout = ?4, ReturnsRecords = ?5 WHERE Name = ?1",
      Activity::Command);
  BindText(st.get(), 1, q.name);
  BindText(st.get(), 2, q.sql);
  BindText(st.get(), 3, q.connect);
  sqlite3_bind_int64(st.get(), 4, q.odbcTimeout);
  sqlite3_bind_int(st.get(), 5, q.returnsRecords ? 1 : 0);
  c.Step(st.get(), Activity::Command);
}

// Raises kItemNotFound when the name is absent, which includes a file without the queries table.
void DeleteSavedQuery(Connection& c, std::string_view name) {
  if (!FindSavedQuery(c, name)) Raise(kItemNotFound, {}, "QueryDefs");
  Statement st = c.Prepare("DELETE FROM main.MSysQ_Queries WHERE Name = ?1", Activity::Command);
  BindText(st.get(), 1, name);
  c.Step(st.get(), Activity::Command);
}

}  // namespace dao
