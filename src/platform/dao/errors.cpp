/*
 * Turns failures into vb::Error exceptions that carry Jet's numbers and Portuguese descriptions,
 * recording each one in a process-wide Errors collection before throwing. Raise is the common
 * exit: it fills a text from Template through JetDescription, replaces the collection's contents
 * and throws. SQLite failures go through RaiseSqlite and RaiseSqliteMessage. These first let a Jet
 * function's own error pass through unchanged; otherwise JetNumberFor maps the result code,
 * message text and the caller's Activity to a number, and the template arguments are taken from
 * the message or the subject. ClassifyStatement derives the Activity for SQL text by reading its
 * first words.
 */
#include "platform/dao/errors.h"

#include <cctype>
#include <string>

#include "platform/dao/jet_functions.h"
#include "vb/error.h"

namespace dao {
namespace {

// A function-local static gives one collection per process, built on first use. Raise,
// RaiseSqliteMessage and EngineErrors all share it.
Errors& LastErrors() {
  static Errors errors;
  return errors;
}

// A lone "|" is replaced by the first argument, and "|1", "|2" and so on by numbered arguments. A
// number without a case gets the 3000 text. Its "|" is filled from an argument if one is given,
// but JetDescription inserts the number itself only for 3000, so another unknown number with no
// arguments yields empty parentheses.
const char* Template(long number) {
  switch (number) {
    case 3000: return "Erro reservado (|); não há mensagem para este erro.";
    case 3001: return "Argumento inválido.";
    case 3010: return "A tabela '|' já existe.";
    case 3011: return "O mecanismo de banco de dados não pôde encontrar o objeto '|'. Certifique-se de que o objeto existe e de que você digitou o nome e o caminho corretamente.";
    case 3012: return "O objeto '|' já existe.";
    case 3019: return "Operação inválida sem um índice atual.";
    case 3020: return "Update ou CancelUpdate sem AddNew ou Edit.";
    case 3021: return "Nenhum registro atual.";
    case 3022:
      return "As alterações solicitadas para a tabela não tiveram êxito porque criariam valores duplicados no "
             "índice, chave primária ou relação. Altere os dados no campo ou nos campos que contêm os dados "
             "duplicados, remova o índice ou redefina o índice para permitir entradas duplicadas e tente novamente.";
    case 3024: return "Não foi possível encontrar o arquivo '|'.";
    case 3027: return "Não é possível atualizar. O banco de dados ou objeto é somente leitura.";
    case 3031: return "Senha inválida.";
    case 3043: return "Erro de disco ou de rede.";
    case 3049:
      return "Não é possível abrir o banco de dados '|'. Talvez ele não seja um banco de dados que o aplicativo "
             "reconheça ou o arquivo pode estar corrompido.";
    case 3051:
      return "O mecanismo de banco de dados não pode abrir o arquivo '|'. Ele já está aberto exclusivamente por "
             "outro usuário ou você precisa de permissão para exibir seus dados.";
    case 3061: return "Parâmetros insuficientes. Eram esperados 1. (|)";
    case 3065: return "Não é possível executar uma consulta seleção.";
    case 3075: return "Erro de sintaxe na instrução SQL (|).";
    case 3078:
      return "O mecanismo de banco de dados não pôde encontrar a tabela ou consulta de entrada '|'. Certifique-se "
             "de que ela existe e de que seu nome está digitado corretamente.";
    case 3151: return "Falha de conexão ODBC com '|'. As tabelas vinculadas por ODBC ainda não estão disponíveis.";
    case 3163:
      return "O campo é pequeno demais para aceitar a quantidade de dados que você tentou adicionar. Tente "
             "inserir ou colar menos dados.";
    case 3164: return "O campo '|' não pode ser atualizado.";
    case 3167: return "O registro foi excluído.";
    case 3187: return "Não foi possível ler; bloqueado no momento pelo usuário '|2' na máquina '|1'.";
    case 3191: return "Não é possível definir o campo '|' mais de uma vez.";
    case 3204: return "O banco de dados '|' já existe.";
    case 3211:
      return "O mecanismo de banco de dados não pôde bloquear a tabela '|' porque ela já está em uso por outra "
             "pessoa ou processo.";
    case 3218: return "Não foi possível atualizar; bloqueado no momento.";
    case 3219: return "Operação inválida.";
    case 3251: return "A operação não é suportada para esse tipo de objeto.";
    case 3260: return "Não foi possível atualizar; bloqueado no momento pelo usuário '|2' na máquina '|1'.";
    case 3262: return "Não foi possível bloquear a tabela '|1'; em uso no momento pelo usuário '|2' na máquina '|3'.";
    case 3264: return "Nenhum campo definido - não é possível acrescentar TableDef ou Index.";
    case 3265: return "Item não encontrado nesta coleção.";
    case 3283: return "A chave primária já existe.";
    case 3284: return "O índice já existe.";
    case 3314:
      return "O campo '|' não pode conter um valor nulo porque a propriedade Required para este campo está "
             "definida como True. Insira um valor neste campo.";
    case 3343: return "Formato de banco de dados '|' não reconhecido.";
    case 3349: return "Estouro numérico em campo.";
    case 3356:
      return "Você tentou abrir um banco de dados que já está aberto exclusivamente pelo usuário '|2' na "
             "máquina '|1'. Tente novamente quando o banco de dados estiver disponível.";
    case 3367: return "Não é possível acrescentar. Já existe um objeto com esse nome na coleção.";
    case 3371: return "Não foi possível encontrar tabela ou restrição.";
    case 3372: return "Não existe índice '|1' na tabela '|2'.";
    case 3375: return "A tabela '|1' já tem um índice chamado '|2'.";
    case 3376: return "A tabela '|' não existe.";
    case 3380: return "O campo '|1' já existe na tabela '|2'.";
    case 3381: return "Não existe campo '|1' na tabela '|2'.";
    case 3420: return "Objeto inválido ou não mais definido.";
    case 3421: return "Erro de conversão de tipo de dados.";
    case 3621: return "Não é possível alterar a senha de um banco de dados compartilhado aberto.";
    case 3800: return "'|' não é um índice nesta tabela.";
    default: return "Erro reservado (|); não há mensagem para este erro.";
  }
}

// This compares ASCII letters regardless of case. Casting to unsigned char keeps toupper defined
// for bytes above 127.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The name SQLite quotes in its message: "no such table: X", "table X already exists".
std::string Unquoted(std::string name) {
  while (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  // After the outer double quotes are stripped, each doubled quote collapses into one. For
  // example, "a""b" with its quotes becomes a""b, and then a"b.
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '"' && i + 1 < name.size() && name[i + 1] == '"') ++i;
    out += name[i];
  }
  return out;
}

// Two message shapes are handled. When ": " is present, the name is whatever follows its last
// occurrence, so "no such table: main.X" gives X. Otherwise a leading "table " or "index " is
// followed by the name, so "table X already exists" gives X. Any other message gives an empty
// name.
std::string NameInMessage(std::string_view msg) {
  if (auto colon = msg.rfind(": "); colon != std::string_view::npos) {
    std::string name = Unquoted(std::string(msg.substr(colon + 2)));
    // Only "no such" messages lose a "main." prefix. Other dotted names, such as index names like
    // TABELA_CLI.NOME, are kept whole.
    if (auto dot = name.find('.'); dot != std::string::npos && StartsWithNoCase(msg, "no such")) {
      // "main.X" -> "X"
      if (StartsWithNoCase(name, "main.")) name = name.substr(dot + 1);
    }
    return name;
  }
  for (std::string_view lead : {"table ", "index "}) {
    if (StartsWithNoCase(msg, lead)) {
      std::string_view rest = msg.substr(lead.size());
      auto space = rest.find(' ');
      std::string name(rest.substr(0, space));
      if (name.size() > 1 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      return name;
    }
  }
  return {};
}

// Skips blanks, comments and opening parentheses.
size_t SkipNoise(std::string_view s, size_t i) {
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c) || c == '(') {
      ++i;
    } else if (s.compare(i, 2, "--") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      auto end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else {
      break;
    }
  }
  return i;
}

// This advances i past the word, so repeated calls walk through the statement. It returns an empty
// word when i stops at a quote, bracket or other punctuation, and the word is uppercased for
// comparison.
std::string NextWord(std::string_view s, size_t& i) {
  i = SkipNoise(s, i);
  std::string word;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i++])));
  return word;
}

}  // namespace

const Error& Errors::Item(long index) const {
  // Raise never returns, so this check protects the vector access below.
  if (index < 0 || index >= Count()) Raise(kItemNotFound, {}, "Errors");
  return items_[static_cast<size_t>(index)];
}

Errors& EngineErrors() { return LastErrors(); }

// Each placeholder takes args[digit - 1], or args[0] for a lone "|". For example, 3372 with {"IX",
// "T"} gives "Não existe índice 'IX' na tabela 'T'.". A placeholder with no matching argument is
// dropped, except for 3000, where the number fills it: "Erro reservado (3000); ...".
std::string JetDescription(long number, const std::vector<std::string>& args) {
  std::string text = Template(number);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '|') {
      out += text[i];
      continue;
    }
    size_t which = 0;
    if (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      which = static_cast<size_t>(text[i + 1] - '1');
      ++i;
    }
    if (which < args.size()) out += args[which];
    else if (number == kReservedError || number == 3000) out += std::to_string(number);
  }
  return out;
}

void Raise(long number, const std::vector<std::string>& args, std::string_view object) {
  // Source becomes "DAO." plus the object name, for example "DAO.Errors" from Item.
  Error e{number, JetDescription(number, args), "DAO." + std::string(object)};
  // The collection is replaced rather than appended to, so it only ever holds the latest failure.
  LastErrors().Set({e});
  throw vb::Error(e.Number, e.Description, e.Source);
}

// Leading blanks, comments and parentheses are skipped, so "(SELECT ...)" counts as a Read. Any
// CREATE that is not [UNIQUE] INDEX counts as CreateTable, and an empty or unknown first word
// falls back to Read.
Activity ClassifyStatement(std::string_view sql) {
  size_t i = 0;
  std::string first = NextWord(sql, i);
  if (first == "SELECT" || first == "WITH" || first == "TRANSFORM" || first == "PRAGMA") return Activity::Read;
  if (first == "CREATE") {
    std::string second = NextWord(sql, i);
    if (second == "UNIQUE") second = NextWord(sql, i);
    if (second == "INDEX") return Activity::CreateIndex;
    return Activity::CreateTable;
  }
  if (first == "DROP") {
    std::string second = NextWord(sql, i);
    return second == "INDEX" ? Activity::DropIndex : Activity::DropTable;
  }
  if (first == "ALTER") {
    // ALTER TABLE name ADD|DROP|ALTER ...
    NextWord(sql, i);  // TABLE
    // The table name is skipped as one token. A bracketed or quoted name runs to its closing mark,
    // so "ALTER TABLE [Minha Tabela] DROP COLUMN X" still finds DROP. An unquoted name runs to the
    // next whitespace.
    i = SkipNoise(sql, i);
    if (i < sql.size() && (sql[i] == '[' || sql[i] == '"' || sql[i] == '`')) {
      char close = sql[i] == '[' ? ']' : sql[i];
      auto end = sql.find(close, i + 1);
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else {
      while (i < sql.size() && !std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    }
    std::string verb = NextWord(sql, i);
    if (verb == "ADD") return Activity::AlterAddColumn;
    if (verb == "DROP") return Activity::AlterDropColumn;
    return Activity::AlterOther;
  }
  if (first == "INSERT" || first == "UPDATE" || first == "DELETE" || first == "REPLACE") return Activity::Command;
  return Activity::Read;
}

long JetNumberFor(int rc, std::string_view msg, Activity activity) {
  // The low byte of an extended result code is its primary code, so SQLITE_CONSTRAINT_UNIQUE falls
  // under case SQLITE_CONSTRAINT.
  int primary = rc & 0xff;
  // This relies on the declaration order of Activity: every enumerator from CreateTable onward is
  // a change of structure.
  bool ddl = activity >= Activity::CreateTable;
  switch (primary) {
    // Busy maps by activity: Open and Read give 3187, Command gives 3218, SaveRecord gives 3260,
    // and every structural activity gives 3262.
    case SQLITE_BUSY:
      switch (activity) {
        case Activity::Open:
        case Activity::Read: return kCouldNotReadLocked;
        case Activity::Command: return kUpdateLocked;
        case Activity::SaveRecord: return kRecordLocked;
        default: return kTableLocked;
      }
    case SQLITE_LOCKED: return kTableInUse;
    case SQLITE_NOTADB: return kUnrecognizedFormat;
    case SQLITE_CORRUPT: return kCannotOpenDatabase;
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOLFS: return kDiskOrNetworkError;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return kReadOnly;
    case SQLITE_TOOBIG: return kFieldTooSmall;
    case SQLITE_MISMATCH: return kConversionError;
    case SQLITE_RANGE: return kInvalidArgument;
    case SQLITE_CONSTRAINT: {
      // The full extended code is compared. Matching on the message text covers callers that pass
      // only the primary code, for example "UNIQUE constraint failed" giving 3022 and "NOT NULL
      // constraint failed" giving 3314.
      int extended = rc;
      if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
          extended == SQLITE_CONSTRAINT_ROWID || Contains(msg, "UNIQUE"))
        return ddl ? kDuplicateKey : kDuplicateKey;
      if (extended == SQLITE_CONSTRAINT_NOTNULL || Contains(msg, "NOT NULL")) return kFieldRequired;
      return kReservedError;
    }
    default: break;
  }
  // SQLITE_ERROR: read the message, as the same code covers every compile-time failure.
  if (Contains(msg, "already exists")) {
    // A CREATE INDEX whose name is taken by an index gives 3375. If the message does not start
    // with "index", it gives 3010.
    if (activity == Activity::CreateIndex) return StartsWithNoCase(msg, "index") ? kTableHasIndex : kTableExists;
    return kTableExists;
  }
  if (StartsWithNoCase(msg, "duplicate column name")) {
    // During ADD COLUMN, a duplicate name means the table already has that field (3380). Elsewhere
    // it means a CREATE TABLE listing a column twice (3191).
    return activity == Activity::AlterAddColumn ? kFieldExists : kFieldDefinedTwice;
  }
  if (StartsWithNoCase(msg, "no such table")) {
    // DROP TABLE of a missing table gives 3376, structural changes to a missing table give 3371,
    // and queries and commands give 3078.
    switch (activity) {
      case Activity::DropTable: return kTableDoesNotExist;
      case Activity::AlterAddColumn:
      case Activity::AlterDropColumn:
      case Activity::AlterOther:
      case Activity::CreateIndex:
      case Activity::DropIndex: return kTableOrConstraintNotFound;
      default: return kInputTableNotFound;
    }
  }
  if (StartsWithNoCase(msg, "no such index")) return kNoSuchIndex;
  if (StartsWithNoCase(msg, "no such column")) {
    // In queries and commands, an unknown column name yields 3061.
    return activity == Activity::AlterDropColumn || activity == Activity::AlterOther ? kNoSuchField
                                                                                      : kTooFewParameters;
  }
  if (Contains(msg, "syntax error") || Contains(msg, "incomplete input") || Contains(msg, "unrecognized token"))
    return kSyntaxError;
  if (Contains(msg, "may not be dropped") || Contains(msg, "cannot be dropped")) return kTableInUse;
  return kReservedError;
}

void RaiseSqlite(sqlite3* db, int rc, Activity activity, std::string_view subject) {
  // With a connection, sqlite3_errmsg usually names the object involved. Without one, only the
  // generic text for the code is available, so NameInMessage tends to find nothing and the subject
  // is used instead.
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  RaiseSqliteMessage(rc, msg, activity, subject);
}

void RaiseSqliteMessage(int rc, const std::string& msg, Activity activity, std::string_view subject) {
  // A Jet function that failed inside the statement carries its own number.
  long fnNumber = 0;
  std::string fnText;
  // A message produced by a failing Jet function is raised with that function's own number and
  // text. This bypasses JetNumberFor and the templates, with Source fixed to DAO.Database.
  if (jet::ParseFunctionError(msg, &fnNumber, &fnText)) {
    Error e{fnNumber, fnText, "DAO.Database"};
    LastErrors().Set({e});
    throw vb::Error(e.Number, e.Description, e.Source);
  }
  long number = JetNumberFor(rc, msg, activity);
  std::string name = NameInMessage(msg);
  std::vector<std::string> args;
  // File errors take the subject, which is the path. Table errors prefer the name read from the
  // message and fall back to the subject. Field and index errors pair the name with the subject
  // table, but 3375's template puts the table first, so its order is swapped.
  switch (number) {
    case kFileNotFound:
    case kCannotOpenDatabase:
    case kUnrecognizedFormat:
      args = {std::string(subject)};
      break;
    case kTableExists:
    case kTableDoesNotExist:
    case kInputTableNotFound:
    case kFieldDefinedTwice:
      args = {name.empty() ? std::string(subject) : name};
      break;
    case kTableInUse:
      args = {std::string(subject)};
      break;
    case kFieldExists:
    case kNoSuchField:
      args = {name, std::string(subject)};
      break;
    case kNoSuchIndex:
    case kTableHasIndex:
      args = {name, std::string(subject)};
      if (number == kTableHasIndex) args = {std::string(subject), name};
      break;
    case kFieldRequired:
      args = {name};
      break;
    case kTableLocked:
      // The holder of a lock is unknown here, so the user is "Admin" and the machine "?". The 3262
      // template takes table, user and machine.
      args = {std::string(subject), "Admin", "?"};
      break;
    case kRecordLocked:
    case kCouldNotReadLocked:
      args = {"?", "Admin"};
      break;
    case kTooFewParameters:
    case kSyntaxError:
      args = {msg};
      break;
    case kReservedError:
      // The result code is prefixed to the message. For example, rc 1 with message "x" gives "Erro
      // reservado (1: x); ...".
      args = {std::to_string(rc) + ": " + msg};
      break;
    default:
      break;
  }
  // Every SQLite failure is reported with Source "DAO.Database".
  Raise(number, args, "Database");
}

}  // namespace dao
