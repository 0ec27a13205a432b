// Jet's error numbers and the engine's Errors collection.
//
// Every failure of the engine is a vb::Error carrying the number Jet gives for
// it and Jet's Portuguese description, because the data layer decides on the
// number (busy, duplicate key, missing file ...). Before it is thrown, the
// failure is also stored in DBEngine's Errors collection, which keeps the
// error(s) of the last failure only, most specific first.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace dao {

// The numbers the engine raises. Comments give the situation that raises them.
enum JetError : long {
  kReservedError = 3000,         // a failure of the underlying store with no better number
  kInvalidArgument = 3001,
  kTableExists = 3010,           // CREATE TABLE / TableDefs.Append of a taken name
  kObjectNotFound = 3011,        // the source table of a link is missing
  kObjectExists = 3012,          // CreateQueryDef of a taken name
  kIndexNotCurrent = 3019,       // Seek without Index
  kNoEditInProgress = 3020,      // Update / CancelUpdate without AddNew or Edit
  kNoCurrentRecord = 3021,
  kDuplicateKey = 3022,
  kFileNotFound = 3024,
  kReadOnly = 3027,
  kInvalidPassword = 3031,
  kDiskOrNetworkError = 3043,
  kCannotOpenDatabase = 3049,    // a database file whose pages are damaged
  kFileInUse = 3051,             // the lock file cannot be made beside the database
  kTooFewParameters = 3061,
  kCannotExecuteSelect = 3065,   // Execute of a SELECT      // a name that is no column of the query's tables
  kSyntaxError = 3075,
  kInputTableNotFound = 3078,
  kOdbcConnectionFailed = 3151,
  kFieldTooSmall = 3163,
  kFieldNotUpdatable = 3164,
  kRecordDeleted = 3167,
  kCouldNotReadLocked = 3187,    // busy while reading
  kFieldDefinedTwice = 3191,
  kDatabaseExists = 3204,
  kTableInUse = 3211,            // the table is in use by an open record set of this database
  kUpdateLocked = 3218,          // busy while running a command
  kInvalidOperation = 3219,
  kNotSupportedForObject = 3251,
  kRecordLocked = 3260,
  kNoFieldsDefined = 3264,       // TableDefs.Append of a table without fields          // busy while saving a record of a record set
  kTableLocked = 3262,           // busy while changing the structure
  kItemNotFound = 3265,
  kPrimaryKeyExists = 3283,
  kIndexExists = 3284,
  kFieldRequired = 3314,
  kUnrecognizedFormat = 3343,
  kNumericOverflow = 3349,
  kOpenedExclusively = 3356,
  kCannotAppendExisting = 3367,
  kTableOrConstraintNotFound = 3371,
  kNoSuchIndex = 3372,
  kTableHasIndex = 3375,
  kTableDoesNotExist = 3376,
  kFieldExists = 3380,
  kNoSuchField = 3381,
  kObjectInvalid = 3420,
  kConversionError = 3421,
  kPasswordOnSharedDatabase = 3621,
  kNotAnIndex = 3800,
};

// One entry of the Errors collection (DAO's Error object).
struct Error {
  long Number = 0;
  std::string Description;
  std::string Source;
};

// DAO's Errors collection: the entries of the last failure, in order.
class Errors {
 public:
  long Count() const { return static_cast<long>(items_.size()); }
  // Raises 3265 for an index outside 0..Count-1.
  const Error& Item(long index) const;
  const Error& operator[](long index) const { return Item(index); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void Set(std::vector<Error> items) { items_ = std::move(items); }
  void Clear() { items_.clear(); }

 private:
  std::vector<Error> items_;
};

// The process's Errors collection (DBEngine.Errors).
Errors& EngineErrors();

// Jet's Portuguese text for a number, with "|1", "|2" ... (or a lone "|")
// replaced by the arguments.
std::string JetDescription(long number, const std::vector<std::string>& args = {});

// Records the failure in DBEngine's Errors collection and throws it as
// vb::Error(number, description, "DAO.<object>").
[[noreturn]] void Raise(long number, const std::vector<std::string>& args = {},
                        std::string_view object = "Database");

// What the engine was doing when SQLite failed: the same SQLite result means a
// different Jet number in each case (busy on a read is not busy on a save).
enum class Activity {
  Open,        // opening the file and reading its catalogue
  Read,        // stepping a query
  Command,     // INSERT / UPDATE / DELETE run by Execute
  SaveRecord,  // Update / Delete of a record set
  CreateTable,
  DropTable,
  AlterAddColumn,
  AlterDropColumn,
  AlterOther,
  CreateIndex,
  DropIndex,
};

// Kind of statement, from its first words (CREATE TABLE, ALTER TABLE ... DROP ...).
Activity ClassifyStatement(std::string_view sql);

// Raises the Jet error for a failed SQLite call (rc and sqlite3_errmsg(db)).
// `subject` names the file, table or index the message should name.
[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, Activity activity, std::string_view subject = {});

// The same, from a result code and message already read (SQLite failures
// reported by the translator's DDL runner).
[[noreturn]] void RaiseSqliteMessage(int rc, const std::string& message, Activity activity,
                                     std::string_view subject = {});

// The Jet number for a SQLite failure, without raising (exposed for tests).
long JetNumberFor(int rc, std::string_view message, Activity activity);

}  // namespace dao
