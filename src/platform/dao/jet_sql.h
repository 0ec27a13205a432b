// The Access (Jet) SQL dialect on SQLite.
//
// TranslateSql rewrites one Access-dialect statement into the SQLite text that
// gives Jet's result on a connection prepared by RegisterFunctions
// (jet_functions.h). It reads the text with a tokenizer and a small parser, so
// literals and bracketed names are never mistaken for SQL; it touches no
// database. The engine caches the result per distinct text.
//
// What the rewrite does (Jet form -> SQLite form):
//   'it''s', "say ""hi"""     string literals (double quotes are strings in Jet)
//   [Nome do campo], nome     identifiers, written out as [name]
//   #12/31/2026#, #2026-12-31 10:00#   day numbers (REAL), as DATETIME columns hold them
//   a & b                     JET_CONCAT(a, b): Null only when every operand is Null
//   TRUE / FALSE              1 / 0, the values YESNO columns hold
//   x = TRUE, x <> FALSE      (x) <> 0 : any non-zero value is True, as DAO reads it
//   x = FALSE, x <> TRUE      (x) = 0
//   a / b, a \ b, a MOD b, a ^ b   JET_DIV, JET_IDIV, JET_MOD, JET_POW: Jet's arithmetic
//                             (floating division, texts read as regional numbers)
//   x LIKE 'A*#?[!0-9]'       JET_LIKE(x, pattern): Jet's wildcards, case-insensitive
//   col = 'texto'             col = 'texto' COLLATE NOCASE when the literal has letters
//   FORMAT(x,'Q') <= 2        JET_CDBL(FORMAT(..)) <= 2: Jet compares a text with a
//                             number as numbers; SQLite would sort every text last
//   IIF(c, a, b)              CASE WHEN c THEN a ELSE b END
//   ISNULL(x)                 (x IS NULL)
//   other Jet functions       JET_<NAME>(...) registered by RegisterFunctions;
//                             an unknown function raises 3085
//   TOP n [PERCENT]           LIMIT
//   DISTINCTROW               DISTINCT
//   (a LEFT JOIN b ON ..) ..  unchanged (SQLite reads nested joins)
//   [MS Access;DATABASE=p;pwd=s].T   <alias>.[T] plus an Attachment for p
//   SELECT ... INTO t FROM .. CREATE TABLE t AS SELECT ... (DDL)
//   UPDATE a INNER|LEFT JOIN b ON c SET a.f = e WHERE w
//                             UPDATE a SET f = (SELECT e FROM <the join, a as jet_self>
//                             WHERE jet_self.rowid = a.rowid) WHERE EXISTS (... AND w)
//   DELETE [a.*] FROM a [JOIN ...] WHERE w
//                             DELETE FROM a WHERE w, or WHERE rowid IN (SELECT a.rowid ...)
//   CREATE TABLE / ALTER TABLE / CREATE INDEX / DROP INDEX / DROP TABLE   see DdlRequest
//
// Booleans: Jet's True is -1, but YESNO columns hold 0 and 1 in our files
// (readable by any SQLite tool). TRUE is therefore written as 1, Jet's
// Boolean functions give 1/0, and a comparison with a Boolean literal becomes
// a truth test, so `campo = TRUE` finds rows holding 1 and also -1 left by
// other writers. NOT is SQLite's logical NOT, which on 0/1 is Jet's NOT.
//
// How Jet's schema is kept in the file (the engine reads it back the same way):
//   - declared types name Jet's types: TEXT(n) and MEMO (with COLLATE NOCASE),
//     BYTE, INTEGER (16 bits: Jet's SMALLINT/SHORT), LONG (Jet's DDL INTEGER,
//     LONG, INT), SINGLE, DOUBLE, DATETIME or DATE, CURRENCY, YESNO (DEFAULT 0),
//     COUNTER, BINARY(n), LONGBINARY, GUID;
//   - a COUNTER that is the whole primary key is "INTEGER PRIMARY KEY
//     AUTOINCREMENT" (numbers never reused, as in Jet); any other COUNTER is
//     declared COUNTER and numbered by the trigger CounterTriggerName(t, c);
//   - indexes are named SqliteIndexName(table, index[, primary]); the primary
//     key of a table definition is Jet's index PrimaryIndexName(sql).
//
// Errors: a text the translator cannot read raises vb::Error with Jet's
// number and Portuguese description (see the kSyntax... constants below).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace dao::jet {

// Jet's error numbers raised here and by ExecuteDdl.
enum JetSqlError : long {
  kSyntaxMissingOperator = 3075,  // "Erro de sintaxe (operador faltando) na expressão de consulta '...'."
  kUndefinedFunction = 3085,      // "Função 'X' indefinida na expressão."
  kInvalidStatement = 3129,       // "Instrução SQL inválida; ..."
  kSyntaxFrom = 3131,             // "Erro de sintaxe na cláusula FROM."
  kSyntaxInsert = 3134,           // "Erro de sintaxe na instrução INSERT INTO."
  kSyntaxJoin = 3135,             // "Erro de sintaxe na operação JOIN."
  kSyntaxOrderBy = 3138,          // "Erro de sintaxe na cláusula ORDER BY."
  kSyntaxSelect = 3141,           // "A instrução SELECT inclui uma palavra reservada ..."
  kCharactersAfterEnd = 3142,     // "Caracteres encontrados após o final da instrução SQL."
  kSyntaxUpdate = 3144,           // "Erro de sintaxe na instrução UPDATE."
  kSyntaxDelete = 3128,           // "Especifique a tabela que contém os registros ..."
  kSyntaxConstraint = 3289,       // "Erro de sintaxe na cláusula CONSTRAINT."
  kSyntaxCreateTable = 3290,      // "Erro de sintaxe na instrução CREATE TABLE."
  kSyntaxCreateIndex = 3291,      // "Erro de sintaxe na instrução CREATE INDEX."
  kSyntaxFieldDefinition = 3292,  // "Erro de sintaxe na definição do campo."
  kSyntaxAlterTable = 3293,       // "Erro de sintaxe na instrução ALTER TABLE."
  kSyntaxDrop = 3295,             // "Erro de sintaxe na instrução DROP TABLE ou DROP INDEX."
  kQueryTooComplex = 3360,        // "Consulta muito complexa." (nesting beyond 200 levels)
  // Raised by ExecuteDdl.
  kTableExists = 3010,            // "A tabela 'T' já existe."
  kDuplicateKey = 3022,           // unique index over duplicate values
  kNullInKey = 3058,              // "O índice ou a chave primária não pode conter um valor nulo."
  kItemNotFound = 3265,           // "Item não encontrado nesta coleção."
  kCannotDeleteIndexedField = 3280,
  kPrimaryKeyExists = 3283,       // "Chave primária já existe."
  kTableOrConstraintNotFound = 3371,
  kNoSuchIndex = 3372,            // "Não existe índice 'I' na tabela 'T'."
  kIndexExists = 3375,            // "A tabela 'T' já tem um índice chamado 'I'."
  kNoSuchTable = 3376,            // "A tabela 'T' não existe."
  kFieldExists = 3380,            // "O campo 'C' já existe na tabela 'T'."
  kNoSuchField = 3381,            // "Não existe um campo denominado 'C' na tabela 'T'."
};

// A database file named by the external prefix "[MS Access;DATABASE=...;pwd=...]."
// The engine attaches `path` as schema `alias` (checking `password` as it does
// for OpenDatabase) before it runs the statement. The alias is derived from
// the path, so every statement naming the same file uses the same alias and
// one attachment serves them all.
struct Attachment {
  std::string path;
  std::string password;
  std::string alias;
};

enum class StatementKind { kSelect, kInsert, kUpdate, kDelete, kDdl };

enum class DdlKind {
  kNone,
  kCreateTable,     // sql = CREATE TABLE ...; after = counter triggers
  kSelectInto,      // sql = CREATE TABLE t AS SELECT ... (rows affected: the rows copied)
  kDropTable,       // sql = DROP TABLE ...
  kAddColumn,       // sql = ALTER TABLE .. ADD COLUMN ..; after = counter numbering
  kDropColumn,      // sql = ALTER TABLE .. DROP COLUMN ..; before = drop its counter trigger
  kAlterColumn,     // no sql: the table is rebuilt with `columnDefinition` (ExecuteDdl)
  kCreateIndex,     // sql = CREATE [UNIQUE] INDEX ...
  kDropIndex,       // ExecuteDdl finds the index by its Jet name; the table's own
                    // primary key is removed by a rebuild
  kAddConstraint,   // sql = CREATE UNIQUE INDEX (named as a primary index for PRIMARY KEY);
                    // FOREIGN KEY is accepted and not kept (kind kNone, no sql)
  kDropConstraint,  // as kDropIndex
};

// What a DDL statement asks for, in structured form, so that ExecuteDdl can
// check it with Jet's error numbers before it runs anything.
struct DdlRequest {
  DdlKind kind = DdlKind::kNone;
  std::string schema = "main";     // the attachment's alias for an external table
  std::string table;               // Jet name of the table
  std::string column;              // column added, dropped or altered
  std::string columnDefinition;    // SQLite definition of the added/altered column
  std::string index;               // Jet name of the index or constraint
  std::vector<std::string> indexColumns;
  bool unique = false;
  bool primary = false;            // WITH PRIMARY / ADD CONSTRAINT .. PRIMARY KEY
  bool disallowNull = false;       // WITH DISALLOW NULL
  bool ignoreNull = false;         // WITH IGNORE NULL
};

// The translation of one statement.
//   sql          the SQLite statement (empty for requests that need a rebuild)
//   before/after DDL only: statements that run with `sql`, in one transaction
//   attachments  external files named in the text, in order of appearance
struct Translation {
  std::string sql;
  std::vector<Attachment> attachments;
  bool isDdl = false;
  StatementKind kind = StatementKind::kSelect;
  DdlRequest ddl;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// Rewrites one Access-dialect statement (a trailing ";" is allowed) into
// SQLite SQL. Raises vb::Error with Jet's syntax numbers (3075, 3085, 3129,
// 3131, 3134, 3135, 3138, 3141, 3142, 3144, 3128, 3289..3295, 3360) for what
// it cannot read. Never touches a database.
Translation TranslateSql(std::string_view accessSql);

// Runs a translated DDL statement on `db` the way Jet does: checks first, with
// Jet's numbers (3010 table exists, 3376 no such table, 3380 field exists,
// 3381/3265 no such field, 3375 index exists, 3372 no such index, 3283 primary
// key exists, 3280 field in an index, 3022 duplicates under a new unique
// index), then runs every statement of the translation inside one savepoint,
// so that a failure leaves the file as it was. ALTER COLUMN and primary-key
// constraints rebuild the table (copy, drop, rename, indexes and triggers
// recreated). Returns the rows affected (SELECT ... INTO), else 0. A failure
// of SQLite itself (busy, locked, I/O, constraint) is thrown as SqliteFailure
// for the engine to map to Jet's numbers as it does for its own statements.
long ExecuteDdl(sqlite3* db, const Translation& translation);

struct SqliteFailure : std::runtime_error {
  SqliteFailure(int rc, int extended, const std::string& message)
      : std::runtime_error(message), resultCode(rc), extendedCode(extended) {}
  int resultCode;
  int extendedCode;
};

// Index names. Jet names an index per table, SQLite per file; the SQLite name
// of a Jet index is "<table>.<index>" ("." never occurs in Jet names), and
// "<table>.<index>.primary" for a primary index made by WITH PRIMARY.
// IndexNameFromSqlite gives back the Jet name and whether it is primary; a
// name without the table prefix (an index made by another tool) is its own
// Jet name.
std::string SqliteIndexName(std::string_view table, std::string_view index, bool primary = false);
std::string IndexNameFromSqlite(std::string_view table, std::string_view sqliteName,
                                bool* primary = nullptr);

// Jet's name of the primary index that a table's own definition makes (a
// PRIMARY KEY constraint, or the INTEGER PRIMARY KEY of a COUNTER key, which
// SQLite keeps without an index entry): the CONSTRAINT name written in
// `createTableSql`, else "PrimaryKey". DROP INDEX with that name removes the
// key (the table is rebuilt; a COUNTER key stays a COUNTER).
std::string PrimaryIndexName(std::string_view createTableSql);

// The alias under which the file at `path` is attached ("jetx_" + 16 hex
// digits of a hash of the path as written, upper-cased).
std::string AttachmentAlias(std::string_view path);

// The name of the trigger that numbers a COUNTER column that is not the
// table's single primary key.
std::string CounterTriggerName(std::string_view table, std::string_view column);

// The prefix of the two triggers ("_ins", "_upd") that refuse a Null key in
// an index made WITH PRIMARY or WITH DISALLOW NULL, with "[Jet 3058] ...".
std::string NullKeyTriggerName(std::string_view table, std::string_view index);

// Jet's value of a date literal's text ("12/31/2026", "2026-12-31 10:00:00",
// "10:30 PM"): month/day/year as Jet reads SQL, or ISO. False when it is not a
// date.
bool ParseDateLiteral(std::string_view text, double* serial);

}  // namespace dao::jet
