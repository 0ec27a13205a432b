// The machinery behind Recordset (internal).
//
// Rows are streamed: a forward walk is one sqlite3_step per MoveNext, one row
// ahead of the current one, so that a set whose last row is in hand (a
// single-row lookup, the end of a walk) has already given its statement back
// and holds no read lock that would keep other programs from writing. The rows are read
// into memory only when a move needs them (MovePrevious, MoveLast, a move
// after Seek) or before the record set changes its own table (Edit, AddNew,
// Delete), so that the write never runs under its own open statement. A
// stream that reaches its end gives its statement back at once, which ends
// its read transaction on the file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/types.h"
#include "vb/error.h"
#include "vb/variant.h"

namespace dao {

struct RecordsetSource {
  int type = 4;          // dbOpenTable / dbOpenDynaset / dbOpenSnapshot / dbOpenForwardOnly
  int options = 0;
  std::string name;      // the Name property
  std::string table;     // table-type: the table
  std::string sql;       // otherwise: the SQLite SELECT
};

struct FieldInfo {
  std::string name;
  int type = dbText;
  long size = 255;
  long attributes = 0;
  bool typeFromValue = false;  // an expression: typed by its first value
  std::string sourceTable;
  std::string sourceField;
};

class RecordsetCore {
 public:
  RecordsetCore(std::shared_ptr<Connection> conn, RecordsetSource source);
  ~RecordsetCore();

  void CloseQuietly() noexcept;
  bool closed() const { return closed_; }
  bool ConnectionClosed() const { return conn_->closed(); }
  void CheckOpen() const;

  // Navigation.
  bool Eof() const;
  bool Bof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  long RecordCount();
  void Requery();

  // Fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldInfo& Info(int field) const { return fields_[static_cast<size_t>(field)]; }
  int FieldIndex(std::string_view name) const;  // -1 when absent
  vb::Variant Value(int field) const;
  void SetValue(int field, const vb::Variant& value);

  // Editing.
  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  int EditMode() const { return editMode_; }
  bool Updatable() const { return updatable_; }

  // Seek on a table record set.
  void SetIndex(const std::string& name);
  const std::string& Index() const { return indexName_; }
  void Seek(std::string_view comparison, const std::vector<vb::Variant>& keys);
  bool NoMatch() const { return noMatch_; }

  const std::string& Name() const { return source_.name; }
  int Type() const { return source_.type; }

 private:
  enum class Cursor { None, Stream, Rows, Single };
  using Row = std::vector<vb::Variant>;

  void Prepare();
  void DescribeColumns(sqlite3_stmt* stmt);
  void StartStream();
  void TakeRowAndLookAhead();
  void Materialise();
  Row ReadRow(sqlite3_stmt* stmt) const;
  std::optional<Row> FetchByRowid(int64_t rowid);
  int64_t CurrentRowid() const;
  void CheckCurrent() const;
  void CheckUpdatable() const;
  void DropEdit() { editMode_ = 0; pending_.clear(); }
  std::string OrderBy(bool descending) const;

  std::shared_ptr<Connection> conn_;
  RecordsetSource source_;
  std::string selectSql_;
  int offset_ = 0;  // 1 when column 0 is the row id
  bool updatable_ = false;
  bool closed_ = false;
  std::vector<FieldInfo> fields_;
  std::unordered_map<std::string, int> byName_;  // upper-cased names

  Cursor cursor_ = Cursor::None;
  Statement stmt_;
  std::vector<Row> rows_;
  Row single_;
  Row current_;             // the stream's current row
  bool streamDone_ = false;  // the stream's statement is back: current_ is its last row
  bool readThrough_ = false;  // the stream was read from its first row past its last
  long pos_ = -1;
  long visited_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool deleted_ = false;

  int editMode_ = 0;
  std::vector<std::optional<vb::Variant>> pending_;

  std::string indexName_;
  std::vector<std::string> indexColumns_;
  std::vector<int> indexTypes_;  // DAO types of the index's fields, for the Seek keys
  bool noMatch_ = false;
};

}  // namespace dao
