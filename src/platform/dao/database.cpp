/*
 * Gives DAO's Database members over a shared Connection, forwarding most work to catalogue and
 * statement helpers once conn() has checked the connection is present and open. Table and query
 * definitions and record sets receive the same shared_ptr, which keeps the Connection object
 * alive. Close closes it for every holder, and each holder's later CheckOpen raises.
 */
#include "platform/dao/database.h"

#include "platform/dao/catalogue.h"
#include "platform/dao/connection.h"
#include "platform/dao/statements.h"

namespace dao {

// Closes its own connection before taking the other's, so that one's record sets and lock file are
// released.
Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    Close();
    conn_ = std::move(other.conn_);
    recordsAffected_ = other.recordsAffected_;
  }
  return *this;
}

Database::~Database() { Close(); }

Connection& Database::conn() const {
  // A moved-from or default-built Database has no connection and raises here; a closed one raises
  // in CheckOpen.
  if (!conn_) Raise(kObjectInvalid, {}, "Database");
  conn_->CheckOpen();
  return *conn_;
}

bool Database::IsOpen() const { return conn_ && !conn_->closed(); }
std::string Database::Name() const { return conn().path(); }
bool Database::Updatable() const { return !conn().readOnly(); }

dao::TableDefs Database::TableDefs() const {
  // Called only for its check, before conn_ is shared.
  conn();
  return dao::TableDefs(conn_);
}

dao::QueryDefs Database::QueryDefs() const {
  conn();
  return dao::QueryDefs(conn_);
}

Recordset Database::OpenRecordset(std::string_view source, int type, int options, int /*lockEdit*/) {
  RecordsetSource src = ResolveSource(conn(), source, type, options);
  return Recordset(conn_, src);
}

void Database::Execute(std::string_view sql, int options) {
  // Zeroed first, so an Execute that raises leaves RecordsAffected at 0.
  recordsAffected_ = 0;
  recordsAffected_ = ExecuteCommand(conn(), sql, options);
}

void Database::NewPassword(std::string_view oldPassword, std::string_view newPassword) {
  Connection& c = conn();
  if (!c.exclusive()) Raise(kPasswordOnSharedDatabase, {}, "Database");
  if (c.readOnly()) Raise(kReadOnly, {}, "Database");
  // Without a stored password, only an empty old password is accepted.
  if (!HasPassword(c)) {
    if (!oldPassword.empty()) Raise(kInvalidPassword, {}, "Database");
  } else {
    CheckPassword(c, "main", std::string(oldPassword));
  }
  StorePassword(c, std::string(newPassword));
}

TableDef Database::CreateTableDef(const std::string& name, long attributes, const std::string& sourceTableName,
                                  const std::string& connect) const {
  conn();
  return TableDef(conn_, name, attributes, sourceTableName, connect);
}

QueryDef Database::CreateQueryDef(const std::string& name, const std::string& sql) {
  Connection& c = conn();
  SavedQuery q;
  q.name = name;
  q.sql = sql;
  // An empty name is never inserted into the catalogue, and the false flag marks the query as
  // unsaved.
  if (name.empty()) return QueryDef(conn_, q, false);
  InsertSavedQuery(c, q);
  return QueryDef(conn_, q, true);
}

// Transaction commands go through RunScript, so they never enter the statement cache.
void Database::BeginTrans() { conn().RunScript("BEGIN", Activity::Command); }
void Database::CommitTrans() { conn().RunScript("COMMIT", Activity::Command); }
void Database::Rollback() { conn().RunScript("ROLLBACK", Activity::Command); }

void Database::Close() {
  // Other holders of the shared_ptr keep the Connection object, but it is closed.
  if (conn_) conn_->Close();
  conn_.reset();
}

}  // namespace dao
