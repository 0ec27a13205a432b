#include "sampledb.h"

#include <stdexcept>

#include "model.h"
#include "pending_file.h"
#include "sqlite_util.h"

namespace sampledb {

namespace {

constexpr std::string_view kSchema =
#include "schema_sql.inc"
    ;

// The statements of the schema that create the two document tables and their
// indexes: the whole of a PDO companion file. SQLite keeps each statement's
// text as written, so the schema is run once in memory and the texts taken back.
std::string DocumentTablesSql() {
  Database scratch(":memory:");
  scratch.Exec(kSchema);
  std::string out;
  for (const auto& sql : scratch.Column(
           "SELECT sql FROM sqlite_master WHERE tbl_name IN ('TABELA_NOTA1', 'TABELA_NOTA2') AND sql IS NOT NULL "
           "ORDER BY type = 'table' DESC, name"))
    out += sql + ";\n";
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
