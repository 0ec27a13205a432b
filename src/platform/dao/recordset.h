// Recordset and its Fields, with DAO's members.
//
// A Recordset owns its cursor and is closed by Close(), by its destructor, or
// by closing its Database; any use after that raises 3420. Failures:
//   3021  no current record (EOF/BOF, a move on an empty set, a failed Seek)
//   3020  Update/CancelUpdate without AddNew/Edit, a field set without them
//   3027  editing a snapshot, a read-only file or a set that is not one table
//   3251  Index/Seek on a record set that is not of table type
//   3019  Seek without Index;  3800  Index names no index of the table
//   3265  Fields(name) of a field the set does not have
//   3022 / 3314 / 3163 / 3349 / 3421  a saved record breaks a unique index, a
//         required field, a text size, a number's range, a type
//   3260  the record could not be saved because the file is busy
//
// Reading holds the file's read lock only while a walk is under way: a set
// whose last row has been read (a single-row lookup, the end of a walk) has
// already released it, so other programs can write; a long walk left half
// way keeps their writes waiting until it goes on to its end or closes.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vb/variant.h"

namespace dao {

class RecordsetCore;
class Connection;
struct RecordsetSource;

// RecordsetTypeEnum.
enum RecordsetType : int { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };

// RecordsetOptionEnum (and the Execute options).
enum RecordsetOption : int {
  dbDenyWrite = 1,
  dbDenyRead = 2,
  dbReadOnly = 4,
  dbAppendOnly = 8,
  dbInconsistent = 16,
  dbConsistent = 32,
  dbSQLPassThrough = 64,
  dbFailOnError = 128,
  dbForwardOnly = 256,
  dbSeeChanges = 512,
};

// EditModeEnum.
enum EditMode : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// One field of a record set: a light handle. Used after its set is closed or
// gone, it raises 3420.
class Field {
 public:
  Field(std::weak_ptr<RecordsetCore> rs, int index) : rs_(std::move(rs)), index_(index) {}
  std::string Name() const;
  int Type() const;
  long Size() const;
  long Attributes() const;
  std::string SourceTable() const;
  std::string SourceField() const;
  // The value of the current record (the pending value during AddNew/Edit); Null for Null.
  vb::Variant Value() const;
  operator vb::Variant() const { return Value(); }
  // Sets the pending value; needs AddNew or Edit (3020).
  void SetValue(const vb::Variant& v);
  Field& operator=(const vb::Variant& v) {
    SetValue(v);
    return *this;
  }

 private:
  RecordsetCore& rs() const;
  std::weak_ptr<RecordsetCore> rs_;
  int index_;
};

class Fields {
 public:
  explicit Fields(std::weak_ptr<RecordsetCore> rs) : rs_(std::move(rs)) {}
  long Count() const;
  Field operator[](long index) const;                // 3265 outside 0..Count-1
  Field operator()(std::string_view name) const;     // case-insensitive; 3265 when absent
  Field operator[](std::string_view name) const { return (*this)(name); }
  Field operator[](const char* name) const { return (*this)(std::string_view(name)); }

 private:
  RecordsetCore& rs() const;
  std::weak_ptr<RecordsetCore> rs_;
};

class Recordset {
 public:
  Recordset();
  Recordset(std::shared_ptr<Connection> conn, const RecordsetSource& source);
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  bool IsOpen() const;
  // DAO's EOF and BOF (EOF is a C macro, hence the spelling).
  bool Eof() const;
  bool Bof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  // Table sets: the rows of the table. Others: the rows visited so far, all of
  // them after MoveLast (as DAO counts).
  long RecordCount();
  void Requery();

  dao::Fields Fields() const;
  Field Fields(std::string_view name) const { return Fields()(name); }
  Field Fields(long index) const { return Fields()[index]; }
  // rs("CAMPO"), DAO's default member: the field's value.
  vb::Variant operator()(std::string_view name) const { return Fields(name).Value(); }

  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  int EditMode() const;
  bool Updatable() const;

  // Index and Seek (table record sets). Seek compares with "=", "<", "<=",
  // ">", ">=" against 1 to 5 key values (at most the index's fields).
  std::string Index() const;
  void SetIndex(const std::string& name);
  void Seek(std::string_view comparison, std::initializer_list<vb::Variant> keys);
  void Seek(std::string_view comparison, const std::vector<vb::Variant>& keys);
  bool NoMatch() const;

  std::string Name() const;
  int Type() const;
  void Close();

 private:
  RecordsetCore& core() const;
  std::shared_ptr<RecordsetCore> core_;
};

}  // namespace dao
