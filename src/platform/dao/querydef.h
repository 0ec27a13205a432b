// QueryDef and QueryDefs: saved queries of the catalogue.
//
// A saved QueryDef writes every property change to the file at once (the data
// layer rewrites the SQL text of its pass-through queries before each use).
// One with a non-blank Connect is a pass-through query: its text goes to the
// server unchanged, so opening or executing it raises 3151 until ODBC links
// are available. Failures: 3012 CreateQueryDef of a taken name, 3265 a name
// that is not in the collection.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/catalogue.h"
#include "platform/dao/recordset.h"

namespace dao {

class Connection;

class QueryDef {
 public:
  QueryDef() = default;
  QueryDef(std::shared_ptr<Connection> conn, SavedQuery data, bool saved)
      : conn_(std::move(conn)), data_(std::move(data)), saved_(saved) {}

  const std::string& Name() const { return data_.name; }
  const std::string& SQL() const { return data_.sql; }
  void SetSQL(const std::string& sql);
  const std::string& Connect() const { return data_.connect; }
  void SetConnect(const std::string& connect);
  long ODBCTimeout() const { return data_.odbcTimeout; }
  void SetODBCTimeout(long seconds);
  bool ReturnsRecords() const { return data_.returnsRecords; }
  void SetReturnsRecords(bool v);

  Recordset OpenRecordset(int type = 0, int options = 0);
  void Execute(int options = 0);
  long RecordsAffected() const { return recordsAffected_; }

 private:
  void Save();
  std::shared_ptr<Connection> conn_;
  SavedQuery data_;
  bool saved_ = false;
  long recordsAffected_ = 0;
};

class QueryDefs {
 public:
  explicit QueryDefs(std::shared_ptr<Connection> conn) : conn_(std::move(conn)) {}
  long Count() const;
  std::vector<QueryDef> Items() const;
  QueryDef operator()(std::string_view name) const;  // 3265 when absent
  QueryDef operator[](long index) const;
  bool Contains(std::string_view name) const;
  void Delete(std::string_view name);                // 3265 when absent
  // The collection is read from the file each time it is asked for.
  void Refresh() const {}

 private:
  std::shared_ptr<Connection> conn_;
};

}  // namespace dao
