/*
 * Implements the DAO TableDefs collection and its TableDef, FieldDef and Index objects over a
 * SQLite connection. A TableDef starts unappended and keeps its fields and indexes in memory.
 * TableDefs::Append then either runs a CREATE TABLE plus CREATE INDEX statements in one savepoint,
 * or records a link in the catalogue when a connect string or source table is set. Once appended
 * or attached, objects hold the connection and table name, read the schema again on every query,
 * and run ALTER, CREATE or DROP at once when a property changes. RunAtomically wraps most of these
 * changes.
 */
#include "platform/dao/tabledef.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/dao/catalogue.h"
#include "platform/dao/connection.h"
#include "platform/dao/jet_functions.h"
#include "platform/dao/jet_sql.h"
#include "platform/dao/schema.h"

namespace dao {
namespace {

// The "ODBC;" prefix is compared case-insensitively. A shorter string is compared whole and never
// matches.
bool IsOdbc(std::string_view connect) { return UpperAscii(connect.substr(0, 5)) == "ODBC;"; }

// A default value as SQLite's DEFAULT takes it: numbers and quoted texts as
// written, Jet's Boolean words as 1/0, anything else as a text.
std::string DefaultClause(const std::string& v) {
  // An empty default produces no clause at all.
  if (v.empty()) return {};
  std::string u = UpperAscii(v);
  // "Yes", "True" and "-1" give " DEFAULT 1". "No" and "False" give " DEFAULT 0". A plain "0"
  // reaches the number branch and also gives " DEFAULT 0".
  if (u == "TRUE" || u == "YES" || u == "-1") return " DEFAULT 1";
  if (u == "FALSE" || u == "NO") return " DEFAULT 0";
  char* end = nullptr;
  // strtod must consume the whole string. "12.5" gives " DEFAULT 12.5", but "12abc" stops early
  // and is treated as text.
  std::strtod(v.c_str(), &end);
  if (end && *end == '\0') return " DEFAULT " + v;
  // A value quoted with either quote character has its outer quotes replaced by single quotes and
  // inner single quotes doubled, so "it's" in double quotes becomes 'it''s'.
  if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) {
    std::string inner = v.substr(1, v.size() - 2), out = "'";
    for (char c : inner) {
      if (c == '\'') out += '\'';
      out += c;
    }
    return " DEFAULT " + out + "'";
  }
  // Any other value is quoted whole, so abc becomes 'abc'.
  std::string out = "'";
  for (char c : v) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return " DEFAULT " + out + "'";
}

std::string ColumnDefinition(const FieldDef& f, bool counterAsRowid) {
  // When the counter becomes the row id, the column is declared INTEGER PRIMARY KEY AUTOINCREMENT.
  // Its Required flag and default are not written.
  if ((f.Attributes() & dbAutoIncrField) && counterAsRowid) return Quote(f.Name()) + " INTEGER PRIMARY KEY AUTOINCREMENT";
  std::string def = Quote(f.Name()) + " " + DeclaredTypeFor(f.Type(), f.Size());
  // Text, Memo and Char columns get NOCASE, so equality and ordering on them ignore ASCII case.
  if (f.Type() == dbText || f.Type() == dbMemo || f.Type() == dbChar) def += " COLLATE NOCASE";
  if (f.Required()) def += " NOT NULL";
  def += DefaultClause(f.DefaultValue());
  return def;
}

std::string IndexStatement(const std::string& table, const Index& idx) {
  // The SQLite index name is built from the table name and the DAO name. That is why renaming a
  // table also renames its indexes.
  std::string sql = std::string("CREATE ") + (idx.Unique() ? "UNIQUE " : "") + "INDEX main." +
                    Quote(jet::SqliteIndexName(table, idx.Name(), idx.Primary())) + " ON " + Quote(table) + " (";
  std::string where;
  for (size_t i = 0; i < idx.Fields().size(); ++i) {
    if (i) sql += ", ";
    sql += Quote(idx.Fields()[i]);
    // IgnoreNulls becomes a partial index. Fields A and B give " WHERE A IS NOT NULL AND B IS NOT
    // NULL", with the names quoted. ReadIndexes reads this back through the partial flag.
    if (idx.IgnoreNulls()) where += (where.empty() ? " WHERE " : " AND ") + Quote(idx.Fields()[i]) + " IS NOT NULL";
  }
  return sql + ")" + where;
}

// Runs statements in one savepoint: all or nothing.
void RunAtomically(Connection& c, const std::vector<std::string>& statements, Activity activity,
                   const std::string& subject) {
  // A savepoint works both inside an open transaction and on its own, where it starts one.
  c.RunScript("SAVEPOINT dao_schema", activity, subject);
  try {
    for (const std::string& s : statements) c.RunScript(s, activity, subject);
  } catch (...) {
    // The result of the rollback is ignored so that the original exception is the one rethrown.
    // The schema is still marked changed.
    sqlite3_exec(c.db(), "ROLLBACK TO dao_schema; RELEASE dao_schema", nullptr, nullptr, nullptr);
    c.SchemaChanged();
    throw;
  }
  c.RunScript("RELEASE dao_schema", activity, subject);
  c.SchemaChanged();
}


// Gives an empty string both when there is no such index and when its sql is NULL, as it is for
// indexes SQLite makes itself.
std::string StoredIndexSql(Connection& c, const std::string& sqliteName) {
  Statement st = c.Prepare("SELECT sql FROM main.sqlite_master WHERE type = 'index' AND name = ?1");
  sqlite3_bind_text(st.get(), 1, sqliteName.c_str(), -1, SQLITE_TRANSIENT);
  if (!c.Step(st.get(), Activity::Read) || sqlite3_column_type(st.get(), 0) == SQLITE_NULL) return {};
  return reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
}

// The CREATE INDEX text of an index under another SQLite name.
std::string RenamedIndexSql(const std::string& sql, const std::string& oldName, const std::string& newName) {
  // The search for oldName starts just after the first "INDEX", matched in any case. A preceding
  // quote character widens the replaced span by one on each side, taking the closing quote as the
  // next character. The whole span is then replaced by Quote(newName).
  std::string upper = UpperAscii(sql);
  size_t at = upper.find("INDEX");
  // An empty result means the text could not be rewritten. Index::SetName raises kInvalidOperation
  // on it.
  if (at == std::string::npos) return {};
  size_t nameAt = sql.find(oldName, at + 5);
  if (nameAt == std::string::npos) return {};
  size_t begin = nameAt, end = nameAt + oldName.size();
  if (begin > 0 && (sql[begin - 1] == '"' || sql[begin - 1] == '[' || sql[begin - 1] == '`')) --begin, ++end;
  return sql.substr(0, begin) + Quote(newName) + sql.substr(end);
}

}  // namespace

FieldDef::FieldDef(std::string name, int type, long size) : name_(std::move(name)), type_(type), size_(size) {
  // A Text field created with size 0 gets 255. Other types keep the size they were given.
  if (size_ == 0 && type_ == dbText) size_ = 255;
}

void FieldDef::SetName(const std::string& name) {
  if (!conn_) {
    name_ = name;
    return;
  }
  conn_->CheckOpen("Field");
  for (const ColumnDef& c : ReadColumns(*conn_, table_))
    if (SameName(c.name, name) && !SameName(name, name_)) Raise(kFieldDefinedTwice, {name}, "Field");
  conn_->RunScript("ALTER TABLE main." + Quote(table_) + " RENAME COLUMN " + Quote(name_) + " TO " + Quote(name),
                   Activity::AlterOther, table_);
  conn_->SchemaChanged();
  name_ = name;
}

void FieldDef::SetDefaultValue(const std::string& value) {
  if (!conn_) {
    defaultValue_ = value;
    return;
  }
  conn_->CheckOpen("Field");
  // The column definition is rebuilt in full from a copy that carries the new default.
  // defaultValue_ changes only after the DDL succeeds.
  FieldDef changed = *this;
  changed.defaultValue_ = value;
  std::string definition = ColumnDefinition(changed, false);
  const char* collation = nullptr;
  // Reads the column's current collation. A non-BINARY one is kept when the rebuilt definition
  // names none, for example NOCASE on a column that is not a text type.
  if (sqlite3_table_column_metadata(conn_->db(), "main", table_.c_str(), name_.c_str(), nullptr, &collation, nullptr,
                                    nullptr, nullptr) == SQLITE_OK &&
      collation && UpperAscii(collation) != "BINARY" && definition.find("COLLATE") == std::string::npos)
    definition += std::string(" COLLATE ") + collation;
  // A hand-built kAlterColumn translation, run through jet::ExecuteDdl in the same way
  // ExecuteCommand runs translated DDL.
  jet::Translation t;
  t.isDdl = true;
  t.kind = jet::StatementKind::kDdl;
  t.ddl.kind = jet::DdlKind::kAlterColumn;
  t.ddl.table = table_;
  t.ddl.column = name_;
  t.ddl.columnDefinition = definition;
  try {
    jet::ExecuteDdl(conn_->db(), t);
  } catch (const jet::SqliteFailure& f) {
    conn_->SchemaChanged();
    RaiseSqliteMessage(f.extendedCode ? f.extendedCode : f.resultCode, f.what(), Activity::AlterOther, table_);
  }
  conn_->SchemaChanged();
  defaultValue_ = value;
}

void Index::SetName(const std::string& name) {
  if (!conn_) {
    name_ = name;
    return;
  }
  conn_->CheckOpen("Index");
  // One read serves two checks: that the new name is not taken, and where this index's own entry
  // is.
  std::vector<IndexDef> indexes = ReadIndexes(*conn_, table_);
  const IndexDef* self = nullptr;
  for (const IndexDef& idx : indexes) {
    if (SameName(idx.name, name) && !SameName(name, name_)) Raise(kIndexExists, {}, "Index");
    if (SameName(idx.name, name_)) self = &idx;
  }
  // Refuses an index that is missing, a row-id primary key (which has no SQLite index) and
  // constraint indexes, which belong to the CREATE TABLE text.
  if (!self || self->sqliteName.empty() || self->fromConstraint) Raise(kInvalidOperation, {}, "Index");
  std::string newSqlite = jet::SqliteIndexName(table_, name, self->primary);
  // The new CREATE INDEX is the stored text with only the name changed, so columns, uniqueness and
  // any WHERE clause stay the same.
  std::string sql = RenamedIndexSql(StoredIndexSql(*conn_, self->sqliteName), self->sqliteName, newSqlite);
  if (sql.empty()) Raise(kInvalidOperation, {}, "Index");
  // The drop and re-create run in one savepoint. If the create fails, the old index comes back.
  RunAtomically(*conn_, {"DROP INDEX main." + Quote(self->sqliteName), sql}, Activity::CreateIndex, table_);
  name_ = name;
}

TableDef::TableDef(std::shared_ptr<Connection> conn, std::string name, long attributes, std::string source,
                   std::string connect)
    : conn_(std::move(conn)),
      name_(std::move(name)),
      connect_(std::move(connect)),
      sourceTableName_(std::move(source)),
      attributes_(attributes) {}

TableDef TableDef::Existing(std::shared_ptr<Connection> conn, std::string name, bool linked, std::string connect,
                            std::string source, long attributes) {
  TableDef t(std::move(conn), std::move(name), attributes, std::move(source), std::move(connect));
  // Objects made here count as appended, so their setters act on the database straight away.
  t.appended_ = true;
  t.linked_ = linked;
  return t;
}

long TableDef::Attributes() const {
  // The attached flag is added for linked tables, and for unappended definitions that already have
  // a connect string or source table. ODBC is chosen when the connect string starts with "ODBC;".
  // For example, an unappended TableDef with connect ";DATABASE=x.db" reports attributes_ |
  // dbAttachedTable.
  if (!linked_ && !(appended_ == false && (!connect_.empty() || !sourceTableName_.empty()))) return attributes_;
  return attributes_ | (IsOdbc(connect_) ? long{dbAttachedODBC} : long{dbAttachedTable});
}

void TableDef::SetName(const std::string& name) {
  if (!appended_) {
    name_ = name;
    return;
  }
  conn_->CheckOpen("TableDef");
  // For a change only in case, a local table is renamed with ALTER TABLE so SQLite stores the new
  // spelling. For a linked table only the name held in memory changes.
  if (SameName(name, name_)) {
    if (name != name_ && !linked_) conn_->RunScript("ALTER TABLE main." + Quote(name_) + " RENAME TO " + Quote(name), Activity::AlterOther, name_);
    name_ = name;
    return;
  }
  // A different name must be free among both local and linked tables.
  if (FindLocalTable(*conn_, name) || FindLinkedTable(*conn_, name)) Raise(kTableExists, {name}, "TableDef");
  if (linked_) {
    // A link is renamed by deleting its catalogue entry and saving it again under the new name.
    LinkedTable link{name, connect_, sourceTableName_, attributes_};
    DeleteLinkedTable(*conn_, name_);
    SaveLinkedTable(*conn_, link);
    name_ = name;
    return;
  }
  // Our index names carry the table's name: they follow it. SQLite rewrites
  // their text for the new table name, so the text is read after the rename.
  std::vector<IndexDef> indexes = ReadIndexes(*conn_, name_);
  // The table rename and its index renames commit or roll back together.
  conn_->RunScript("SAVEPOINT dao_rename", Activity::AlterOther, name_);
  try {
    conn_->RunScript("ALTER TABLE main." + Quote(name_) + " RENAME TO " + Quote(name), Activity::AlterOther, name_);
    for (const IndexDef& idx : indexes) {
      // The row-id primary key and constraint indexes have no CREATE INDEX text of their own to
      // rename.
      if (idx.sqliteName.empty() || idx.fromConstraint) continue;
      std::string newSqlite = jet::SqliteIndexName(name, idx.name, idx.primary);
      // Skipped when the SQLite name would not change, or when IndexNameFromSqlite returns the
      // SQLite name as it is for the old table name.
      if (newSqlite == idx.sqliteName || jet::IndexNameFromSqlite(name_, idx.sqliteName) == idx.sqliteName) continue;
      std::string sql = RenamedIndexSql(StoredIndexSql(*conn_, idx.sqliteName), idx.sqliteName, newSqlite);
      conn_->RunScript("DROP INDEX main." + Quote(idx.sqliteName), Activity::AlterOther, name);
      conn_->RunScript(sql, Activity::AlterOther, name);
    }
  } catch (...) {
    // Any failure undoes the table rename and every index change made so far.
    sqlite3_exec(conn_->db(), "ROLLBACK TO dao_rename; RELEASE dao_rename", nullptr, nullptr, nullptr);
    conn_->SchemaChanged();
    throw;
  }
  conn_->RunScript("RELEASE dao_rename", Activity::AlterOther, name);
  conn_->SchemaChanged();
  name_ = name;
}

void TableDef::SetConnect(const std::string& connect) {
  // The connect string is always kept. It is written to the catalogue only for an appended link;
  // an unappended one is used later by Append.
  connect_ = connect;
  if (appended_ && linked_) SaveLinkedTable(*conn_, {name_, connect_, sourceTableName_, attributes_});
}

void TableDef::SetSourceTableName(const std::string& name) {
  if (appended_) Raise(kInvalidOperation, {}, "TableDef");  // fixed once appended, as in DAO
  sourceTableName_ = name;
}

void TableDef::SetAttributes(long attributes) {
  // The attached flags are dropped because Attributes() derives them. The new value is saved for
  // an appended link.
  attributes_ = attributes & ~(dbAttachedODBC | dbAttachedTable);
  if (appended_ && linked_) SaveLinkedTable(*conn_, {name_, connect_, sourceTableName_, attributes_});
}

std::vector<FieldDef> TableDef::Fields() const {
  // An unappended TableDef returns copies of its pending fields.
  if (!appended_) return newFields_;
  conn_->CheckOpen("TableDef");
  if (linked_) {
    // ODBC links raise 3151. Other links return no fields, because the linked file's columns are
    // not read.
    if (IsOdbc(connect_)) Raise(kOdbcConnectionFailed, {name_}, "TableDef");
    return {};
  }
  std::vector<FieldDef> out;
  for (const ColumnDef& c : ReadColumns(*conn_, name_)) {
    // Each field is tied to the connection and table, so its setters alter the column itself.
    FieldDef f(c.name, c.type.type, c.type.size);
    f.conn_ = conn_;
    f.table_ = name_;
    f.defaultValue_ = c.hasDefault ? c.defaultValue : "";
    f.required_ = c.notNull;
    // The counter flag comes from the parsed declared type. Text, Memo and LongBinary are
    // variable-length; every other type is fixed.
    f.attributes_ = (c.type.autoIncrement ? long{dbAutoIncrField} : 0L) | dbUpdatableField |
                    ((c.type.type == dbText || c.type.type == dbMemo || c.type.type == dbLongBinary) ? dbVariableField
                                                                                                      : dbFixedField);
    out.push_back(std::move(f));
  }
  return out;
}

FieldDef TableDef::Fields(std::string_view name) const {
  // Returns the first field whose name matches, ignoring case, or raises kItemNotFound.
  for (FieldDef& f : Fields())
    if (SameName(f.Name(), name)) return f;
  Raise(kItemNotFound, {}, "Fields");
}

FieldDef TableDef::CreateField(const std::string& name, int type, long size) const { return FieldDef(name, type, size); }

void TableDef::AppendField(const FieldDef& field) {
  // The duplicate check goes through Fields(), so on an appended ODBC link it raises 3151 before
  // anything else.
  for (const FieldDef& f : Fields())
    if (SameName(f.Name(), field.Name())) Raise(kFieldDefinedTwice, {field.Name()}, "Fields");
  if (!appended_) {
    newFields_.push_back(field);
    return;
  }
  if (linked_) Raise(kInvalidOperation, {}, "Fields");
  // counterAsRowid is false here, so a counter added after the table exists is a plain column,
  // never the row id.
  RunAtomically(*conn_, {"ALTER TABLE main." + Quote(name_) + " ADD COLUMN " + ColumnDefinition(field, false)},
                Activity::AlterAddColumn, name_);
}

void TableDef::DeleteField(std::string_view name) {
  // The lookup raises before anything changes. It also gives the stored spelling that DROP COLUMN
  // needs.
  FieldDef f = Fields(name);  // 3265 when absent
  if (!appended_) {
    newFields_.erase(std::remove_if(newFields_.begin(), newFields_.end(),
                                    [&](const FieldDef& x) { return SameName(x.Name(), name); }),
                     newFields_.end());
    return;
  }
  RunAtomically(*conn_, {"ALTER TABLE main." + Quote(name_) + " DROP COLUMN " + Quote(f.Name())},
                Activity::AlterDropColumn, name_);
}

std::vector<Index> TableDef::Indexes() const {
  if (!appended_) return newIndexes_;
  conn_->CheckOpen("TableDef");
  if (linked_) {
    if (IsOdbc(connect_)) Raise(kOdbcConnectionFailed, {name_}, "TableDef");
    return {};
  }
  std::vector<Index> out;
  // Includes the row-id primary key that ReadIndexes synthesizes, along with the real SQLite
  // indexes.
  for (const IndexDef& d : ReadIndexes(*conn_, name_)) {
    Index idx(d.name);
    idx.conn_ = conn_;
    idx.table_ = name_;
    idx.primary_ = d.primary;
    idx.unique_ = d.unique;
    idx.ignoreNulls_ = d.ignoreNulls;
    idx.fields_ = d.columns;
    out.push_back(std::move(idx));
  }
  return out;
}

Index TableDef::Indexes(std::string_view name) const {
  for (Index& idx : Indexes())
    if (SameName(idx.Name(), name)) return idx;
  Raise(kItemNotFound, {}, "Indexes");
}

void TableDef::AppendIndex(const Index& index) {
  // The new index is refused if its name is taken, or if it and an existing index are both
  // primary.
  for (const Index& idx : Indexes()) {
    if (SameName(idx.Name(), index.Name())) Raise(kIndexExists, {}, "Indexes");
    if (idx.Primary() && index.Primary()) Raise(kPrimaryKeyExists, {}, "Indexes");
  }
  // An index with no fields is refused whether or not the table is appended.
  if (index.Fields().empty()) Raise(kInvalidArgument, {}, "Indexes");
  if (!appended_) {
    newIndexes_.push_back(index);
    return;
  }
  if (linked_) Raise(kInvalidOperation, {}, "Indexes");
  RunAtomically(*conn_, {IndexStatement(name_, index)}, Activity::CreateIndex, name_);
}

void TableDef::DeleteIndex(std::string_view name) {
  if (!appended_) {
    // Called only for its kItemNotFound error when the name is absent; its result is discarded.
    Indexes(name);
    newIndexes_.erase(std::remove_if(newIndexes_.begin(), newIndexes_.end(),
                                     [&](const Index& x) { return SameName(x.Name(), name); }),
                      newIndexes_.end());
    return;
  }
  for (const IndexDef& d : ReadIndexes(*conn_, name_)) {
    if (!SameName(d.name, name)) continue;
    // The row-id primary key and constraint indexes are part of the table definition and cannot be
    // dropped alone.
    if (d.sqliteName.empty() || d.fromConstraint) Raise(kInvalidOperation, {}, "Indexes");
    RunAtomically(*conn_, {"DROP INDEX main." + Quote(d.sqliteName)}, Activity::DropIndex, name_);
    return;
  }
  Raise(kItemNotFound, {}, "Indexes");
}

void TableDef::RefreshLink() {
  if (!appended_ || !linked_) Raise(kInvalidOperation, {}, "TableDef");
  conn_->CheckOpen("TableDef");
  if (IsOdbc(connect_)) Raise(kOdbcConnectionFailed, {name_}, "TableDef");
  // A link to another database file: ";DATABASE=path".
  std::string upper = UpperAscii(connect_);
  size_t at = upper.find("DATABASE=");
  if (at == std::string::npos) Raise(kInvalidArgument, {}, "TableDef");
  size_t end = connect_.find(';', at);
  // 9 is the length of "DATABASE=". ";DATABASE=/data/a.db;X=1" gives "/data/a.db", and with no
  // later ';' the path runs to the end of the string.
  std::string path = connect_.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
  struct stat st {};
  // A missing file is reported with its path before any attempt to open it.
  if (stat(path.c_str(), &st) != 0) Raise(kFileNotFound, {path}, "TableDef");
  sqlite3* other = nullptr;
  bool found = false;
  // The file is opened read-only and the source table is looked up among tables and views,
  // ignoring case. If opening or preparing fails, found stays false.
  if (sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(other, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE",
                           -1, &q, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(q, 1, sourceTableName_.c_str(), -1, SQLITE_TRANSIENT);
      found = sqlite3_step(q) == SQLITE_ROW;
    }
    sqlite3_finalize(q);
  }
  sqlite3_close_v2(other);
  // RefreshLink only checks the link. The stored link is never changed.
  if (!found) Raise(kObjectNotFound, {sourceTableName_}, "TableDef");
}

// Builds the whole sorted list on every call.
long TableDefs::Count() const { return static_cast<long>(Items().size()); }

std::vector<TableDef> TableDefs::Items() const {
  conn_->CheckOpen("TableDefs");
  std::vector<TableDef> out;
  for (const std::string& name : LocalTableNames(*conn_))
    out.push_back(TableDef::Existing(conn_, name, false, "", "", IsCatalogueTable(name) ? long{dbSystemObject} : 0L));
  for (const LinkedTable& l : LinkedTables(*conn_))
    out.push_back(TableDef::Existing(conn_, l.name, true, l.connect, l.sourceTableName, l.attributes));
  // Sorting by upper-cased name puts local and linked tables in one case-insensitive order.
  std::sort(out.begin(), out.end(),
            [](const TableDef& a, const TableDef& b) { return UpperAscii(a.Name()) < UpperAscii(b.Name()); });
  return out;
}

TableDef TableDefs::operator()(std::string_view name) const {
  conn_->CheckOpen("TableDefs");
  // Local tables are tried first, so a local table hides a link with the same name.
  if (auto local = FindLocalTable(*conn_, name)) {
    return TableDef::Existing(conn_, *local, false, "", "", IsCatalogueTable(*local) ? long{dbSystemObject} : 0L);
  }
  if (auto l = FindLinkedTable(*conn_, name))
    return TableDef::Existing(conn_, l->name, true, l->connect, l->sourceTableName, l->attributes);
  Raise(kItemNotFound, {}, "TableDefs");
}

TableDef TableDefs::operator[](long index) const {
  std::vector<TableDef> items = Items();
  // The index is zero-based over the sorted list. Anything out of range raises kItemNotFound.
  if (index < 0 || index >= static_cast<long>(items.size())) Raise(kItemNotFound, {}, "TableDefs");
  return items[static_cast<size_t>(index)];
}

bool TableDefs::Contains(std::string_view name) const {
  conn_->CheckOpen("TableDefs");
  return FindLocalTable(*conn_, name).has_value() || FindLinkedTable(*conn_, name).has_value();
}

void TableDefs::Append(TableDef& t) {
  conn_->CheckOpen("TableDefs");
  if (t.appended_) Raise(kCannotAppendExisting, {}, "TableDefs");
  if (t.name_.empty()) Raise(kInvalidArgument, {}, "TableDefs");
  if (Contains(t.name_)) Raise(kTableExists, {t.name_}, "TableDefs");
  if (!t.connect_.empty() || !t.sourceTableName_.empty()) {
    // The source table defaults to the table's own name, and the attached flags are stripped
    // before saving.
    SaveLinkedTable(*conn_, {t.name_, t.connect_, t.sourceTableName_.empty() ? t.name_ : t.sourceTableName_,
                             t.attributes_ & ~(dbAttachedODBC | dbAttachedTable)});
    if (t.sourceTableName_.empty()) t.sourceTableName_ = t.name_;
    t.linked_ = true;
  } else {
    // A local table needs at least one field.
    if (t.newFields_.empty()) Raise(kNoFieldsDefined, {}, "TableDefs");
    int counters = 0;
    bool otherPrimary = false;
    for (const FieldDef& f : t.newFields_)
      if (f.Attributes() & dbAutoIncrField) ++counters;
    for (const Index& idx : t.newIndexes_)
      if (idx.Primary() && !(idx.Fields().size() == 1 && counters == 1)) otherPrimary = true;
    bool counterAsRowid = counters == 1 && !otherPrimary;
    std::string sql = "CREATE TABLE main." + Quote(t.name_) + " (";
    for (size_t i = 0; i < t.newFields_.size(); ++i) {
      if (i) sql += ", ";
      sql += ColumnDefinition(t.newFields_[i], counterAsRowid);
    }
    sql += ")";
    std::vector<std::string> statements = {sql};
    for (const Index& idx : t.newIndexes_) {
      // The counter made the row id is the primary key already.
      bool isCounterKey = counterAsRowid && idx.Primary() && idx.Fields().size() == 1;
      if (!isCounterKey) statements.push_back(IndexStatement(t.name_, idx));
    }
    // CREATE TABLE and every CREATE INDEX commit together or not at all.
    RunAtomically(*conn_, statements, Activity::CreateTable, t.name_);
  }
  // Once appended, reads come from the schema, so the pending lists are cleared.
  t.conn_ = conn_;
  t.appended_ = true;
  t.newFields_.clear();
  t.newIndexes_.clear();
}

void TableDefs::Delete(std::string_view name) {
  conn_->CheckOpen("TableDefs");
  if (auto local = FindLocalTable(*conn_, name)) {
    // A local table is dropped inside a savepoint. A link only loses its catalogue entry, and its
    // file is not touched.
    RunAtomically(*conn_, {"DROP TABLE main." + Quote(*local)}, Activity::DropTable, *local);
    return;
  }
  if (auto l = FindLinkedTable(*conn_, name)) {
    DeleteLinkedTable(*conn_, l->name);
    return;
  }
  Raise(kItemNotFound, {}, "TableDefs");
}

}  // namespace dao
