/*
 * Wraps the saved queries of a Connection's catalogue. Each QueryDef keeps its own copy of a
 * SavedQuery; every setter changes that copy and then, when the object is marked saved, writes it
 * back through UpdateSavedQuery. QueryDefs keeps no list of its own: it reads the catalogue afresh
 * on every call and hands out copies flagged as saved. Opening and executing check the connection
 * is open, refuse pass-through queries, and then pass the SQL text to ResolveSource or
 * ExecuteCommand.
 */
#include "platform/dao/querydef.h"

#include "platform/dao/connection.h"
#include "platform/dao/statements.h"

namespace dao {
namespace {
// Connect counts as set when it holds any character other than space or tab: "" and " \t" are not
// pass-through, but " x" is.
bool PassThrough(const SavedQuery& q) { return q.connect.find_first_not_of(" \t") != std::string::npos; }
}  // namespace

void QueryDef::Save() {
  // An unsaved QueryDef (saved_ false, as in a default-constructed one) only changes its copy in
  // memory and never touches conn_.
  if (!saved_) return;
  conn_->CheckOpen("QueryDef");
  UpdateSavedQuery(*conn_, data_);
}

void QueryDef::SetSQL(const std::string& sql) {
  data_.sql = sql;
  Save();
}

void QueryDef::SetConnect(const std::string& connect) {
  data_.connect = connect;
  Save();
}

void QueryDef::SetODBCTimeout(long seconds) {
  data_.odbcTimeout = seconds;
  Save();
}

void QueryDef::SetReturnsRecords(bool v) {
  data_.returnsRecords = v;
  Save();
}

Recordset QueryDef::OpenRecordset(int type, int options) {
  if (!conn_) Raise(kObjectInvalid, {}, "QueryDef");
  conn_->CheckOpen("QueryDef");
  if (PassThrough(data_)) Raise(kOdbcConnectionFailed, {data_.name}, "QueryDef");
  // The table type is resolved as type 0 and rejected only afterwards, so an error ResolveSource
  // raises for the SQL comes before the invalid-operation error.
  RecordsetSource src = ResolveSource(*conn_, data_.sql, type == dbOpenTable ? 0 : type, options);
  if (type == dbOpenTable) Raise(kInvalidOperation, {}, "QueryDef");
  if (!data_.name.empty()) src.name = data_.name;
  return Recordset(conn_, src);
}

void QueryDef::Execute(int options) {
  if (!conn_) Raise(kObjectInvalid, {}, "QueryDef");
  conn_->CheckOpen("QueryDef");
  if (PassThrough(data_)) Raise(kOdbcConnectionFailed, {data_.name}, "QueryDef");
  // Clearing first means a throwing ExecuteCommand leaves RecordsAffected at 0, not the previous
  // run's count.
  recordsAffected_ = 0;
  recordsAffected_ = ExecuteCommand(*conn_, data_.sql, options);
}

long QueryDefs::Count() const { return static_cast<long>(Items().size()); }

std::vector<QueryDef> QueryDefs::Items() const {
  conn_->CheckOpen("QueryDefs");
  std::vector<QueryDef> out;
  for (SavedQuery& q : SavedQueries(*conn_)) out.emplace_back(conn_, std::move(q), true);
  return out;
}

QueryDef QueryDefs::operator()(std::string_view name) const {
  conn_->CheckOpen("QueryDefs");
  if (auto q = FindSavedQuery(*conn_, name)) return QueryDef(conn_, std::move(*q), true);
  Raise(kItemNotFound, {}, "QueryDefs");
}

QueryDef QueryDefs::operator[](long index) const {
  // Index positions follow the order SavedQueries returns, and the whole list is rebuilt for each
  // lookup.
  std::vector<QueryDef> items = Items();
  if (index < 0 || index >= static_cast<long>(items.size())) Raise(kItemNotFound, {}, "QueryDefs");
  return items[static_cast<size_t>(index)];
}

bool QueryDefs::Contains(std::string_view name) const {
  conn_->CheckOpen("QueryDefs");
  return FindSavedQuery(*conn_, name).has_value();
}

void QueryDefs::Delete(std::string_view name) {
  conn_->CheckOpen("QueryDefs");
  DeleteSavedQuery(*conn_, name);
}

}  // namespace dao
