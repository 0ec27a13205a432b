#include "sampledb.h"

#include <regex>
#include <stdexcept>

#include "model.h"
#include "pending_file.h"
#include "sqlite_util.h"

namespace sampledb {

namespace {

constexpr std::string_view kSchema =
#include "schema_sql.inc"
    ;

// The statements of the schema that create the two document tables: the whole
// of a PDO companion file.
std::string DocumentTablesSql() {
  static const std::regex create(R"(^\s*CREATE\s+TABLE\s+(TABELA_NOTA1|TABELA_NOTA2)\s*\()",
                                 std::regex::icase);
  std::string out;
  std::string schema(kSchema);
  // Statements end with ";" at the end of a line; comments never hold one.
  std::size_t start = 0;
  while (start < schema.size()) {
    std::size_t end = schema.find(";\n", start);
    if (end == std::string::npos) end = schema.size();
    std::string statement = schema.substr(start, end - start);
    // Drop the comment lines in front of the statement.
    std::string body;
    std::size_t pos = 0;
    while (pos < statement.size()) {
      std::size_t eol = statement.find('\n', pos);
      if (eol == std::string::npos) eol = statement.size();
      std::string line = statement.substr(pos, eol - pos);
      auto first = line.find_first_not_of(" \t\r");
      if (!body.empty() || (first != std::string::npos && line.compare(first, 2, "--") != 0)) body += line + "\n";
      pos = eol + 1;
    }
    if (std::regex_search(body, create)) out += body + ";\n";
    start = end + 2;
  }
  if (out.empty()) throw std::logic_error("the schema has no document tables");
  return out;
}

// Pragmas for building a file nobody else sees yet: no journal and no syncs
// (the file is flushed once, before it is renamed into place).
void StartBuilding(Database& db) {
  db.Exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF; BEGIN");
}

void FinishBuilding(Database& db) {
  db.Exec("COMMIT; PRAGMA journal_mode = DELETE; PRAGMA optimize");
  db.Close();
}

}  // namespace

std::string_view SchemaSql() { return kSchema; }

BuildResult Build(const Options& options) {
  if (options.out.empty()) throw std::invalid_argument("no output file given");
  if (options.items < 1 || options.items > kMaxItems)
    throw std::invalid_argument("the number of items must be between 1 and " + std::to_string(kMaxItems));
  if (!options.pdo.empty() && options.pdo == options.out)
    throw std::invalid_argument("the PDO file must differ from the database file");

  PendingFile mainFile(options.out);
  std::optional<PendingFile> pdoFile;
  if (!options.pdo.empty()) pdoFile.emplace(options.pdo);

  Database db(mainFile.path());
  StartBuilding(db);
  db.Exec(kSchema);
  Registers registers = WriteRegisters(db);
  std::vector<Document> documents = MakeDocuments(registers, options.items, options.seed);
  WriteMergedDocuments(db);
  if (!pdoFile) WriteDocuments(db, documents);
  FinishBuilding(db);

  if (pdoFile) {
    Database pdo(pdoFile->path());
    StartBuilding(pdo);
    pdo.Exec(DocumentTablesSql());
    WriteDocuments(pdo, documents);
    FinishBuilding(pdo);
  }

  // Both files are complete: only now replace what was there.
  mainFile.Commit();
  if (pdoFile) pdoFile->Commit();

  BuildResult result;
  result.documentsFile = pdoFile ? options.pdo : options.out;
  for (const auto& d : documents) {
    DocumentSummary s;
    s.link = d.link;
    s.numero = d.numero;
    s.kind = d.status == 1 ? "Orçamento" : d.status == 2 ? "Pedido" : "Pré-venda";
    s.items = static_cast<int>(d.items.size());
    s.liveItems = d.LiveItems();
    s.shows = d.shows;
    result.documents.push_back(std::move(s));
  }
  return result;
}

}  // namespace sampledb
