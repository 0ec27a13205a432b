/*
 * Turns Access-dialect text into SQLite work on a connection. Translate keeps a process-wide
 * least-recently-used cache of jet translations, keyed by the exact text. ResolveSource and
 * ExecuteCommand both go through that cache and attach any external files the translation names.
 * ResolveSource first tests whether the text is a lone name, trying local tables and views, then
 * linked tables, then saved queries, before treating it as SQL. Translator errors are recorded in
 * the engine's error list and then rethrown.
 */
#include "platform/dao/statements.h"

#include <list>
#include <unordered_map>

#include "platform/dao/catalogue.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schema.h"
#include "vb/error.h"

namespace dao {
namespace {

// When a 257th distinct text is translated, the least recently used entry is evicted.
constexpr size_t kTranslationCache = 256;

struct TranslationCache {
  // The map value pairs the translation with its node in order. A cache hit can then move its key
  // to the front in constant time.
  std::list<std::string> order;  // front = most recent
  std::unordered_map<std::string, std::pair<std::shared_ptr<const jet::Translation>, std::list<std::string>::iterator>>
      map;
};

TranslationCache& Cache() {
  // A function-local static, created on first use and shared by every connection in the process.
  static TranslationCache cache;
  return cache;
}

// "TABELA_X" or "[Tabela X]": a lone name rather than a statement.
bool LoneName(std::string_view text, std::string* name) {
  // The bracketed form counts only when the first ']' is the last character, so "[a]" yields "a".
  // Text such as "[a] b" falls through to the bare-word test and fails on '['. size > 2 rejects
  // "[]".
  if (text.size() > 2 && text.front() == '[' && text.back() == ']' && text.find(']') == text.size() - 1) {
    *name = std::string(text.substr(1, text.size() - 2));
    return true;
  }
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // A bare name may contain ASCII letters, digits, underscores and any byte of 0x80 or above.
    // Any space or punctuation makes the text a statement.
    if (!(std::isalnum(u) || c == '_' || u >= 0x80)) return false;
  }
  // Empty text passes the loop without a check, so it is rejected here.
  if (text.empty()) return false;
  *name = std::string(text);
  return true;
}

std::string Trim(std::string_view s) {
  // Only space, tab, CR and LF are trimmed. Text made only of these gives an empty string.
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// Picks the Activity used to word a SQLite error. DDL kinds map directly, and anything else is
// classified from the translated SQL.
Activity ActivityOf(const jet::Translation& t) {
  switch (t.ddl.kind) {
    case jet::DdlKind::kCreateTable:
    case jet::DdlKind::kSelectInto: return Activity::CreateTable;
    case jet::DdlKind::kDropTable: return Activity::DropTable;
    case jet::DdlKind::kAddColumn: return Activity::AlterAddColumn;
    case jet::DdlKind::kDropColumn: return Activity::AlterDropColumn;
    case jet::DdlKind::kCreateIndex:
    case jet::DdlKind::kAddConstraint: return Activity::CreateIndex;
    case jet::DdlKind::kDropIndex:
    case jet::DdlKind::kDropConstraint: return Activity::DropIndex;
    case jet::DdlKind::kAlterColumn: return Activity::AlterOther;
    case jet::DdlKind::kNone: break;
  }
  return ClassifyStatement(t.sql);
}

}  // namespace

void RecordAndRethrow(const vb::Error& e) {
  // Falls back to "DAO.Database" as the source when the error has none.
  EngineErrors().Set({Error{e.Number(), e.Description(), e.Source().empty() ? "DAO.Database" : e.Source()}});
  throw e;
}

std::shared_ptr<const jet::Translation> Translate(std::string_view accessSql) {
  TranslationCache& cache = Cache();
  std::string key(accessSql);
  if (auto it = cache.map.find(key); it != cache.map.end()) {
    // splice moves the list node without invalidating the iterator stored in the map.
    cache.order.splice(cache.order.begin(), cache.order, it->second.second);
    return it->second.first;
  }
  std::shared_ptr<const jet::Translation> t;
  // On failure nothing is cached, so the same text is translated, and fails, again on every call.
  try {
    t = std::make_shared<const jet::Translation>(jet::TranslateSql(accessSql));
  } catch (const vb::Error& e) {
    RecordAndRethrow(e);
  }
  cache.order.push_front(key);
  cache.map.emplace(key, std::make_pair(t, cache.order.begin()));
  // With 256 entries, a new text makes 257. The key at the back, which is the least recently used,
  // is then removed from both the map and the list.
  if (cache.order.size() > kTranslationCache) {
    cache.map.erase(cache.order.back());
    cache.order.pop_back();
  }
  return t;
}

void AttachAll(Connection& c, const jet::Translation& t) {
  for (const jet::Attachment& a : t.attachments) c.Attach(a.path, a.password, a.alias);
}

RecordsetSource ResolveSource(Connection& c, std::string_view nameOrSql, int type, int options) {
  c.CheckOpen();
  RecordsetSource src;
  src.options = options;
  std::string text = Trim(nameOrSql);
  while (!text.empty() && text.back() == ';') text.pop_back();
  std::string name;
  if (LoneName(text, &name)) {
    bool isView = false;
    if (auto table = FindLocalTable(c, name, &isView)) {
      src.name = *table;
      // A view cannot be opened table-type. It defaults to a dynaset over SELECT *.
      if (isView) {
        if (type == dbOpenTable) Raise(kInvalidOperation, {}, "Database");
        src.type = type ? type : dbOpenDynaset;
        src.sql = "SELECT * FROM main." + Quote(*table);
        return src;
      }
      // A table defaults to table-type, which carries the table name and no SQL. Any other type is
      // given a SELECT * instead.
      src.type = type ? type : dbOpenTable;
      src.table = *table;
      if (src.type != dbOpenTable) src.sql = "SELECT * FROM main." + Quote(*table);
      return src;
    }
    // A linked table under this name is refused with 3151, whatever its connect string.
    if (auto link = FindLinkedTable(c, name)) Raise(kOdbcConnectionFailed, {link->name}, "Database");
    if (auto query = FindSavedQuery(c, name)) {
      if (!Trim(query->connect).empty()) Raise(kOdbcConnectionFailed, {query->name}, "QueryDef");
      if (type == dbOpenTable) Raise(kInvalidOperation, {}, "Database");
      // A saved query is resolved again from its own SQL, so a query whose SQL is just a table
      // name goes through the same steps. The result keeps the query's name instead of the SQL
      // text.
      RecordsetSource inner = ResolveSource(c, query->sql, type, options);
      inner.name = query->name;
      return inner;
    }
    Raise(kInputTableNotFound, {name}, "Database");
  }
  // Free SQL can never be opened table-type.
  if (type == dbOpenTable) Raise(kInvalidOperation, {}, "Database");
  std::shared_ptr<const jet::Translation> t = Translate(text);
  // Only a non-DDL SELECT can back a record set.
  if (t->isDdl || t->kind != jet::StatementKind::kSelect) Raise(kInvalidOperation, {}, "Database");
  AttachAll(c, *t);
  src.type = type ? type : dbOpenDynaset;
  // A SQL source is named by at most the first 256 characters of the trimmed text.
  src.name = text.substr(0, 256);
  src.sql = t->sql;
  return src;
}

long ExecuteCommand(Connection& c, std::string_view accessSql, int options) {
  c.CheckOpen();
  // The text is trimmed, but trailing semicolons are kept here, unlike in ResolveSource.
  std::shared_ptr<const jet::Translation> t = Translate(Trim(accessSql));
  if (!t->isDdl && t->kind == jet::StatementKind::kSelect) Raise(kCannotExecuteSelect, {}, "Database");
  AttachAll(c, *t);
  // DDL runs through jet::ExecuteDdl. SchemaChanged is called on success and on both failure
  // paths, so the connection learns of the change whichever way it ends.
  if (t->isDdl) {
    long rows = 0;
    try {
      rows = jet::ExecuteDdl(c.db(), *t);
    } catch (const jet::SqliteFailure& f) {
      c.SchemaChanged();
      // The extended SQLite code is used when it is nonzero; otherwise the primary result code is
      // used.
      RaiseSqliteMessage(f.extendedCode ? f.extendedCode : f.resultCode, f.what(), ActivityOf(*t), t->ddl.table);
    } catch (const vb::Error& e) {
      c.SchemaChanged();
      RecordAndRethrow(e);
    }
    c.SchemaChanged();
    return rows;
  }
  // Non-DDL statements run as Activity::Command, and Run's result is returned as the count of rows
  // affected.
  return c.Run(t->sql, Activity::Command);
}

}  // namespace dao
