// The engine's costs that a receipt pays: opening the file, a keyed lookup
// (one per item for the product, colour, unit ...), walking the items.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/dao/dao.h"

namespace {

// Builds a scratch database with SQLite alone in a fresh temporary directory. TABELA_PRO gets
// 10000 rows keyed by CODIGO 1..10000. TABELA_NOTA2 gets 1000 item rows, all with LINK 77.
class BenchFile {
 public:
  BenchFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dao_bench_XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    path_ = dir_ + "/BENCH.MDB";
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    // The fills sit between BEGIN and COMMIT, so they commit once. Item CODIGO is (i * 7) % 10000
    // + 1, so i = 1 refers to product 8.
    sqlite3_exec(db,
                 "CREATE TABLE TABELA_PRO (CODIGO LONG NOT NULL, NOME TEXT(60) COLLATE NOCASE, PRECO CURRENCY,"
                 "  UNIDADE TEXT(3), IPI DOUBLE, ATIVO YESNO, CADASTRO DATETIME);"
                 "CREATE UNIQUE INDEX \"TABELA_PRO.PrimaryKey.primary\" ON TABELA_PRO (CODIGO);"
                 "CREATE TABLE TABELA_NOTA2 (LINK LONG, ITEM LONG, CODIGO LONG, QTDE DOUBLE, VALOR CURRENCY);"
                 "CREATE INDEX \"TABELA_NOTA2.LINK\" ON TABELA_NOTA2 (LINK, ITEM);"
                 "BEGIN;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                 "INSERT INTO TABELA_PRO SELECT i, printf('Produto número %05d', i), i * 0.37, 'UN', 5.0, 1, "
                 "  45000 + i % 300 FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                 "INSERT INTO TABELA_NOTA2 SELECT 77, i, (i * 7) % 10000 + 1, 2, i * 1.5 FROM n;"
                 "COMMIT;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // Removing the whole directory also deletes the password copy that BM_OpenDatabaseWithPassword
  // writes beside BENCH.MDB.
  ~BenchFile() { std::filesystem::remove_all(dir_); }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

// The function-local static builds the file once, on first use by any benchmark, and removes it at
// exit.
const BenchFile& File() {
  static BenchFile file;
  return file;
}

void BM_OpenDatabase(benchmark::State& state) {
  for (auto _ : state) {
    // The file has no password, and engine.h says such a file opens with any text, so this times
    // an open without a password match.
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(File().path(), false, false, ";pwd=vendaval");
    benchmark::DoNotOptimize(db.IsOpen());
  }
}
BENCHMARK(BM_OpenDatabase);

// The password check costs one PBKDF2 derivation per open.
void BM_OpenDatabaseWithPassword(benchmark::State& state) {
  // Made once and cached in a static: a file created with a password, so every timed open pays the
  // password check.
  static const std::string path = [] {
    std::string p = File().path() + ".senha.mdb";
    std::filesystem::remove(p);
    dao::DBEngine::Instance().CreateDatabase(p, ";pwd=vendaval").Close();
    return p;
  }();
  for (auto _ : state) {
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(path, false, false, ";pwd=vendaval");
    benchmark::DoNotOptimize(db.IsOpen());
  }
}
BENCHMARK(BM_OpenDatabaseWithPassword);

void BM_KeyedLookupBySql(benchmark::State& state) {
  dao::Database db = dao::DBEngine::Instance().OpenDatabase(File().path());
  int32_t code = 1;
  for (auto _ : state) {
    // A new text on every iteration. Codes repeat only after 10000 iterations, far more than the
    // connection's 64-entry text-keyed cache holds.
    std::string sql = "SELECT NOME, PRECO, UNIDADE FROM TABELA_PRO WHERE CODIGO = " + std::to_string(code);
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    benchmark::DoNotOptimize(rs("PRECO"));
    // Cycles 1..10000: at 10000, 10000 % 10000 + 1 wraps back to 1.
    code = code % 10000 + 1;
  }
}
BENCHMARK(BM_KeyedLookupBySql);

void BM_KeyedLookupSameText(benchmark::State& state) {
  dao::Database db = dao::DBEngine::Instance().OpenDatabase(File().path());
  for (auto _ : state) {
    // The text is identical on every iteration, in contrast with BM_KeyedLookupBySql.
    dao::Recordset rs = db.OpenRecordset("SELECT NOME, PRECO, UNIDADE FROM TABELA_PRO WHERE CODIGO = 5000",
                                         dao::dbOpenSnapshot);
    benchmark::DoNotOptimize(rs("PRECO"));
  }
}
BENCHMARK(BM_KeyedLookupSameText);

void BM_Seek(benchmark::State& state) {
  dao::Database db = dao::DBEngine::Instance().OpenDatabase(File().path());
  // One record set serves all iterations, so only the seek and the field read are timed, not an
  // open.
  dao::Recordset rs = db.OpenRecordset("TABELA_PRO", dao::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  int32_t code = 1;
  for (auto _ : state) {
    rs.Seek("=", {vb::Variant(code)});
    benchmark::DoNotOptimize(rs("NOME"));
    code = code % 10000 + 1;
  }
}
BENCHMARK(BM_Seek);

void BM_Walk1000Items(benchmark::State& state) {
  dao::Database db = dao::DBEngine::Instance().OpenDatabase(File().path());
  for (auto _ : state) {
    // The LEFT JOIN keeps an item even if its product is missing; all 1000 items carry LINK 77.
    dao::Recordset rs = db.OpenRecordset(
        "SELECT I.ITEM, I.QTDE, I.VALOR, P.NOME, P.UNIDADE FROM TABELA_NOTA2 AS I LEFT JOIN TABELA_PRO AS P "
        "ON I.CODIGO = P.CODIGO WHERE I.LINK = 77 ORDER BY I.ITEM",
        dao::dbOpenSnapshot);
    long n = 0;
    while (!rs.Eof()) {
      benchmark::DoNotOptimize(rs("QTDE"));
      benchmark::DoNotOptimize(rs("VALOR"));
      benchmark::DoNotOptimize(rs("NOME"));
      benchmark::DoNotOptimize(rs("UNIDADE"));
      ++n;
      rs.MoveNext();
    }
    // Guards against a walk that stops early or repeats, so the timing reflects exactly 1000 rows.
    if (n != 1000) state.SkipWithError("wrong item count");
  }
}
BENCHMARK(BM_Walk1000Items);

}  // namespace
