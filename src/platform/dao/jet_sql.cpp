// The Access (Jet) SQL dialect on SQLite: tokenizer, parser-emitter, DDL.
//
// Divisions of this file:
//   1. Names and helpers (index names, aliases, date literals)
//   2. Tokenizer
//   3. Translator: expressions
//   4. Translator: SELECT, INSERT, UPDATE, DELETE
//   5. Translator: DDL (CREATE TABLE, ALTER TABLE, CREATE/DROP INDEX, DROP TABLE)
//   6. ExecuteDdl: Jet's checks and the table rebuild
#include "platform/dao/jet_sql.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vb/error.h"

namespace dao::jet {
namespace {

// ---------------------------------------------------------------------------
// 1. Names and helpers

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Compares byte by byte after folding only ASCII a-z, which suits keywords and names. The bytes of
// accented letters must match exactly, so 'ção' differs from 'ÇÃO' here.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// Upper-cases ASCII letters only and leaves UTF-8 bytes unchanged. It is used for type names and
// for finding words in SQLite's stored SQL.
std::string ToUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}

// A name written for SQLite: always bracketed, so that Jet names that are
// SQLite keywords (ACTION, KEY, PLAN ...) stay names.
std::string Quote(std::string_view name) {
  std::string r;
  r.reserve(name.size() + 2);
  r += '[';
  r += name;
  r += ']';
  return r;
}

// Writes a SQLite text literal with each quote doubled: O'Brien becomes 'O''Brien'.
std::string SqlString(std::string_view text) {
  std::string r = "'";
  for (char c : text) {
    if (c == '\'') r += '\'';
    r += c;
  }
  r += '\'';
  return r;
}

// Counts days from 1899-12-30 for a Gregorian date, so 1899-12-30 gives 0 and 2023-12-25 gives
// 45285. y, m and d must already be valid; ParseDateLiteral checks them before calling.
int64_t DaysFromCivil(int y, int m, int d) {
  // Howard Hinnant's algorithm, shifted to Jet's day 0 (1899-12-30).
  y -= m <= 2;
  // Moving January and February to the end of the previous year puts any leap day last, so the
  // day-of-year formula needs no leap test. The era is rounded down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The last two terms turn the count into Jet's numbering, so 1970-01-01 comes out as 25569.
  return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569;
}

// m must lie in 1..12 because it indexes the table. February has 29 days under the Gregorian rule:
// 2024 and 2000 are leap years, 1900 is not.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// Seventeen significant digits read back as the same double. '.0' is added to whole numbers so
// that SQLite reads the literal as REAL: 45285 becomes 45285.0, while 0.4375 and 1e+20 stay as
// they are.
std::string FormatDouble(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  std::string s = buf;
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

// ---------------------------------------------------------------------------
// 2. Tokenizer

enum class Tok { kEnd, kIdent, kBracket, kString, kNumber, kDate, kOp };

// A token's text points into the statement, so the statement must outlive its tokens; the
// Translator holds both for its one Run.
struct Token {
  Tok kind = Tok::kEnd;
  std::string_view text;  // identifier, number, operator; inner text of [..] and #..#;
                          // the whole literal with its quotes for strings
  size_t pos = 0;         // offset in the statement
};

// Bytes at or above 0x80 start and continue names, so an accented UTF-8 name such as Descrição is
// one identifier. '$' may only continue a name, which keeps Mid$ as one token.
bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80 || c == '$'; }

// Throws Jet's number with its Portuguese description and the source DAO.Database. Only the
// missing-operator and undefined-function texts include the context, and a number not listed gets
// an empty description.
[[noreturn]] void SyntaxError(long number, std::string_view context) {
  std::string d;
  switch (number) {
    case kSyntaxMissingOperator:
      d = "Erro de sintaxe (operador faltando) na expressão de consulta '" + std::string(context) + "'.";
      break;
    case kUndefinedFunction:
      d = "Função '" + std::string(context) + "' indefinida na expressão.";
      break;
    case kInvalidStatement:
      d = "Instrução SQL inválida; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' ou 'UPDATE' esperado.";
      break;
    case kSyntaxFrom: d = "Erro de sintaxe na cláusula FROM."; break;
    case kSyntaxInsert: d = "Erro de sintaxe na instrução INSERT INTO."; break;
    case kSyntaxJoin: d = "Erro de sintaxe na operação JOIN."; break;
    case kSyntaxOrderBy: d = "Erro de sintaxe na cláusula ORDER BY."; break;
    case kSyntaxSelect:
      d = "A instrução SELECT inclui uma palavra reservada ou um nome de argumento que foi digitado "
          "incorretamente ou que está faltando, ou a pontuação está incorreta.";
      break;
    case kCharactersAfterEnd: d = "Caracteres encontrados após o final da instrução SQL."; break;
    case kSyntaxUpdate: d = "Erro de sintaxe na instrução UPDATE."; break;
    case kSyntaxDelete: d = "Especifique a tabela que contém os registros que você deseja excluir."; break;
    case kSyntaxConstraint: d = "Erro de sintaxe na cláusula CONSTRAINT."; break;
    case kSyntaxCreateTable: d = "Erro de sintaxe na instrução CREATE TABLE."; break;
    case kSyntaxCreateIndex: d = "Erro de sintaxe na instrução CREATE INDEX."; break;
    case kSyntaxFieldDefinition: d = "Erro de sintaxe na definição do campo."; break;
    case kSyntaxAlterTable: d = "Erro de sintaxe na instrução ALTER TABLE."; break;
    case kSyntaxDrop: d = "Erro de sintaxe na instrução DROP TABLE ou DROP INDEX."; break;
    default: break;
  }
  throw vb::Error(number, d, "DAO.Database");
}

// Splits the statement into tokens and always ends the list with a kEnd token at the statement's
// length, so Peek can never read past it. An unterminated string, bracket or date literal raises
// the missing-operator error, quoting the rest of the statement from where that token began.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  out.reserve(s.size() / 4 + 4);
  size_t i = 0;
  const size_t n = s.size();
  auto lexError = [&](size_t from, const char* what) {
    std::string d = std::string("Erro de sintaxe ") + what + " na expressão de consulta '" +
                    std::string(s.substr(from)) + "'.";
    throw vb::Error(kSyntaxMissingOperator, d, "DAO.Database");
  };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    Token t;
    t.pos = i;
    // Both quote kinds start a string. A doubled quote of the same kind stays inside it, and the
    // token keeps its outer quotes for ParsePrimary to rewrite.
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      for (;;) {
        if (j >= n) lexError(i, "na cadeia de caracteres");
        if (s[j] == static_cast<char>(c)) {
          if (j + 1 < n && s[j + 1] == static_cast<char>(c)) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      t.kind = Tok::kString;
      t.text = s.substr(i, j + 1 - i);
      i = j + 1;
    } else if (c == '[') {
      // Brackets have no escape: the first ']' ends the name.
      size_t j = s.find(']', i + 1);
      if (j == std::string_view::npos) lexError(i, "no nome");
      t.kind = Tok::kBracket;
      t.text = s.substr(i + 1, j - i - 1);
      i = j + 1;
    } else if (c == '#') {
      size_t j = s.find('#', i + 1);
      if (j == std::string_view::npos) lexError(i, "na data");
      t.kind = Tok::kDate;
      t.text = s.substr(i + 1, j - i - 1);
      i = j + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
                                   (out.empty() || out.back().kind == Tok::kOp) &&
                                   !(out.size() && out.back().text == ")"))) {
      size_t j = i;
      while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      if (j < n && s[j] == '.') {
        ++j;
        while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      }
      // An exponent is taken only when digits follow it, so in '1e' the 'e' is left for the next
      // token.
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && std::isdigit(static_cast<unsigned char>(s[k]))) {
          j = k;
          while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
      }
      t.kind = Tok::kNumber;
      t.text = s.substr(i, j - i);
      i = j;
    } else if (IsIdentStart(c)) {
      size_t j = i + 1;
      while (j < n && IsIdentChar(static_cast<unsigned char>(s[j]))) ++j;
      t.kind = Tok::kIdent;
      t.text = s.substr(i, j - i);
      i = j;
    } else {
      // Only <>, <=, >= and != are two-character operators. Anything else, each '=' of '=='
      // included, becomes a one-character operator token for the parser to accept or refuse.
      size_t len = 1;
      if (i + 1 < n) {
        char d = s[i + 1];
        if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') || (c == '!' && d == '=')) len = 2;
      }
      t.kind = Tok::kOp;
      t.text = s.substr(i, len);
      i += len;
    }
    out.push_back(t);
  }
  Token end;
  end.pos = n;
  out.push_back(end);
  return out;
}

// ---------------------------------------------------------------------------
// 3. Translator: expressions

// SQLite's binding strength of an emitted expression, so that an operand is
// put between parentheses only where SQLite would read it otherwise.
enum Prec : int { kOr = 1, kAnd = 2, kNot = 3, kCmp = 4, kAdd = 6, kMul = 7, kUnary = 8, kAtom = 9 };

// Holds the emitted SQLite text plus what ParseComparison and ColumnDefinition need to know about
// it. Compound, Atom and Append build fresh values, so the literal flags survive only on a bare
// literal or a function call; boolLiteral also survives parentheses.
struct Expr {
  std::string text;
  int prec = kAtom;
  int boolLiteral = -1;        // 0 / 1 for FALSE / TRUE
  bool stringLiteral = false;  // a literal text
  bool hasLetters = false;     // ... with letters in it (case matters for comparisons)
  bool numberLiteral = false;  // a literal number
  bool textResult = false;     // a Jet function that gives text (FORMAT, MID ...)
};

// `e` as an operand that needs at least the strength `min`.
std::string Operand(const Expr& e, int min = kAtom) { return e.prec >= min ? e.text : "(" + e.text + ")"; }

// An emitted expression whose weakest operator has strength prec; callers wrap their operands with
// Operand before building it.
Expr Compound(std::string text, int prec) {
  Expr e;
  e.text = std::move(text);
  e.prec = prec;
  return e;
}

// A text that SQLite reads as one operand (a name, a literal, a call or a parenthesized text), so
// it is never wrapped.
Expr Atom(std::string text) {
  Expr e;
  e.text = std::move(text);
  return e;
}

// l = l <op> r, appending to l's text so that a long chain (a OR b OR c ...)
// costs linear time.
void Append(Expr& l, int prec, std::string_view op, const Expr& r, int rightMin) {
  // The left side is wrapped only when it is weaker than the operator, the right side when it is
  // weaker than rightMin. Callers pass one level above the operator, so 'a - (b - c)' keeps its
  // parentheses and 'a - b - c' gets none.
  if (l.prec < prec) l.text = "(" + l.text + ")";
  l.text += op;
  if (r.prec >= rightMin) {
    l.text += r.text;
  } else {
    l.text += '(';
    l.text += r.text;
    l.text += ')';
  }
  // The result starts from a fresh Expr, so l loses any literal flags it had.
  Expr fresh;
  fresh.text = std::move(l.text);
  fresh.prec = prec;
  l = std::move(fresh);
}

// Jet's functions: how each is written for SQLite.
enum class FnKind { kPlain, kIif, kIsNull, kAggregate };
// Maps a Jet name to the SQLite function that RegisterFunctions installs, with the accepted
// argument counts. IIF and ISNULL have no SQLite name because FunctionCall writes them inline.
struct FnInfo {
  const char* jet;
  const char* sqlite;
  int minArgs;
  int maxArgs;  // -1: any
  FnKind kind;
};

// Several Jet names share one SQLite function (CSNG and CDBL, CBYTE and CINT, CDATE and CVDATE).
// The aggregates COUNT to MAX keep SQLite's own functions, and a name missing from this table
// raises Jet's undefined-function error.
const FnInfo kFunctions[] = {
    {"IIF", "", 3, 3, FnKind::kIif},
    {"ISNULL", "", 1, 1, FnKind::kIsNull},
    {"COUNT", "COUNT", 1, 1, FnKind::kAggregate},
    {"SUM", "SUM", 1, 1, FnKind::kAggregate},
    {"AVG", "AVG", 1, 1, FnKind::kAggregate},
    {"MIN", "MIN", 1, 1, FnKind::kAggregate},
    {"MAX", "MAX", 1, 1, FnKind::kAggregate},
    {"FIRST", "JET_FIRST", 1, 1, FnKind::kAggregate},
    {"LAST", "JET_LAST", 1, 1, FnKind::kAggregate},
    {"NZ", "JET_NZ", 1, 2, FnKind::kPlain},
    {"ISDATE", "JET_ISDATE", 1, 1, FnKind::kPlain},
    {"ISNUMERIC", "JET_ISNUMERIC", 1, 1, FnKind::kPlain},
    {"INT", "JET_INT", 1, 1, FnKind::kPlain},
    {"FIX", "JET_FIX", 1, 1, FnKind::kPlain},
    {"VAL", "JET_VAL", 1, 1, FnKind::kPlain},
    {"MID", "JET_MID", 2, 3, FnKind::kPlain},
    {"LEFT", "JET_LEFT", 2, 2, FnKind::kPlain},
    {"RIGHT", "JET_RIGHT", 2, 2, FnKind::kPlain},
    {"LEN", "JET_LEN", 1, 1, FnKind::kPlain},
    {"INSTR", "JET_INSTR", 2, 4, FnKind::kPlain},
    {"ASC", "JET_ASC", 1, 1, FnKind::kPlain},
    {"CHR", "JET_CHR", 1, 1, FnKind::kPlain},
    {"UCASE", "JET_UCASE", 1, 1, FnKind::kPlain},
    {"LCASE", "JET_LCASE", 1, 1, FnKind::kPlain},
    {"TRIM", "JET_TRIM", 1, 1, FnKind::kPlain},
    {"LTRIM", "JET_LTRIM", 1, 1, FnKind::kPlain},
    {"RTRIM", "JET_RTRIM", 1, 1, FnKind::kPlain},
    {"SPACE", "JET_SPACE", 1, 1, FnKind::kPlain},
    {"STRING", "JET_STRING", 2, 2, FnKind::kPlain},
    {"REPLACE", "JET_REPLACE", 3, 6, FnKind::kPlain},
    {"STR", "JET_STR", 1, 1, FnKind::kPlain},
    {"NOW", "JET_NOW", 0, 0, FnKind::kPlain},
    {"DATE", "JET_DATE", 0, 0, FnKind::kPlain},
    {"TIME", "JET_TIME", 0, 0, FnKind::kPlain},
    {"YEAR", "JET_YEAR", 1, 1, FnKind::kPlain},
    {"MONTH", "JET_MONTH", 1, 1, FnKind::kPlain},
    {"DAY", "JET_DAY", 1, 1, FnKind::kPlain},
    {"HOUR", "JET_HOUR", 1, 1, FnKind::kPlain},
    {"MINUTE", "JET_MINUTE", 1, 1, FnKind::kPlain},
    {"SECOND", "JET_SECOND", 1, 1, FnKind::kPlain},
    {"WEEKDAY", "JET_WEEKDAY", 1, 2, FnKind::kPlain},
    {"FORMAT", "JET_FORMAT", 1, 2, FnKind::kPlain},
    {"CDBL", "JET_CDBL", 1, 1, FnKind::kPlain},
    {"CSNG", "JET_CDBL", 1, 1, FnKind::kPlain},
    {"CLNG", "JET_CLNG", 1, 1, FnKind::kPlain},
    {"CINT", "JET_CINT", 1, 1, FnKind::kPlain},
    {"CBYTE", "JET_CINT", 1, 1, FnKind::kPlain},
    {"CSTR", "JET_CSTR", 1, 1, FnKind::kPlain},
    {"CCUR", "JET_CCUR", 1, 1, FnKind::kPlain},
    {"CBOOL", "JET_CBOOL", 1, 1, FnKind::kPlain},
    {"CDATE", "JET_CVDATE", 1, 1, FnKind::kPlain},
    {"CVDATE", "JET_CVDATE", 1, 1, FnKind::kPlain},
    {"DATEVALUE", "JET_DATEVALUE", 1, 1, FnKind::kPlain},
    {"TIMEVALUE", "JET_TIMEVALUE", 1, 1, FnKind::kPlain},
    {"DATESERIAL", "JET_DATESERIAL", 3, 3, FnKind::kPlain},
    {"TIMESERIAL", "JET_TIMESERIAL", 3, 3, FnKind::kPlain},
    {"DATEDIFF", "JET_DATEDIFF", 3, 3, FnKind::kPlain},
    {"DATEADD", "JET_DATEADD", 3, 3, FnKind::kPlain},
    {"DATEPART", "JET_DATEPART", 2, 2, FnKind::kPlain},
    {"CHOOSE", "JET_CHOOSE", 2, -1, FnKind::kPlain},
    {"SGN", "JET_SGN", 1, 1, FnKind::kPlain},
    {"ABS", "JET_ABS", 1, 1, FnKind::kPlain},
    {"ROUND", "JET_ROUND", 1, 2, FnKind::kPlain},
    {"SQR", "JET_SQR", 1, 1, FnKind::kPlain},
};

const FnInfo* FindFunction(std::string_view name) {
  // One trailing '$' is dropped before the case-insensitive search, so Mid$ finds MID.
  if (!name.empty() && name.back() == '$') name.remove_suffix(1);  // Mid$, Left$ ...
  for (const FnInfo& f : kFunctions)
    if (EqualsNoCase(name, f.jet)) return &f;
  return nullptr;
}

// Words that end an expression or a name list; never taken as an alias.
bool IsReserved(std::string_view w) {
  // A bare word from this list ends an expression or an alias and is refused where a name is
  // needed; in brackets, as [Order], it stays a name.
  static const char* const kWords[] = {
      "SELECT", "FROM",  "WHERE", "GROUP",  "BY",     "HAVING", "ORDER", "UNION", "ALL",   "ON",
      "AS",     "INNER", "LEFT",  "RIGHT",  "OUTER",  "JOIN",   "AND",   "OR",    "NOT",   "IN",
      "IS",     "NULL",  "LIKE",  "BETWEEN", "SET",   "VALUES", "INTO",  "ASC",   "DESC",  "XOR",
      "EQV",    "IMP",   "MOD",   "TOP",    "DISTINCT", "DISTINCTROW", "WITH", "TRUE", "FALSE", "EXISTS"};
  for (const char* k : kWords)
    if (EqualsNoCase(w, k)) return true;
  return false;
}

// "[MS Access;DATABASE=path;pwd=x]" or "[;DATABASE=path]": a table of another file.
bool IsExternalPrefix(std::string_view bracketText) {
  if (StartsWithNoCase(bracketText, "MS Access;")) return true;
  if (bracketText.empty() || bracketText[0] != ';') return false;
  // 'DATABASE=' may appear anywhere after the leading ';' and is found without regard to case. A
  // bracket that starts with ';' but lacks it is an ordinary name.
  for (size_t i = 0; i + 9 <= bracketText.size(); ++i)
    if (EqualsNoCase(bracketText.substr(i, 9), "DATABASE=")) return true;
  return false;
}

// The NOT NULL given to key columns carries this fixed constraint name. That lets
// RebuildWithoutPrimaryKey cut exactly this text, and lets the other writers see it is already
// there.
constexpr const char* kKeyNotNull = " CONSTRAINT [jet_key] NOT NULL";

// Jet refuses a Null in a primary index or one made WITH DISALLOW NULL
// (3058); SQLite's indexes accept it, so two triggers refuse it instead.
void AddNullKeyTriggers(Translation& t, const std::string& prefix, const DdlRequest& r) {
  // The insert trigger fires when any key column of the new row is Null; the update trigger fires
  // only when the UPDATE sets one of the key columns. The RAISE message has the '[Jet 3058]' form
  // that ParseFunctionError reads. The names end in _ins and _upd, which ExecuteDdl uses to drop
  // them together with the index.
  std::string cond;
  for (size_t i = 0; i < r.indexColumns.size(); ++i) {
    if (i) cond += " OR ";
    cond += "NEW." + Quote(r.indexColumns[i]) + " IS NULL";
  }
  std::string cols;
  for (size_t i = 0; i < r.indexColumns.size(); ++i) {
    if (i) cols += ", ";
    cols += Quote(r.indexColumns[i]);
  }
  const std::string body = " FOR EACH ROW WHEN " + cond +
                           " BEGIN SELECT RAISE(ABORT, '[Jet 3058] O índice ou a chave primária não pode conter "
                           "um valor nulo.'); END";
  std::string name = NullKeyTriggerName(r.table, r.index);
  t.after.push_back("CREATE TRIGGER " + prefix + Quote(name + "_ins") + " BEFORE INSERT ON " + Quote(r.table) + body);
  t.after.push_back("CREATE TRIGGER " + prefix + Quote(name + "_upd") + " BEFORE UPDATE OF " + cols + " ON " +
                    Quote(r.table) + body);
}

// offset and length mark this element inside FromClause::text, so that Update can swap the
// target's text for an alias in a joined update.
struct TableElement {
  std::string name;   // the name the statement qualifies it with (alias, or the table name)
  std::string table;  // the table as written for SQLite (schema included)
  size_t offset = 0;  // where `table` starts in the emitted FROM text
  size_t length = 0;  // length of the whole element text (table and alias)
  std::string alias;  // "AS [x]" part, empty when none
};

struct FromClause {
  std::string text;
  std::vector<TableElement> tables;
  bool hasJoin = false;
};

// Parses one Access statement and writes the SQLite text into result_; Run is called once per
// instance. pos_ indexes toks_, exprStart_ marks where the current clause began for error
// messages, and depth_ is the nesting count that DepthGuard bounds.
class Translator {
 public:
  explicit Translator(std::string_view sql) : sql_(sql), toks_(Tokenize(sql)) {}

  Translation Run();

 private:
  // -- tokens
  const Token& Peek(size_t k = 0) const {
    size_t i = pos_ + k;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  // Never moves past the final kEnd token, so repeated calls at the end keep returning it.
  const Token& Next() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }
  bool IsKw(const Token& t, const char* kw) const { return t.kind == Tok::kIdent && EqualsNoCase(t.text, kw); }
  bool IsOp(const Token& t, std::string_view op) const { return t.kind == Tok::kOp && t.text == op; }
  bool AcceptKw(const char* kw) {
    if (!IsKw(Peek(), kw)) return false;
    ++pos_;
    return true;
  }
  bool AcceptOp(std::string_view op) {
    if (!IsOp(Peek(), op)) return false;
    ++pos_;
    return true;
  }
  void ExpectKw(const char* kw, long err) {
    if (!AcceptKw(kw)) Fail(err);
  }
  void ExpectOp(std::string_view op, long err) {
    if (!AcceptOp(op)) Fail(err);
  }
  // A single ';' just before the end counts as the end.
  bool AtEnd() const { return Peek().kind == Tok::kEnd || (IsOp(Peek(), ";") && Peek(1).kind == Tok::kEnd); }

  [[noreturn]] void Fail(long err) {
    // The context runs from the start of the clause being read to the end of the token where
    // parsing stopped, trimmed of trailing spaces. In 'SELECT a b FROM T' the bare alias fails
    // with the text 'a b'. When that span is empty, the rest of the statement is used.
    if (err == kSyntaxMissingOperator) {
      size_t from = exprStart_ < sql_.size() ? exprStart_ : 0;
      size_t to = Peek().kind == Tok::kEnd ? sql_.size() : Peek().pos + Peek().text.size();
      if (to <= from) to = sql_.size();
      std::string_view ctx = sql_.substr(from, to - from);
      while (!ctx.empty() && ctx.back() == ' ') ctx.remove_suffix(1);
      SyntaxError(err, ctx);
    }
    SyntaxError(err, {});
  }

  // -- names
  bool IsNameToken(const Token& t) const { return t.kind == Tok::kBracket || (t.kind == Tok::kIdent && !IsReserved(t.text)); }
  // A bracketed name may be any text, reserved words included; a bare reserved word raises err.
  // Fail does not return, so the function needs no final return.
  std::string Name(long err) {
    const Token& t = Peek();
    if (t.kind == Tok::kBracket || t.kind == Tok::kIdent) {
      if (t.kind == Tok::kIdent && IsReserved(t.text)) Fail(err);
      ++pos_;
      return std::string(t.text);
    }
    Fail(err);
  }
  // A table reference: [external prefix].name or name. Sets *jetName.
  std::string TableName(long err, std::string* jetName, std::string* schema = nullptr);
  std::string OptionalAlias(long err, std::string* alias);

  // -- expressions
  Expr Expression();
  Expr ParseImp();
  Expr ParseEqv();
  Expr ParseXor();
  Expr ParseOr();
  Expr ParseAnd();
  Expr ParseNot();
  Expr ParseComparison();
  Expr ParseConcat();
  Expr ParseAdditive();
  Expr ParseMod();
  Expr ParseIntDiv();
  Expr ParseMultiplicative();
  Expr ParseUnary();
  Expr ParsePower();
  Expr ParsePrimary();
  Expr FunctionCall(std::string_view name);
  std::string ExpressionList(long err);

  // -- statements
  std::string Select(bool topLevel);
  std::string SelectCore(std::string* limit, std::string* into, std::string* intoSchema);
  FromClause From();
  void JoinChain(FromClause& f);
  void FromPrimary(FromClause& f);
  std::string OrderBy();
  void Insert();
  void Update();
  void Delete();
  void Create();
  void Alter();
  void Drop();
  std::string ColumnDefinition(std::string_view table, bool forAlter, bool* isCounter,
                               std::string* columnName, bool* columnPrimary, bool* columnUnique,
                               std::string* constraintName);
  std::vector<std::string> ColumnList(long err, bool allowOrder, std::string* emitted);

  std::string_view sql_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  size_t exprStart_ = 0;
  int depth_ = 0;
  Translation result_;
};

// An external bracket is read as ';'-separated key=value pairs after its first ';', so 'MS
// Access;' is skipped. Only DATABASE and PWD are kept, and without DATABASE the reference fails.
// The schema alias comes from AttachmentAlias, so two references to one file share one attachment,
// recorded once. Every other table is in main.
std::string Translator::TableName(long err, std::string* jetName, std::string* schema) {
  const Token& t = Peek();
  if (t.kind == Tok::kBracket && IsExternalPrefix(t.text)) {
    // [MS Access;DATABASE=path;pwd=secret].TABLE
    std::string_view body = t.text.substr(t.text.find(';') + 1);
    Attachment a;
    size_t p = 0;
    // p runs past the last ';' so that the final pair, which has no ';' after it, is read too; p
    // then becomes size + 1 and the loop ends.
    while (p <= body.size()) {
      size_t semi = body.find(';', p);
      if (semi == std::string_view::npos) semi = body.size();
      std::string_view part = body.substr(p, semi - p);
      size_t eq = part.find('=');
      if (eq != std::string_view::npos) {
        std::string_view key = part.substr(0, eq);
        std::string_view value = part.substr(eq + 1);
        if (EqualsNoCase(key, "DATABASE")) a.path = std::string(value);
        else if (EqualsNoCase(key, "PWD")) a.password = std::string(value);
      }
      p = semi + 1;
    }
    if (a.path.empty()) Fail(err);
    a.alias = AttachmentAlias(a.path);
    ++pos_;
    ExpectOp(".", err);
    std::string name = Name(err);
    bool known = false;
    for (const Attachment& x : result_.attachments)
      if (x.alias == a.alias) known = true;
    std::string alias = a.alias;
    if (!known) result_.attachments.push_back(std::move(a));
    if (jetName) *jetName = name;
    if (schema) *schema = alias;
    return alias + "." + Quote(name);
  }
  std::string name = Name(err);
  if (jetName) *jetName = name;
  if (schema) *schema = "main";
  return Quote(name);
}

// Takes 'AS name', or a bare name that is not a reserved word, and returns ' AS [name]' for the
// SQLite text; otherwise it returns nothing.
std::string Translator::OptionalAlias(long err, std::string* alias) {
  if (AcceptKw("AS")) {
    *alias = Name(err);
    return " AS " + Quote(*alias);
  }
  if (IsNameToken(Peek())) {
    *alias = Name(err);
    return " AS " + Quote(*alias);
  }
  return {};
}

// Nesting is bounded, so that no text can exhaust the stack; Jet itself gives
// up on deep queries with 3360.
struct DepthGuard {
  explicit DepthGuard(int& depth) : depth_(depth) {
    if (++depth_ > 200) {
      // The count is undone here because a constructor that throws never runs its destructor.
      --depth_;
      throw vb::Error(kQueryTooComplex, "Consulta muito complexa.", "DAO.Database");
    }
  }
  ~DepthGuard() { --depth_; }
  int& depth_;
};

Expr Translator::Expression() {
  DepthGuard guard(depth_);
  return ParseImp();
}

// Jet's logical operators bind, from loosest to tightest: IMP, EQV, XOR, OR, AND, NOT. 'a IMP b'
// becomes 'NOT a OR b', with a wrapped unless it is a comparison or stronger, so 'x AND y IMP z'
// gives 'NOT (x AND y) OR z'.
Expr Translator::ParseImp() {
  Expr l = ParseEqv();
  while (AcceptKw("IMP")) {
    Expr r = ParseEqv();
    l = Compound("NOT " + Operand(l, kCmp) + " OR " + Operand(r, kAnd), kOr);
  }
  return l;
}

// Compares truth values rather than the numbers themselves: '5 EQV 3' becomes '(5 <> 0) = (3 <>
// 0)', which is 1.
Expr Translator::ParseEqv() {
  Expr l = ParseXor();
  while (AcceptKw("EQV")) {
    Expr r = ParseXor();
    l = Compound("(" + Operand(l, kAdd) + " <> 0) = (" + Operand(r, kAdd) + " <> 0)", kCmp);
  }
  return l;
}

// Works like EQV but with <> between the truth values, so '5 XOR 0' gives 1 and '5 XOR 3' gives 0.
Expr Translator::ParseXor() {
  Expr l = ParseOr();
  while (AcceptKw("XOR")) {
    Expr r = ParseOr();
    l = Compound("(" + Operand(l, kAdd) + " <> 0) <> (" + Operand(r, kAdd) + " <> 0)", kCmp);
  }
  return l;
}

Expr Translator::ParseOr() {
  Expr l = ParseAnd();
  while (AcceptKw("OR")) {
    Expr r = ParseAnd();
    Append(l, kOr, " OR ", r, kAnd);
  }
  return l;
}

Expr Translator::ParseAnd() {
  Expr l = ParseNot();
  while (AcceptKw("AND")) {
    Expr r = ParseNot();
    Append(l, kAnd, " AND ", r, kNot);
  }
  return l;
}

// Recursive so that NOT NOT x can be read. The operand is wrapped unless it binds at least as
// strongly as NOT.
Expr Translator::ParseNot() {
  DepthGuard guard(depth_);
  if (AcceptKw("NOT")) {
    Expr e = ParseNot();
    return Compound("NOT " + Operand(e, kNot), kNot);
  }
  return ParseComparison();
}

// A literal text compared with something: Jet compares text without regard to
// case, so the literal carries SQLite's NOCASE (which RegisterFunctions makes
// fold accented capitals too). Literals without letters need no collation and
// keep the indexes of number columns usable.
std::string Collated(const Expr& e) {
  if (e.stringLiteral && e.hasLetters) return e.text + " COLLATE NOCASE";
  return Operand(e, kAdd);
}

// Comparisons chain left to right, each result becoming the left side of the next. IS [NOT] NULL,
// [NOT] LIKE, [NOT] BETWEEN and [NOT] IN are taken in the same loop.
Expr Translator::ParseComparison() {
  Expr l = ParseConcat();
  for (;;) {
    const Token& t = Peek();
    if (t.kind == Tok::kOp && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                               t.text == "<=" || t.text == ">=" || t.text == "!=")) {
      std::string op(t.text == "!=" ? "<>" : t.text);
      ++pos_;
      Expr r = ParseConcat();
      const Expr* boolSide = r.boolLiteral >= 0 ? &r : (l.boolLiteral >= 0 ? &l : nullptr);
      // A comparison with TRUE or FALSE becomes a test against 0, so any nonzero value counts as
      // true. 'x = TRUE' and 'x <> FALSE' give 'x <> 0', and 'x = FALSE' gives 'x = 0'. Only when
      // both sides are boolean literals are the plain 1 and 0 compared.
      if (boolSide && (op == "=" || op == "<>") && !(l.boolLiteral >= 0 && r.boolLiteral >= 0)) {
        const Expr& other = boolSide == &r ? l : r;
        bool wantTrue = (boolSide->boolLiteral == 1) == (op == "=");
        l = Compound(Operand(other, kAdd) + (wantTrue ? " <> 0" : " = 0"), kCmp);
        continue;
      }
      // Jet compares a text with a number as numbers (FORMAT(x,'Q') <= 2);
      // SQLite would put every text after every number.
      if (l.textResult && r.numberLiteral) l = Atom("JET_CDBL(" + l.text + ")");
      if (r.textResult && l.numberLiteral) r = Atom("JET_CDBL(" + r.text + ")");
      l = Compound(Collated(l) + " " + op + " " + Collated(r), kCmp);
      continue;
    }
    if (IsKw(t, "IS")) {
      ++pos_;
      bool negated = AcceptKw("NOT");
      ExpectKw("NULL", kSyntaxMissingOperator);
      l = Compound(Operand(l, kAdd) + (negated ? " IS NOT NULL" : " IS NULL"), kCmp);
      continue;
    }
    bool negated = false;
    if (IsKw(t, "NOT") && (IsKw(Peek(1), "LIKE") || IsKw(Peek(1), "BETWEEN") || IsKw(Peek(1), "IN"))) {
      ++pos_;
      negated = true;
    }
    if (AcceptKw("LIKE")) {
      Expr r = ParseConcat();
      // LIKE becomes Jet's matcher JET_LIKE rather than SQLite's LIKE, whose wildcards differ. The
      // operands are call arguments and need no parentheses.
      l = negated ? Compound("NOT JET_LIKE(" + l.text + ", " + r.text + ")", kNot) : Atom("JET_LIKE(" + l.text + ", " + r.text + ")");
      continue;
    }
    if (AcceptKw("BETWEEN")) {
      Expr lo = ParseConcat();
      ExpectKw("AND", kSyntaxMissingOperator);
      Expr hi = ParseConcat();
      // Both bounds are collated as in a comparison, so BETWEEN 'a' AND 'm' ignores case.
      l = Compound(Operand(l, kAdd) + (negated ? " NOT BETWEEN " : " BETWEEN ") + Collated(lo) + " AND " + Collated(hi), kCmp);
      continue;
    }
    if (AcceptKw("IN")) {
      // The list may be a subquery or a run of expressions. A single literal with letters among
      // the expressions makes the left side COLLATE NOCASE (wrapped unless it is an atom), so the
      // whole IN compares without case.
      ExpectOp("(", kSyntaxMissingOperator);
      std::string inner;
      bool letters = false;
      if (IsKw(Peek(), "SELECT")) {
        inner = Select(false);
      } else {
        for (;;) {
          Expr item = Expression();
          letters = letters || (item.stringLiteral && item.hasLetters);
          inner += item.text;
          if (!AcceptOp(",")) break;
          inner += ", ";
        }
      }
      ExpectOp(")", kSyntaxMissingOperator);
      std::string left = letters ? Operand(l) + " COLLATE NOCASE" : Operand(l, kAdd);
      l = Compound(left + (negated ? " NOT IN (" : " IN (") + inner + ")", kCmp);
      continue;
    }
    if (negated) Fail(kSyntaxMissingOperator);
    return l;
  }
}

// All operands of a run of '&' go into one JET_CONCAT call, which gives Null only when every
// operand is Null. '+' binds tighter, so "'a' & 1 + 2" becomes JET_CONCAT('a', 1 + 2), which is
// 'a3'.
Expr Translator::ParseConcat() {
  Expr l = ParseAdditive();
  if (!IsOp(Peek(), "&")) return l;
  std::vector<std::string> parts;
  parts.push_back(l.text);
  while (AcceptOp("&")) parts.push_back(ParseAdditive().text);
  std::string text = "JET_CONCAT(";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) text += ", ";
    text += parts[i];
  }
  text += ")";
  return Atom(std::move(text));
}

Expr Translator::ParseAdditive() {
  Expr l = ParseMod();
  for (;;) {
    // '+' joins texts only when one side is a text literal and neither side is a number literal.
    // "'1' + 1" stays an addition and gives 2, while "'a' + [N]" becomes "'a' || [N]", which
    // SQLite makes Null.
    if (AcceptOp("+")) {
      Expr r = ParseMod();
      // Jet's "+" joins texts (and, unlike "&", gives Null when one is Null),
      // which is SQLite's "||".
      if ((l.stringLiteral || r.stringLiteral) && !l.numberLiteral && !r.numberLiteral)
        l = Compound(Operand(l) + " || " + Operand(r), kAdd);
      else
        Append(l, kAdd, " + ", r, kMul);
    } else if (AcceptOp("-")) {
      Expr r = ParseMod();
      Append(l, kAdd, " - ", r, kMul);
    } else {
      return l;
    }
  }
}

// MOD binds looser than '\' and '*' here. '7 MOD 3' becomes JET_MOD(7, 3), and arguments of a call
// need no parentheses.
Expr Translator::ParseMod() {
  Expr l = ParseIntDiv();
  while (AcceptKw("MOD")) {
    Expr r = ParseIntDiv();
    l = Atom("JET_MOD(" + l.text + ", " + r.text + ")");
  }
  return l;
}

// Jet's integer division becomes JET_IDIV, binding looser than '*' and '/' but tighter than MOD.
Expr Translator::ParseIntDiv() {
  Expr l = ParseMultiplicative();
  while (AcceptOp("\\")) {
    Expr r = ParseMultiplicative();
    l = Atom("JET_IDIV(" + l.text + ", " + r.text + ")");
  }
  return l;
}

Expr Translator::ParseMultiplicative() {
  Expr l = ParseUnary();
  for (;;) {
    if (AcceptOp("*")) {
      Expr r = ParseUnary();
      Append(l, kMul, " * ", r, kUnary);
    } else if (AcceptOp("/")) {
      // Jet divides in floating point (7 / 2 is 3.5, not SQLite's 3) and
      // reads texts as regional numbers ('1234,56' / 100).
      Expr r = ParseUnary();
      l = Atom("JET_DIV(" + l.text + ", " + r.text + ")");
    } else {
      return l;
    }
  }
}

// A unary minus applies to the whole power, so '-2 ^ 2' becomes -JET_POW(2, 2), which is -4. A
// unary '+' is dropped.
Expr Translator::ParseUnary() {
  DepthGuard guard(depth_);
  if (AcceptOp("-")) {
    Expr e = ParseUnary();
    return Compound("-" + Operand(e, kUnary), kUnary);
  }
  if (AcceptOp("+")) return ParseUnary();
  return ParsePower();
}

// The exponent is a primary with an optional minus, so '2 ^ -1' becomes JET_POW(2, -1). A chain
// groups from the left: '2 ^ 3 ^ 2' is JET_POW(JET_POW(2, 3), 2).
Expr Translator::ParsePower() {
  Expr l = ParsePrimary();
  while (AcceptOp("^")) {
    bool negative = AcceptOp("-");
    Expr r = ParsePrimary();
    l = Atom("JET_POW(" + l.text + ", " + (negative ? "-" + Operand(r) : r.text) + ")");
  }
  return l;
}

// Joins comma-separated expressions into one text; the literal flags of each expression are
// dropped.
std::string Translator::ExpressionList(long err) {
  std::string out;
  for (;;) {
    out += Expression().text;
    if (!AcceptOp(",")) break;
    out += ", ";
  }
  return out;
}

// Unknown names fail before their arguments are read. COUNT(*) is the only call that takes '*',
// and DISTINCT is accepted only inside an aggregate. IIF becomes a CASE, so a Null condition takes
// the ELSE branch, and ISNULL becomes an IS NULL test that gives 1 or 0.
Expr Translator::FunctionCall(std::string_view name) {
  const FnInfo* f = FindFunction(name);
  if (!f) SyntaxError(kUndefinedFunction, name);
  ExpectOp("(", kSyntaxMissingOperator);
  std::vector<std::string> args;
  bool distinct = false;
  if (!IsOp(Peek(), ")")) {
    if (f->kind == FnKind::kAggregate && IsOp(Peek(), "*") && EqualsNoCase(f->jet, "COUNT")) {
      ++pos_;
      args.push_back("*");
    } else {
      if (f->kind == FnKind::kAggregate && AcceptKw("DISTINCT")) distinct = true;
      for (;;) {
        args.push_back(Expression().text);
        if (!AcceptOp(",")) break;
      }
    }
  }
  ExpectOp(")", kSyntaxMissingOperator);
  int n = static_cast<int>(args.size());
  // The count is checked after parsing: MID(S) has one argument, fewer than MID's minimum of two,
  // and fails with the function's name in the message.
  if (n < f->minArgs || (f->maxArgs >= 0 && n > f->maxArgs)) {
    throw vb::Error(kSyntaxMissingOperator,
                    "Número incorreto de argumentos usados com a função na expressão de consulta '" +
                        std::string(name) + "'.",
                    "DAO.Database");
  }
  switch (f->kind) {
    case FnKind::kIif:
      // Jet evaluates only the branch it returns; CASE does the same.
      return Atom("(CASE WHEN " + args[0] + " THEN " + args[1] + " ELSE " + args[2] + " END)");
    case FnKind::kIsNull:
      return Atom("((" + args[0] + ") IS NULL)");
    default:
      break;
  }
  std::string text = f->sqlite;
  text += '(';
  if (distinct) text += "DISTINCT ";
  for (int i = 0; i < n; ++i) {
    if (i) text += ", ";
    text += args[i];
  }
  text += ')';
  Expr e = Atom(std::move(text));
  // Calls that give text are marked so that ParseComparison compares them with a number literal as
  // numbers: "FORMAT(D,'Q') <= 2" becomes "JET_CDBL(JET_FORMAT([D], 'Q')) <= 2".
  static const char* const kTextFunctions[] = {"FORMAT", "MID", "LEFT", "RIGHT", "TRIM", "LTRIM", "RTRIM",
                                                "UCASE", "LCASE", "CSTR", "STR", "CHR", "SPACE", "STRING",
                                                "REPLACE"};
  std::string_view bare = name;
  if (!bare.empty() && bare.back() == '$') bare.remove_suffix(1);
  for (const char* tf : kTextFunctions)
    if (EqualsNoCase(bare, tf)) e.textResult = true;
  return e;
}

Expr Translator::ParsePrimary() {
  const Token& t = Peek();
  switch (t.kind) {
    // Numbers pass through as written; Jet SQL writes them with a '.' decimal point, which is how
    // SQLite reads them.
    case Tok::kNumber: {
      ++pos_;
      Expr e = Atom(std::string(t.text));
      e.numberLiteral = true;
      return e;
    }
    case Tok::kString: {
      ++pos_;
      char q = t.text[0];
      std::string_view inner = t.text.substr(1, t.text.size() - 2);
      Expr e;
      e.text = "'";
      // The literal is rewritten in single quotes whichever quote it used. A doubled quote of its
      // own kind becomes one character, and every single quote is then doubled, so "say ""hi"""
      // becomes 'say "hi"' and 'O''Brien' stays 'O''Brien'. hasLetters records any ASCII letter or
      // any byte at or above 0x80.
      for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == q) ++i;  // doubled quote of the literal's own kind
        if (c == '\'') e.text += '\'';
        e.text += c;
        if (std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) e.hasLetters = true;
      }
      e.text += "'";
      e.stringLiteral = true;
      return e;
    }
    case Tok::kDate: {
      ++pos_;
      double serial = 0;
      // #12/25/2023# becomes the day number 45285.0. A date that ParseDateLiteral refuses is a
      // syntax error that quotes the literal.
      if (!ParseDateLiteral(t.text, &serial)) {
        throw vb::Error(kSyntaxMissingOperator,
                        "Erro de sintaxe na data na expressão de consulta '#" + std::string(t.text) + "#'.",
                        "DAO.Database");
      }
      return Atom(FormatDouble(serial));
    }
    case Tok::kOp:
      if (t.text == "(") {
        ++pos_;
        if (IsKw(Peek(), "SELECT")) {
          std::string sub = Select(false);
          ExpectOp(")", kSyntaxMissingOperator);
          return Atom("(" + sub + ")");
        }
        Expr inner = Expression();
        ExpectOp(")", kSyntaxMissingOperator);
        Expr e = Atom("(" + inner.text + ")");
        // Only boolLiteral survives the parentheses, so '(TRUE)' still compares as a boolean.
        e.boolLiteral = inner.boolLiteral;
        return e;
      }
      // Only a bare '*' reaches here, as in SELECT *; a '*' between operands was already taken by
      // ParseMultiplicative.
      if (t.text == "*") {  // SELECT *
        ++pos_;
        return Atom("*");
      }
      Fail(kSyntaxMissingOperator);
    case Tok::kIdent:
      if (EqualsNoCase(t.text, "TRUE") || EqualsNoCase(t.text, "FALSE")) {
        ++pos_;
        Expr e = Atom(EqualsNoCase(t.text, "TRUE") ? "1" : "0");
        e.boolLiteral = EqualsNoCase(t.text, "TRUE") ? 1 : 0;
        return e;
      }
      if (EqualsNoCase(t.text, "NULL")) {
        ++pos_;
        return Atom("NULL");
      }
      if (EqualsNoCase(t.text, "EXISTS")) {
        ++pos_;
        ExpectOp("(", kSyntaxMissingOperator);
        std::string sub = Select(false);
        ExpectOp(")", kSyntaxMissingOperator);
        return Atom("EXISTS (" + sub + ")");
      }
      // A word followed by '(' is a call, looked up in kFunctions. This check comes before
      // IsReserved, so LEFT( and RIGHT( are functions while LEFT JOIN is not.
      if (IsOp(Peek(1), "(")) {
        ++pos_;
        return FunctionCall(t.text);
      }
      if (IsReserved(t.text)) Fail(kSyntaxMissingOperator);
      [[fallthrough]];
    case Tok::kBracket: {
      // name, name.name, name.*
      std::string text;
      // An external table reference inside an expression, such as [;DATABASE=x].T.C, goes through
      // TableName, which also records the attachment.
      if (t.kind == Tok::kBracket && IsExternalPrefix(t.text)) {
        text = TableName(kSyntaxMissingOperator, nullptr);
      } else {
        ++pos_;
        text = Quote(t.text);
      }
      // '!' is read as '.', so Jet's T!C becomes [T].[C]; a trailing '.*' ends the path.
      while (IsOp(Peek(), ".") || IsOp(Peek(), "!")) {
        ++pos_;
        if (AcceptOp("*")) {
          text += ".*";
          break;
        }
        const Token& n = Peek();
        if (n.kind != Tok::kIdent && n.kind != Tok::kBracket) Fail(kSyntaxMissingOperator);
        ++pos_;
        text += "." + Quote(n.text);
      }
      return Atom(std::move(text));
    }
    case Tok::kEnd:
      break;
  }
  Fail(kSyntaxMissingOperator);
}

// ---------------------------------------------------------------------------
// 4. Translator: SELECT, INSERT, UPDATE, DELETE

void Translator::FromPrimary(FromClause& f) {
  // A subquery may carry an alias but is not recorded in f.tables. A parenthesized join chain is
  // copied along with its parentheses. A table is recorded with its place in f.text, and the name
  // used for qualifiers is its alias when it has one.
  DepthGuard guard(depth_);
  if (AcceptOp("(")) {
    if (IsKw(Peek(), "SELECT")) {
      std::string sub = Select(false);
      ExpectOp(")", kSyntaxFrom);
      std::string alias;
      std::string as = OptionalAlias(kSyntaxFrom, &alias);
      f.text += "(" + sub + ")" + as;
      return;
    }
    f.text += "(";
    JoinChain(f);
    ExpectOp(")", kSyntaxJoin);
    f.text += ")";
    return;
  }
  TableElement el;
  std::string jetName;
  el.offset = f.text.size();
  el.table = TableName(kSyntaxFrom, &jetName);
  std::string alias;
  el.alias = OptionalAlias(kSyntaxFrom, &alias);
  el.name = alias.empty() ? jetName : alias;
  f.text += el.table + el.alias;
  el.length = f.text.size() - el.offset;
  f.tables.push_back(std::move(el));
}

// Only INNER, LEFT and RIGHT joins are read, with OUTER optional, and each join needs ON. A join
// nested in parentheses recurses through FromPrimary.
void Translator::JoinChain(FromClause& f) {
  FromPrimary(f);
  for (;;) {
    const char* kind = nullptr;
    if (AcceptKw("INNER")) {
      kind = " INNER JOIN ";
    } else if (AcceptKw("LEFT")) {
      AcceptKw("OUTER");
      kind = " LEFT JOIN ";
    } else if (AcceptKw("RIGHT")) {
      AcceptKw("OUTER");
      kind = " RIGHT JOIN ";
    } else if (IsKw(Peek(), "JOIN")) {
      Fail(kSyntaxJoin);  // Jet wants the kind of join spelled out
    } else {
      return;
    }
    ExpectKw("JOIN", kSyntaxJoin);
    f.hasJoin = true;
    f.text += kind;
    FromPrimary(f);
    ExpectKw("ON", kSyntaxJoin);
    exprStart_ = Peek().pos;
    f.text += " ON " + Expression().text;
  }
}

// Reads comma-separated join chains; the tables of every chain land in one f.tables.
FromClause Translator::From() {
  FromClause f;
  for (;;) {
    JoinChain(f);
    if (!AcceptOp(",")) break;
    f.text += ", ";
  }
  return f;
}

std::string Translator::OrderBy() {
  // Each key may end in ASC or DESC. exprStart_ is reset for each key, so an error quotes only
  // that key.
  std::string out = " ORDER BY ";
  for (;;) {
    exprStart_ = Peek().pos;
    out += Expression().text;
    if (AcceptKw("DESC")) out += " DESC";
    else if (AcceptKw("ASC")) out += " ASC";
    if (!AcceptOp(",")) break;
    out += ", ";
  }
  return out;
}

// Up to two modifiers are read, in either order, and TOP must be followed by a number token.
// PERCENT becomes a LIMIT computed by a subquery over the same select and rounded up: TOP 10
// PERCENT of 25 rows gives CAST((25 * 10 + 99.999999) / 100 AS INTEGER), which is 3, and of 20
// rows it gives 2.
std::string Translator::SelectCore(std::string* limit, std::string* into, std::string* intoSchema) {
  ExpectKw("SELECT", kSyntaxSelect);
  std::string out = "SELECT ";
  std::string top;
  bool percent = false;
  bool distinct = false;
  for (int i = 0; i < 2; ++i) {  // DISTINCT TOP n, or TOP n DISTINCT
    if (AcceptKw("DISTINCTROW") || AcceptKw("DISTINCT")) {
      distinct = true;
    } else if (AcceptKw("ALL")) {
    } else if (top.empty() && AcceptKw("TOP")) {
      if (Peek().kind != Tok::kNumber) Fail(kSyntaxSelect);
      top = std::string(Next().text);
      percent = AcceptKw("PERCENT");
    }
  }
  if (distinct) out += "DISTINCT ";
  // The select list.
  for (;;) {
    exprStart_ = Peek().pos;
    Expr e = Expression();
    out += e.text;
    if (AcceptKw("AS")) {
      std::string alias = Name(kSyntaxSelect);
      out += " AS " + Quote(alias);
    } else if (IsNameToken(Peek())) {
      Fail(kSyntaxMissingOperator);  // Jet wants AS before an alias
    }
    if (!AcceptOp(",")) break;
    out += ", ";
  }
  // INTO is allowed only where the caller passes into, which is the top-level select. The table's
  // Jet name goes to result_.ddl for ExecuteDdl's check.
  if (IsKw(Peek(), "INTO")) {
    if (!into) Fail(kSyntaxSelect);
    ++pos_;
    std::string jetName;
    *into = TableName(kSyntaxSelect, &jetName, intoSchema);
    result_.ddl.table = jetName;
  }
  std::string from;
  if (AcceptKw("FROM")) {
    FromClause f = From();
    out += " FROM " + f.text;
  }
  if (AcceptKw("WHERE")) {
    exprStart_ = Peek().pos;
    out += " WHERE " + Expression().text;
  }
  if (AcceptKw("GROUP")) {
    ExpectKw("BY", kSyntaxSelect);
    exprStart_ = Peek().pos;
    out += " GROUP BY " + ExpressionList(kSyntaxSelect);
  }
  if (AcceptKw("HAVING")) {
    exprStart_ = Peek().pos;
    out += " HAVING " + Expression().text;
  }
  // The LIMIT text is built from the select before ORDER BY, but it is stored for Select to append
  // after ORDER BY, where SQLite requires it.
  if (!top.empty() && limit) {
    if (percent) {
      *limit = " LIMIT (SELECT CAST((COUNT(*) * " + top + " + 99.999999) / 100 AS INTEGER) FROM (" + out + "))";
    } else {
      *limit = " LIMIT " + top;
    }
  }
  return out;
}

std::string Translator::Select(bool topLevel) {
  DepthGuard guard(depth_);
  std::string limit;
  std::string into;
  std::string intoSchema;
  std::string out;
  // (SELECT ...) UNION (SELECT ...): a member in parentheses may carry its own
  // TOP and ORDER BY, which SQLite takes only in a subquery.
  if (IsOp(Peek(), "(") && IsKw(Peek(1), "SELECT")) {
    ++pos_;
    out = "SELECT * FROM (" + Select(false) + ")";
    ExpectOp(")", kSyntaxSelect);
  } else {
    out = SelectCore(&limit, topLevel ? &into : nullptr, &intoSchema);
  }
  // Each member after UNION is either parenthesized, and then wrapped as a subquery, or a plain
  // core, which gets no limit and no INTO.
  while (IsKw(Peek(), "UNION")) {
    ++pos_;
    out += AcceptKw("ALL") ? " UNION ALL " : " UNION ";
    if (IsOp(Peek(), "(")) {
      ++pos_;
      out += "SELECT * FROM (" + Select(false) + ")";
      ExpectOp(")", kSyntaxSelect);
    } else {
      out += SelectCore(nullptr, nullptr, nullptr);
    }
  }
  if (AcceptKw("ORDER")) {
    ExpectKw("BY", kSyntaxOrderBy);
    out += OrderBy();
  }
  out += limit;
  // SELECT ... INTO becomes CREATE TABLE ... AS and is marked as DDL, so that ExecuteDdl refuses
  // an existing table and counts the rows created.
  if (!into.empty()) {
    result_.isDdl = true;
    result_.kind = StatementKind::kDdl;
    result_.ddl.kind = DdlKind::kSelectInto;
    result_.ddl.schema = intoSchema;
    return "CREATE TABLE " + into + " AS " + out;
  }
  return out;
}

// Accepts an optional column list, where each column may be written 'table.column' and only the
// column is kept. Then it takes VALUES, a SELECT, or a SELECT in parentheses.
void Translator::Insert() {
  result_.kind = StatementKind::kInsert;
  ExpectKw("INTO", kSyntaxInsert);
  std::string jetName;
  std::string out = "INSERT INTO " + TableName(kSyntaxInsert, &jetName);
  if (AcceptOp("(")) {
    out += " (";
    for (;;) {
      std::string col = Name(kSyntaxInsert);
      // Jet accepts "table.column" in the column list.
      if (AcceptOp(".")) col = Name(kSyntaxInsert);
      out += Quote(col);
      if (!AcceptOp(",")) break;
      out += ", ";
    }
    ExpectOp(")", kSyntaxInsert);
    out += ")";
  }
  if (AcceptKw("VALUES")) {
    ExpectOp("(", kSyntaxInsert);
    exprStart_ = Peek().pos;
    out += " VALUES (" + ExpressionList(kSyntaxInsert) + ")";
    ExpectOp(")", kSyntaxInsert);
  } else if (IsKw(Peek(), "SELECT")) {
    out += " " + Select(false);
  } else if (IsOp(Peek(), "(") && IsKw(Peek(1), "SELECT")) {
    ++pos_;
    out += " " + Select(false);
    ExpectOp(")", kSyntaxInsert);
  } else {
    Fail(kSyntaxInsert);
  }
  result_.sql = std::move(out);
}

void Translator::Update() {
  result_.kind = StatementKind::kUpdate;
  AcceptKw("DISTINCTROW");
  FromClause f;
  JoinChain(f);
  ExpectKw("SET", kSyntaxUpdate);
  struct Assignment {
    std::string qualifier;
    std::string column;
    std::string value;
  };
  std::vector<Assignment> sets;
  for (;;) {
    Assignment a;
    a.column = Name(kSyntaxUpdate);
    if (AcceptOp(".")) {
      a.qualifier = a.column;
      a.column = Name(kSyntaxUpdate);
    }
    ExpectOp("=", kSyntaxUpdate);
    exprStart_ = Peek().pos;
    a.value = Expression().text;
    sets.push_back(std::move(a));
    if (!AcceptOp(",")) break;
  }
  std::string where;
  if (AcceptKw("WHERE")) {
    exprStart_ = Peek().pos;
    where = Expression().text;
  }
  // A FROM that holds only a subquery records no table, so there is nothing to update.
  if (f.tables.empty()) Fail(kSyntaxUpdate);
  // The table updated: the one the assignments name, else the first.
  size_t target = 0;
  // The first assignment's qualifier picks the target table; every other qualified assignment must
  // name the same table.
  for (size_t i = 0; i < f.tables.size(); ++i)
    if (!sets[0].qualifier.empty() && EqualsNoCase(f.tables[i].name, sets[0].qualifier)) target = i;
  for (const Assignment& a : sets)
    if (!a.qualifier.empty() && !EqualsNoCase(a.qualifier, f.tables[target].name)) Fail(kSyntaxUpdate);
  const TableElement& t = f.tables[target];
  std::string out = "UPDATE " + t.table + t.alias + " SET ";
  // Without a join, the target keeps its alias, and the assignments and condition pass through
  // unchanged.
  if (!f.hasJoin) {
    for (size_t i = 0; i < sets.size(); ++i) {
      if (i) out += ", ";
      out += Quote(sets[i].column) + " = " + sets[i].value;
    }
    if (!where.empty()) out += " WHERE " + where;
    result_.sql = std::move(out);
    return;
  }
  // A joined update: every value is read from the join for the row being
  // updated (the target appears in the join as jet_self, tied by rowid), and
  // only rows that the join (with the condition) produces are updated. This
  // keeps Jet's meaning for INNER and LEFT joins alike.
  std::string chain = f.text;
  // Inside each subquery the target's element is renamed jet_self. References such as [A].[k] in
  // ON or in a value then mean the outer row being updated, and the tie keeps jet_self on that
  // same row. So 'UPDATE A INNER JOIN B ON A.k = B.k SET A.x = B.y' sets x from the B row matching
  // each A row, and leaves rows without a match untouched.
  chain.replace(t.offset, t.length, t.table + " AS [jet_self]");
  std::string ref = Quote(t.name);
  std::string tie = " WHERE [jet_self].rowid = " + ref + ".rowid";
  for (size_t i = 0; i < sets.size(); ++i) {
    if (i) out += ", ";
    out += Quote(sets[i].column) + " = (SELECT " + sets[i].value + " FROM " + chain + tie + ")";
  }
  out += " WHERE EXISTS (SELECT 1 FROM " + chain + tie;
  if (!where.empty()) out += " AND (" + where + ")";
  out += ")";
  result_.sql = std::move(out);
}

// Accepts DELETE [DISTINCTROW] [* | t.* | t] FROM .... A named table must be one of the FROM's
// tables, matched on its alias or its name.
void Translator::Delete() {
  result_.kind = StatementKind::kDelete;
  AcceptKw("DISTINCTROW");
  std::string named;  // DELETE t.* FROM ...
  if (!IsKw(Peek(), "FROM")) {
    if (AcceptOp("*")) {
    } else {
      named = Name(kSyntaxDelete);
      if (AcceptOp(".")) ExpectOp("*", kSyntaxDelete);
    }
  }
  ExpectKw("FROM", kSyntaxDelete);
  if (AtEnd()) Fail(kSyntaxDelete);
  FromClause f = From();
  std::string where;
  if (AcceptKw("WHERE")) {
    exprStart_ = Peek().pos;
    where = Expression().text;
  }
  if (f.tables.empty()) Fail(kSyntaxDelete);
  size_t target = 0;
  if (!named.empty()) {
    bool found = false;
    for (size_t i = 0; i < f.tables.size(); ++i)
      if (EqualsNoCase(f.tables[i].name, named)) {
        target = i;
        found = true;
      }
    if (!found) Fail(kSyntaxDelete);
  }
  const TableElement& t = f.tables[target];
  // With one table and no join, the DELETE is written directly. Otherwise the rows are picked by
  // rowid from the whole FROM and condition, so 'DELETE A.* FROM A INNER JOIN B ON ...' deletes
  // only the rows of A that have a match in B.
  if (f.tables.size() == 1 && !f.hasJoin) {
    result_.sql = "DELETE FROM " + t.table + t.alias + (where.empty() ? "" : " WHERE " + where);
    return;
  }
  result_.sql = "DELETE FROM " + t.table + " WHERE rowid IN (SELECT " + Quote(t.name) + ".rowid FROM " + f.text +
                (where.empty() ? "" : " WHERE " + where) + ")";
}

// ---------------------------------------------------------------------------
// 5. Translator: DDL

struct JetType {
  std::string declared;  // the declared type written for SQLite
  bool text = false;
  bool counter = false;
  bool yesno = false;
};

// Maps Jet's type names, without regard to case, to the declared type. size is used only by TEXT
// and BINARY, which default to 255. SMALLINT becomes INTEGER; DATE stays DATE while its other
// spellings become DATETIME. An unknown name returns false, which ColumnDefinition turns into the
// field-definition error.
bool MapType(std::string_view name, const std::string& size, JetType* t) {
  std::string u = ToUpper(name);
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (u == n) return true;
    return false;
  };
  if (is({"TEXT", "CHAR", "VARCHAR", "CHARACTER", "ALPHANUMERIC", "STRING", "NCHAR", "NVARCHAR", "NATIONAL"})) {
    t->declared = "TEXT(" + (size.empty() ? std::string("255") : size) + ")";
    t->text = true;
  } else if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"})) {
    t->declared = "MEMO";
    t->text = true;
  } else if (is({"BYTE", "TINYINT", "INTEGER1"})) {
    t->declared = "BYTE";
  } else if (is({"SMALLINT", "SHORT", "INTEGER2"})) {
    t->declared = "INTEGER";
  } else if (is({"INTEGER", "LONG", "INT", "INTEGER4"})) {
    // Jet's DDL reads INTEGER as a Long Integer (4 bytes).
    t->declared = "LONG";
  } else if (is({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"})) {
    t->declared = "SINGLE";
  } else if (is({"DOUBLE", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER", "NUMERIC", "DECIMAL", "DEC"})) {
    t->declared = "DOUBLE";
  } else if (is({"DATE", "DATETIME", "TIME", "TIMESTAMP"})) {
    t->declared = u == "DATE" ? "DATE" : "DATETIME";
  } else if (is({"CURRENCY", "MONEY"})) {
    t->declared = "CURRENCY";
  } else if (is({"YESNO", "BIT", "LOGICAL", "LOGICAL1", "BOOLEAN"})) {
    t->declared = "YESNO";
    t->yesno = true;
  } else if (is({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) {
    t->declared = "COUNTER";
    t->counter = true;
  } else if (is({"BINARY", "VARBINARY"})) {
    t->declared = "BINARY(" + (size.empty() ? std::string("255") : size) + ")";
  } else if (is({"LONGBINARY", "OLEOBJECT", "GENERAL", "IMAGE"})) {
    t->declared = "LONGBINARY";
  } else if (is({"GUID", "UNIQUEIDENTIFIER"})) {
    t->declared = "GUID";
  } else {
    return false;
  }
  return true;
}

// Reads '(a, b ...)' with at least one name. emitted gets the bracketed names, with ASC or DESC
// allowed only when allowOrder is set (for index keys).
std::vector<std::string> Translator::ColumnList(long err, bool allowOrder, std::string* emitted) {
  ExpectOp("(", err);
  std::vector<std::string> cols;
  for (;;) {
    std::string c = Name(err);
    cols.push_back(c);
    *emitted += Quote(c);
    if (allowOrder) {
      if (AcceptKw("DESC")) *emitted += " DESC";
      else if (AcceptKw("ASC")) *emitted += " ASC";
    }
    if (!AcceptOp(",")) break;
    *emitted += ", ";
  }
  ExpectOp(")", err);
  return cols;
}

// name type[(n)] [NOT NULL] [NULL] [DEFAULT v] [PRIMARY KEY] [UNIQUE]
// [CONSTRAINT c {PRIMARY KEY | UNIQUE | NOT NULL | REFERENCES t [(c)]}]
// [REFERENCES t [(c)]] [WITH COMP[RESSION]]
std::string Translator::ColumnDefinition(std::string_view table, bool forAlter, bool* isCounter,
                                         std::string* columnName, bool* columnPrimary, bool* columnUnique,
                                         std::string* constraintName) {
  const long err = kSyntaxFieldDefinition;
  *columnName = Name(err);
  // The type must be a bare word. A following '(n)' gives its size, and the scale of DECIMAL(p, s)
  // is read and discarded.
  if (Peek().kind != Tok::kIdent) Fail(err);
  std::string typeName(Next().text);
  std::string size;
  if (AcceptOp("(")) {
    if (Peek().kind != Tok::kNumber) Fail(err);
    size = std::string(Next().text);
    if (AcceptOp(",")) {  // DECIMAL(p, s)
      if (Peek().kind != Tok::kNumber) Fail(err);
      ++pos_;
    }
    ExpectOp(")", err);
  }
  if (EqualsNoCase(typeName, "IDENTITY") || EqualsNoCase(typeName, "COUNTER") ||
      EqualsNoCase(typeName, "AUTOINCREMENT")) {
    size.clear();  // COUNTER(seed, increment): the numbering starts at 1
  }
  JetType type;
  if (!MapType(typeName, size, &type)) Fail(err);
  *isCounter = type.counter;
  // A COUNTER column never gets NOT NULL below: its trigger sets the number after the insert, so
  // the row must first be accepted with a Null there.
  std::string out = Quote(*columnName) + " " + type.declared;
  std::string tail;
  bool notNull = false;
  std::string defaultValue;
  std::string references;
  for (;;) {
    if (AcceptKw("NOT")) {
      ExpectKw("NULL", err);
      notNull = true;
    } else if (AcceptKw("NULL")) {
    } else if (AcceptKw("DEFAULT")) {
      exprStart_ = Peek().pos;
      // Only a unary-level expression is read, so DEFAULT 0, DEFAULT -1 and DEFAULT Now() work,
      // while a sum must be put in parentheses. A call such as JET_NOW() is written in
      // parentheses, as SQLite requires for a default that is not a literal.
      Expr v = ParseUnary();
      // SQLite takes a literal as it is and anything else in parentheses.
      bool literal = v.stringLiteral || v.numberLiteral || v.boolLiteral >= 0 || v.text == "NULL" ||
                     (v.text.size() > 1 && v.text[0] == '-' && std::isdigit(static_cast<unsigned char>(v.text[1])));
      defaultValue = literal ? v.text : "(" + v.text + ")";
    } else if (AcceptKw("PRIMARY")) {
      ExpectKw("KEY", err);
      *columnPrimary = true;
    } else if (AcceptKw("UNIQUE")) {
      *columnUnique = true;
    } else if (AcceptKw("CONSTRAINT")) {
      *constraintName = Name(kSyntaxConstraint);
      if (AcceptKw("PRIMARY")) {
        ExpectKw("KEY", kSyntaxConstraint);
        *columnPrimary = true;
      } else if (AcceptKw("UNIQUE")) {
        *columnUnique = true;
      } else if (AcceptKw("NOT")) {
        ExpectKw("NULL", kSyntaxConstraint);
        notNull = true;
      } else if (IsKw(Peek(), "REFERENCES")) {
        // In 'CONSTRAINT n REFERENCES ...', the REFERENCES is left for the next pass of the loop.
        continue;
      } else {
        Fail(kSyntaxConstraint);
      }
    } else if (AcceptKw("REFERENCES")) {
      // Only the last REFERENCES clause is kept; the referenced table and columns are bracketed as
      // written.
      std::string ref = Quote(Name(kSyntaxConstraint));
      if (IsOp(Peek(), "(")) {
        std::string cols;
        ColumnList(kSyntaxConstraint, false, &cols);
        ref += " (" + cols + ")";
      }
      references = " REFERENCES " + ref;
    } else if (AcceptKw("WITH")) {
      if (!AcceptKw("COMPRESSION")) ExpectKw("COMP", err);
    } else {
      break;
    }
  }
  // Text columns get NOCASE, which RegisterFunctions replaces with Jet's comparison, so equality
  // tests and indexes on them ignore case.
  if (type.text) out += " COLLATE NOCASE";
  // A new column of a table that has rows cannot be NOT NULL without a default
  // in SQLite; Jet accepts it and leaves the old rows empty. The constraint is
  // kept for new tables only.
  if (notNull && !(forAlter && defaultValue.empty()) && !type.counter) out += " NOT NULL";
  // Jet's Yes/No fields are never Null: a row inserted without one holds No.
  if (defaultValue.empty() && type.yesno) defaultValue = "0";
  // For example, 'Ativo YESNO' gives '[Ativo] YESNO DEFAULT 0', and 'Nome TEXT(50) NOT NULL' gives
  // '[Nome] TEXT(50) COLLATE NOCASE NOT NULL'.
  if (!defaultValue.empty()) out += " DEFAULT " + defaultValue;
  out += references;
  (void)table;
  return out;
}

// Handles either CREATE [UNIQUE] INDEX or CREATE TABLE. An index gets the SQLite name table.index,
// with '.primary' added for a primary one, and is created in the table's schema. WITH options may
// be joined by AND or by commas, and PRIMARY implies UNIQUE.
void Translator::Create() {
  result_.isDdl = true;
  result_.kind = StatementKind::kDdl;
  DdlRequest& r = result_.ddl;
  bool unique = AcceptKw("UNIQUE");
  if (AcceptKw("INDEX")) {
    const long err = kSyntaxCreateIndex;
    r.kind = DdlKind::kCreateIndex;
    r.index = Name(err);
    ExpectKw("ON", err);
    std::string tableSql = TableName(err, &r.table, &r.schema);
    std::string cols;
    r.indexColumns = ColumnList(err, true, &cols);
    r.unique = unique;
    if (AcceptKw("WITH")) {
      for (;;) {
        if (AcceptKw("PRIMARY")) r.primary = true;
        else if (AcceptKw("DISALLOW")) { ExpectKw("NULL", err); r.disallowNull = true; }
        else if (AcceptKw("IGNORE")) { ExpectKw("NULL", err); r.ignoreNull = true; }
        else Fail(err);
        if (!AcceptKw("AND") && !AcceptOp(",")) break;
      }
    }
    if (r.primary) r.unique = true;
    std::string name = SqliteIndexName(r.table, r.index, r.primary);
    std::string prefix = r.schema == "main" ? "" : r.schema + ".";
    std::string out = std::string("CREATE ") + (r.unique ? "UNIQUE " : "") + "INDEX " + prefix + Quote(name) +
                      " ON " + Quote(r.table) + " (" + cols + ")";
    // IGNORE NULL: rows whose key is Null are left out of the index.
    if (r.ignoreNull) {
      out += " WHERE ";
      for (size_t i = 0; i < r.indexColumns.size(); ++i) {
        if (i) out += " AND ";
        out += Quote(r.indexColumns[i]) + " IS NOT NULL";
      }
    }
    result_.sql = std::move(out);
    // The null triggers follow the index in result_.after, so they are created only once the index
    // exists.
    if (r.primary || r.disallowNull) AddNullKeyTriggers(result_, prefix, r);
    (void)tableSql;
    return;
  }
  // UNIQUE belongs only to an index, so CREATE UNIQUE TABLE fails.
  if (unique || !AcceptKw("TABLE")) Fail(kSyntaxCreateTable);
  const long err = kSyntaxCreateTable;
  r.kind = DdlKind::kCreateTable;
  std::string tableSql = TableName(err, &r.table, &r.schema);
  ExpectOp("(", err);
  struct Column {
    std::string name;
    std::string definition;
    bool counter = false;
    bool primary = false;
    bool unique = false;
    std::string constraint;
  };
  std::vector<Column> columns;
  std::vector<std::string> constraints;
  std::vector<std::string> primaryColumns;
  std::string primaryConstraintName;
  // Each element is either a table constraint (CONSTRAINT, PRIMARY, UNIQUE, FOREIGN) or a column
  // definition. A column's PRIMARY KEY that follows another primary key fails.
  for (;;) {
    if (IsKw(Peek(), "CONSTRAINT") || IsKw(Peek(), "PRIMARY") || IsKw(Peek(), "UNIQUE") ||
        IsKw(Peek(), "FOREIGN")) {
      std::string name;
      if (AcceptKw("CONSTRAINT")) name = Name(kSyntaxConstraint);
      std::string cols;
      std::string head = name.empty() ? "" : "CONSTRAINT " + Quote(name) + " ";
      if (AcceptKw("PRIMARY")) {
        ExpectKw("KEY", kSyntaxConstraint);
        primaryColumns = ColumnList(kSyntaxConstraint, false, &cols);
        primaryConstraintName = name;
      } else if (AcceptKw("UNIQUE")) {
        ColumnList(kSyntaxConstraint, false, &cols);
        constraints.push_back(head + "UNIQUE (" + cols + ")");
      } else if (AcceptKw("FOREIGN")) {
        ExpectKw("KEY", kSyntaxConstraint);
        ColumnList(kSyntaxConstraint, false, &cols);
        ExpectKw("REFERENCES", kSyntaxConstraint);
        std::string ref = Quote(Name(kSyntaxConstraint));
        if (IsOp(Peek(), "(")) {
          std::string refCols;
          ColumnList(kSyntaxConstraint, false, &refCols);
          ref += " (" + refCols + ")";
        }
        constraints.push_back(head + "FOREIGN KEY (" + cols + ") REFERENCES " + ref);
      } else {
        Fail(kSyntaxConstraint);
      }
    } else {
      Column c;
      c.definition = ColumnDefinition(r.table, false, &c.counter, &c.name, &c.primary, &c.unique, &c.constraint);
      if (c.primary) {
        if (!primaryColumns.empty()) Fail(kSyntaxCreateTable);
        primaryColumns.push_back(c.name);
        primaryConstraintName = c.constraint;
      }
      columns.push_back(std::move(c));
    }
    if (!AcceptOp(",")) break;
  }
  ExpectOp(")", err);
  // A COUNTER that is the whole primary key becomes SQLite's own counter:
  // INTEGER PRIMARY KEY AUTOINCREMENT numbers from 1 and never reuses a number,
  // as Jet's does. Any other COUNTER is numbered by a trigger.
  std::string out = "CREATE TABLE " + tableSql + " (";
  bool primaryDone = false;
  for (size_t i = 0; i < columns.size(); ++i) {
    Column& c = columns[i];
    if (i) out += ", ";
    bool soleKey = primaryColumns.size() == 1 && EqualsNoCase(primaryColumns[0], c.name);
    // 'ID COUNTER PRIMARY KEY' becomes '[ID] INTEGER PRIMARY KEY AUTOINCREMENT'. Any constraint
    // name is kept so that PrimaryIndexName can report it, and the table-level key clause is then
    // left out.
    if (c.counter && soleKey) {
      out += Quote(c.name) + " INTEGER" +
             (primaryConstraintName.empty() ? "" : " CONSTRAINT " + Quote(primaryConstraintName)) +
             " PRIMARY KEY AUTOINCREMENT";
      primaryDone = true;
      continue;
    }
    out += c.definition;
    // A key column never holds Null in Jet; SQLite would accept one in a
    // PRIMARY KEY that is not the row id. The constraint is named, so that
    // dropping the key drops it too.
    bool keyColumn = false;
    for (const std::string& k : primaryColumns)
      if (EqualsNoCase(k, c.name)) keyColumn = true;
    // Key columns get the named NOT NULL unless their definition already has one. COUNTER key
    // columns are left out, since their trigger fills them after the insert.
    if (keyColumn && !c.counter && c.definition.find(" NOT NULL") == std::string::npos) out += kKeyNotNull;
    if (c.unique) out += " UNIQUE";
    // Any other COUNTER left Null by an insert is filled afterwards with one more than the
    // column's largest value. After 1, 2 and 5 the next row gets 6, and an empty table starts at
    // 1.
    if (c.counter) {
      std::string trig = CounterTriggerName(r.table, c.name);
      result_.after.push_back("CREATE TRIGGER " + (r.schema == "main" ? "" : r.schema + ".") + Quote(trig) +
                              " AFTER INSERT ON " + Quote(r.table) + " FOR EACH ROW WHEN NEW." + Quote(c.name) +
                              " IS NULL BEGIN UPDATE " + Quote(r.table) + " SET " + Quote(c.name) +
                              " = (SELECT IFNULL(MAX(" + Quote(c.name) + "), 0) + 1 FROM " + Quote(r.table) +
                              ") WHERE rowid = NEW.rowid; END");
    }
  }
  // The primary key, whether declared on a column or as a table constraint, is written once after
  // the columns and before the other constraints.
  if (!primaryColumns.empty() && !primaryDone) {
    out += ", ";
    if (!primaryConstraintName.empty()) out += "CONSTRAINT " + Quote(primaryConstraintName) + " ";
    out += "PRIMARY KEY (";
    for (size_t i = 0; i < primaryColumns.size(); ++i) {
      if (i) out += ", ";
      out += Quote(primaryColumns[i]);
    }
    out += ")";
  }
  for (const std::string& c : constraints) out += ", " + c;
  out += ")";
  result_.sql = std::move(out);
}

// ADD CONSTRAINT becomes a unique index named the same way as CREATE INDEX's, with the null
// triggers added for a primary key. ADD COLUMN uses SQLite's ALTER TABLE and adds an index for
// PRIMARY KEY or UNIQUE. DROP uses SQLite's DROP COLUMN or DROP INDEX. ALTER COLUMN only records
// the new definition for ExecuteDdl's rebuild.
void Translator::Alter() {
  const long err = kSyntaxAlterTable;
  result_.isDdl = true;
  result_.kind = StatementKind::kDdl;
  DdlRequest& r = result_.ddl;
  ExpectKw("TABLE", err);
  std::string tableSql = TableName(err, &r.table, &r.schema);
  std::string prefix = r.schema == "main" ? "" : r.schema + ".";
  if (AcceptKw("ADD")) {
    if (AcceptKw("CONSTRAINT")) {
      r.kind = DdlKind::kAddConstraint;
      r.index = Name(kSyntaxConstraint);
      std::string cols;
      if (AcceptKw("PRIMARY")) {
        ExpectKw("KEY", kSyntaxConstraint);
        r.primary = r.unique = true;
      } else if (AcceptKw("UNIQUE")) {
        r.unique = true;
      } else if (AcceptKw("FOREIGN")) {
        // Relationships are not kept: SQLite cannot add a foreign key to an
        // existing table, and nothing in the program relies on one.
        ExpectKw("KEY", kSyntaxConstraint);
        ColumnList(kSyntaxConstraint, false, &cols);
        ExpectKw("REFERENCES", kSyntaxConstraint);
        Name(kSyntaxConstraint);
        if (IsOp(Peek(), "(")) {
          std::string refCols;
          ColumnList(kSyntaxConstraint, false, &refCols);
        }
        // Marked kNone with no SQL, so ExecuteDdl returns 0 without touching the database.
        r.kind = DdlKind::kNone;
        result_.sql.clear();
        return;
      } else {
        Fail(kSyntaxConstraint);
      }
      r.indexColumns = ColumnList(kSyntaxConstraint, false, &cols);
      result_.sql = "CREATE UNIQUE INDEX " + prefix + Quote(SqliteIndexName(r.table, r.index, r.primary)) + " ON " +
                    Quote(r.table) + " (" + cols + ")";
      if (r.primary) AddNullKeyTriggers(result_, prefix, r);
      return;
    }
    AcceptKw("COLUMN");
    r.kind = DdlKind::kAddColumn;
    bool counter = false, primary = false, uniqueCol = false;
    std::string constraint;
    std::string def = ColumnDefinition(r.table, true, &counter, &r.column, &primary, &uniqueCol, &constraint);
    r.columnDefinition = def;
    result_.sql = "ALTER TABLE " + tableSql + " ADD COLUMN " + def;
    if (primary || uniqueCol) {
      // The index is named after the constraint if one was given, otherwise PrimaryKey for a key,
      // otherwise the column.
      std::string idx = constraint.empty() ? (primary ? std::string("PrimaryKey") : r.column) : constraint;
      result_.after.push_back("CREATE UNIQUE INDEX " + prefix + Quote(SqliteIndexName(r.table, idx, primary)) +
                              " ON " + Quote(r.table) + " (" + Quote(r.column) + ")");
    }
    if (counter) {
      // Rows already there get their numbers, new rows the next one.
      result_.after.push_back("UPDATE " + tableSql + " SET " + Quote(r.column) + " = rowid");
      // Rows with rowids 1, 2 and 3 get 1, 2 and 3. The trigger then numbers each new row left
      // Null from the column's largest value.
      result_.after.push_back("CREATE TRIGGER " + prefix + Quote(CounterTriggerName(r.table, r.column)) +
                              " AFTER INSERT ON " + Quote(r.table) + " FOR EACH ROW WHEN NEW." + Quote(r.column) +
                              " IS NULL BEGIN UPDATE " + Quote(r.table) + " SET " + Quote(r.column) +
                              " = (SELECT IFNULL(MAX(" + Quote(r.column) + "), 0) + 1 FROM " + Quote(r.table) +
                              ") WHERE rowid = NEW.rowid; END");
    }
    return;
  }
  if (AcceptKw("DROP")) {
    if (AcceptKw("CONSTRAINT")) {
      r.kind = DdlKind::kDropConstraint;
      r.index = Name(kSyntaxConstraint);
      // The name is built as for an ordinary index. ExecuteDdl looks the Jet name up again and
      // either replaces this text with the index it finds or rebuilds the table for the key.
      result_.sql = "DROP INDEX " + prefix + Quote(SqliteIndexName(r.table, r.index));
      return;
    }
    AcceptKw("COLUMN");
    r.kind = DdlKind::kDropColumn;
    r.column = Name(err);
    // The counter trigger, if there is one, is dropped in result_.before, ahead of the column it
    // numbers.
    result_.before.push_back("DROP TRIGGER IF EXISTS " + prefix + Quote(CounterTriggerName(r.table, r.column)));
    result_.sql = "ALTER TABLE " + tableSql + " DROP COLUMN " + Quote(r.column);
    return;
  }
  if (AcceptKw("ALTER")) {
    AcceptKw("COLUMN");
    r.kind = DdlKind::kAlterColumn;
    bool counter = false, primary = false, uniqueCol = false;
    std::string constraint;
    // forAlter is false here, so NOT NULL is kept: the rebuild copies the rows into a table that
    // already has the constraint.
    r.columnDefinition = ColumnDefinition(r.table, false, &counter, &r.column, &primary, &uniqueCol, &constraint);
    if (counter) Fail(err);  // Jet cannot turn an existing field into a COUNTER either
    return;
  }
  Fail(err);
}

// DROP INDEX needs 'ON table' to build the SQLite name; DROP TABLE passes the table through.
void Translator::Drop() {
  const long err = kSyntaxDrop;
  result_.isDdl = true;
  result_.kind = StatementKind::kDdl;
  DdlRequest& r = result_.ddl;
  if (AcceptKw("TABLE")) {
    r.kind = DdlKind::kDropTable;
    result_.sql = "DROP TABLE " + TableName(err, &r.table, &r.schema);
    return;
  }
  if (AcceptKw("INDEX")) {
    r.kind = DdlKind::kDropIndex;
    r.index = Name(err);
    ExpectKw("ON", err);
    TableName(err, &r.table, &r.schema);
    std::string prefix = r.schema == "main" ? "" : r.schema + ".";
    result_.sql = "DROP INDEX " + prefix + Quote(SqliteIndexName(r.table, r.index));
    return;
  }
  Fail(err);
}

// The first word picks the statement kind, and a SELECT may open with '(' for a parenthesized
// UNION member. After the statement one ';' is allowed; anything else raises Jet's
// characters-after-end error.
Translation Translator::Run() {
  const Token& first = Peek();
  if (IsKw(first, "SELECT") || (IsOp(first, "(") && IsKw(Peek(1), "SELECT"))) {
    result_.kind = StatementKind::kSelect;
    std::string s = Select(true);
    result_.sql = std::move(s);
  } else if (AcceptKw("INSERT")) {
    Insert();
  } else if (AcceptKw("UPDATE")) {
    Update();
  } else if (AcceptKw("DELETE")) {
    Delete();
  } else if (AcceptKw("CREATE")) {
    Create();
  } else if (AcceptKw("ALTER")) {
    Alter();
  } else if (AcceptKw("DROP")) {
    Drop();
  } else {
    SyntaxError(kInvalidStatement, {});
  }
  AcceptOp(";");
  if (Peek().kind != Tok::kEnd) Fail(kCharactersAfterEnd);
  return std::move(result_);
}

// ---------------------------------------------------------------------------
// 6. ExecuteDdl

[[noreturn]] void ThrowSqlite(sqlite3* db) {
  throw SqliteFailure(sqlite3_errcode(db), sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// sqlite3_exec's own message is freed, and the exception takes the connection's message and codes
// instead.
void Exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    sqlite3_free(msg);
    ThrowSqlite(db);
  }
}

// Runs `sql` and calls `row` with each row's column texts (Null as "").
template <class F>
void Query(sqlite3* db, const std::string& sql, F row) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) ThrowSqlite(db);
  std::vector<std::string> cols;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    cols.clear();
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      cols.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    row(cols);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) ThrowSqlite(db);
}

[[noreturn]] void JetError(long number, std::string description) {
  throw vb::Error(number, std::move(description), "DAO.Database");
}

struct SchemaInfo {
  std::string table;  // the table's own spelling, empty when missing
  std::string sql;    // its CREATE TABLE text
  std::vector<std::string> columns;
  std::vector<std::string> keyColumns;  // of the primary key of the table's definition
  std::string keyName;                  // Jet's name of that key
  struct Index {
    std::string name;  // SQLite name
    bool unique = false;
    // SQLite's origin of the index: 'c' for CREATE INDEX, 'u' for a UNIQUE constraint, 'pk' for a
    // primary key.
    std::string origin;
    std::vector<std::string> columns;
  };
  std::vector<Index> indexes;
};

// The table is found without regard to case, and its own spelling is used from then on. A missing
// table leaves info.table empty and nothing else is read. keyColumns come in the table's column
// order, taken from each column with a nonzero pk.
SchemaInfo ReadSchema(sqlite3* db, const std::string& schema, const std::string& table) {
  SchemaInfo info;
  Query(db, "SELECT name, sql FROM " + Quote(schema) + ".sqlite_master WHERE type = 'table' AND name = " +
                SqlString(table) + " COLLATE NOCASE",
        [&](const std::vector<std::string>& r) {
          info.table = r[0];
          info.sql = r[1];
        });
  if (info.table.empty()) return info;
  Query(db, "SELECT name, pk FROM pragma_table_info(" + SqlString(info.table) + ", " + SqlString(schema) + ")",
        [&](const std::vector<std::string>& r) {
          info.columns.push_back(r[0]);
          if (r[1] != "0") info.keyColumns.push_back(r[0]);
        });
  info.keyName = PrimaryIndexName(info.sql);
  Query(db, "SELECT name, \"unique\", origin FROM pragma_index_list(" + SqlString(info.table) + ", " +
                SqlString(schema) + ")",
        [&](const std::vector<std::string>& r) {
          SchemaInfo::Index ix;
          ix.name = r[0];
          ix.unique = r[1] == "1";
          ix.origin = r[2];
          info.indexes.push_back(std::move(ix));
        });
  for (auto& ix : info.indexes) {
    Query(db, "SELECT name FROM pragma_index_info(" + SqlString(ix.name) + ", " + SqlString(schema) + ")",
          [&](const std::vector<std::string>& r) { ix.columns.push_back(r[0]); });
  }
  return info;
}

bool HasColumn(const SchemaInfo& s, std::string_view c) {
  for (const auto& x : s.columns)
    if (EqualsNoCase(x, c)) return true;
  return false;
}

// A primary key: the table's own (an INTEGER PRIMARY KEY has no index entry)
// or an index made WITH PRIMARY.
bool HasPrimary(const SchemaInfo& s) {
  if (!s.keyColumns.empty()) return true;
  for (const auto& ix : s.indexes) {
    bool primary = false;
    IndexNameFromSqlite(s.table, ix.name, &primary);
    if (primary) return true;
  }
  return false;
}

// A table-level key answers both to its CONSTRAINT name and to 'PrimaryKey', Jet's default name.
bool IsKeyName(const SchemaInfo& s, std::string_view jetName) {
  return !s.keyColumns.empty() && (EqualsNoCase(jetName, s.keyName) || EqualsNoCase(jetName, "PrimaryKey"));
}

// The automatic index of a primary key is matched by the key's names. Any other index is matched
// by the Jet name decoded from its SQLite name, so 'T.IX' answers to IX.
const SchemaInfo::Index* FindIndex(const SchemaInfo& s, std::string_view jetName) {
  for (const auto& ix : s.indexes) {
    if (ix.origin == "pk" && IsKeyName(s, jetName)) return &ix;
    if (EqualsNoCase(IndexNameFromSqlite(s.table, ix.name), jetName)) return &ix;
  }
  return nullptr;
}

// Splits the column list of a CREATE TABLE text at its top-level commas.
bool SplitTableDefinition(const std::string& sql, std::string* head, std::vector<std::string>* parts,
                          std::string* tail) {
  size_t open = sql.find('(');
  if (open == std::string::npos) return false;
  int depth = 0;
  size_t start = open + 1;
  // The loop starts at the '(' so depth is 1 inside the list. Parentheses in a type or a default
  // do not split, and neither do quoted or bracketed texts. For "CREATE TABLE [T] ([a] TEXT(50),
  // [b] LONG)", head is "CREATE TABLE [T] ", the parts are "[a] TEXT(50)" and " [b] LONG", and
  // tail is empty. Unbalanced text returns false.
  for (size_t i = open; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '\'' || c == '"' || c == '`') {
      size_t j = sql.find(c, i + 1);
      while (j != std::string::npos && j + 1 < sql.size() && sql[j + 1] == c) j = sql.find(c, j + 2);
      if (j == std::string::npos) return false;
      i = j;
    } else if (c == '[') {
      size_t j = sql.find(']', i + 1);
      if (j == std::string::npos) return false;
      i = j;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        parts->push_back(sql.substr(start, i - start));
        *head = sql.substr(0, open);
        *tail = sql.substr(i + 1);
        return true;
      }
    } else if (c == ',' && depth == 1) {
      parts->push_back(sql.substr(start, i - start));
      start = i + 1;
    }
  }
  return false;
}

// Returns the first word of a definition part without its brackets or quotes: the column's name,
// or a keyword such as PRIMARY for a table constraint.
std::string FirstName(std::string_view element) {
  size_t i = 0;
  while (i < element.size() && std::isspace(static_cast<unsigned char>(element[i]))) ++i;
  if (i >= element.size()) return {};
  char c = element[i];
  char close = c == '[' ? ']' : (c == '"' || c == '`') ? c : 0;
  if (close) {
    size_t j = element.find(close, i + 1);
    return std::string(element.substr(i + 1, j == std::string_view::npos ? std::string_view::npos : j - i - 1));
  }
  size_t j = i;
  while (j < element.size() && !std::isspace(static_cast<unsigned char>(element[j])) && element[j] != '(') ++j;
  return std::string(element.substr(i, j - i));
}

// The words of a piece of SQLite SQL, with their places; quoted names and
// literals count as one word each (kept with their quotes).
struct Word {
  size_t begin;
  size_t end;
  std::string upper;
};

// A run of letters, digits, '_' and bytes at or above 0x80 makes one word, a quoted text up to its
// closing quote makes another, and any other character is a word of its own. An unclosed quote
// runs to the end.
std::vector<Word> Words(std::string_view s) {
  std::vector<Word> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    size_t j = i + 1;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      char close = c == '[' ? ']' : c;
      while (j < s.size() && s[j] != close) ++j;
      j = std::min(s.size(), j + 1);
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' ||
                              static_cast<unsigned char>(s[j]) >= 0x80))
        ++j;
    }
    out.push_back({i, j, ToUpper(s.substr(i, j - i))});
    i = j;
  }
  return out;
}

std::string Unquoted(std::string_view w) {
  if (w.size() >= 2 && (w[0] == '[' || w[0] == '"' || w[0] == '`')) return std::string(w.substr(1, w.size() - 2));
  return std::string(w);
}

// The primary key of a CREATE TABLE text: its CONSTRAINT name ("" when it
// has none) and whether there is one.
bool PrimaryKeyOf(const std::string& createSql, std::string* constraintName) {
  std::vector<Word> w = Words(createSql);
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i].upper == "PRIMARY" && w[i + 1].upper == "KEY") {
      constraintName->clear();
      // A quoted PRIMARY KEY is a single word with its quotes, so it never matches. The name is
      // the word two places before, when that word is CONSTRAINT.
      if (i >= 2 && w[i - 2].upper == "CONSTRAINT") *constraintName = Unquoted(createSql.substr(w[i - 1].begin, w[i - 1].end - w[i - 1].begin));
      return true;
    }
  }
  return false;
}

// Rebuilds a table (SQLite's generalised ALTER TABLE procedure: create the new
// form, copy the rows, drop, rename, recreate indexes and triggers) after
// `edit` changed its column and constraint definitions. `after` runs last.
template <class Edit>
void RebuildTable(sqlite3* db, const std::string& schema, const SchemaInfo& info, Edit edit,
                  const std::vector<std::string>& after = {}) {
  std::string createSql;
  std::vector<std::string> extras;
  Query(db, "SELECT sql FROM " + Quote(schema) + ".sqlite_master WHERE type = 'table' AND name = " +
                SqlString(info.table),
        [&](const std::vector<std::string>& r) { createSql = r[0]; });
  // Automatic indexes have no SQL and come back with the new table's own constraints. Only indexes
  // and triggers created by a statement are saved to be recreated.
  Query(db, "SELECT sql FROM " + Quote(schema) + ".sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = " +
                SqlString(info.table) + " AND sql IS NOT NULL",
        [&](const std::vector<std::string>& r) { extras.push_back(r[0]); });
  // The next number of an AUTOINCREMENT counter survives the rebuild.
  std::string sequence;
  bool hasSequence = false;
  // sqlite_sequence exists only once some AUTOINCREMENT table has been created in that schema, so
  // its presence is checked first.
  Query(db, "SELECT COUNT(*) FROM " + Quote(schema) + ".sqlite_master WHERE name = 'sqlite_sequence'",
        [&](const std::vector<std::string>& r) { hasSequence = r[0] != "0"; });
  if (hasSequence)
    Query(db, "SELECT seq FROM " + Quote(schema) + ".sqlite_sequence WHERE name = " + SqlString(info.table),
          [&](const std::vector<std::string>& r) { sequence = r[0]; });
  std::string head, tail;
  std::vector<std::string> parts;
  if (!SplitTableDefinition(createSql, &head, &parts, &tail))
    JetError(kSyntaxAlterTable, "Erro de sintaxe na instrução ALTER TABLE.");
  edit(parts);
  // The copy is built under a temporary name and then renamed. Columns are copied by the names
  // read earlier, so edit must keep every column's name.
  const std::string temp = "jet_rebuild_" + info.table;
  std::string newSql = "CREATE TABLE " + Quote(schema) + "." + Quote(temp) + " (";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) newSql += ",";
    newSql += parts[i];
  }
  newSql += ")" + tail;
  std::string cols;
  for (size_t i = 0; i < info.columns.size(); ++i) {
    if (i) cols += ", ";
    cols += Quote(info.columns[i]);
  }
  Exec(db, newSql);
  Exec(db, "INSERT INTO " + Quote(schema) + "." + Quote(temp) + " (" + cols + ") SELECT " + cols + " FROM " +
               Quote(schema) + "." + Quote(info.table));
  Exec(db, "DROP TABLE " + Quote(schema) + "." + Quote(info.table));
  Exec(db, "ALTER TABLE " + Quote(schema) + "." + Quote(temp) + " RENAME TO " + Quote(info.table));
  // MAX keeps the saved number whenever the renamed table's row holds a smaller one, so a rebuilt
  // counter never reuses a number.
  if (!sequence.empty())
    Exec(db, "UPDATE " + Quote(schema) + ".sqlite_sequence SET seq = MAX(seq, " + sequence +
                 ") WHERE name = " + SqlString(info.table));
  for (const std::string& e : extras) {
    // Indexes and triggers were written for the main schema's spelling; for
    // an attached file, name the schema on the object created.
    if (schema == "main") {
      Exec(db, e);
    } else {
      std::string s = e;
      // The schema is inserted after the first INDEX or TRIGGER keyword: 'CREATE UNIQUE INDEX
      // [T.IX] ON ...' becomes 'CREATE UNIQUE INDEX [s].[T.IX] ON ...'.
      for (const char* kw : {"INDEX ", "TRIGGER "}) {
        size_t p = ToUpper(s).find(kw);
        if (p != std::string::npos) {
          s.insert(p + std::strlen(kw), Quote(schema) + ".");
          break;
        }
      }
      Exec(db, s);
    }
  }
  for (const std::string& s : after) Exec(db, s);
}

// Replaces the part whose first word is the column with the new definition. A key column keeps the
// named NOT NULL, which the new definition would otherwise lose.
void RebuildWithColumn(sqlite3* db, const std::string& schema, const SchemaInfo& info, const std::string& column,
                       const std::string& definition) {
  bool key = false;
  for (const std::string& k : info.keyColumns)
    if (EqualsNoCase(k, column)) key = true;
  std::string def = " " + definition;
  if (key && def.find(" NOT NULL") == std::string::npos) def += kKeyNotNull;
  RebuildTable(db, schema, info, [&](std::vector<std::string>& parts) {
    for (std::string& p : parts)
      if (EqualsNoCase(FirstName(p), column)) p = def;
  });
}

// Removes the table's primary key (Jet's DROP INDEX of the primary index). A
// COUNTER that was the key stays a COUNTER, numbered by its trigger.
void RebuildWithoutPrimaryKey(sqlite3* db, const std::string& schema, const SchemaInfo& info) {
  // Each part loses every jet_key NOT NULL. A part that starts with PRIMARY KEY or with CONSTRAINT
  // n PRIMARY KEY is a table constraint and is dropped entirely; in a column definition only the
  // key words are cut out. '[ID] INTEGER PRIMARY KEY AUTOINCREMENT' becomes '[ID] COUNTER' and
  // gets a counter trigger, created after the rebuild.
  std::vector<std::string> after;
  RebuildTable(
      db, schema, info,
      [&](std::vector<std::string>& parts) {
        std::vector<std::string> kept;
        for (std::string& p : parts) {
          for (size_t at; (at = p.find(kKeyNotNull)) != std::string::npos;) p.erase(at, std::strlen(kKeyNotNull));
          std::vector<Word> w = Words(p);
          size_t k = 0;
          while (k + 1 < w.size() && !(w[k].upper == "PRIMARY" && w[k + 1].upper == "KEY")) ++k;
          if (k + 1 >= w.size()) {
            kept.push_back(p);
            continue;
          }
          size_t from = k;
          if (from >= 2 && w[from - 2].upper == "CONSTRAINT") from -= 2;
          if (from == 0) continue;  // a table constraint: PRIMARY KEY (a, b)
          // A column constraint: cut "[CONSTRAINT n] PRIMARY KEY [ASC|DESC] [AUTOINCREMENT]".
          size_t to = k + 2;
          if (to < w.size() && (w[to].upper == "ASC" || w[to].upper == "DESC")) ++to;
          bool counter = false;
          if (to < w.size() && w[to].upper == "AUTOINCREMENT") {
            counter = true;
            ++to;
          }
          size_t cutEnd = to < w.size() ? w[to].begin : p.size();
          std::string column = Unquoted(std::string_view(p).substr(w[0].begin, w[0].end - w[0].begin));
          std::string q = p.substr(0, w[from].begin) + p.substr(cutEnd);
          // INTEGER can only be w[1] when the cut starts after it, so its offsets in p still hold
          // in q.
          if (counter && w.size() > 1 && w[1].upper == "INTEGER") {
            q = q.substr(0, w[1].begin) + "COUNTER" + q.substr(w[1].end);
            std::string prefix = schema == "main" ? "" : Quote(schema) + ".";
            after.push_back("CREATE TRIGGER " + prefix + Quote(CounterTriggerName(info.table, column)) +
                            " AFTER INSERT ON " + Quote(info.table) + " FOR EACH ROW WHEN NEW." + Quote(column) +
                            " IS NULL BEGIN UPDATE " + Quote(info.table) + " SET " + Quote(column) +
                            " = (SELECT IFNULL(MAX(" + Quote(column) + "), 0) + 1 FROM " + Quote(info.table) +
                            ") WHERE rowid = NEW.rowid; END");
          }
          kept.push_back(q);
        }
        parts.swap(kept);
      },
      after);
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions

std::string SqliteIndexName(std::string_view table, std::string_view index, bool primary) {
  std::string r(table);
  r += '.';
  r += index;
  if (primary) r += ".primary";
  return r;
}

// The table prefix is matched without regard to case. The Jet name ends at the next '.', and a
// following '.primary' sets *primary. A name without the prefix, such as an automatic index's, is
// returned whole.
std::string IndexNameFromSqlite(std::string_view table, std::string_view sqliteName, bool* primary) {
  if (primary) *primary = false;
  if (sqliteName.size() > table.size() + 1 && StartsWithNoCase(sqliteName, table) &&
      sqliteName[table.size()] == '.') {
    std::string_view rest = sqliteName.substr(table.size() + 1);
    size_t dot = rest.find('.');
    if (dot != std::string_view::npos) {
      if (primary && EqualsNoCase(rest.substr(dot + 1), "primary")) *primary = true;
      rest = rest.substr(0, dot);
    }
    return std::string(rest);
  }
  return std::string(sqliteName);
}

std::string PrimaryIndexName(std::string_view createTableSql) {
  std::string name;
  if (PrimaryKeyOf(std::string(createTableSql), &name) && !name.empty()) return name;
  return "PrimaryKey";
}

// Hashes the path with ASCII letters folded to upper case, so one file written in different case
// gets one alias. The result is 'jetx_' plus 16 hexadecimal digits, used as the schema name of the
// attachment.
std::string AttachmentAlias(std::string_view path) {
  uint64_t h = 1469598103934665603ULL;
  for (char c : path) {
    h ^= static_cast<unsigned char>(Upper(c));
    h *= 1099511628211ULL;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "jetx_%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string NullKeyTriggerName(std::string_view table, std::string_view index) {
  std::string r = "jet_nullkey_";
  r += table;
  r += '.';
  r += index;
  return r;
}

std::string CounterTriggerName(std::string_view table, std::string_view column) {
  std::string r = "jet_counter_";
  r += table;
  r += '_';
  r += column;
  return r;
}

bool ParseDateLiteral(std::string_view text, double* serial) {
  // Tokens: numbers and separators; Jet reads #m/d/y# and #y-m-d#, with an
  // optional time h:m[:s] [AM|PM].
  int nums[6] = {0};
  int count = 0;
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && text[i] == ' ') ++i;
  };
  // Reads at most six digits, so a longer run leaves digits behind that make the literal fail.
  auto readInt = [&](int* v) {
    size_t s = i;
    long x = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])) && i - s < 6) x = x * 10 + (text[i++] - '0');
    if (i == s) return false;
    *v = static_cast<int>(x);
    return true;
  };
  skipBlanks();
  bool hasDate = false;
  int y = 1899, m = 12, d = 30;
  // Date part: three numbers separated by "/" or "-".
  size_t save = i;
  int a = 0, b = 0, c = 0;
  if (readInt(&a) && i < n && (text[i] == '/' || text[i] == '-')) {
    char sep = text[i++];
    // i is already past the separator, so i - save - 1 is the digit count of the first number:
    // four digits mean y-m-d, anything else m/d/y.
    bool isoFirst = (i - save - 1) == 4;
    if (!readInt(&b)) return false;
    if (i < n && text[i] == sep) {
      ++i;
      if (!readInt(&c)) return false;
    } else {
      return false;
    }
    if (isoFirst) {
      y = a; m = b; d = c;
    } else {
      m = a; d = b; y = c;
      // Two-digit years below 30 fall in the 2000s and the rest in the 1900s: 12/25/23 is
      // 2023-12-25, and 1/1/45 is 1945-01-01.
      if (y < 30) y += 2000;
      else if (y < 100) y += 1900;
    }
    hasDate = true;
  } else {
    i = save;
  }
  (void)nums;
  (void)count;
  skipBlanks();
  int hh = 0, mm = 0, ss = 0;
  bool hasTime = false;
  if (i < n) {
    if (!readInt(&hh)) return false;
    if (i >= n || text[i] != ':') return false;
    ++i;
    if (!readInt(&mm)) return false;
    if (i < n && text[i] == ':') {
      ++i;
      if (!readInt(&ss)) return false;
    }
    skipBlanks();
    if (i + 1 < n + 1 && i < n) {
      std::string_view ap = text.substr(i);
      // 12 AM is hour 0, 12 PM stays 12, and 1 PM becomes 13; an hour over 12 with AM or PM fails.
      // Only a whole remaining 'AM', 'A', 'PM' or 'P' counts.
      if (EqualsNoCase(ap, "AM") || EqualsNoCase(ap, "A")) {
        if (hh > 12) return false;
        if (hh == 12) hh = 0;
        i = n;
      } else if (EqualsNoCase(ap, "PM") || EqualsNoCase(ap, "P")) {
        if (hh > 12) return false;
        if (hh != 12) hh += 12;
        i = n;
      }
    }
    skipBlanks();
    if (i != n) return false;
    if (hh > 23 || mm > 59 || ss > 59) return false;
    hasTime = true;
  }
  if (!hasDate && !hasTime) return false;
  if (hasDate) {
    // Years run from 100 to 9999. m is checked before d, so DaysInMonth always gets a valid month.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  }
  double days = hasDate ? static_cast<double>(DaysFromCivil(y, m, d)) : 0.0;
  double frac = (hh * 3600 + mm * 60 + ss) / 86400.0;
  *serial = days >= 0 ? days + frac : days - frac;
  return true;
}

// Throws a vb::Error carrying Jet's number for any statement it cannot read.
Translation TranslateSql(std::string_view accessSql) {
  Translator t(accessSql);
  return t.Run();
}

// Checks Jet's rules against the current schema before changing anything. It then runs before, the
// index triggers to drop, the statement or a table rebuild, and after, all inside one savepoint so
// that a failure leaves the schema as it was. Returns the rows created by SELECT INTO, otherwise
// 0.
long ExecuteDdl(sqlite3* db, const Translation& tr) {
  const DdlRequest& r = tr.ddl;
  const std::string& schema = r.schema;
  if (r.kind == DdlKind::kNone) return 0;
  SchemaInfo info = ReadSchema(db, schema, r.table);
  std::string sql = tr.sql;
  bool dropKey = false;
  std::vector<std::string> dropTriggers;
  auto noTable = [&] { JetError(kNoSuchTable, "A tabela '" + r.table + "' não existe."); };
  switch (r.kind) {
    case DdlKind::kCreateTable:
    case DdlKind::kSelectInto:
      if (!info.table.empty()) JetError(kTableExists, "A tabela '" + r.table + "' já existe.");
      break;
    case DdlKind::kDropTable:
      if (info.table.empty()) noTable();
      break;
    case DdlKind::kAddColumn:
      if (info.table.empty()) noTable();
      if (HasColumn(info, r.column))
        JetError(kFieldExists, "O campo '" + r.column + "' já existe na tabela '" + r.table + "'.");
      break;
    case DdlKind::kDropColumn:
    case DdlKind::kAlterColumn:
      if (info.table.empty()) noTable();
      if (!HasColumn(info, r.column)) JetError(kItemNotFound, "Item não encontrado nesta coleção.");
      // A column that belongs to the primary key or to any index cannot be dropped.
      if (r.kind == DdlKind::kDropColumn) {
        for (const auto& c : info.keyColumns)
          if (EqualsNoCase(c, r.column))
            JetError(kCannotDeleteIndexedField,
                     "Não é possível excluir um campo que faz parte de um índice ou é necessário para "
                     "relacionamentos.");
        for (const auto& ix : info.indexes)
          for (const auto& c : ix.columns)
            if (EqualsNoCase(c, r.column))
              JetError(kCannotDeleteIndexedField,
                       "Não é possível excluir um campo que faz parte de um índice ou é necessário para "
                       "relacionamentos.");
      }
      break;
    case DdlKind::kCreateIndex:
    case DdlKind::kAddConstraint:
      if (info.table.empty()) noTable();
      // An index name already in use, including the key's own names, is refused.
      if (FindIndex(info, r.index) || IsKeyName(info, r.index))
        JetError(kIndexExists, "A tabela '" + r.table + "' já tem um índice chamado '" + r.index + "'.");
      for (const auto& c : r.indexColumns)
        if (!HasColumn(info, c)) JetError(kItemNotFound, "Item não encontrado nesta coleção.");
      if (r.primary && HasPrimary(info))
        JetError(kPrimaryKeyExists, "Chave primária já existe.");
      // Rows that already hold a Null in the key are refused here, since the null triggers check
      // only later inserts and updates.
      if ((r.primary || r.disallowNull) && !r.indexColumns.empty()) {
        std::string cond;
        for (size_t i = 0; i < r.indexColumns.size(); ++i)
          cond += (i ? " OR " : "") + Quote(r.indexColumns[i]) + " IS NULL";
        bool hasNull = false;
        Query(db, "SELECT 1 FROM " + Quote(schema) + "." + Quote(info.table) + " WHERE " + cond + " LIMIT 1",
              [&](const std::vector<std::string>&) { hasNull = true; });
        if (hasNull) JetError(kNullInKey, "O índice ou a chave primária não pode conter um valor nulo.");
      }
      break;
    case DdlKind::kDropIndex:
    case DdlKind::kDropConstraint: {
      if (info.table.empty()) noTable();
      const SchemaInfo::Index* ix = FindIndex(info, r.index);
      // The key of the CREATE TABLE text cannot be dropped as an index, so the table is rebuilt
      // without it instead.
      if ((ix && ix->origin == "pk") || (!ix && IsKeyName(info, r.index))) {
        // The key of the table's own definition: a rebuild removes it.
        dropKey = true;
        sql.clear();
        break;
      }
      if (!ix) JetError(kNoSuchIndex, "Não existe índice '" + r.index + "' na tabela '" + r.table + "'.");
      if (ix->origin != "c")  // a UNIQUE constraint of the table's definition
        JetError(kTableOrConstraintNotFound, "Não foi possível encontrar tabela ou restrição.");
      sql = "DROP INDEX " + Quote(schema) + "." + Quote(ix->name);
      // The dropped index's null triggers are named from its Jet name and dropped before it.
      for (const char* suffix : {"_ins", "_upd"})
        dropTriggers.push_back("DROP TRIGGER IF EXISTS " + Quote(schema) + "." +
                               Quote(NullKeyTriggerName(info.table, IndexNameFromSqlite(info.table, ix->name)) + suffix));
      break;
    }
    case DdlKind::kNone:
      break;
  }

  Exec(db, "SAVEPOINT jet_ddl");
  try {
    for (const std::string& s : tr.before) Exec(db, s);
    for (const std::string& s : dropTriggers) Exec(db, s);
    if (r.kind == DdlKind::kAlterColumn) {
      RebuildWithColumn(db, schema, info, r.column, r.columnDefinition);
    } else if (dropKey) {
      RebuildWithoutPrimaryKey(db, schema, info);
    } else if (!sql.empty()) {
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        int ext = sqlite3_extended_errcode(db);
        // Creating a unique index over duplicate values fails with SQLite's constraint codes,
        // which become Jet's duplicate-key error.
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
          JetError(kDuplicateKey,
                   "As alterações solicitadas para a tabela não tiveram êxito porque criariam valores "
                   "duplicados no índice, chave primária ou relação.");
        }
        ThrowSqlite(db);
      }
    }
    for (const std::string& s : tr.after) Exec(db, s);
  } catch (...) {
    // Rolling back to the savepoint and then releasing it leaves no savepoint open before the
    // error propagates.
    sqlite3_exec(db, "ROLLBACK TO jet_ddl", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "RELEASE jet_ddl", nullptr, nullptr, nullptr);
    throw;
  }
  Exec(db, "RELEASE jet_ddl");
  long affected = 0;
  // The row count of the new table stands for the rows that SELECT INTO affected.
  if (r.kind == DdlKind::kSelectInto) {
    Query(db, "SELECT COUNT(*) FROM " + Quote(schema) + "." + Quote(r.table),
          [&](const std::vector<std::string>& row) { affected = std::atol(row[0].c_str()); });
  }
  return affected;
}

}  // namespace dao::jet
