// TableDef with its Fields and Indexes, DAO's schema objects.
//
// A TableDef from Database::TableDefs() describes a table of the file or a
// linked table of the catalogue, read when asked for. One made by
// Database::CreateTableDef is new until TableDefs.Append writes it: a local
// table (CREATE TABLE with the fields' Jet types, text columns COLLATE NOCASE,
// then its indexes) or, with a Connect text, a linked table of the catalogue.
// Changes to an appended object (Name, Field.Name, Field.DefaultValue,
// Index.Name) are made in the file at once, as DAO does.
//
// Failures: 3265 an item that is not in a collection; 3010 a table name that
// is taken; 3191 a field name that is taken; 3284 an index name that is taken;
// 3283 a second primary index; 3151 the fields of an ODBC-linked table and
// RefreshLink of one (ODBC links are not available yet); 3024 / 3011 the file
// or the source table of a link to another database file is missing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/types.h"

namespace dao {

class Connection;

// TableDefAttributeEnum.
enum TableDefAttribute : long {
  dbHiddenObject = 1,
  dbAttachExclusive = 65536,
  dbAttachSavePWD = 131072,
  dbAttachedODBC = 536870912,
  dbAttachedTable = 1073741824,
  dbSystemObject = -2147483646,
};

// A field of a table definition (DAO's Field object of a TableDef).
class FieldDef {
 public:
  FieldDef() = default;
  FieldDef(std::string name, int type, long size);

  const std::string& Name() const { return name_; }
  // Renames the column of an appended table (3191 when the name is taken).
  void SetName(const std::string& name);
  int Type() const { return type_; }
  void SetType(int type) { type_ = type; }
  long Size() const { return size_; }
  void SetSize(long size) { size_ = size; }
  // The default value as written in the schema ("" for none).
  const std::string& DefaultValue() const { return defaultValue_; }
  // Changes the default of an appended table's column (no existing row changes).
  void SetDefaultValue(const std::string& value);
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  long Attributes() const { return attributes_; }
  void SetAttributes(long attributes) { attributes_ = attributes; }

 private:
  friend class TableDef;
  std::shared_ptr<Connection> conn_;  // set once appended
  std::string table_;
  std::string name_;
  int type_ = dbText;
  long size_ = 0;
  std::string defaultValue_;
  bool required_ = false;
  long attributes_ = 0;
};

// An index of a table definition.
class Index {
 public:
  Index() = default;
  explicit Index(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // Renames the index of an appended table (3284 when the name is taken).
  void SetName(const std::string& name);
  bool Primary() const { return primary_; }
  void SetPrimary(bool v) { primary_ = v; }
  bool Unique() const { return unique_ || primary_; }
  void SetUnique(bool v) { unique_ = v; }
  bool IgnoreNulls() const { return ignoreNulls_; }
  void SetIgnoreNulls(bool v) { ignoreNulls_ = v; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  // The indexed fields, in order.
  const std::vector<std::string>& Fields() const { return fields_; }
  // Fields.Append of a new index.
  void AppendField(const std::string& name) { fields_.push_back(name); }

 private:
  friend class TableDef;
  std::shared_ptr<Connection> conn_;
  std::string table_;
  std::string name_;
  bool primary_ = false;
  bool unique_ = false;
  bool ignoreNulls_ = false;
  bool required_ = false;
  std::vector<std::string> fields_;
};

class TableDef {
 public:
  TableDef() = default;
  // A new definition (Database::CreateTableDef).
  TableDef(std::shared_ptr<Connection> conn, std::string name, long attributes, std::string sourceTableName,
           std::string connect);
  // An existing local table or linked table.
  static TableDef Existing(std::shared_ptr<Connection> conn, std::string name, bool linked, std::string connect,
                           std::string sourceTableName, long attributes);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  const std::string& Connect() const { return connect_; }
  void SetConnect(const std::string& connect);
  const std::string& SourceTableName() const { return sourceTableName_; }
  void SetSourceTableName(const std::string& name);
  // For a linked table, includes dbAttachedODBC or dbAttachedTable.
  long Attributes() const;
  void SetAttributes(long attributes);
  bool Appended() const { return appended_; }
  bool IsLinked() const { return linked_; }

  std::vector<FieldDef> Fields() const;
  FieldDef Fields(std::string_view name) const;  // 3265 when absent
  FieldDef CreateField(const std::string& name, int type, long size = 0) const;
  void AppendField(const FieldDef& field);       // ALTER TABLE ADD COLUMN when appended (3191 taken)
  void DeleteField(std::string_view name);       // 3265 when absent

  std::vector<Index> Indexes() const;
  Index Indexes(std::string_view name) const;    // 3265 when absent
  Index CreateIndex(const std::string& name) const { return Index(name); }
  void AppendIndex(const Index& index);          // 3284 taken, 3283 second primary
  void DeleteIndex(std::string_view name);       // 3265 when absent

  // Checks a link again (see the header comment for its failures).
  void RefreshLink();

 private:
  friend class TableDefs;
  std::shared_ptr<Connection> conn_;
  std::string name_;
  std::string connect_;
  std::string sourceTableName_;
  long attributes_ = 0;
  bool appended_ = false;
  bool linked_ = false;
  std::vector<FieldDef> newFields_;
  std::vector<Index> newIndexes_;
};

// Database.TableDefs: local tables (the catalogue's included, as system
// objects) and linked tables, by name without case.
class TableDefs {
 public:
  explicit TableDefs(std::shared_ptr<Connection> conn) : conn_(std::move(conn)) {}
  long Count() const;
  std::vector<TableDef> Items() const;
  TableDef operator()(std::string_view name) const;  // 3265 when absent
  TableDef operator[](long index) const;             // 3265 outside 0..Count-1
  bool Contains(std::string_view name) const;
  // Writes a new definition (3010 when the name is taken, 3367 when already appended).
  void Append(TableDef& table);
  // DROP TABLE, or the catalogue entry of a link (3265 when absent).
  void Delete(std::string_view name);
  void Refresh() const {}

 private:
  std::shared_ptr<Connection> conn_;
};

}  // namespace dao
