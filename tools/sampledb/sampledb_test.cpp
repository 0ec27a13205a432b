// Tests of the sample suite database: the file is plain SQLite, every table and
// column the receipt and the shared classes use is there with its Jet type, the
// receipt's own query texts run on it, the documents hold what README.md says,
// and the program replaces its output atomically.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brazil.h"
#include "sampledb.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// ---------------------------------------------------------------------------
// Helpers: a temporary folder, a read-only connection, running the program.

class TempDir {
 public:
  // Makes a fresh folder under the system temporary directory. mkdtemp overwrites the trailing
  // XXXXXX in place, so it needs a writable, NUL-terminated char buffer rather than the
  // std::string. The folder is created before the constructor returns, so two tests never share
  // one.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "sampledb-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
  }
  // Deletes the folder and everything left in it. The error_code overload is used so that a failed
  // removal is ignored instead of throwing out of a destructor, which would end the test binary.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Returns a plain std::string path, so tests can write dir / "QUELT.MDB" wherever the SQLite
  // helpers and the command line expect text.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A minimal read-and-write SQLite connection for the tests. It is independent of the generator's
// own Database class, so the file is checked through the bare C API.
class Db {
 public:
  // Opens with SQLITE_OPEN_READWRITE and without SQLITE_OPEN_CREATE. A path that does not exist
  // therefore throws instead of silently creating an empty database that later queries would find
  // empty.
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
  }
  ~Db() { sqlite3_close_v2(db_); }

  // Rows of a query, each column as text ("NULL" for Null).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    std::vector<std::vector<std::string>> rows;
    int rc;
    // Steps until the result is no longer SQLITE_ROW. Each column is read back through
    // sqlite3_column_text, so numbers come out in SQLite's text form, for example 5.0 for a REAL
    // five and 3 for an INTEGER.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        auto text = sqlite3_column_text(st, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
    // The message is copied before sqlite3_finalize so that the text reported for a failed step is
    // the one from that step. rc is then checked, because the loop also ends on an error, not only
    // on SQLITE_DONE.
    std::string err = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(err + " in: " + sql);
    return rows;
  }
  // Returns the first column of the first row. An empty result gives the marker "<no row>", which
  // no expected value equals, so a missing row fails the comparison instead of indexing out of
  // range.
  std::string One(const std::string& sql) const {
    auto rows = Rows(sql);
    if (rows.empty()) return "<no row>";
    return rows[0][0];
  }
  // Reads the first column as a double and does not loop. A query that yields no row returns NAN,
  // which compares unequal to every expected number, so a missing row is reported as a mismatch.
  double Number(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : NAN;
    sqlite3_finalize(st);
    return v;
  }
  // Runs one or more statements through sqlite3_exec. On failure the SQLite message, or "?" when
  // there is none, is freed and rethrown as std::runtime_error. The duplicate-key tests rely on
  // that exception type.
  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string message = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(message + " in: " + sql);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

// The generator's executable, found under the build tree named by QUELT_BINARY_DIR. The Program
// tests run it as a separate process so its exit status and printed output can be checked.
std::string ProgramPath() { return std::string(QUELT_BINARY_DIR) + "/tools/sampledb/quelt-sampledb"; }

// Wraps a string in single quotes for /bin/sh. Each embedded quote closes the quoting, adds an
// escaped quote and reopens it. For example, a'b becomes 'a'\''b'. Any path, including one holding
// spaces, reaches the program as one argument.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct RunResult {
  int status = -1;
  std::string output;  // standard output and error
};

// Builds a shell command line from the quoted program path and arguments, with stderr merged into
// stdout by 2>&1, then reads everything the program prints until it exits. If popen fails, the
// result keeps status -1 and empty output.
RunResult RunProgram(const std::vector<std::string>& args) {
  std::string cmd = Quote(ProgramPath());
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int st = pclose(p);
  // pclose returns a wait status, not an exit code. Only a normal exit is decoded with
  // WEXITSTATUS. A process killed by a signal reports -1, which never equals the 0, 1 or 2 the
  // tests expect.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, which fails
// the comparisons with "old contents" instead of throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Files in a folder other than the ones named.
std::vector<std::string> StrayFiles(const fs::path& dir, const std::set<std::string>& expected) {
  std::vector<std::string> stray;
  // Only the file names are compared, not the full paths. A temporary file left beside the target
  // under any other name shows up here.
  for (const auto& e : fs::directory_iterator(dir))
    if (!expected.count(e.path().filename().string())) stray.push_back(e.path().filename().string());
  return stray;
}

// An independent check of CPF / CNPJ check digits (modulo 11 as published by
// the Receita Federal), so that the generator is not checked against itself.
bool ValidCpf(const std::string& s) {
  // A CPF is exactly 11 decimal digits. Anything shorter, longer or holding punctuation is
  // rejected before any arithmetic.
  if (s.size() != 11 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  // Eleven equal digits, such as 11111111111, satisfy the check-digit arithmetic but are rejected,
  // as the test comment on repeated digits expects.
  if (s.find_first_not_of(s[0]) == std::string::npos) return false;
  for (int k = 9; k <= 10; ++k) {
    int sum = 0;
    for (int i = 0; i < k; ++i) sum += (s[i] - '0') * (k + 1 - i);
    // Weights run from k+1 down to 2. For 11144477735, the first pass sums 162; 1620 % 11 = 3 and
    // 3 % 10 = 3, matching digit 10. The second pass sums 204; 2040 % 11 = 5, matching digit 11.
    // The final % 10 turns a remainder of 10 into 0.
    int d = (sum * 10) % 11 % 10;
    if (d != s[k] - '0') return false;
  }
  return true;
}

bool ValidCnpj(const std::string& s) {
  if (s.size() != 14 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  // A single weight string serves both check digits. For k = 12 the loop reads from offset 1
  // (5,4,3,2,9,8,7,6,5,4,3,2); for k = 13 it reads from offset 0, adding the leading 6.
  const std::string weights = "6543298765432";
  for (int k = 12; k <= 13; ++k) {
    int sum = 0;
    for (int i = 0; i < k; ++i) sum += (s[i] - '0') * (weights[i + 13 - k] - '0');
    int r = sum % 11;
    // A remainder below 2 gives 0; otherwise the digit is 11 minus the remainder. For
    // 11222333000181, the first sum is 102, 102 % 11 = 3, so 8. The second sum is 120, 120 % 11 =
    // 10, so 1. Both match the last two digits.
    int d = r < 2 ? 0 : 11 - r;
    if (d != s[k] - '0') return false;
  }
  return true;
}

// One database for the tests that only read it.
class SampleDb : public ::testing::Test {
 protected:
  // The database is built once for every SampleDb test, not once per test. Those tests only read
  // it, and building includes the big document. The folder and result live in static pointers so
  // they outlast each test object.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    sampledb::Options options;
    options.out = *dir_ / "QUELT.MDB";
    result_ = new sampledb::BuildResult(sampledb::Build(options));
  }
  // The result is deleted before the folder, and deleting the TempDir removes the generated file.
  static void TearDownTestSuite() {
    delete result_;
    delete dir_;
  }
  // The same path that SetUpTestSuite passed as Options::out, rebuilt from the shared folder.
  static std::string Path() { return *dir_ / "QUELT.MDB"; }

  static TempDir* dir_;
  static sampledb::BuildResult* result_;
};
TempDir* SampleDb::dir_ = nullptr;
sampledb::BuildResult* SampleDb::result_ = nullptr;

// ---------------------------------------------------------------------------
// 1. The file format

TEST_F(SampleDb, IsAPlainSqliteFileWithoutCatalogueTables) {
  // A failed integrity check returns rows describing the damage instead of the single text "ok".
  Db db(Path());
  EXPECT_EQ(db.One("PRAGMA integrity_check"), "ok");
  // Only the suite's own tables (and the counters' triggers): no catalogue of
  // linked tables, saved queries or password.
  auto others = db.Rows("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'TABELA\\_%' ESCAPE '\\' "
                        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  // gtest evaluates the streamed message only when the expectation fails, and then others holds at
  // least one row, so others[0] is read only when it exists.
  EXPECT_TRUE(others.empty()) << others[0][0] << " " << others[0][1];

  // The sqlite3 shell opens it too.
  std::string cmd = "sqlite3 " + Quote(Path()) + " 'SELECT COUNT(*) FROM TABELA_NOTA1' 2>&1";
  // Runs the stock sqlite3 shell on the file as an outside process. Exit status 0 and the count
  // show that the file needs nothing of the generator to be read.
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[64] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  int st = pclose(p);
  ASSERT_EQ(WEXITSTATUS(st), 0) << std::string(buf, n);
  // 23 header rows, one per sample document from kQuote up to kTermsWithFreight. kMissingDocument
  // has no row.
  EXPECT_EQ(std::string(buf, n), "23\n");
}

// Every column the system reads or writes, with the Jet type it is declared
// with (the engine derives the DAO field type from it). A COUNTER that is the
// whole primary key is SQLite's row id: INTEGER and the only key column.
TEST_F(SampleDb, HasEveryColumnWithItsJetType) {
  // One expected column: its table, its name as the system spells it, and the declared Jet type
  // text, or COUNTER for an integer primary-key column that is the table's only key.
  struct Column {
    const char* table;
    const char* name;
    const char* type;
  };
  const Column columns[] = {
      // Document header and items.
      {"TABELA_NOTA1", "LINK", "LONG"}, {"TABELA_NOTA1", "Numero", "LONG"}, {"TABELA_NOTA1", "Dia", "DATETIME"},
      {"TABELA_NOTA1", "StatusPDO", "INTEGER"}, {"TABELA_NOTA1", "CLIENTE", "LONG"},
      {"TABELA_NOTA1", "Funcionario", "LONG"}, {"TABELA_NOTA1", "Formapgto", "LONG"},
      {"TABELA_NOTA1", "Valor", "CURRENCY"}, {"TABELA_NOTA1", "FRETE", "CURRENCY"},
      {"TABELA_NOTA1", "DADOSADICIONAIS", "MEMO"}, {"TABELA_NOTA1", "Flag", "YESNO"},
      {"TABELA_NOTA1", "TRANSPORTADORA", "LONG"},
      {"TABELA_NOTA2", "LINK", "LONG"}, {"TABELA_NOTA2", "ITEM", "INTEGER"}, {"TABELA_NOTA2", "SITUACAO", "YESNO"},
      {"TABELA_NOTA2", "QUANTIDADE", "DOUBLE"}, {"TABELA_NOTA2", "VALOR", "CURRENCY"},
      {"TABELA_NOTA2", "DESCONTO", "CURRENCY"}, {"TABELA_NOTA2", "RATEIO_RETENCAO", "CURRENCY"},
      {"TABELA_NOTA2", "CODIGO", "TEXT(20)"}, {"TABELA_NOTA2", "COR", "LONG"}, {"TABELA_NOTA2", "TAMANHO", "TEXT(10)"},
      {"TABELA_NOTA2", "NUMERO_SERIE", "TEXT(50)"}, {"TABELA_NOTA2", "FUNCIONARIO", "LONG"},
      {"TABELA_NOTA2", "CATEGORIA", "LONG"},
      {"TABELA_JUNTAR_NOTAS", "LINK", "LONG"}, {"TABELA_JUNTAR_NOTAS", "LINK_ORIGEM", "LONG"},
      // Registers.
      {"TABELA_PRO", "CODIGO", "TEXT(20)"}, {"TABELA_PRO", "DESCRICAO", "TEXT(120)"},
      {"TABELA_PRO", "UNIDADE", "TEXT(6)"}, {"TABELA_PRO", "LOCALIZACAO", "TEXT(30)"},
      {"TABELA_PRO", "ALIQUOTA_IPI_SAIDA", "DOUBLE"}, {"TABELA_PRO", "VALOR_IPI", "CURRENCY"},
      {"TABELA_PRO", "Procedencia", "BYTE"}, {"TABELA_PRO", "Margem_Valor_Agregado", "DOUBLE"},
      {"TABELA_PRO", "Margem_Valor_Agregado_FE", "DOUBLE"},
      {"TABELA_PRO", "Situacao_Tributaria_ICM_Saida_NE", "TEXT(3)"},
      {"TABELA_PRO", "Situacao_Tributaria_ICM_Saida_FE", "TEXT(3)"},
      {"TABELA_PRO", "Aliquota_ICM_Saida_NE", "DOUBLE"}, {"TABELA_PRO", "Base_ICM_Saida_NE", "DOUBLE"},
      {"TABELA_PRO", "Base_ICM_Saida_FE", "DOUBLE"},
      {"TABELA_CATEG", "CODIGO", "LONG"}, {"TABELA_CATEG", "NOME", "TEXT(50)"},
      {"TABELA_CATEG", "CatDesconto", "DOUBLE"},
      {"TABELA_COR", "CODIGO", "LONG"}, {"TABELA_COR", "NOME", "TEXT(30)"},
      {"TABELA_TRANS", "CODIGO", "LONG"}, {"TABELA_TRANS", "NOME", "TEXT(60)"},
      {"TABELA_CLI", "CODIGO", "LONG"}, {"TABELA_CLI", "Nome", "TEXT(100)"},
      {"TABELA_CLI", "Endereco_Logradouro", "TEXT(60)"}, {"TABELA_CLI", "Endereco_Numero", "TEXT(10)"},
      {"TABELA_CLI", "Endereco_Complemento", "TEXT(30)"}, {"TABELA_CLI", "Bairro", "TEXT(40)"},
      {"TABELA_CLI", "Cidade", "TEXT(40)"}, {"TABELA_CLI", "UF", "TEXT(2)"}, {"TABELA_CLI", "Telefone", "TEXT(20)"},
      {"TABELA_CLI", "CNPJ", "TEXT(14)"}, {"TABELA_CLI", "CIC", "TEXT(11)"}, {"TABELA_CLI", "IE", "TEXT(20)"},
      {"TABELA_CLI", "Regime_Tributario", "INTEGER"}, {"TABELA_CLI", "PessoaFisica", "YESNO"},
      {"TABELA_CLI", "CATEGORIA", "LONG"},
      {"TABELA_FUN", "CODIGO", "LONG"}, {"TABELA_FUN", "NOME", "TEXT(60)"},
      {"TABELA_PGTO", "CODIGO", "LONG"}, {"TABELA_PGTO", "Descricao", "TEXT(60)"}, {"TABELA_PGTO", "Juros", "DOUBLE"},
      // Taxes.
      {"TABELA_UF", "SIGLA", "TEXT(2)"}, {"TABELA_UF", "ICM", "DOUBLE"}, {"TABELA_UF", "ICMinterno", "DOUBLE"},
      {"TABELA_PROUF", "CODIGO", "TEXT(20)"}, {"TABELA_PROUF", "UF", "TEXT(2)"},
      {"TABELA_PROUF", "REGIME_TRIBUTARIO", "INTEGER"},
      {"TABELA_PROUF", "SITUACAO_TRIBUTARIA_ICM_SAIDA_FE", "TEXT(3)"},
      {"TABELA_PROUF", "MARGEM_VALOR_AGREGADO_FE", "DOUBLE"}, {"TABELA_PROUF", "BASE_ICM_SAIDA_FE", "DOUBLE"},
      // Settings.
      {"TABELA_CONFIG", "Situacao_Tributaria_ICM_Saida_NE", "TEXT(3)"},
      {"TABELA_CONFIG", "Aliquota_ICM_Saida_NE", "DOUBLE"}, {"TABELA_CONFIG", "Base_ICM_Saida_NE", "DOUBLE"},
      {"TABELA_CONFIG", "MargemLucro", "DOUBLE"}, {"TABELA_CONFIG", "UF", "TEXT(2)"},
      {"TABELA_CONFIG", "Tamanho_codigo", "INTEGER"}, {"TABELA_CONFIG", "Desconto", "DOUBLE"},
      {"TABELA_CONFIG", "UltimoCodPro", "LONG"}, {"TABELA_CONFIG", "TaxaJuros", "DOUBLE"},
      {"TABELA_CONFIG", "imposto", "DOUBLE"}, {"TABELA_CONFIG", "DigitosInicio", "INTEGER"},
      {"TABELA_CONFIG", "DigitosCodigo", "INTEGER"}, {"TABELA_CONFIG", "DigitosPreco", "INTEGER"},
      {"TABELA_CONFIG", "Percent1", "DOUBLE"}, {"TABELA_CONFIG", "Percent2", "DOUBLE"},
      {"TABELA_CONFIG", "Percent3", "DOUBLE"}, {"TABELA_CONFIG", "TabPreco1", "DOUBLE"},
      {"TABELA_CONFIG", "TabPreco2", "DOUBLE"}, {"TABELA_CONFIG", "TabPreco3", "DOUBLE"},
      {"TABELA_CONFIG", "ICM_Frete", "DOUBLE"}, {"TABELA_CONFIG", "Versao", "TEXT(20)"},
      {"TABELA_CONFIG", "MINHA_UN", "INTEGER"}, {"TABELA_CONFIG", "Dias_Folga", "LONG"},
      {"TABELA_CONFIG", "Senha", "TEXT(20)"}, {"TABELA_CONFIG", "DiasJuros", "INTEGER"},
      {"TABELA_CONFIG", "DescricaoAplicacao", "TEXT(50)"}, {"TABELA_CONFIG", "Aliquota_PIS", "DOUBLE"},
      {"TABELA_CONFIG", "Aliquota_Cofins", "DOUBLE"}, {"TABELA_CONFIG", "Multa", "DOUBLE"},
      {"TABELA_CONFIG", "Coletor_Arquivo", "TEXT(255)"}, {"TABELA_CONFIG", "Coletor_Codigo", "INTEGER"},
      {"TABELA_CONFIG", "Coletor_Quantidade", "INTEGER"}, {"TABELA_CONFIG", "BACKUP_QuandoFoiUltimo", "TEXT(30)"},
      {"TABELA_CONFIG", "BACKUP_Onde", "TEXT(255)"}, {"TABELA_CONFIG", "Men_nota1", "TEXT(255)"},
      {"TABELA_CONFIG", "Men_nota2", "TEXT(255)"}, {"TABELA_CONFIG", "Men_nota3", "TEXT(255)"},
      {"TABELA_CONFIG", "Legenda_Agrupamento", "TEXT(30)"},
      {"TABELA_HABILITA", "CODIGO", "LONG"}, {"TABELA_HABILITA", "FUNCIONARIO", "LONG"},
      {"TABELA_HABILITA", "HABILITADO", "YESNO"}, {"TABELA_HABILITA", "ORDEM", "INTEGER"},
      // Code tables: counter, code and date columns.
      {"TABELA_FLUXO", "CODIGO", "COUNTER"}, {"TABELA_FLUXO", "CODIGO_FLUXO", "LONG"},
      {"TABELA_FLUXO", "DATA_INCLUSAO", "DATETIME"},
      {"TABELA_MOV", "CONTADOR", "COUNTER"}, {"TABELA_MOV", "CODIGO_CONTADOR", "LONG"},
      {"TABELA_MOV", "DATA_INCLUSAO", "DATETIME"},
      {"TABELA_MOV_BANCARIA", "CODIGO", "COUNTER"}, {"TABELA_MOV_BANCARIA", "CODIGO_MOV_BANCARIA", "LONG"},
      {"TABELA_MOV_BANCARIA", "DATA_INCLUSAO", "DATETIME"},
      {"TABELA_CHEQUE", "CONTADOR", "COUNTER"}, {"TABELA_CHEQUE", "CODIGO", "LONG"},
      {"TABELA_CHEQUE", "DATA_INCLUSAO", "DATETIME"},
      {"TABELA_CREDITOS", "CODIGO", "COUNTER"}, {"TABELA_CREDITOS", "CODIGO_CONTADOR", "LONG"},
      {"TABELA_CREDITOS", "DATA_ATUALIZADO", "DATETIME"},
      {"TABELA_USO_SENHA", "CONTADOR", "COUNTER"}, {"TABELA_USO_SENHA", "CODIGO_CONTADOR", "LONG"},
      {"TABELA_USO_SENHA", "DATA_INCLUSAO", "DATETIME"},
      {"TABELA_USO_CUPONS", "CONTADOR", "COUNTER"}, {"TABELA_USO_CUPONS", "CODIGO_CONTADOR", "LONG"},
      {"TABELA_USO_CUPONS", "DATA_ATUALIZADO", "DATETIME"},
      {"TABELA_OPER", "CODIGO", "COUNTER"}, {"TABELA_NF", "ULTIMA_NF", "LONG"},
  };
  Db db(Path());
  // table -> upper-case column -> declared type ("COUNTER" for the row id)
  std::map<std::string, std::map<std::string, std::string>> declared;
  for (const auto& c : columns) {
    if (!declared.count(c.table)) {
      auto& cols = declared[c.table];
      auto info = db.Rows(std::string("PRAGMA table_info(") + c.table + ")");
      int keys = 0;
      // Counts the key columns first. An INTEGER column in a composite key is not the row id, so
      // it must keep its own type.
      for (const auto& row : info) keys += row[5] != "0";
      for (const auto& row : info) {
        std::string name = row[1];
        for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Names are upper-cased because the schema and the list may spell them with different
        // case. A column declared INTEGER that is the one and only key column is recorded as
        // COUNTER. Any other column keeps its declared text, such as LONG or TEXT(20).
        cols[name] = row[2] == "INTEGER" && row[5] == "1" && keys == 1 ? "COUNTER" : row[2];
      }
      EXPECT_FALSE(cols.empty()) << "missing table " << c.table;
    }
    // The expected name is upper-cased the same way, so a lookup such as Tamanho_codigo against
    // TAMANHO_CODIGO still matches.
    std::string upper = c.name;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto& cols = declared[c.table];
    auto it = cols.find(upper);
    if (it == cols.end()) {
      ADD_FAILURE() << c.table << "." << c.name << " is missing";
      continue;
    }
    EXPECT_EQ(it->second, c.type) << c.table << "." << c.name;
  }
}

TEST_F(SampleDb, TextColumnsCompareWithoutCase) {
  // Both lookups succeed only if the columns compare without regard to case. The second also uses
  // a doubled quote inside the SQL literal to match the stored code AD'175.
  Db db(Path());
  EXPECT_EQ(db.One("SELECT NOME FROM TABELA_FUN WHERE NOME = 'ana paula souza'"), "ANA PAULA SOUZA");
  EXPECT_EQ(db.One("SELECT CODIGO FROM TABELA_PRO WHERE CODIGO = 'ad''175'"), "AD'175");
}

// The texts the receipt and the shared classes send, as they send them to an
// Access file (booleans written TRUE/FALSE, the external prefix left out).
TEST_F(SampleDb, RunsTheQueriesOfTheSystem) {
  // The receipt's item query for document 3: cancelled rows are excluded with SITUACAO = FALSE,
  // and the rows are ordered by grouping name, then by entry. Column 17 is AGRUPAMENTOPRO and
  // column 10 is the customer's category discount, DESCCLIENTE.
  const std::string items =
      "SELECT TABELA_NOTA2.QUANTIDADE, TABELA_NOTA2.VALOR, TABELA_NOTA2.DESCONTO, TABELA_NOTA2.RATEIO_RETENCAO, "
      "TABELA_PRO.DESCRICAO, TABELA_NOTA2.CODIGO AS CODPRO, TABELA_NOTA2.COR, TABELA_NOTA2.TAMANHO, "
      "TABELA_NOTA2.NUMERO_SERIE, TABELA_NOTA2.FUNCIONARIO, TABELA_CATEG.CATDESCONTO AS DESCCLIENTE, "
      "TABELA_PRO.UNIDADE, TABELA_COR.NOME, TABELA_PRO.LOCALIZACAO, TABELA_PRO.ALIQUOTA_IPI_SAIDA, "
      "TABELA_PRO.VALOR_IPI ,TABELA_PRO.Codigo ,TBL_AGRUPAMENTO.NOME AS AGRUPAMENTOPRO ,TABELA_PRO.Procedencia "
      ",TABELA_PRO.Margem_Valor_Agregado ,TABELA_PRO.Situacao_Tributaria_ICM_Saida_NE "
      ",TABELA_PRO.Situacao_Tributaria_ICM_Saida_FE ,TABELA_PRO.Margem_Valor_Agregado_FE "
      ",TABELA_PRO.Aliquota_ICM_Saida_NE ,TABELA_PRO.Base_ICM_Saida_NE ,TABELA_PRO.Base_ICM_Saida_FE "
      "FROM (((((TABELA_NOTA2 LEFT JOIN TABELA_NOTA1 ON TABELA_NOTA1.LINK = TABELA_NOTA2.LINK) "
      "LEFT JOIN TABELA_PRO ON TABELA_NOTA2.CODIGO = TABELA_PRO.CODIGO) "
      "LEFT JOIN TABELA_CLI ON TABELA_NOTA1.CLIENTE = TABELA_CLI.CODIGO) "
      "LEFT JOIN TABELA_CATEG as TBL_AGRUPAMENTO ON TABELA_NOTA2.CATEGORIA = TBL_AGRUPAMENTO.CODIGO) "
      "LEFT JOIN TABELA_CATEG ON TABELA_CLI.CATEGORIA = TABELA_CATEG.CODIGO) "
      "LEFT JOIN TABELA_COR ON TABELA_NOTA2.COR = TABELA_COR.CODIGO "
      "WHERE TABELA_NOTA2.LINK = 3 AND TABELA_NOTA2.SITUACAO = FALSE ORDER BY TBL_AGRUPAMENTO.NOME, "
      "TABELA_NOTA2.ITEM";
  const char* others[] = {
      "SELECT TABELA_NOTA1.*, TABELA_TRANS.NOME AS TRANS_NOME FROM TABELA_NOTA1 LEFT JOIN TABELA_TRANS ON "
      "TABELA_TRANS.CODIGO = TABELA_NOTA1.TRANSPORTADORA WHERE TABELA_NOTA1.LINK = 2",
      "SELECT * FROM TABELA_FUN WHERE CODIGO = 4",
      "SELECT TABELA_CLI.*, TABELA_CATEG.CatDesconto FROM TABELA_CLI LEFT JOIN TABELA_CATEG ON "
      "TABELA_CLI.CATEGORIA = TABELA_CATEG.CODIGO WHERE TABELA_CLI.CODIGO = 4",
      "SELECT * FROM TABELA_PGTO WHERE CODIGO = 3",
      "SELECT * FROM TABELA_PGTO",
      "SELECT TABELA_NOTA2.FUNCIONARIO, TABELA_FUN.NOME FROM TABELA_NOTA2 INNER JOIN TABELA_FUN ON "
      "TABELA_NOTA2.FUNCIONARIO = TABELA_FUN.CODIGO WHERE TABELA_NOTA2.LINK = 3 GROUP BY TABELA_NOTA2.FUNCIONARIO, "
      "TABELA_FUN.NOME ORDER BY MAX(TABELA_NOTA2.ITEM)",
      "SELECT * FROM TABELA_HABILITA WHERE CODIGO = 9100 AND FUNCIONARIO = 0",
      "SELECT Codigo, Habilitado FROM Tabela_Habilita WHERE Funcionario = 1",
      "SELECT ORDEM FROM TABELA_HABILITA WHERE CODIGO = 1001 AND FUNCIONARIO = 1",
      "SELECT LINK_ORIGEM AS RESULTADO FROM TABELA_JUNTAR_NOTAS WHERE LINK = 15",
      "SELECT NUMERO AS RESULTADO FROM TABELA_NOTA1 WHERE LINK IN (1, 5)",
      "SELECT SITUACAO_TRIBUTARIA_ICM_SAIDA_FE FROM TABELA_PROUF WHERE CODIGO = '1012' AND UF = 'MG' AND "
      "(REGIME_TRIBUTARIO = 0 OR REGIME_TRIBUTARIO = -1)",
      "SELECT MARGEM_VALOR_AGREGADO_FE FROM TABELA_PROUF WHERE CODIGO = '1012' AND UF = 'MG' AND "
      "(REGIME_TRIBUTARIO = 0 OR REGIME_TRIBUTARIO = -1)",
      "SELECT BASE_ICM_SAIDA_FE FROM TABELA_PROUF WHERE CODIGO = '1012' AND UF = 'MG' AND "
      "(REGIME_TRIBUTARIO = 0 OR REGIME_TRIBUTARIO = -1)",
      "SELECT * FROM TABELA_UF WHERE SIGLA = 'MG'",
      "SELECT * FROM TABELA_CONFIG",
      "SELECT VERSAO FROM TABELA_CONFIG",
      "SELECT CODIGO FROM TABELA_FLUXO WHERE CODIGO_FLUXO = 101",
      "SELECT CONTADOR FROM TABELA_MOV WHERE CODIGO_CONTADOR = 101",
      "SELECT CODIGO FROM TABELA_MOV_BANCARIA WHERE CODIGO_MOV_BANCARIA = 101",
      "SELECT CONTADOR FROM TABELA_CHEQUE WHERE CODIGO = 101",
      "SELECT CODIGO FROM TABELA_CREDITOS WHERE CODIGO_CONTADOR = 101",
      "SELECT CONTADOR FROM TABELA_USO_SENHA WHERE CODIGO_CONTADOR = 101",
      "SELECT CONTADOR FROM TABELA_USO_CUPONS WHERE CODIGO_CONTADOR = 101",
  };
  Db db(Path());
  auto rows = db.Rows(items);
  // Document 3 has 9 items and none is cancelled, so every row passes the SITUACAO filter.
  ASSERT_EQ(rows.size(), 9u);
  // Items without a grouping come first, then by grouping name and entry.
  EXPECT_EQ(rows[0][17], "NULL");
  EXPECT_EQ(rows[1][17], "Banheiro");
  EXPECT_EQ(rows.back()[17], "Varanda");
  // 5.0 is REAL text from the TABELA_CATEG row joined through TABELA_CLI.CATEGORIA. The same value
  // appears on every row because it belongs to the customer, not to the item.
  EXPECT_EQ(rows[0][10], "5.0") << "the wholesale customer's category discount";
  for (const char* sql : others) EXPECT_FALSE(db.Rows(sql).empty()) << sql;
}

// Keyed single-row lookups must not scan their table.
TEST_F(SampleDb, KeyedLookupsUseAnIndex) {
  const char* lookups[] = {
      "SELECT * FROM TABELA_NOTA1 WHERE LINK = 2",
      "SELECT * FROM TABELA_NOTA2 WHERE LINK = 2",
      "SELECT * FROM TABELA_PRO WHERE CODIGO = '1012'",
      "SELECT * FROM TABELA_CLI WHERE CODIGO = 4",
      "SELECT * FROM TABELA_FUN WHERE CODIGO = 4",
      "SELECT * FROM TABELA_PGTO WHERE CODIGO = 3",
      "SELECT * FROM TABELA_UF WHERE SIGLA = 'MG'",
      "SELECT * FROM TABELA_PROUF WHERE CODIGO = '1012' AND UF = 'MG'",
      "SELECT * FROM TABELA_HABILITA WHERE CODIGO = 9100 AND FUNCIONARIO = 0",
      "SELECT * FROM TABELA_JUNTAR_NOTAS WHERE LINK = 15",
  };
  Db db(Path());
  for (const char* sql : lookups) {
    std::string plan;
    // EXPLAIN QUERY PLAN puts its description in the last column. An indexed lookup reads SEARCH
    // ... USING INDEX or USING INTEGER PRIMARY KEY, while a full read reads SCAN, so the plan must
    // contain USING and must not contain SCAN.
    for (const auto& row : db.Rows(std::string("EXPLAIN QUERY PLAN ") + sql)) plan += row.back() + "; ";
    EXPECT_THAT(plan, HasSubstr("USING")) << sql << " -> " << plan;
    EXPECT_THAT(plan, ::testing::Not(HasSubstr("SCAN"))) << sql << " -> " << plan;
  }
}

// Unlike the SampleDb tests, this one loads the bare schema with the sqlite3 shell. The counters
// are therefore checked as any client sees them, with nothing done by the generator.
TEST(Schema, CountersNumberRowsInAPlainSqliteFile) {
  const std::pair<const char*, const char*> counters[] = {
      {"TABELA_FLUXO", "CODIGO"},      {"TABELA_MOV", "CONTADOR"},        {"TABELA_MOV_BANCARIA", "CODIGO"},
      {"TABELA_CHEQUE", "CONTADOR"},   {"TABELA_CREDITOS", "CODIGO"},     {"TABELA_USO_SENHA", "CONTADOR"},
      {"TABELA_USO_CUPONS", "CONTADOR"}, {"TABELA_OPER", "CODIGO"},
  };
  TempDir dir;
  {
    // The schema alone, as a shop would load it with sqlite3.
    std::ofstream(dir / "schema.sql") << "BEGIN;\n" << sampledb::SchemaSql() << "\nCOMMIT;\n";
    // The script is fed on standard input and wrapped in BEGIN and COMMIT. A non-zero status from
    // std::system means the shell rejected part of the schema.
    std::string cmd = "sqlite3 " + Quote(dir / "EMPTY.MDB") + " < " + Quote(dir / "schema.sql");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  Db db(dir / "EMPTY.MDB");
  // The file is thrown away with the folder, so syncs are turned off to save time on the inserts.
  db.Exec("PRAGMA synchronous = OFF");
  for (auto [table, counter] : counters) {
    std::string t = table, c = counter;
    db.Exec("INSERT INTO " + t + " (" + c + ") VALUES (41)");
    // A row without a counter gets the next number; a given one is kept.
    db.Exec("INSERT INTO " + t + " DEFAULT VALUES");
    db.Exec("INSERT INTO " + t + " DEFAULT VALUES");
    // After an explicit 41, two default rows get 42 and 43. Ordering by rowid lists them in
    // insertion order, so the string reads 41,42,43.
    EXPECT_EQ(db.One("SELECT group_concat(" + c + ") FROM (SELECT " + c + " FROM " + t + " ORDER BY rowid)"),
              "41,42,43")
        << t;
    // Reusing a live counter value must fail as a key conflict; Db::Exec turns that failure into
    // std::runtime_error.
    EXPECT_THROW(db.Exec("INSERT INTO " + t + " (" + c + ") VALUES (42)"), std::runtime_error) << t;
    // As in Jet, a number is never given again, even after its row is gone.
    db.Exec("DELETE FROM " + t + " WHERE " + c + " = 43");
    db.Exec("INSERT INTO " + t + " DEFAULT VALUES");
    // With 43 deleted, the next default row gets 44, not 43: the highest number ever issued is
    // remembered, not the highest one still present.
    EXPECT_EQ(db.One("SELECT MAX(" + c + ") FROM " + t), "44") << t;
  }
}

// ---------------------------------------------------------------------------
// 2. The documents

TEST_F(SampleDb, DocumentsHoldTheirItems) {
  // One expected document: status is StatusPDO as Db::Rows prints it, live counts rows with
  // SITUACAO = 0, and total counts all rows.
  struct Expect {
    long link;
    const char* status;  // StatusPDO as text
    int live, total;
  };
  const Expect expected[] = {
      {1, "1", 4, 4},    {2, "2", 5, 5},   {3, "2", 9, 9},   {4, "2", 80, 80}, {5, "3", 3, 3},
      {6, "2", 20, 20},  {7, "1", 0, 3},   {8, "1", 5, 6},   {9, "2", 6, 6},   {10, "1", 1, 1},
      {11, "1", 1, 1},   {12, "2", 1, 1},  {13, "2", 3, 3},  {14, "2", 1, 1},  {15, "2", 3, 3},
      {16, "1", 2, 2},   {17, "2", 2, 2},  {18, "2", 1, 1},  {19, "1", 1, 1},  {20, "NULL", 1, 1},
      {21, "1", 3, 3},   {22, "2", 1, 1},  {23, "2", 1, 1},
  };
  Db db(Path());
  // The expected array is in the same order as result_->documents. Index i compares each file row
  // with the summary Build returned for the same LINK, so the report and the file cannot drift
  // apart.
  ASSERT_EQ(result_->documents.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    std::string link = std::to_string(e.link);
    EXPECT_EQ(db.One("SELECT StatusPDO FROM TABELA_NOTA1 WHERE LINK = " + link), e.status) << link;
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA2 WHERE LINK = " + link + " AND SITUACAO = 0"),
              std::to_string(e.live))
        << link;
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA2 WHERE LINK = " + link), std::to_string(e.total)) << link;
    // What the program reports is what the file holds.
    EXPECT_EQ(result_->documents[i].link, e.link);
    EXPECT_EQ(result_->documents[i].liveItems, e.live) << link;
    EXPECT_EQ(result_->documents[i].items, e.total) << link;
    EXPECT_FALSE(result_->documents[i].shows.empty());
  }
  // kMissingDocument must stay absent so that the receipt's not-found path has a document number
  // to exercise.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA1 WHERE LINK = 999"), "0");
}

TEST_F(SampleDb, HeaderValueIsTheSumOfTheLiveRows) {
  Db db(Path());
  auto rows = db.Rows(
      "SELECT N1.LINK, N1.Valor, (SELECT IFNULL(SUM(VALOR), 0) FROM TABELA_NOTA2 N2 "
      "WHERE N2.LINK = N1.LINK AND N2.SITUACAO = 0) FROM TABELA_NOTA1 N1");
  ASSERT_EQ(rows.size(), 23u);
  // Each header Valor must equal the sum of its live rows within half a cent, 0.005. A document
  // with no live rows, such as 7, compares against the 0 that IFNULL supplies.
  for (const auto& r : rows) EXPECT_NEAR(std::stod(r[1]), std::stod(r[2]), 0.005) << "LINK " << r[0];
  // Rows are worth quantity x price less their discount.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA2 N2 JOIN TABELA_PRO P ON P.CODIGO = N2.CODIGO "
                   "WHERE N2.LINK NOT IN (16, 21) AND ABS(N2.VALOR - (ROUND(N2.QUANTIDADE * P.PRECO_VENDA, 2) - N2.DESCONTO)) "
                   "> 0.005"),
            "0");
}

TEST_F(SampleDb, DatesAreJetDayNumbers) {
  Db db(Path());
  double dia = db.Number("SELECT Dia FROM TABELA_NOTA1 WHERE LINK = 2");
  // A Jet date counts days from 1899-12-30, with the time as the fraction. The expected value is
  // the difference of two julian day numbers, so it holds both the date and 14:32:05.
  double expected = db.Number("SELECT julianday('2026-12-10 14:32:05') - julianday('1899-12-30')");
  EXPECT_NEAR(dia, expected, 1e-7);
  EXPECT_EQ(db.One("SELECT typeof(Dia) FROM TABELA_NOTA1 WHERE LINK = 2"), "real");
  EXPECT_DOUBLE_EQ(sampledb::JetDay(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(sampledb::JetDay(1900, 1, 1), 2.0);
  // 1900-01-01 is two days after day 0. 2000-03-01 at 18 hours is day 36586 plus 18/24 = 0.75.
  EXPECT_DOUBLE_EQ(sampledb::JetDay(2000, 3, 1, 18), 36586.75);
}

// The interstate order reproduces the worked examples of the tax rules: the
// inputs must be exactly these for the receipt's figures to come out.
TEST_F(SampleDb, InterstateOrderCarriesTheWorkedExampleInputs) {
  // The queries and rounding repeat the receipt's computation on the stored inputs. A changed
  // price, rate or margin in the generator moves the figures away from 140.00 and 13.20.
  Db db(Path());
  // Customer: contributor in MG, normal regime, not a natural person.
  EXPECT_EQ(db.Rows("SELECT UF, IE, Regime_Tributario, PessoaFisica FROM TABELA_CLI WHERE CODIGO = 4")[0],
            (std::vector<std::string>{"MG", "0623079040081", "3", "0"}));
  EXPECT_EQ(db.One("SELECT UF FROM TABELA_CONFIG"), "SP");
  // Item 1: V 100, D 0; MVA 40, base 100, own rate 12, internal rate 18: S = 13.20.
  auto item = db.Rows("SELECT CODIGO, VALOR, DESCONTO FROM TABELA_NOTA2 WHERE LINK = 2 AND ITEM = 1")[0];
  EXPECT_EQ(item[0], "1012");
  double v = std::stod(item[1]), d = std::stod(item[2]);
  auto rule = db.Rows("SELECT SITUACAO_TRIBUTARIA_ICM_SAIDA_FE, MARGEM_VALOR_AGREGADO_FE, BASE_ICM_SAIDA_FE "
                      "FROM TABELA_PROUF WHERE CODIGO = '1012' AND UF = 'MG' AND "
                      "(REGIME_TRIBUTARIO = 0 OR REGIME_TRIBUTARIO = -1)");
  ASSERT_EQ(rule.size(), 1u);
  EXPECT_EQ(rule[0][0], "10");
  double mva = std::stod(rule[0][1]), base = std::stod(rule[0][2]);
  double own = db.Number("SELECT ICM FROM TABELA_UF WHERE SIGLA = 'MG'");
  double internal = db.Number("SELECT ICMinterno FROM TABELA_UF WHERE SIGLA = 'MG'");
  auto r2 = [](double x) { return std::round(x * 100) / 100; };
  // ST base = (V + D) × base% × (1 + MVA%) = 100 × 100/100 × 1.40 = 140.00, rounded to cents by
  // r2.
  double bst = r2((v + d) * base / 100 * (1 + mva / 100));
  // The ST value is the internal tax on the ST base less the seller's own tax: r2(18 × 140 / 100)
  // = 25.20 and r2(100 × 100/100 × 12/100) = 12.00, so 25.20 − 12.00 = 13.20.
  double s = r2(internal * bst / 100) - r2(v * base / 100 * own / 100);
  EXPECT_DOUBLE_EQ(bst, 140.00);
  EXPECT_NEAR(s, 13.20, 1e-9);
  // Item 2: V 110 at IPI 10% gives IPI 10.00.
  EXPECT_EQ(db.Number("SELECT VALOR FROM TABELA_NOTA2 WHERE LINK = 2 AND ITEM = 2"), 110.0);
  EXPECT_EQ(db.Number("SELECT P.ALIQUOTA_IPI_SAIDA FROM TABELA_NOTA2 N2 JOIN TABELA_PRO P "
                      "ON P.CODIGO = N2.CODIGO WHERE LINK = 2 AND ITEM = 2"),
            10.0);
  // Item 3: an imported product (origin 1), so the own rate is 4 whatever TABELA_UF says.
  EXPECT_EQ(db.One("SELECT P.Procedencia FROM TABELA_NOTA2 N2 JOIN TABELA_PRO P ON P.CODIGO = N2.CODIGO "
                   "WHERE LINK = 2 AND ITEM = 3"),
            "1");
  EXPECT_EQ(db.Number("SELECT FRETE FROM TABELA_NOTA1 WHERE LINK = 2"), 85.0);
  EXPECT_EQ(db.Rows("SELECT Formapgto, TRANSPORTADORA FROM TABELA_NOTA1 WHERE LINK = 2")[0],
            (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(db.Number("SELECT Juros FROM TABELA_PGTO WHERE CODIGO = 3"), 3.5);
}

TEST_F(SampleDb, TaxContextOfTheCustomers) {
  struct Expect {
    int codigo;
    const char* uf;
    const char* ie;
    const char* regime;
    const char* pf;
  };
  // "*" in the ie field means any all-digit registration of at least 8 characters rather than one
  // fixed text. Customer 8's empty UF and customer 9's Null UF are kept apart by the IFNULL in the
  // query below.
  const Expect expected[] = {
      {2, "SP", "NULL", "NULL", "1"},   // natural person of the same state
      {3, "SP", "*", "3", "0"},         // contributor of the same state
      {4, "MG", "*", "3", "0"},         // interstate contributor
      {5, "PR", "*", "1", "0"},         // interstate Simples company
      {6, "RJ", "ISENTO", "3", "0"},    // interstate non-contributor
      {7, "BA", "NULL", "NULL", "1"},   // interstate natural person
      {8, "", "*", "3", "0"},           // UF an empty text
      {9, "NULL", "*", "1", "0"},       // UF Null: the company's state
  };
  Db db(Path());
  for (const auto& e : expected) {
    // Indexing [0] assumes the customer exists. Every code in expected is one the generator
    // writes.
    auto row = db.Rows("SELECT IFNULL(UF, 'NULL'), IE, IFNULL(Regime_Tributario, 'NULL'), PessoaFisica "
                       "FROM TABELA_CLI WHERE CODIGO = " + std::to_string(e.codigo))[0];
    EXPECT_EQ(row[0], e.uf) << e.codigo;
    // IE is compared exactly only when the expectation names a fixed value, such as NULL or
    // ISENTO.
    if (std::string(e.ie) == "*")
      EXPECT_TRUE(row[1].size() >= 8 && row[1].find_first_not_of("0123456789") == std::string::npos)
          << e.codigo << " " << row[1];
    else
      EXPECT_EQ(row[1], e.ie) << e.codigo;
    EXPECT_EQ(row[2], e.regime) << e.codigo;
    EXPECT_EQ(row[3], e.pf) << e.codigo;
  }
  // The Simples company's products find the codes of simplified-regime sellers.
  auto codes = db.Rows("SELECT N2.CODIGO, (SELECT SITUACAO_TRIBUTARIA_ICM_SAIDA_FE FROM TABELA_PROUF U "
                       "WHERE U.CODIGO = N2.CODIGO AND U.UF = 'PR' AND (REGIME_TRIBUTARIO = 1 OR REGIME_TRIBUTARIO "
                       "= -1)) FROM TABELA_NOTA2 N2 WHERE LINK = 9 ORDER BY ITEM");
  // Document 9 holds six items. Items 1 to 3 must find codes 201, 202 and 203 through the PR rule
  // for regime 1. Item 6 finds no rule, so the subquery yields Null.
  ASSERT_EQ(codes.size(), 6u);
  EXPECT_EQ(codes[0][1], "201");
  EXPECT_EQ(codes[1][1], "202");
  EXPECT_EQ(codes[2][1], "203");
  EXPECT_EQ(codes[5][1], "NULL") << "no rule: the product's own interstate columns apply";
}

TEST_F(SampleDb, EdgeCaseDocuments) {
  Db db(Path());
  // Three salespeople, lettered by their last item: ANA, CARLA, BRUNO.
  auto sellers = db.Rows(
      "SELECT TABELA_FUN.NOME FROM TABELA_NOTA2 INNER JOIN TABELA_FUN ON TABELA_NOTA2.FUNCIONARIO = "
      "TABELA_FUN.CODIGO WHERE TABELA_NOTA2.LINK = 3 GROUP BY TABELA_NOTA2.FUNCIONARIO, TABELA_FUN.NOME "
      "ORDER BY MAX(TABELA_NOTA2.ITEM)");
  // ORDER BY MAX(ITEM) sorts salespeople by their last item, not their first. That is why CARLA is
  // listed before BRUNO here.
  ASSERT_EQ(sellers.size(), 3u);
  EXPECT_EQ(sellers[0][0], "ANA PAULA SOUZA");
  EXPECT_EQ(sellers[1][0], "CARLA MENDES");
  EXPECT_EQ(sellers[2][0], "BRUNO CARVALHO LIMA");
  // Timber: pieces of 0.0225 M3 and 0.0135 M3.
  EXPECT_EQ(db.Rows("SELECT QUANTIDADE, NUMERO_SERIE FROM TABELA_NOTA2 WHERE LINK = 8 AND ITEM = 1")[0],
            (std::vector<std::string>{"0.45", "E0,025XL0,30XC3,00"}));
  // The piece volume is thickness × width × length from NUMERO_SERIE: 0.025 × 0.30 × 3.00 = 0.0225
  // for item 1 and 0.03 × 0.15 × 3.00 = 0.0135 for item 5. The quantities 0.45 and 0.81 are 20 and
  // 60 such pieces.
  EXPECT_EQ(db.Rows("SELECT QUANTIDADE, NUMERO_SERIE FROM TABELA_NOTA2 WHERE LINK = 8 AND ITEM = 5")[0],
            (std::vector<std::string>{"0.81", "E0,03XL0,15XC3,00"}));
  // Colour 12 is AZUL, size G.
  EXPECT_EQ(db.One("SELECT C.NOME || ' / ' || N2.TAMANHO FROM TABELA_NOTA2 N2 JOIN TABELA_COR C ON C.CODIGO = N2.COR "
                   "WHERE LINK = 5 AND ITEM = 2"),
            "AZUL / G");
  EXPECT_EQ(db.Number("SELECT RATEIO_RETENCAO FROM TABELA_NOTA2 WHERE LINK = 5 AND ITEM = 3"), 5.0);
  EXPECT_EQ(db.Number("SELECT QUANTIDADE FROM TABELA_NOTA2 WHERE LINK = 5 AND ITEM = 1"), 2.5);
  // The missing references really are missing.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_CLI WHERE CODIGO = (SELECT CLIENTE FROM TABELA_NOTA1 WHERE LINK = 10)"),
            "0");
  // Each count looks up the code that the header names. A count of 0 shows that the reference in
  // documents 10, 11 and 12 points at no row, and that no row was added by chance.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_FUN WHERE CODIGO = (SELECT Funcionario FROM TABELA_NOTA1 "
                   "WHERE LINK = 11)"),
            "0");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_PGTO WHERE CODIGO = (SELECT Formapgto FROM TABELA_NOTA1 "
                   "WHERE LINK = 12)"),
            "0");
  // An inner join count of 0 means document 14's item salesperson matches no employee.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA2 N2 JOIN TABELA_FUN F ON F.CODIGO = N2.FUNCIONARIO "
                   "WHERE LINK = 14"),
            "0");
  // Document 16's second item is worth 50.00 at quantity 0. HeaderValueIsTheSumOfTheLiveRows
  // leaves it out of its price check for this reason.
  EXPECT_EQ(db.Number("SELECT QUANTIDADE FROM TABELA_NOTA2 WHERE LINK = 16 AND ITEM = 2"), 0.0);
  EXPECT_EQ(db.Number("SELECT VALOR FROM TABELA_NOTA2 WHERE LINK = 16 AND ITEM = 2"), 50.0);
  EXPECT_EQ(db.One("SELECT group_concat(LINK_ORIGEM) FROM TABELA_JUNTAR_NOTAS WHERE LINK = 15"), "1,5");
  // Null where the receipt needs a number.
  EXPECT_EQ(db.One("SELECT IFNULL(QUANTIDADE, 'NULL') FROM TABELA_NOTA2 WHERE LINK = 21 AND ITEM = 2"), "NULL");
  EXPECT_EQ(db.One("SELECT IFNULL(P.Base_ICM_Saida_NE, 'NULL') || P.Situacao_Tributaria_ICM_Saida_NE "
                   "FROM TABELA_NOTA2 N2 JOIN TABELA_PRO P ON P.CODIGO = N2.CODIGO WHERE LINK = 21 AND ITEM = 1"),
            "NULL10");
  // Terms with 2% interest on exactly 100.00, with and without freight.
  for (const char* link : {"22", "23"}) {
    // Both documents use terms with 2% interest on exactly 100.00, so the receipt's addition is
    // 2.00. In document 23, the freight of 5.00 raises the subtotal to 105.00.
    EXPECT_EQ(db.Number(std::string("SELECT Valor FROM TABELA_NOTA1 WHERE LINK = ") + link), 100.0) << link;
    EXPECT_EQ(db.Number(std::string("SELECT Juros FROM TABELA_PGTO P JOIN TABELA_NOTA1 N ON N.Formapgto = "
                                    "P.CODIGO WHERE LINK = ") + link),
              2.0)
        << link;
  }
  EXPECT_EQ(db.One("SELECT IFNULL(FRETE, 'NULL') FROM TABELA_NOTA1 WHERE LINK = 22"), "NULL");
  EXPECT_EQ(db.Number("SELECT FRETE FROM TABELA_NOTA1 WHERE LINK = 23"), 5.0);
  // An interstate product without a rule for the state falls back on its own columns.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_PROUF WHERE CODIGO = '1016' AND UF = 'PR'"), "0");
  // Item 6 of document 9 is product 1016, the one with no TABELA_PROUF rule for PR checked just
  // above.
  EXPECT_EQ(db.One("SELECT CODIGO FROM TABELA_NOTA2 WHERE LINK = 9 AND ITEM = 6"), "1016");
  EXPECT_EQ(db.One("SELECT CODIGO FROM TABELA_NOTA2 WHERE LINK = 18"), "AD'175");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA1 WHERE FRETE IS NULL AND LINK = 1"), "1");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA1 WHERE Formapgto IS NULL AND LINK IN (1, 5, 14)"), "3");
}

TEST_F(SampleDb, SettingsRowAndSwitches) {
  Db db(Path());
  // Exactly one settings row. The receipt reads TABELA_CONFIG with no WHERE clause and uses a
  // single row.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_CONFIG"), "1");
  EXPECT_EQ(db.Rows("SELECT UF, Versao, MINHA_UN, Legenda_Agrupamento, Situacao_Tributaria_ICM_Saida_NE "
                    "FROM TABELA_CONFIG")[0],
            (std::vector<std::string>{"SP", "9.52", "1", "Ambientes", "00"}));
  // Company-wide switches are the rows with FUNCIONARIO = 0. HABILITADO is a YESNO value read back
  // as "1" or "0".
  const std::pair<int, const char*> switches[] = {{9002, "1"}, {9004, "0"}, {9027, "1"},
                                                  {9100, "0"}, {9101, "0"}, {9115, "0"}};
  for (auto [code, on] : switches)
    EXPECT_EQ(db.One("SELECT HABILITADO FROM TABELA_HABILITA WHERE FUNCIONARIO = 0 AND CODIGO = " +
                     std::to_string(code)),
              on)
        << code;
  // One row per switch and employee: a second insert is a duplicate key.
  TempDir dir;
  // The writes go to a copy so that the shared suite database, which the other SampleDb tests
  // read, stays unchanged.
  fs::copy_file(Path(), dir / "COPY.MDB");
  Db copy(dir / "COPY.MDB");
  EXPECT_THROW(copy.Exec("INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO, HABILITADO) VALUES (9100, 0, 1)"),
               std::runtime_error);
  // HABILITADO is left out of this insert. Reading back 0 shows the column's default for a new
  // switch row.
  copy.Exec("INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO, ORDEM) VALUES (7000, 3, 4)");
  EXPECT_EQ(copy.One("SELECT HABILITADO FROM TABELA_HABILITA WHERE CODIGO = 7000"), "0");
}

// ---------------------------------------------------------------------------
// 3. Registration numbers

TEST(BrazilianNumbers, CheckDigits) {
  // Published examples.
  EXPECT_EQ(sampledb::Cpf(111444777), "11144477735");
  EXPECT_EQ(sampledb::Cnpj(11222333, 1), "11222333000181");
  EXPECT_EQ(sampledb::InscricaoEstadualSP(1111004249ULL), "110042490114");
  // Repeated digits are not a CPF.
  EXPECT_TRUE(ValidCpf(sampledb::Cpf(111111111)));
  // Eleven equal digits are refused. In the next line, 11144477736 differs from the valid
  // 11144477735 only in the last check digit.
  EXPECT_FALSE(sampledb::CheckDigitsValid("11111111111"));
  EXPECT_FALSE(sampledb::CheckDigitsValid("11144477736"));
  EXPECT_TRUE(sampledb::CheckDigitsValid("11222333000181"));
}

TEST_F(SampleDb, RegistrationNumbersAreValid) {
  Db db(Path());
  int cpfs = 0, cnpjs = 0;
  for (const auto& r : db.Rows("SELECT CODIGO, IFNULL(CNPJ, ''), IFNULL(CIC, ''), PessoaFisica FROM TABELA_CLI "
                               "WHERE CODIGO <> 1")) {
    // PessoaFisica = 1 selects a CPF in CIC with no CNPJ. Any other value needs a valid CNPJ.
    // IFNULL turns missing numbers into empty strings, which both validators reject.
    if (r[3] == "1") {
      EXPECT_TRUE(ValidCpf(r[2])) << "customer " << r[0] << " CPF " << r[2];
      EXPECT_EQ(r[1], "") << "customer " << r[0];
      ++cpfs;
    } else {
      EXPECT_TRUE(ValidCnpj(r[1])) << "customer " << r[0] << " CNPJ " << r[1];
      ++cnpjs;
    }
  }
  // Lower bounds keep the loop from passing vacuously if customers are dropped. Both kinds must
  // appear more than once.
  EXPECT_GE(cpfs, 3);
  EXPECT_GE(cnpjs, 8);
  for (const auto& r : db.Rows("SELECT CNPJ FROM TABELA_TRANS")) EXPECT_TRUE(ValidCnpj(r[0])) << r[0];
  // SP companies whose IE starts with a digit must have exactly 12 characters, the length
  // InscricaoEstadualSP produces.
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_CLI WHERE UF = 'SP' AND CNPJ IS NOT NULL AND IE GLOB '[0-9]*' "
                   "AND length(IE) <> 12"),
            "0");
}

// ---------------------------------------------------------------------------
// 4. The seed

std::string Dump(const std::string& path, const std::string& where) {
  Db db(path);
  std::string out;
  // Every column of every selected row is concatenated with | separators. Two files give equal
  // dumps only if their rows match in order and content.
  for (const auto& r : db.Rows("SELECT * FROM TABELA_NOTA2 WHERE " + where + " ORDER BY LINK, ITEM"))
    for (const auto& c : r) out += c + "|";
  // The product register is added to every dump. The seed comparisons therefore also show that
  // products are identical across seeds.
  for (const auto& r : db.Rows("SELECT * FROM TABELA_PRO ORDER BY CODIGO"))
    for (const auto& c : r) out += c + "|";
  return out;
}

TEST(Seed, DrawsOnlyTheDrawnDocuments) {
  TempDir dir;
  auto build = [&](const std::string& name, std::uint64_t seed) {
    sampledb::Options o;
    o.out = dir / name;
    o.seed = seed;
    sampledb::Build(o);
    return o.out;
  };
  // a and b share seed 1, and c uses seed 2. Each build uses the default number of items.
  auto a = build("A.MDB", 1), b = build("B.MDB", 1), c = build("C.MDB", 2);
  EXPECT_EQ(Dump(a, "1"), Dump(b, "1"));
  // Outside documents 4 and 6, a different seed must not change a single value.
  EXPECT_EQ(Dump(a, "LINK NOT IN (4, 6)"), Dump(c, "LINK NOT IN (4, 6)"));
  // Documents 4 and 6 hold the seeded draws, so seeds 1 and 2 must give different items there.
  EXPECT_NE(Dump(a, "LINK IN (4, 6)"), Dump(c, "LINK IN (4, 6)"));
}

// ---------------------------------------------------------------------------
// 5. The program

TEST(Program, MakesTheBigDocumentAndListsTheDocuments) {
  TempDir dir;
  // 10000 equals kMaxItems, the largest count accepted, so the upper bound of the range is built
  // through the real command line.
  auto r = RunProgram({"--out", dir / "QUELT.MDB", "--items", "10000", "--seed", "7"});
  ASSERT_EQ(r.status, 0) << r.output;
  Db db(dir / "QUELT.MDB");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA2 WHERE LINK = 6 AND SITUACAO = 0"), "10000");
  EXPECT_EQ(db.One("SELECT MAX(ITEM) FROM TABELA_NOTA2 WHERE LINK = 6"), "10000");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA2 WHERE LINK = 4"), "80");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TABELA_NOTA2 N2 LEFT JOIN TABELA_PRO P ON P.CODIGO = N2.CODIGO "
                   "WHERE P.CODIGO IS NULL"),
            "0")
      << "every item names a product";
  // The substrings pin the report's columns: LINK right-aligned, Numero padded to six digits,
  // kind, then the item count. A change in column width breaks these matches.
  EXPECT_THAT(r.output, HasSubstr("   6  000500  Pedido     10000"));
  EXPECT_THAT(r.output, HasSubstr("   1  001523  Orçamento  4"));
  // Document 7 has 0 live items out of 3, and its count column reads 0+3.
  EXPECT_THAT(r.output, HasSubstr("   7  001524  Orçamento  0+3"));
  EXPECT_THAT(r.output, HasSubstr(" 999  (none)"));
}

TEST(Program, RejectsBadArgumentsAndKeepsTheOldFile) {
  TempDir dir;
  std::string out = dir / "QUELT.MDB";
  // The output file is made to exist first, so each rejected run can be checked for leaving the
  // old contents in place.
  std::ofstream(out) << "old contents";
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--out"},
      {"--out", out, "--items", "0"},
      {"--out", out, "--items", "10001"},
      {"--out", out, "--items", "12x"},
      {"--out", out, "--items", "-5"},
      {"--out", out, "--seed", "-1"},
      {"--out", out, "--bogus"},
      {"--out", out, "--pdo", out},
  };
  for (const auto& args : cases) {
    auto r = RunProgram(args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    // Every bad argument list must end with exit status 2 and the usage text. Status 1 is what
    // AFailureLeavesNothingBehind expects from a build that fails.
    EXPECT_EQ(r.status, 2) << joined << "\n" << r.output;
    EXPECT_THAT(r.output, HasSubstr("Usage: quelt-sampledb")) << joined;
    EXPECT_EQ(ReadFile(out), "old contents") << joined;
  }
  // Rejected runs must not leave temporary files in the target folder.
  EXPECT_TRUE(StrayFiles(dir.path(), {"QUELT.MDB"}).empty());
  // --help prints the usage and exits with status 0, unlike a bad argument.
  auto help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.output, HasSubstr("--items N"));
}

TEST(Program, ReplacesTheFileAtomically) {
  TempDir dir;
  std::string out = dir / "QUELT.MDB";
  std::ofstream(out) << "old contents";
  struct stat before {};
  ASSERT_EQ(stat(out.c_str(), &before), 0);
  // umask can only be read by setting it, so it is set to 0 and the old value is restored at once.
  // mask then holds the process's mask, for example 022.
  mode_t mask = umask(0);
  umask(mask);
  // A reader that holds the old file keeps reading the old contents.
  std::ifstream reader(out, std::ios::binary);

  auto r = RunProgram({"--out", out});
  ASSERT_EQ(r.status, 0) << r.output;
  struct stat after {};
  ASSERT_EQ(stat(out.c_str(), &after), 0);
  // A rename gives the path a new inode. An in-place rewrite would keep before.st_ino.
  EXPECT_NE(before.st_ino, after.st_ino) << "the new file is renamed into place, not rewritten";
  // The file must get the mode a new file normally gets, 0666 less the umask, for example 0644
  // with mask 022.
  EXPECT_EQ(after.st_mode & 0777, 0666 & ~mask) << "not the private mode of a temporary file";
  std::string old;
  // The stream opened before the run still reads the replaced file's bytes, since renaming does
  // not change a file that is already open.
  std::getline(reader, old);
  EXPECT_EQ(old, "old contents");
  EXPECT_EQ(Db(out).One("PRAGMA integrity_check"), "ok");
  EXPECT_TRUE(StrayFiles(dir.path(), {"QUELT.MDB"}).empty());
}

TEST(Program, AFailureLeavesNothingBehind) {
  TempDir dir;
  std::string out = dir / "QUELT.MDB";
  std::ofstream(out) << "old contents";
  // The companion file cannot be made: the database must not be replaced.
  auto r = RunProgram({"--out", out, "--pdo", dir / "missing-folder/PDO.MDB"});
  // Status 1 is a build failure, not bad arguments. The companion path's folder does not exist, so
  // the PDO file cannot be made, and the main file must stay unchanged.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_THAT(r.output, HasSubstr("nothing was replaced"));
  EXPECT_EQ(ReadFile(out), "old contents");
  EXPECT_TRUE(StrayFiles(dir.path(), {"QUELT.MDB"}).empty());

  // The same happens for the main file itself. The run fails and must not create the missing
  // folder on its way.
  r = RunProgram({"--out", dir / "missing-folder/QUELT.MDB"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_FALSE(fs::exists(dir / "missing-folder"));
}

TEST(Program, KeepsTheDocumentsInThePdoCompanion) {
  TempDir dir;
  auto r = RunProgram({"--out", dir / "QUELT.MDB", "--pdo", dir / "PDO.MDB", "--items", "50"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The report names the file that got the document rows, the companion path here, not the main
  // file.
  EXPECT_THAT(r.output, HasSubstr("in " + (dir / "PDO.MDB")));
  Db pdo(dir / "PDO.MDB");
  EXPECT_EQ(pdo.One("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                    "ORDER BY name)"),
            "TABELA_NOTA1,TABELA_NOTA2");
  EXPECT_EQ(pdo.One("SELECT COUNT(*) FROM TABELA_NOTA1"), "23");
  EXPECT_EQ(pdo.One("SELECT COUNT(*) FROM TABELA_NOTA2 WHERE LINK = 6"), "50");
  // The suite database keeps the tables, declared the same but empty, and
  // everything else.
  Db main(dir / "QUELT.MDB");
  for (const char* table : {"TABELA_NOTA1", "TABELA_NOTA2"})
    EXPECT_EQ(pdo.Rows(std::string("PRAGMA table_info(") + table + ")"),
              main.Rows(std::string("PRAGMA table_info(") + table + ")"));
  // With a companion file, the main file keeps the document tables but no rows in them.
  EXPECT_EQ(main.One("SELECT COUNT(*) FROM TABELA_NOTA1"), "0");
  EXPECT_EQ(main.One("SELECT COUNT(*) FROM TABELA_NOTA2"), "0");
  // TABELA_JUNTAR_NOTAS stays in the main file with its two rows, the origins 1 and 5 of document
  // 15, even though the documents themselves moved to the companion file.
  EXPECT_EQ(main.One("SELECT COUNT(*) FROM TABELA_JUNTAR_NOTAS"), "2");
  EXPECT_NE(main.One("SELECT COUNT(*) FROM TABELA_PRO"), "0");
  EXPECT_TRUE(StrayFiles(dir.path(), {"QUELT.MDB", "PDO.MDB"}).empty());
}

}  // namespace
