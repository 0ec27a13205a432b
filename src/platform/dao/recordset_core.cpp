/*
 * Implements the record set engine over SQLite. The constructor works out the SELECT to run and
 * describes its columns, then streams rows one step ahead, so a set whose last row has been read
 * has already given its statement back. Moves switch the cursor between four modes: a live stream,
 * rows held in memory, a single row found by Seek, or none. Materialise is the one path from a
 * stream or a Seek row to held rows. Edits materialise first, write through the connection using
 * the row id in column 0, and read the saved row back into rows_.
 */
#include "platform/dao/recordset_core.h"

#include <algorithm>

#include "platform/dao/recordset.h"
#include "platform/dao/schema.h"

namespace dao {
namespace {

// Alias of the row id column that Prepare and SetIndex put first in editable SELECTs; FetchByRowid
// filters on this same name, so all of them must agree.
constexpr const char* kRowid = "__dao_rowid";

// True when upper begins with word followed by its end or a non-alphanumeric character, so
// "SELECT" matches "SELECT *" and "SELECT(" but not "SELECTED"; word must already be upper-cased.
bool StartsWithWord(const std::string& upper, std::string_view word) {
  return upper.compare(0, word.size(), word) == 0 &&
         (upper.size() == word.size() || !std::isalnum(static_cast<unsigned char>(upper[word.size()])));
}

// Cuts leading blanks and trailing blanks and semicolons, so "  SELECT 1;\n" becomes "SELECT 1";
// an all-blank input gives an empty string.
std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n;");
  return s.substr(b, e - b + 1);
}

}  // namespace

RecordsetCore::RecordsetCore(std::shared_ptr<Connection> conn, RecordsetSource source)
    : conn_(std::move(conn)), source_(std::move(source)) {
  // Checking the connection first makes a closed Database fail before any SQL is prepared; if
  // Prepare or StartStream throws, Register below is never reached.
  conn_->CheckOpen();
  Prepare();
  StartStream();
  conn_->Register(this);  // only once fully made: a failed open leaves nothing behind
}

RecordsetCore::~RecordsetCore() {
  // Uses the noexcept close, so destroying an open set does not propagate an error.
  if (!closed_) {
    CloseQuietly();
  }
}

// Repeat calls are harmless because closed_ is set first. Returning the statement and clearing
// every row buffer ends any read the stream still held. Unregister undoes the constructor's
// Register.
void RecordsetCore::CloseQuietly() noexcept {
  if (closed_) return;
  closed_ = true;
  stmt_.Return();
  rows_.clear();
  single_.clear();
  current_.clear();
  cursor_ = Cursor::None;
  if (conn_) conn_->Unregister(this);
}

void RecordsetCore::CheckOpen() const {
  // A set also counts as closed once its connection is closed, so closing the Database makes every
  // set over it raise the object-invalid error.
  if (closed_ || conn_->closed()) Raise(kObjectInvalid, {}, "Recordset");
}

// Chooses selectSql_, offset_ and updatable_. Table sets select the row id plus every column.
// Other sets run the given SQL, and a dynaset becomes editable only when the row id can be put
// first and every column comes from one table.
void RecordsetCore::Prepare() {
  // Bit 4 is dbReadOnly; a set opened with it is never updatable.
  bool readOnlyOption = (source_.options & 4) != 0;
  if (source_.type == 1) {
    selectSql_ = std::string("SELECT rowid AS ") + kRowid + ", * FROM main." + Quote(source_.table);
    offset_ = 1;
    updatable_ = !readOnlyOption && !conn_->readOnly();
    // For a table without a row id this prepare raises, which sends control to the fallback below.
    try {
      Statement probe = conn_->Prepare(selectSql_, Activity::Read, source_.table);
      DescribeColumns(probe.get());
    } catch (const vb::Error&) {
      // A table without a row id: readable, not editable.
      selectSql_ = "SELECT * FROM main." + Quote(source_.table);
      offset_ = 0;
      updatable_ = false;
      Statement probe = conn_->Prepare(selectSql_, Activity::Read, source_.table);
      DescribeColumns(probe.get());
    }
    return;
  }
  // The trailing semicolon must go, because the text is later spliced after "SELECT rowid AS ..."
  // and wrapped as a subquery by FetchByRowid.
  std::string sql = Trimmed(source_.sql);
  std::string upper = UpperAscii(sql);
  // A dynaset over one table can be edited: the row id is asked for as an
  // extra first column, which SQLite refuses when the query has no single table.
  if (source_.type == 2 && !readOnlyOption && !conn_->readOnly() && StartsWithWord(upper, "SELECT") &&
      !StartsWithWord(upper.substr(6).erase(0, upper.substr(6).find_first_not_of(' ')), "DISTINCT") &&
      upper.find(" GROUP BY ") == std::string::npos && upper.find(" UNION ") == std::string::npos) {
    // Replaces the leading keyword: "SELECT CODIGO, NOME FROM T" becomes "SELECT rowid AS
    // __dao_rowid,  CODIGO, NOME FROM T".
    std::string candidate = std::string("SELECT rowid AS ") + kRowid + ", " + sql.substr(6);
    // The connection keeps, per query text, the single table found, or an empty name when there is
    // none, so the probe below runs once for each distinct text.
    auto& known = conn_->DynasetTables();
    auto it = known.find(sql);
    if (it == known.end()) {
      std::string table;
      sqlite3_stmt* probe = nullptr;
      // Prepared directly rather than through the connection, so a query that refuses the row id
      // column simply stays read-only and raises nothing.
      if (sqlite3_prepare_v2(conn_->db(), candidate.c_str(), -1, &probe, nullptr) == SQLITE_OK && probe) {
        // Column 0 is the row id; its table name is null unless SQLite traces it back to a table.
        const char* rowTable = sqlite3_column_table_name(probe, 0);
        bool single = rowTable != nullptr;
        // A column from another table makes the set a join. Columns with no table, such as
        // expressions, do not count against it.
        for (int i = 1; single && i < sqlite3_column_count(probe); ++i) {
          const char* t = sqlite3_column_table_name(probe, i);
          if (t && !SameName(t, rowTable)) single = false;
        }
        if (single) table = rowTable;
      }
      sqlite3_finalize(probe);
      // An empty result is cached as well, so a read-only text is not probed again.
      it = known.emplace(sql, table).first;
    }
    // Once a single table is found, source_.table names it, and that is the table Update, Delete
    // and the later Prepare and Step calls use.
    if (!it->second.empty()) {
      source_.table = it->second;
      selectSql_ = candidate;
      offset_ = 1;
      updatable_ = true;
    }
  }
  // Every other case (snapshot, forward-only, read-only, DISTINCT, GROUP BY, UNION, join) runs the
  // text as given, with no row id column.
  if (selectSql_.empty()) {
    selectSql_ = sql;
    offset_ = 0;
    updatable_ = false;
  }
  // Preparing here makes a bad query fail at open time rather than on the first move.
  Statement st = conn_->Prepare(selectSql_, Activity::Read);
  DescribeColumns(st.get());
}

// Rebuilds fields_ and byName_ from the statement, skipping the row id column when offset_ is 1,
// so field i is statement column i + offset_.
void RecordsetCore::DescribeColumns(sqlite3_stmt* stmt) {
  fields_.clear();
  byName_.clear();
  int n = sqlite3_column_count(stmt);
  for (int i = offset_; i < n; ++i) {
    FieldInfo f;
    f.name = sqlite3_column_name(stmt, i);
    const char* decl = sqlite3_column_decltype(stmt, i);
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* origin = sqlite3_column_origin_name(stmt, i);
    if (table) f.sourceTable = table;
    if (origin) f.sourceField = origin;
    if (decl) {
      bool rowidAlias = false;
      // Only a table column declared exactly INTEGER can alias the row id in SQLite, so only such
      // a column is checked for being the primary key; the result is passed to ParseDeclaredType.
      if (table && origin && UpperAscii(decl) == "INTEGER") {
        int pk = 0, autoinc = 0, notNull = 0;
        const char* dbName = sqlite3_column_database_name(stmt, i);
        if (sqlite3_table_column_metadata(conn_->db(), dbName, table, origin, nullptr, nullptr, &notNull, &pk,
                                          &autoinc) == SQLITE_OK)
          rowidAlias = pk != 0;
      }
      ColumnType t = ParseDeclaredType(decl, rowidAlias);
      f.type = t.type;
      f.size = t.size;
      if (t.autoIncrement) f.attributes |= dbAutoIncrField;
    } else {
      f.typeFromValue = true;
      f.type = dbText;
      f.size = 255;
    }
    // Fields are updatable only on an editable set, only with a table origin, and never when
    // auto-increment, so SetValue refuses expressions.
    if (updatable_ && origin && !(f.attributes & dbAutoIncrField)) f.attributes |= dbUpdatableField;
    // Text, memo and binary fields are variable-length; every other type gets the fixed flag.
    f.attributes |= (f.type == dbText || f.type == dbMemo || f.type == dbLongBinary) ? dbVariableField : dbFixedField;
    int index = static_cast<int>(fields_.size());
    std::string key = UpperAscii(f.name);
    // When two columns share a name, the first one wins; the later one is reachable only by index
    // or by its TABLE.NAME form.
    if (!byName_.count(key)) byName_[key] = index;
    if (table) {
      // Also stored as TABLE.NAME in upper case, for example "TABELA_PRO.NOME", so columns of the
      // same name in a join can be told apart.
      std::string qualified = UpperAscii(std::string(table) + "." + f.name);
      if (!byName_.count(qualified)) byName_[qualified] = index;
    }
    fields_.push_back(std::move(f));
  }
}

// Restarts at the first row by preparing selectSql_ afresh. An empty result leaves the set at EOF
// and BOF with no statement held.
void RecordsetCore::StartStream() {
  readThrough_ = false;
  stmt_.Return();
  rows_.clear();
  single_.clear();
  deleted_ = false;
  stmt_ = conn_->Prepare(selectSql_, Activity::Read, source_.table);
  if (conn_->Step(stmt_.get(), Activity::Read, source_.table)) {
    // Described again now that the statement has run: a statement kept from an
    // earlier use is prepared again by SQLite when the table changed since.
    DescribeColumns(stmt_.get());
    cursor_ = Cursor::Stream;
    pos_ = 0;
    // visited_ keeps any higher count reached earlier across a restart; Requery and SetIndex set
    // it to zero before calling.
    visited_ = std::max(visited_, 1L);
    eof_ = bof_ = false;
    for (size_t i = 0; i < fields_.size(); ++i) {
      FieldInfo& f = fields_[i];
      int storage = sqlite3_column_type(stmt_.get(), static_cast<int>(i) + offset_);
      // An untyped field takes its type from its first non-null value. A field that is Null in the
      // first row stays text, and ReadRow keeps converting its values by their storage type.
      if (f.typeFromValue && storage != SQLITE_NULL) {
        f.type = TypeOfStorage(storage);
        // A text value gives size 255, a long binary 0, and any other type 8.
        f.size = f.type == dbText ? 255 : f.type == dbLongBinary ? 0 : 8;
        f.typeFromValue = false;
      }
    }
    TakeRowAndLookAhead();
  } else {
    stmt_.Return();
    cursor_ = Cursor::None;
    pos_ = -1;
    visited_ = 0;
    eof_ = bof_ = true;
  }
}

// Copies the row the statement stands on, then steps once more, so MoveNext learns that it was the
// last row without running another step.
void RecordsetCore::TakeRowAndLookAhead() {
  current_ = ReadRow(stmt_.get());
  streamDone_ = false;
  if (!conn_->Step(stmt_.get(), Activity::Read, source_.table)) {
    stmt_.Return();  // the last row is in hand: end the read on the file now
    streamDone_ = true;
  }
}

// Builds a row in statement column order: the row id first when offset_ is 1, then one value per
// field, converted by the field's DAO type, or by the value's storage type while the field is
// untyped.
RecordsetCore::Row RecordsetCore::ReadRow(sqlite3_stmt* stmt) const {
  Row row;
  row.reserve(fields_.size() + static_cast<size_t>(offset_));
  if (offset_) row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, 0)));
  for (size_t i = 0; i < fields_.size(); ++i) {
    int col = static_cast<int>(i) + offset_;
    const FieldInfo& f = fields_[i];
    int type = f.typeFromValue ? TypeOfStorage(sqlite3_column_type(stmt, col)) : f.type;
    row.push_back(ReadValue(stmt, col, type));
  }
  return row;
}

// Column 0 holds the row id only when offset_ is 1, which every updatable set has; edits and
// deletes reach this only after CheckUpdatable.
int64_t RecordsetCore::CurrentRowid() const {
  const vb::Variant* v = nullptr;
  if (cursor_ == Cursor::Rows) v = &rows_[static_cast<size_t>(pos_)][0];
  else if (cursor_ == Cursor::Single) v = &single_[0];
  else if (cursor_ == Cursor::Stream) v = &current_[0];
  if (!v) Raise(kNoCurrentRecord, {}, "Recordset");
  return std::get<int64_t>(v->Raw());
}

// Reruns selectSql_, keeps every row in rows_ and puts pos_ back where the cursor was: on the Seek
// row by its row id, past the end when the set was at EOF, and otherwise at the stream's position.
// Returns at once if rows are already held.
void RecordsetCore::Materialise() {
  if (cursor_ == Cursor::Rows) return;
  readThrough_ = false;
  int64_t locate = 0;
  bool byRowid = false;
  if (cursor_ == Cursor::Single && offset_) {
    locate = std::get<int64_t>(single_[0].Raw());
    byRowid = true;
  }
  // keep is the stream's row index; -2 marks a set that walked off its end (EOF without BOF), and
  // -1 a set with no row ahead of it.
  long keep = cursor_ == Cursor::Stream ? pos_ : (eof_ && !bof_ ? -2 : -1);
  // The stream's statement goes back before the rerun, so only one statement of this set is active
  // during the full read.
  stmt_.Return();
  std::vector<Row> rows;
  {
    // The inner scope returns the statement as soon as the last row has been read.
    Statement st = conn_->Prepare(selectSql_, Activity::Read, source_.table);
    while (conn_->Step(st.get(), Activity::Read, source_.table)) rows.push_back(ReadRow(st.get()));
  }
  rows_ = std::move(rows);
  single_.clear();
  cursor_ = Cursor::Rows;
  visited_ = static_cast<long>(rows_.size());
  long size = static_cast<long>(rows_.size());
  // After a Seek, the found row is located by its row id among all rows in index order, so a Seek
  // that found CODIGO 500 continues to 510 on MoveNext.
  if (byRowid) {
    pos_ = -1;
    for (long i = 0; i < size; ++i)
      if (std::get<int64_t>(rows_[static_cast<size_t>(i)][0].Raw()) == locate) pos_ = i;
    if (pos_ < 0) pos_ = size;  // gone meanwhile
  } else if (keep == -2) {
    pos_ = size;  // past the end
  } else {
    // min clamps a position that lies beyond a result that shrank since the stream read it.
    pos_ = std::min(keep, size);
  }
  eof_ = pos_ >= size;
  bof_ = pos_ < 0 || size == 0;
  // An empty result is both EOF and BOF, whatever pos_ ended up as.
  if (size == 0) eof_ = bof_ = true;
}

bool RecordsetCore::Eof() const {
  CheckOpen();
  return eof_;
}

bool RecordsetCore::Bof() const {
  CheckOpen();
  return bof_;
}

void RecordsetCore::MoveNext() {
  CheckOpen();
  // Every move first drops any pending AddNew or Edit.
  DropEdit();
  // Right after Delete, pos_ already names the row that followed the deleted one, so the first
  // MoveNext only clears the flag, and sets EOF if no row followed.
  if (deleted_) {
    deleted_ = false;
    if (pos_ >= static_cast<long>(rows_.size())) eof_ = true;
    return;
  }
  if (eof_) Raise(kNoCurrentRecord, {}, "Recordset");
  switch (cursor_) {
    case Cursor::Stream:
      ++pos_;
      bof_ = false;
      // With the look-ahead already at the end, leaving the last row needs no SQL: the set goes to
      // EOF and frees the row, and readThrough_ records a full read for MoveFirst.
      if (streamDone_) {
        eof_ = true;
        current_.clear();
        cursor_ = Cursor::None;
        readThrough_ = true;
        return;
      }
      // visited_ follows the furthest row reached, so on a streaming dynaset RecordCount is n + 1
      // after n MoveNext calls.
      visited_ = std::max(visited_, pos_ + 1);
      TakeRowAndLookAhead();
      return;
    case Cursor::Single:
    case Cursor::None:
      // A Seek row, or a set with no cursor, is first expanded to held rows; if that leaves the
      // set at EOF there is nothing to move to.
      Materialise();
      if (eof_) return;
      [[fallthrough]];
    case Cursor::Rows:
      ++pos_;
      bof_ = false;
      // Walking past the last held row clamps pos_ to the row count and sets EOF.
      if (pos_ >= static_cast<long>(rows_.size())) {
        pos_ = static_cast<long>(rows_.size());
        eof_ = true;
      }
      return;
  }
}

void RecordsetCore::MovePrevious() {
  CheckOpen();
  DropEdit();
  // After Delete, pos_ names the next row, so stepping back lands on the row before the deleted
  // one.
  if (deleted_) deleted_ = false;
  // The BOF check comes before the forward-only check, so a forward-only set at BOF raises 3021.
  if (bof_) Raise(kNoCurrentRecord, {}, "Recordset");
  if (source_.type == dbOpenForwardOnly) Raise(kInvalidOperation, {}, "Recordset");
  // Backward moves always work on held rows, so the first MovePrevious reads the whole result.
  Materialise();
  --pos_;
  eof_ = false;
  // Moving before the first row clamps pos_ to -1 and sets BOF; another MovePrevious then raises
  // 3021.
  if (pos_ < 0) {
    pos_ = -1;
    bof_ = true;
  }
}

// Takes the cheapest way back to the first row: held rows only reset pos_, a stream still on row 0
// does nothing, a stream read at least in part is materialised, and anything else is streamed
// again.
void RecordsetCore::MoveFirst() {
  CheckOpen();
  DropEdit();
  if (cursor_ == Cursor::Rows) {
    if (rows_.empty()) Raise(kNoCurrentRecord, {}, "Recordset");
    pos_ = 0;
    eof_ = bof_ = deleted_ = false;
    return;
  }
  if (cursor_ == Cursor::Stream && pos_ == 0) return;
  if ((cursor_ == Cursor::Stream && pos_ > 0) || (cursor_ == Cursor::None && readThrough_)) {
    // Read (at least in part) and now again from the start: a result read
    // twice is usually read more (counted, moved to its end, read again), so
    // this time its rows are kept and the query does not run again each time.
    Materialise();
    if (rows_.empty()) Raise(kNoCurrentRecord, {}, "Recordset");
    pos_ = 0;
    eof_ = bof_ = deleted_ = false;
    return;
  }
  // A fresh or reset set, such as one left with no cursor by a failed Seek, streams its query
  // again; an empty result raises 3021.
  StartStream();
  if (eof_) Raise(kNoCurrentRecord, {}, "Recordset");
}

// Always reads every row, since the last row is known only after that, which also makes
// RecordCount exact.
void RecordsetCore::MoveLast() {
  CheckOpen();
  DropEdit();
  Materialise();
  if (rows_.empty()) Raise(kNoCurrentRecord, {}, "Recordset");
  pos_ = static_cast<long>(rows_.size()) - 1;
  eof_ = bof_ = deleted_ = false;
}

// Held rows give their exact count, and a table set asks count(*) of its table. A streaming
// dynaset or snapshot returns only the rows reached so far, which is 1 right after opening.
long RecordsetCore::RecordCount() {
  CheckOpen();
  if (cursor_ == Cursor::Rows) return static_cast<long>(rows_.size());
  if (source_.type == dbOpenTable) {
    Statement st = conn_->Prepare("SELECT count(*) FROM main." + Quote(source_.table), Activity::Read, source_.table);
    // count(*) always yields one row, so the result of the step is not checked.
    conn_->Step(st.get(), Activity::Read, source_.table);
    return static_cast<long>(sqlite3_column_int64(st.get(), 0));
  }
  return visited_;
}

// Zeroes the count and streams the query again, dropping any held rows, so the set stands on the
// first row of the current data.
void RecordsetCore::Requery() {
  CheckOpen();
  DropEdit();
  visited_ = 0;
  StartStream();
}

int RecordsetCore::FieldIndex(std::string_view name) const {
  // Upper-casing the name makes the lookup case-insensitive, matching the keys DescribeColumns
  // stored.
  auto it = byName_.find(UpperAscii(name));
  return it == byName_.end() ? -1 : it->second;
}

void RecordsetCore::CheckCurrent() const {
  CheckOpen();
  // A deleted current row raises record-deleted before the no-current-record check, so a read
  // right after Delete gives 3167.
  if (deleted_) Raise(kRecordDeleted, {}, "Recordset");
  if (eof_ || bof_ || cursor_ == Cursor::None) Raise(kNoCurrentRecord, {}, "Recordset");
}

// During AddNew or Edit, a field set through SetValue reads back its pending value. An unset field
// of a new record reads Null, and an unset field during Edit falls through to the stored row.
vb::Variant RecordsetCore::Value(int field) const {
  CheckOpen();
  size_t i = static_cast<size_t>(field);
  if (editMode_ != 0 && pending_[i]) return *pending_[i];
  if (editMode_ == dbEditAdd) return vb::Null;
  CheckCurrent();
  switch (cursor_) {
    case Cursor::Stream: return current_[i + static_cast<size_t>(offset_)];
    case Cursor::Rows: return rows_[static_cast<size_t>(pos_)][i + static_cast<size_t>(offset_)];
    case Cursor::Single: return single_[i + static_cast<size_t>(offset_)];
    default: Raise(kNoCurrentRecord, {}, "Recordset");
  }
}

void RecordsetCore::CheckUpdatable() const {
  // Snapshots and forward-only sets are read-only even when their source could be written.
  if (!updatable_ || source_.type == dbOpenSnapshot || source_.type == dbOpenForwardOnly)
    Raise(kReadOnly, {}, "Recordset");
}

// Only fills pending_; nothing reaches the file until Update. Auto-increment and non-updatable
// fields are refused, with the field's name in the error.
void RecordsetCore::SetValue(int field, const vb::Variant& value) {
  CheckOpen();
  if (editMode_ == 0) Raise(kNoEditInProgress, {}, "Field");
  const FieldInfo& f = fields_[static_cast<size_t>(field)];
  if (f.attributes & dbAutoIncrField) Raise(kFieldNotUpdatable, {f.name}, "Field");
  if (!(f.attributes & dbUpdatableField)) Raise(kFieldNotUpdatable, {f.name}, "Field");
  pending_[static_cast<size_t>(field)] = value;
}

void RecordsetCore::AddNew() {
  CheckOpen();
  CheckUpdatable();
  DropEdit();
  // An empty set is left unmaterialised, since Update builds its held rows itself; otherwise rows
  // are read in before the insert, so the write does not run under this set's own statement.
  if (!(eof_ && bof_)) Materialise();
  editMode_ = dbEditAdd;
  // One slot per field; nullopt marks a field the caller has not set.
  pending_.assign(fields_.size(), std::nullopt);
}

void RecordsetCore::Edit() {
  CheckOpen();
  CheckUpdatable();
  CheckCurrent();
  Materialise();
  // Checked again because rereading the rows can find the current row gone, leaving pos_ past the
  // end.
  CheckCurrent();
  editMode_ = dbEditInProgress;
  pending_.assign(fields_.size(), std::nullopt);
}

void RecordsetCore::CancelUpdate() {
  CheckOpen();
  // Raises 3020 when neither AddNew nor Edit is under way.
  if (editMode_ == 0) Raise(kNoEditInProgress, {}, "Recordset");
  DropEdit();
}

// Reruns the set's own query as a subquery filtered on the row id alias, so the fetched row has
// the same columns and conversions as the others. Returns nullopt when the row no longer satisfies
// the query.
std::optional<RecordsetCore::Row> RecordsetCore::FetchByRowid(int64_t rowid) {
  Statement st = conn_->Prepare("SELECT * FROM (" + selectSql_ + ") WHERE " + kRowid + " = ?1", Activity::Read,
                                source_.table);
  sqlite3_bind_int64(st.get(), 1, rowid);
  if (!conn_->Step(st.get(), Activity::Read, source_.table)) return std::nullopt;
  return ReadRow(st.get());
}

// Writes only the fields set since AddNew or Edit, each bound with its field's DAO type and size,
// then reads the saved row back through the set's query.
void RecordsetCore::Update() {
  CheckOpen();
  if (editMode_ == 0) Raise(kNoEditInProgress, {}, "Recordset");
  std::vector<int> changed;
  for (size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i]) changed.push_back(static_cast<int>(i));
  std::string table = "main." + Quote(source_.table);
  std::string sql;
  if (editMode_ == dbEditAdd) {
    // A new record with nothing set is inserted with DEFAULT VALUES.
    if (changed.empty()) {
      sql = "INSERT INTO " + table + " DEFAULT VALUES";
    } else {
      std::string cols, params;
      for (size_t k = 0; k < changed.size(); ++k) {
        if (k) cols += ", ", params += ", ";
        cols += Quote(fields_[static_cast<size_t>(changed[k])].sourceField);
        // Parameters are numbered in the order of the changed fields, so two set fields give
        // VALUES (?1, ?2).
        params += "?" + std::to_string(k + 1);
      }
      sql = "INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")";
    }
  } else {
    // An Edit that changed nothing ends without writing.
    if (changed.empty()) {
      DropEdit();
      return;
    }
    std::string sets;
    for (size_t k = 0; k < changed.size(); ++k) {
      if (k) sets += ", ";
      sets += Quote(fields_[static_cast<size_t>(changed[k])].sourceField) + " = ?" + std::to_string(k + 1);
    }
    // The row id is the last parameter: with two changed fields the statement ends WHERE rowid =
    // ?3.
    sql = "UPDATE " + table + " SET " + sets + " WHERE rowid = ?" + std::to_string(changed.size() + 1);
  }
  // Read before the write, while the cursor still stands on the edited row.
  int64_t rowid = editMode_ == dbEditAdd ? 0 : CurrentRowid();
  {
    // An exception in this block leaves editMode_ and pending_ untouched, so the caller can
    // correct a value or call CancelUpdate.
    Statement st = conn_->Prepare(sql, Activity::SaveRecord, source_.table);
    for (size_t k = 0; k < changed.size(); ++k) {
      const FieldInfo& f = fields_[static_cast<size_t>(changed[k])];
      BindValue(st.get(), static_cast<int>(k) + 1, *pending_[static_cast<size_t>(changed[k])], f.type, f.size);
    }
    if (editMode_ != dbEditAdd) sqlite3_bind_int64(st.get(), static_cast<int>(changed.size()) + 1, rowid);
    conn_->Step(st.get(), Activity::SaveRecord, source_.table);
  }
  if (editMode_ == dbEditAdd) {
    // The new row id is the connection's last insert; a new record that does not satisfy the set's
    // query is not added to rows_.
    rowid = sqlite3_last_insert_rowid(conn_->db());
    if (auto row = FetchByRowid(rowid)) {
      if (cursor_ != Cursor::Rows) {
        // The set was empty: it now holds the new record, still past its end as DAO leaves it.
        cursor_ = Cursor::Rows;
        rows_.clear();
        pos_ = -1;
      }
      // The new record is appended after the held rows whatever the query's order, and pos_ does
      // not move to it.
      rows_.push_back(std::move(*row));
      visited_ = static_cast<long>(rows_.size());
    }
  } else if (auto row = FetchByRowid(rowid)) {
    rows_[static_cast<size_t>(pos_)] = std::move(*row);
  }
  DropEdit();
}

// Materialises first, so the DELETE does not run under this set's statement. It then removes the
// row from rows_, so pos_ names the next row, and deleted_ marks that there is no current record
// until a move.
void RecordsetCore::Delete() {
  CheckOpen();
  CheckUpdatable();
  CheckCurrent();
  DropEdit();
  Materialise();
  CheckCurrent();
  int64_t rowid = CurrentRowid();
  {
    Statement st = conn_->Prepare("DELETE FROM main." + Quote(source_.table) + " WHERE rowid = ?1",
                                  Activity::SaveRecord, source_.table);
    sqlite3_bind_int64(st.get(), 1, rowid);
    conn_->Step(st.get(), Activity::SaveRecord, source_.table);
  }
  rows_.erase(rows_.begin() + pos_);
  // visited_ follows the held rows, so RecordCount drops by one.
  visited_ = static_cast<long>(rows_.size());
  deleted_ = true;
}

// Orders by each index column, then by rowid to break ties, all reversed for < and <=; the NOME
// index descending gives NOME DESC, CODIGO DESC, rowid DESC.
std::string RecordsetCore::OrderBy(bool descending) const {
  std::string order;
  for (const std::string& col : indexColumns_) order += Quote(col) + (descending ? " DESC, " : ", ");
  return order + (descending ? "rowid DESC" : "rowid");
}

// Records the index's columns and their DAO types for Seek, then reorders the walk by the index
// and restarts at its first row. Index() afterwards returns the name as ReadIndexes reports it.
void RecordsetCore::SetIndex(const std::string& name) {
  CheckOpen();
  if (source_.type != dbOpenTable) Raise(kNotSupportedForObject, {}, "Recordset");
  DropEdit();
  const IndexDef* found = nullptr;
  std::vector<IndexDef> indexes = ReadIndexes(*conn_, source_.table);
  for (const IndexDef& idx : indexes)
    if (SameName(idx.name, name)) found = &idx;
  if (!found) Raise(kNotAnIndex, {name}, "Recordset");
  indexName_ = found->name;
  indexColumns_ = found->columns;
  indexTypes_.clear();
  std::vector<ColumnDef> columns = ReadColumns(*conn_, source_.table);
  for (const std::string& col : indexColumns_) {
    // A column not found among the table's columns keeps the text type for its Seek keys.
    int type = dbText;
    for (const ColumnDef& c : columns)
      if (SameName(c.name, col)) type = c.type.type;
    indexTypes_.push_back(type);
  }
  selectSql_ = std::string("SELECT rowid AS ") + kRowid + ", * FROM main." + Quote(source_.table) + " ORDER BY " +
               OrderBy(false);
  // The count restarts because the walk now follows another order.
  visited_ = 0;
  StartStream();
}

// Runs one query for the first row, in index order, that satisfies the comparison, and holds it as
// a Single cursor. A miss sets NoMatch and leaves the set at EOF with no current record.
void RecordsetCore::Seek(std::string_view comparison, const std::vector<vb::Variant>& keys) {
  CheckOpen();
  if (source_.type != dbOpenTable) Raise(kNotSupportedForObject, {}, "Recordset");
  if (indexName_.empty()) Raise(kIndexNotCurrent, {}, "Recordset");
  // One key at least and no more than the index has columns, so three keys on the two-column NOME
  // index raise invalid-argument.
  if (keys.empty() || keys.size() > indexColumns_.size() || keys.size() > 13) Raise(kInvalidArgument, {}, "Recordset");
  std::string op(comparison);
  // Blanks are removed first, so " >= " and "> =" both read as >=.
  op.erase(std::remove(op.begin(), op.end(), ' '), op.end());
  // < and <= search downward: the order is reversed, so LIMIT 1 returns the largest qualifying
  // key, and Seek "<" 500 on CODIGO gives 490.
  bool descending = op == "<" || op == "<=";
  if (op != "=" && op != "<" && op != "<=" && op != ">" && op != ">=") Raise(kInvalidArgument, {}, "Recordset");
  DropEdit();
  // Keys are converted to their fields' types, so that "123" finds 123 and a date text finds the date.
  std::string where;
  std::vector<std::pair<const vb::Variant*, int>> binds;
  if (op == "=") {
    for (size_t k = 0; k < keys.size(); ++k) {
      if (k) where += " AND ";
      // A Null or Empty key is matched with IS NULL, since = never matches Null in SQL. A partial
      // key constrains only the leading columns.
      if (keys[k].IsNull() || keys[k].IsEmpty()) {
        where += Quote(indexColumns_[k]) + " IS NULL";
      } else {
        binds.emplace_back(&keys[k], indexTypes_[k]);
        where += Quote(indexColumns_[k]) + " = ?" + std::to_string(binds.size());
      }
    }
  } else {
    // The other comparisons compare row values, so (NOME, CODIGO) > (?1, ?2) orders on the first
    // column and then the next, as the index does.
    std::string lhs = "(", rhs = "(";
    for (size_t k = 0; k < keys.size(); ++k) {
      if (k) lhs += ", ", rhs += ", ";
      lhs += Quote(indexColumns_[k]);
      binds.emplace_back(&keys[k], indexTypes_[k]);
      rhs += "?" + std::to_string(binds.size());
    }
    where = lhs + ") " + op + " " + rhs + ")";
  }
  std::string sql = std::string("SELECT rowid AS ") + kRowid + ", * FROM main." + Quote(source_.table) + " WHERE " +
                    where + " ORDER BY " + OrderBy(descending) + " LIMIT 1";
  Statement st = conn_->Prepare(sql, Activity::Read, source_.table);
  // Each key is bound converted to its column's DAO type, so the text "500" finds 500.
  for (size_t k = 0; k < binds.size(); ++k) BindValue(st.get(), static_cast<int>(k) + 1, *binds[k].first, binds[k].second, 0);
  // The previous stream and rows are dropped only after the query has prepared and bound.
  stmt_.Return();
  rows_.clear();
  deleted_ = false;
  readThrough_ = false;
  if (conn_->Step(st.get(), Activity::Read, source_.table)) {
    single_ = ReadRow(st.get());
    cursor_ = Cursor::Single;
    noMatch_ = false;
    eof_ = bof_ = false;
  } else {
    single_.clear();
    cursor_ = Cursor::None;
    // No current record remains; a later MoveFirst streams the index order again from its start.
    noMatch_ = true;
    eof_ = true;
    bof_ = false;
  }
}

}  // namespace dao
