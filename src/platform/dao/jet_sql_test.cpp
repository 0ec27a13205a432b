// The Access-dialect translator on real SQLite files: the receipt's queries,
// Jet's operators and literals, Booleans on YESNO columns, the external
// prefix, the DDL and the syntax error numbers.
#include "platform/dao/jet_sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dao/jet_functions.h"
#include "vb/error.h"

namespace dao::jet {
namespace {

namespace fs = std::filesystem;

class JetSqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template has to be a writable array.
    // dir_ then holds the directory's real name, and TearDown removes that directory.
    char tmpl[] = "/tmp/jetsql_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    // sqlite3_open creates the file. The .MDB name is only a name; the file is a plain SQLite
    // database.
    ASSERT_EQ(SQLITE_OK, sqlite3_open((dir_ + "/SUITE.MDB").c_str(), &db_));
    // Translations call JET_ functions such as JET_CONCAT and JET_LIKE, so these functions must be
    // registered on the connection before any translated statement is prepared.
    RegisterFunctions(db_);
    Exec("PRAGMA synchronous = OFF");  // the tests need no durability, only speed
  }
  void TearDown() override {
    // The connection is closed before remove_all, so the file is no longer held open when its
    // directory is deleted.
    sqlite3_close(db_);
    fs::remove_all(dir_);
  }

  // Exec runs SQLite text directly, without the translator. The tests use it to seed rows or to
  // store values as another writer would, for example -1 in a YESNO column. An ASSERT in a void
  // helper only returns from Exec, and the failure reports SQLite's message and the statement.
  void Exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err)) << (err ? err : "") << "\n" << sql;
  }

  // Translates and runs an Access statement; attaches what it names. Rows
  // come back as texts joined by "|" ("NULL" for Null).
  std::vector<std::string> Run(const std::string& access) {
    // Both TranslateSql and ExecuteDdl may throw vb::Error. Run lets the error propagate so that
    // ErrorOf can read its number.
    Translation t = TranslateSql(access);
    for (const Attachment& a : t.attachments) {
      bool attached = false;
      sqlite3_stmt* q = nullptr;
      sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_database_list WHERE name = ?", -1, &q, nullptr);
      sqlite3_bind_text(q, 1, a.alias.c_str(), -1, SQLITE_TRANSIENT);
      attached = sqlite3_step(q) == SQLITE_ROW;
      sqlite3_finalize(q);
      if (!attached) Exec("ATTACH DATABASE '" + a.path + "' AS " + a.alias);
    }
    std::vector<std::string> rows;
    // DDL goes through ExecuteDdl, which runs Jet's checks and its own savepoint. Its
    // rows-affected count is dropped, and Run returns an empty list.
    if (t.isDdl) {
      ExecuteDdl(db_, t);
      return rows;
    }
    sqlite3_stmt* st = nullptr;
    // A prepare failure is recorded as a non-fatal test failure showing the translated SQL. Run
    // then returns no rows instead of throwing, so ErrorOf reports 0 for it.
    if (sqlite3_prepare_v2(db_, t.sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << t.sql;
      return rows;
    }
    int rc;
    // Each row becomes one string: columns in order, joined by "|", with "NULL" for Null.
    // sqlite3_column_text prints a REAL as "46387.0" and an INTEGER as "1", and the expected
    // strings depend on that difference.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (i) row += "|";
        const unsigned char* x = sqlite3_column_text(st, i);
        row += x ? reinterpret_cast<const char*>(x) : "NULL";
      }
      rows.push_back(row);
    }
    // A step that ends in anything but SQLITE_DONE, such as a JET_ function raising at run time,
    // is a non-fatal failure. The rows read before it are still returned.
    EXPECT_EQ(SQLITE_DONE, rc) << sqlite3_errmsg(db_) << "\n" << t.sql;
    sqlite3_finalize(st);
    return rows;
  }

  // An empty result becomes the marker "(no row)", so that it can be compared like any other row
  // string.
  std::string One(const std::string& access) {
    auto rows = Run(access);
    return rows.empty() ? "(no row)" : rows[0];
  }

  // Returns the Jet number of a vb::Error raised by translation or by ExecuteDdl, and 0 when the
  // statement ran. A SqliteFailure is not caught here; it escapes to the test framework.
  long ErrorOf(const std::string& access) {
    try {
      Run(access);
    } catch (const vb::Error& e) {
      return e.Number();
    }
    return 0;
  }

  std::string dir_;
  sqlite3* db_ = nullptr;
};

// Pairs one Access statement with the first row it must give, in Run's "|"-joined form.
struct Case {
  const char* access;
  const char* expected;
};

TEST_F(JetSqlTest, LiteralsAndOperators) {
  // Some traced cases. "1 + 2 & 3" gives "33" because + binds tighter than &. #12/30/1899# is day
  // 0, and #10:30 PM# is 22.5/24 = 0.9375 of a day. IIF(NULL, ...) takes the ELSE branch. 'JOSE' =
  // 'JOSÉ' is 0 because case is ignored but accents are not. COUNT(x) skips the Null, giving 2.
  const Case cases[] = {
      {"SELECT 'it''s'", "it's"},
      {"SELECT \"say \"\"hi\"\"\" & ' ' & \"it's\"", "say \"hi\" it's"},
      {"SELECT [x y] FROM (SELECT 5 AS [x y])", "5"},
      {"SELECT #12/31/2026#", "46387.0"},
      {"SELECT #2026-12-31 12:00:00#", "46387.5"},
      {"SELECT #1/2/2026#", "46024.0"},
      {"SELECT #10:30 PM#", "0.9375"},
      {"SELECT #12/30/1899#", "0.0"},
      {"SELECT TRUE, FALSE", "1|0"},
      {"SELECT 3 <> 4, NOT (3 < 4), 3 >= 3", "1|0|1"},
      {"SELECT 1 + 2 & 3", "33"},
      {"SELECT NULL IS NULL, 5 IS NOT NULL", "1|1"},
      {"SELECT 5 BETWEEN 1 AND 10, 5 NOT IN (1, 2)", "1|1"},
      {"SELECT 'abc' = 'ABC', 'ção' = 'ÇÃO', 'JOSE' = 'JOSÉ'", "1|1|0"},
      {"SELECT 'B' IN ('a', 'b')", "1"},
      {"SELECT 'ABC' LIKE 'a*', 'A1' LIKE 'A#', 'x' NOT LIKE 'y'", "1|1|1"},
      {"SELECT IIF(1 > 2, 'a', 'b'), IIF(NULL, 'a', 'b')", "b|b"},
      {"SELECT -(2 + 3) * 2", "-10"},
      {"SELECT 1 = 1 AND (2 = 3 OR 4 = 4)", "1"},
      {"SELECT 1 XOR 1, 1 EQV 1, 0 IMP 0", "0|1|1"},
      {"SELECT COUNT(*) FROM (SELECT 1 AS x UNION ALL SELECT 2);", "2"},
      {"(SELECT 3 AS x) UNION (SELECT 4 AS x) ORDER BY x DESC", "4"},
      {"SELECT FIRST(x), LAST(x), COUNT(x) FROM (SELECT 1 AS x UNION ALL SELECT NULL UNION ALL SELECT 3)",
       "1|3|2"},
      {"SELECT x FROM (SELECT 1 AS x UNION ALL SELECT 2) WHERE x IN (SELECT TOP 1 1 FROM (SELECT 1))", "1"},
  };
  // Every case runs on its own, and a mismatch prints the Access text it came from.
  for (const Case& c : cases) EXPECT_EQ(c.expected, One(c.access)) << c.access;
}

// The receipt's tables, partly in a companion file named by the external
// prefix, with the nested LEFT JOINs, aliases and Booleans the receipt writes.
class ReceiptQueriesTest : public JetSqlTest {
 protected:
  // The document tables are built twice, in the companion PDO.MDB and in the suite's own file.
  // Numero then differs between the copies (123 against 999), which shows which file a prefixed or
  // unprefixed read came from.
  void SetUp() override {
    JetSqlTest::SetUp();
    pdo_ = dir_ + "/PDO.MDB";
    // In TABELA_NOTA2, SITUACAO 1 marks item 3, which the items query must leave out. CATEGORIA is
    // Null on item 2, so that item has no grouping name.
    const char* documents =
        "CREATE TABLE TABELA_NOTA1 (LINK LONG PRIMARY KEY, Numero LONG, Dia DATETIME, StatusPDO INTEGER, "
        "CLIENTE LONG, Funcionario LONG, Formapgto LONG, Valor CURRENCY, FRETE CURRENCY, "
        "DADOSADICIONAIS MEMO, Flag YESNO, TRANSPORTADORA LONG);"
        "CREATE TABLE TABELA_NOTA2 (LINK LONG, ITEM LONG, SITUACAO YESNO, QUANTIDADE DOUBLE, VALOR CURRENCY, "
        "DESCONTO CURRENCY, RATEIO_RETENCAO CURRENCY, CODIGO LONG, COR LONG, TAMANHO TEXT(10), "
        "NUMERO_SERIE TEXT(30), FUNCIONARIO LONG, CATEGORIA LONG);"
        "INSERT INTO TABELA_NOTA1 VALUES (77, 123, 46096.5, 1, 5, 9, NULL, 300, NULL, 'obs', 0, 2);"
        "INSERT INTO TABELA_NOTA2 VALUES (77, 1, 0, 2, 100, 0, 0, 10, 1, 'M', '', 9, 3);"
        "INSERT INTO TABELA_NOTA2 VALUES (77, 2, 0, 1, 50, 5, 0, 11, NULL, '', '', 8, NULL);"
        "INSERT INTO TABELA_NOTA2 VALUES (77, 3, 1, 1, 70, 0, 0, 10, NULL, '', '', 9, NULL);"
        "INSERT INTO TABELA_NOTA2 VALUES (77, 4, 0, 3, 150, 0, 0, 11, 1, '', '', 9, 4);";
    // The companion is filled through its own connection and closed before any test attaches it.
    // The rows are already stored in the file when the suite's connection reads them.
    sqlite3* pdo = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(pdo_.c_str(), &pdo));
    // No error pointer is passed, so a failure here shows only the return code.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(pdo, documents, nullptr, nullptr, nullptr));
    sqlite3_close(pdo);
    Exec(documents);
    Exec("UPDATE TABELA_NOTA1 SET Numero = 999");  // the suite's own copy differs from the companion's
    // The lookup tables exist only in the suite's own file. A prefixed query therefore joins
    // companion tables with main-schema tables in the same statement.
    Exec("CREATE TABLE TABELA_PRO (CODIGO LONG PRIMARY KEY, Codigo2 TEXT(20), DESCRICAO TEXT(50) COLLATE NOCASE,"
         " UNIDADE TEXT(3), LOCALIZACAO TEXT(20), ALIQUOTA_IPI_SAIDA DOUBLE, VALOR_IPI CURRENCY)");
    Exec("INSERT INTO TABELA_PRO VALUES (10, 'P10', 'CADEIRA', 'UN', 'A1', 5, 0), (11, 'P11', 'MESA', 'UN', 'B2', 0, 0)");
    Exec("CREATE TABLE TABELA_CLI (CODIGO LONG PRIMARY KEY, Nome TEXT(50) COLLATE NOCASE, CATEGORIA LONG, UF TEXT(2))");
    Exec("INSERT INTO TABELA_CLI VALUES (5, 'CONCEIÇÃO', 7, 'RS')");
    Exec("CREATE TABLE TABELA_CATEG (CODIGO LONG PRIMARY KEY, NOME TEXT(50) COLLATE NOCASE, CatDesconto DOUBLE)");
    Exec("INSERT INTO TABELA_CATEG VALUES (3, 'SALA', 0), (4, 'COZINHA', 0), (7, 'ATACADO', 10)");
    Exec("CREATE TABLE TABELA_COR (CODIGO LONG PRIMARY KEY, NOME TEXT(30) COLLATE NOCASE)");
    Exec("INSERT INTO TABELA_COR VALUES (1, 'AZUL')");
    Exec("CREATE TABLE TABELA_TRANS (CODIGO LONG PRIMARY KEY, NOME TEXT(50) COLLATE NOCASE)");
    Exec("INSERT INTO TABELA_TRANS VALUES (2, 'TRANSPORTES SUL')");
    Exec("CREATE TABLE TABELA_FUN (CODIGO LONG PRIMARY KEY, NOME TEXT(50) COLLATE NOCASE)");
    Exec("INSERT INTO TABELA_FUN VALUES (8, 'BRUNO'), (9, 'ANA')");
  }

  // The prefix ends in "." so that it can sit directly before a table name. The translator takes
  // the attachment path from DATABASE and the password from pwd.
  std::string Prefix() const { return "[MS Access;DATABASE=" + pdo_ + ";pwd=vendaval]."; }

  // The receipt's item query. It uses five nested LEFT JOINs in Jet's parenthesised form and
  // TABELA_CATEG twice, once under the alias TBL_AGRUPAMENTO. Column spellings are mixed
  // (CATDESCONTO, Codigo2), and a comparison with FALSE becomes a truth test. p, empty or
  // Prefix(), goes before both NOTA tables.
  std::string ItemsQuery(const std::string& p) const {
    return "SELECT TABELA_NOTA2.QUANTIDADE, TABELA_NOTA2.VALOR, TABELA_NOTA2.DESCONTO, "
           "TABELA_NOTA2.RATEIO_RETENCAO, TABELA_PRO.DESCRICAO, TABELA_NOTA2.CODIGO AS CODPRO, "
           "TABELA_NOTA2.COR, TABELA_NOTA2.TAMANHO, TABELA_NOTA2.NUMERO_SERIE, TABELA_NOTA2.FUNCIONARIO, "
           "TABELA_CATEG.CATDESCONTO AS DESCCLIENTE, TABELA_PRO.UNIDADE, TABELA_COR.NOME, "
           "TABELA_PRO.LOCALIZACAO, TABELA_PRO.ALIQUOTA_IPI_SAIDA, TABELA_PRO.VALOR_IPI ,TABELA_PRO.Codigo2 "
           ",TBL_AGRUPAMENTO.NOME AS AGRUPAMENTOPRO "
           "FROM (((((" + p + "TABELA_NOTA2 LEFT JOIN " + p +
           "TABELA_NOTA1 ON TABELA_NOTA1.LINK = TABELA_NOTA2.LINK) "
           "LEFT JOIN TABELA_PRO ON TABELA_NOTA2.CODIGO = TABELA_PRO.CODIGO) "
           "LEFT JOIN TABELA_CLI ON TABELA_NOTA1.CLIENTE = TABELA_CLI.CODIGO) "
           "LEFT JOIN TABELA_CATEG as TBL_AGRUPAMENTO ON TABELA_NOTA2.CATEGORIA = TBL_AGRUPAMENTO.CODIGO) "
           "LEFT JOIN TABELA_CATEG ON TABELA_CLI.CATEGORIA = TABELA_CATEG.CODIGO) "
           "LEFT JOIN TABELA_COR ON TABELA_NOTA2.COR = TABELA_COR.CODIGO "
           "WHERE TABELA_NOTA2.LINK = 77 AND TABELA_NOTA2.SITUACAO =  FALSE "
           " ORDER BY TBL_AGRUPAMENTO.NOME, TABELA_NOTA2.ITEM";
  }

  std::string pdo_;
};

TEST_F(ReceiptQueriesTest, HeaderQueryReadsTheCompanionFileWhenPrefixed) {
  const std::string header =
      "SELECT TABELA_NOTA1.*, TABELA_TRANS.NOME AS TRANS_NOME FROM {P}TABELA_NOTA1 "
      "LEFT JOIN TABELA_TRANS ON TABELA_TRANS.CODIGO = TABELA_NOTA1.TRANSPORTADORA "
      "WHERE TABELA_NOTA1.LINK = 77";
  // Replaces the {P} placeholder with the given prefix. An empty prefix reads the suite's copy of
  // TABELA_NOTA1.
  auto withPrefix = [&](const std::string& p) {
    std::string s = header;
    s.replace(s.find("{P}"), 3, p);
    return s;
  };
  // TABELA_NOTA1.* expands to its twelve columns in declared order. Dia prints as the REAL
  // 46096.5, and Null Formapgto and FRETE print as NULL. TABELA_TRANS comes from the main file in
  // both queries.
  EXPECT_EQ("77|999|46096.5|1|5|9|NULL|300|NULL|obs|0|2|TRANSPORTES SUL", One(withPrefix("")));
  EXPECT_EQ("77|123|46096.5|1|5|9|NULL|300|NULL|obs|0|2|TRANSPORTES SUL", One(withPrefix(Prefix())));

  // The translation is inspected as well as run. It must carry exactly one attachment, whose path
  // and password come from the prefix and whose alias comes from AttachmentAlias.
  Translation t = TranslateSql(withPrefix(Prefix()));
  ASSERT_EQ(1u, t.attachments.size());
  EXPECT_EQ(pdo_, t.attachments[0].path);
  EXPECT_EQ("vendaval", t.attachments[0].password);
  EXPECT_EQ(AttachmentAlias(pdo_), t.attachments[0].alias);
  EXPECT_EQ(std::string::npos, t.sql.find("vendaval"));  // the password never reaches the SQL text
}

TEST_F(ReceiptQueriesTest, ItemsQueryWithNestedLeftJoinsKeepsJetsOrder) {
  // Both loop passes expect the same rows. The TABELA_NOTA2 rows are identical in the two files,
  // and TABELA_NOTA1 only supplies CLIENTE, which is 5 in both.
  for (const std::string& p : {std::string(), Prefix()}) {
    auto rows = Run(ItemsQuery(p));
    // Live items only; no grouping (Null) first, then by grouping name and item.
    ASSERT_EQ(3u, rows.size()) << p;
    // DESCCLIENTE 10.0 comes through client 5 and category 7. Empty TAMANHO and NUMERO_SERIE texts
    // show as nothing between bars, unlike the NULL of a missing colour. QUANTIDADE, a DOUBLE,
    // prints as "1.0".
    EXPECT_EQ("1.0|50|5|0|MESA|11|NULL|||8|10.0|UN|NULL|B2|0.0|0|P11|NULL", rows[0]);
    EXPECT_EQ("3.0|150|0|0|MESA|11|1|||9|10.0|UN|AZUL|B2|0.0|0|P11|COZINHA", rows[1]);
    EXPECT_EQ("2.0|100|0|0|CADEIRA|10|1|M||9|10.0|UN|AZUL|A1|5.0|0|P10|SALA", rows[2]);
  }
  // Both prefixed tables come from one attachment.
  EXPECT_EQ(1u, TranslateSql(ItemsQuery(Prefix())).attachments.size());
}

TEST_F(ReceiptQueriesTest, SalespeopleOrderedByTheirLastItem) {
  // The ORDER BY uses an aggregate that is not in the select list. BRUNO's only item is 2, while
  // ANA's highest item is 4, so BRUNO comes first.
  auto rows = Run("SELECT TABELA_NOTA2.FUNCIONARIO, TABELA_FUN.NOME FROM " + Prefix() +
                  "TABELA_NOTA2 INNER JOIN TABELA_FUN ON TABELA_NOTA2.FUNCIONARIO = TABELA_FUN.CODIGO "
                  "WHERE TABELA_NOTA2.LINK = 77 GROUP BY TABELA_NOTA2.FUNCIONARIO, TABELA_FUN.NOME "
                  "ORDER BY MAX(TABELA_NOTA2.ITEM)");
  EXPECT_EQ((std::vector<std::string>{"8|BRUNO", "9|ANA"}), rows);
}

TEST_F(ReceiptQueriesTest, LookupsOfTheReceipt) {
  EXPECT_EQ("5|CONCEIÇÃO|7|RS|10.0",
            One("SELECT TABELA_CLI.*, TABELA_CATEG.CatDesconto FROM TABELA_CLI LEFT JOIN TABELA_CATEG ON "
                "TABELA_CLI.CATEGORIA = TABELA_CATEG.CODIGO WHERE TABELA_CLI.CODIGO = 5"));
  EXPECT_EQ("9|ANA", One("SELECT * FROM TABELA_FUN WHERE CODIGO = 9"));
  // Nome is COLLATE NOCASE, so the lower-case accented literal finds the upper-case stored name.
  EXPECT_EQ("5", One("SELECT CODIGO FROM TABELA_CLI WHERE Nome = 'conceição'"));
  // An IN list on the prefixed table reads the companion's Numero, 123, not the suite's 999.
  EXPECT_EQ("123", One("SELECT NUMERO AS RESULTADO FROM " + Prefix() + "TABELA_NOTA1 WHERE LINK IN (77, 78)"));

  // Created with Exec, so REGIME_TRIBUTARIO holds -1 as another writer stores True. The query
  // tests both 1 and -1 explicitly. P10 (-1) matches, and P11 (0) gives no row, even though its
  // code and UF match case-insensitively.
  Exec("CREATE TABLE TABELA_PROUF (CODIGO TEXT(20) COLLATE NOCASE, UF TEXT(2) COLLATE NOCASE, "
       "REGIME_TRIBUTARIO INTEGER, SITUACAO_TRIBUTARIA_ICM_SAIDA_FE INTEGER, MARGEM_VALOR_AGREGADO_FE DOUBLE, "
       "BASE_ICM_SAIDA_FE DOUBLE)");
  Exec("INSERT INTO TABELA_PROUF VALUES ('P10', 'SP', -1, 10, 40, 100), ('P11', 'SP', 0, 70, 35, 80)");
  const std::string tax = "SELECT MARGEM_VALOR_AGREGADO_FE FROM TABELA_PROUF WHERE CODIGO = 'p10' AND UF = 'sp'"
                          " AND (REGIME_TRIBUTARIO = 1 OR REGIME_TRIBUTARIO = -1)";
  EXPECT_EQ("40.0", One(tax));
  EXPECT_EQ("(no row)", One("SELECT BASE_ICM_SAIDA_FE FROM TABELA_PROUF WHERE CODIGO = 'P11' AND UF = 'SP' AND "
                            "(REGIME_TRIBUTARIO = 1 OR REGIME_TRIBUTARIO = -1)"));
}

TEST_F(JetSqlTest, BooleansOnYesNoColumns) {
  Run("CREATE TABLE TABELA_HABILITA (CODIGO LONG, FUNCIONARIO LONG, HABILITADO YESNO)");
  // TRUE in VALUES is written as 1, the value a YESNO column holds.
  Run("INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO, HABILITADO) VALUES (9100,0, TRUE )");
  Run("INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO, HABILITADO) VALUES (9101,0, FALSE )");
  // With HABILITADO left out, the YESNO column's DEFAULT 0 fills it. That is why 9102 later counts
  // as False.
  Run("INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO) VALUES (9102, 0)");
  Exec("INSERT INTO TABELA_HABILITA VALUES (9103, 0, -1)");  // True as another writer stores it
  EXPECT_EQ("9100|0|1", One("SELECT * FROM TABELA_HABILITA WHERE CODIGO = 9100"));
  EXPECT_EQ("0", One("SELECT HABILITADO FROM TABELA_HABILITA WHERE CODIGO = 9102"));  // Yes/No is never Null
  // "= TRUE" becomes (x) <> 0, so row 9103 holding -1 matches as well as 9100 holding 1. With the
  // literal on the left, the next query gives the same rows.
  EXPECT_EQ((std::vector<std::string>{"9100", "9103"}),
            Run("SELECT CODIGO FROM TABELA_HABILITA WHERE HABILITADO = TRUE ORDER BY CODIGO"));
  EXPECT_EQ((std::vector<std::string>{"9100", "9103"}),
            Run("SELECT CODIGO FROM TABELA_HABILITA WHERE TRUE = HABILITADO ORDER BY CODIGO"));
  // "= FALSE" becomes (x) = 0. The rows found are 9101 (FALSE stored as 0) and 9102 (the default).
  EXPECT_EQ((std::vector<std::string>{"9101", "9102"}),
            Run("SELECT CODIGO FROM TABELA_HABILITA WHERE HABILITADO = FALSE ORDER BY CODIGO"));
  EXPECT_EQ((std::vector<std::string>{"9101", "9102"}),
            Run("SELECT CODIGO FROM TABELA_HABILITA WHERE  NOT HABILITADO  ORDER BY CODIGO"));
  // "<> TRUE" is translated as (x) = 0, not "differs from 1". Row 9103's -1 therefore still counts
  // as True and is not returned.
  EXPECT_EQ((std::vector<std::string>{"9101", "9102"}),
            Run("SELECT CODIGO FROM TABELA_HABILITA WHERE HABILITADO <> TRUE ORDER BY CODIGO"));
  // SET with FALSE stores 0, checked by the next query.
  Run("UPDATE TABELA_HABILITA SET HABILITADO =  FALSE  WHERE CODIGO = 9100 AND FUNCIONARIO = 0");
  EXPECT_EQ("0", One("SELECT HABILITADO FROM TABELA_HABILITA WHERE CODIGO = 9100"));
}

TEST_F(JetSqlTest, NoCaseColumnsCompareAsJetAndKeepTheirIndex) {
  // A TEXT(n) column made through the translator is declared COLLATE NOCASE.
  Run("CREATE TABLE T (NOME TEXT(50), CODIGO LONG)");
  Run("CREATE INDEX NOME ON T (NOME)");
  // Inserted raw, so the stored texts keep their exact spelling. JOSÉ and JOSE are distinct rows.
  Exec("INSERT INTO T VALUES ('CONCEIÇÃO', 1), ('JOSÉ', 2), ('JOSE', 3)");
  EXPECT_EQ("1", One("SELECT CODIGO FROM T WHERE NOME = 'conceição'"));
  // 'José' finds only JOSÉ (code 2). Case folds, but the accent still separates it from JOSE.
  EXPECT_EQ("2", One("SELECT CODIGO FROM T WHERE NOME = 'José'"));
  // JET_LIKE with 'jos*' matches both JOSÉ and JOSE, giving MIN 2 and MAX 3.
  EXPECT_EQ("2|3", One("SELECT MIN(CODIGO), MAX(CODIGO) FROM T WHERE NOME LIKE 'jos*'"));
  std::string plan;
  // The query plan is read on the translated text. Column 3 of EXPLAIN QUERY PLAN is the detail
  // text, and it must mention the index on NOME. This shows that the COLLATE NOCASE added to the
  // literal comparison still lets SQLite use the index.
  Translation t = TranslateSql("SELECT CODIGO FROM T WHERE NOME = 'conceição'");
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + t.sql).c_str(), -1, &st, nullptr));
  while (sqlite3_step(st) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
  sqlite3_finalize(st);
  EXPECT_NE(std::string::npos, plan.find("USING INDEX")) << plan;
}

TEST_F(JetSqlTest, JoinedUpdateAndDeleteAndInsertSelect) {
  Exec("CREATE TABLE A (X LONG, F TEXT(10)); CREATE TABLE B (X LONG, G TEXT(10), H LONG)");
  Exec("INSERT INTO A VALUES (1, 'a1'), (2, 'a2'), (3, 'a3'); INSERT INTO B VALUES (1, 'b1', 1), (3, 'b3', 0)");
  // Rewritten as a correlated subquery guarded by EXISTS. Only X=1 has a B row with H = 1, so only
  // that A row changes, to 'b1!'.
  Run("UPDATE A INNER JOIN B ON A.X = B.X SET A.F = B.G & '!' WHERE B.H = 1");
  EXPECT_EQ((std::vector<std::string>{"1|b1!", "2|a2", "3|a3"}), Run("SELECT * FROM A ORDER BY X"));
  // With no WHERE, every A row is updated. X=2 has no B partner, so NZ gives 'none'. The
  // unqualified F belongs to the updated table A.
  Run("UPDATE A LEFT JOIN B ON A.X = B.X SET F = NZ(B.G, 'none')");
  EXPECT_EQ((std::vector<std::string>{"1|b1", "2|none", "3|b3"}), Run("SELECT * FROM A ORDER BY X"));
  // The alias bb names the updated table. H goes from 1 to 11 and from 0 to 10.
  Run("UPDATE B AS bb INNER JOIN A ON A.X = bb.X SET bb.H = bb.H + 10");
  EXPECT_EQ((std::vector<std::string>{"1|11", "3|10"}), Run("SELECT X, H FROM B ORDER BY X"));
  // The literal 'B3' has letters, so the comparison gets COLLATE NOCASE and matches the stored
  // 'b3'. A's row 3 is deleted.
  Run("DELETE A.* FROM A INNER JOIN B ON A.X = B.X WHERE B.G = 'B3'");
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), Run("SELECT X FROM A ORDER BY X"));
  Run("DELETE * FROM B WHERE X = 1");
  // Copies A's row 2 ('none') into B as X 102, with H left Null.
  Run("INSERT INTO B (X, G) SELECT X + 100, F FROM A WHERE X = 2");
  EXPECT_EQ((std::vector<std::string>{"3|b3", "102|none"}), Run("SELECT X, G FROM B ORDER BY X"));
  // Becomes CREATE TABLE C AS SELECT. TOP 1 with ORDER BY X DESC over A's remaining rows 1 and 2
  // keeps row 2.
  Run("SELECT TOP 1 X, F INTO C FROM A ORDER BY X DESC");
  EXPECT_EQ((std::vector<std::string>{"2|none"}), Run("SELECT * FROM C"));
  EXPECT_EQ((std::vector<std::string>{"102"}), Run("SELECT DISTINCTROW TOP 1 X FROM B ORDER BY X DESC"));
  // TOP 50 PERCENT of B's two rows (3 and 102) keeps one row, the first in ascending order.
  EXPECT_EQ((std::vector<std::string>{"3"}), Run("SELECT TOP 50 PERCENT X FROM B ORDER BY X"));
}

// Each column is returned as "name type notnull pk". pk is the column's position in the primary
// key, or 0 when it is not part of it. The table name is placed inside a quoted literal.
std::vector<std::string> Columns(sqlite3* db, const std::string& table) {
  std::vector<std::string> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, ("SELECT name, type, \"notnull\", pk FROM pragma_table_info('" + table + "')").c_str(), -1,
                     &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string r;
    for (int i = 0; i < 4; ++i) r += std::string(i ? " " : "") + reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    out.push_back(r);
  }
  sqlite3_finalize(st);
  return out;
}

// Each index is listed under the Jet name IndexNameFromSqlite gives back, sorted by its SQLite
// name. " primary" is added for a WITH PRIMARY index, " unique" for a unique one, and "
// ignorenulls" when SQLite reports the index as partial, which is how WITH IGNORE NULL shows up
// here.
std::vector<std::string> Indexes(sqlite3* db, const std::string& table) {
  std::vector<std::string> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, ("SELECT name, \"unique\", partial FROM pragma_index_list('" + table + "') ORDER BY name").c_str(),
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    bool primary = false;
    std::string name = IndexNameFromSqlite(table, reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), &primary);
    out.push_back(name + (primary ? " primary" : "") + (sqlite3_column_int(st, 1) ? " unique" : "") +
                  (sqlite3_column_int(st, 2) ? " ignorenulls" : ""));
  }
  sqlite3_finalize(st);
  return out;
}

TEST_F(JetSqlTest, CreateTableKeepsJetTypesAndCounters) {
  Run("CREATE TABLE TABELA_X (CODIGO COUNTER CONSTRAINT PK PRIMARY KEY, NOME TEXT(50) NOT NULL, OBS MEMO, "
      "B BYTE, I SMALLINT, L INTEGER, LL LONG, S SINGLE, D DOUBLE, DT DATETIME, DA DATE, C CURRENCY, "
      "ATIVO YESNO, CONTA COUNTER, T TEXT)");
  // CODIGO, the whole key, becomes INTEGER with pk 1. SMALLINT reads back as INTEGER, Jet's DDL
  // INTEGER as LONG, and a TEXT with no size as TEXT(255). CONTA keeps the declared type COUNTER.
  EXPECT_EQ((std::vector<std::string>{
                "CODIGO INTEGER 0 1", "NOME TEXT(50) 1 0", "OBS MEMO 0 0", "B BYTE 0 0", "I INTEGER 0 0",
                "L LONG 0 0", "LL LONG 0 0", "S SINGLE 0 0", "D DOUBLE 0 0", "DT DATETIME 0 0", "DA DATE 0 0",
                "C CURRENCY 0 0", "ATIVO YESNO 0 0", "CONTA COUNTER 0 0", "T TEXT(255) 0 0"}),
            Columns(db_, "TABELA_X"));
  // 'a' gets CODIGO 1 and CONTA 1. 'b' gets CODIGO 2, which is then deleted.
  Run("INSERT INTO TABELA_X (NOME) VALUES ('a')");
  Run("INSERT INTO TABELA_X (NOME) VALUES ('b')");
  Run("DELETE FROM TABELA_X WHERE CODIGO = 2");
  // CODIGO becomes 3, not the freed 2, because AUTOINCREMENT never reuses a number. The explicit
  // CONTA 50 is kept.
  Run("INSERT INTO TABELA_X (NOME, CONTA) VALUES ('c', 50)");
  // CODIGO becomes 4, and the trigger numbers CONTA from the highest value, giving 50 + 1 = 51.
  Run("INSERT INTO TABELA_X (NOME) VALUES ('d')");
  // The key counter never reuses a number; the other counter goes on from the highest.
  EXPECT_EQ((std::vector<std::string>{"1|a|1|0", "3|c|50|0", "4|d|51|0"}),
            Run("SELECT CODIGO, NOME, CONTA, ATIVO FROM TABELA_X ORDER BY CODIGO"));
  // Text columns compare as Jet does.
  EXPECT_EQ("4", One("SELECT CODIGO FROM TABELA_X WHERE NOME = 'D'"));

  // Both key columns become NOT NULL, with key positions 1 and 2. The UNIQUE constraint is
  // accepted alongside the key.
  Run("CREATE TABLE T2 (A LONG, B TEXT(10), CONSTRAINT pk2 PRIMARY KEY (A, B), CONSTRAINT u UNIQUE (B))");
  EXPECT_EQ((std::vector<std::string>{"A LONG 1 1", "B TEXT(10) 1 2"}), Columns(db_, "T2"));  // keys refuse Null
  // ExecuteDdl checks for the existing table and raises 3010 before it runs anything.
  EXPECT_EQ(kTableExists, ErrorOf("CREATE TABLE T2 (A LONG)"));
}

TEST_F(JetSqlTest, AlterTableAndIndexes) {
  Run("CREATE TABLE T (CODIGO LONG, NOME TEXT(20))");
  Exec("INSERT INTO T VALUES (1, 'ANA'), (2, 'BIA')");
  // The rows already in the table get the YESNO default 0.
  Run("ALTER TABLE T ADD COLUMN ATIVO YESNO");
  // The after-statements number the existing rows 1 and 2 in the new counter.
  Run("ALTER TABLE T ADD COLUMN NUM COUNTER");
  EXPECT_EQ((std::vector<std::string>{"1|ANA|0|1", "2|BIA|0|2"}), Run("SELECT * FROM T ORDER BY CODIGO"));
  EXPECT_EQ(kFieldExists, ErrorOf("ALTER TABLE T ADD COLUMN NOME TEXT(5)"));

  // Stored under the SQLite name with the ".primary" suffix, which Indexes reports as "primary".
  Run("CREATE UNIQUE INDEX PrimaryKey ON T (CODIGO) WITH PRIMARY");
  // IGNORE NULL is kept as a partial index. DESC on the column is accepted.
  Run("CREATE INDEX NOME ON T (NOME DESC) WITH IGNORE NULL");
  EXPECT_EQ((std::vector<std::string>{"NOME ignorenulls", "PrimaryKey primary unique"}), Indexes(db_, "T"));
  // A second WITH PRIMARY index on the same table is refused with 3283.
  EXPECT_EQ(kPrimaryKeyExists, ErrorOf("CREATE INDEX OutraChave ON T (NOME) WITH PRIMARY"));
  // The Jet name NOME is already used on this table, so the request gets 3375 even though its
  // column differs.
  EXPECT_EQ(kIndexExists, ErrorOf("CREATE INDEX NOME ON T (CODIGO)"));
  // A raw duplicate 'ANA' goes in first; its NUM is set by the counter trigger to 3. The unique
  // index over the duplicated names is then refused with 3022.
  EXPECT_EQ(kDuplicateKey, [&] {
    Exec("INSERT INTO T (CODIGO, NOME) VALUES (3, 'ANA')");
    return ErrorOf("CREATE UNIQUE INDEX UNOME ON T (NOME)");
  }());
  // NOME is covered by the index NOME, so dropping the column gives 3280.
  EXPECT_EQ(kCannotDeleteIndexedField, ErrorOf("ALTER TABLE T DROP COLUMN NOME"));

  // Changing a text size rebuilds the table and keeps rows, indexes and counters.
  Run("ALTER TABLE T ALTER COLUMN NOME TEXT(100)");
  EXPECT_EQ("NOME TEXT(100) 0 0", Columns(db_, "T")[1]);
  EXPECT_EQ((std::vector<std::string>{"NOME ignorenulls", "PrimaryKey primary unique"}), Indexes(db_, "T"));
  // All three rows survive the rebuild.
  EXPECT_EQ("3", One("SELECT COUNT(*) FROM T"));
  Run("INSERT INTO T (CODIGO, NOME) VALUES (4, 'CAU')");
  // NUM goes on at 3 + 1 = 4, which shows the counter trigger was recreated with the table.
  EXPECT_EQ("4", One("SELECT NUM FROM T WHERE CODIGO = 4"));

  Run("DROP INDEX NOME ON T");
  // The index is gone, so a second drop gets 3372.
  EXPECT_EQ(kNoSuchIndex, ErrorOf("DROP INDEX NOME ON T"));
  Run("ALTER TABLE T DROP COLUMN NOME");
  // Dropping a counter column first drops its trigger, so the later plain INSERT meets no trigger
  // pointing at a missing column.
  Run("ALTER TABLE T DROP COLUMN NUM");
  EXPECT_EQ((std::vector<std::string>{"CODIGO LONG 0 0", "ATIVO YESNO 0 0"}), Columns(db_, "T"));
  // A column that is no longer there gets 3265.
  EXPECT_EQ(kItemNotFound, ErrorOf("ALTER TABLE T DROP COLUMN NOME"));
  Run("INSERT INTO T (CODIGO) VALUES (5)");  // the dropped counter left no trigger behind

  // ADD CONSTRAINT UNIQUE becomes a unique index, and DROP CONSTRAINT finds it by its Jet name, as
  // DROP INDEX does.
  Run("ALTER TABLE T ADD CONSTRAINT UQ UNIQUE (ATIVO, CODIGO)");
  Run("ALTER TABLE T DROP CONSTRAINT UQ");
  Run("DROP TABLE T");
  EXPECT_EQ(kNoSuchTable, ErrorOf("DROP TABLE T"));
  // Once the table is dropped, both DROP TABLE and ALTER TABLE report 3376.
  EXPECT_EQ(kNoSuchTable, ErrorOf("ALTER TABLE T ADD COLUMN X LONG"));
}

// What schema maintenance does on error 3283: drop the primary index the
// table was made with, then create the new one.
TEST_F(JetSqlTest, ThePrimaryKeyOfATableDefinitionCanBeReplaced) {
  // The COUNTER key becomes INTEGER PRIMARY KEY AUTOINCREMENT, which has no index entry. Its Jet
  // name PK_K comes from the CONSTRAINT in the table definition.
  Run("CREATE TABLE K (CODIGO COUNTER CONSTRAINT PK_K PRIMARY KEY, NOME TEXT(10))");
  Run("INSERT INTO K (NOME) VALUES ('a')");
  Run("INSERT INTO K (NOME) VALUES ('b')");
  Run("DELETE FROM K WHERE CODIGO = 2");
  // The key from the table definition counts as the primary index, so another WITH PRIMARY index
  // gets 3283.
  EXPECT_EQ(kPrimaryKeyExists, ErrorOf("CREATE INDEX NOVA ON K (NOME) WITH PRIMARY"));
  // PK_K is taken as an index name on K, so reusing it gets 3375.
  EXPECT_EQ(kIndexExists, ErrorOf("CREATE INDEX PK_K ON K (NOME)"));
  // Removing the key rebuilds the table. CODIGO stays a COUNTER, now numbered by a trigger.
  Run("DROP INDEX PK_K ON K");
  EXPECT_EQ((std::vector<std::string>{"CODIGO COUNTER 0 0", "NOME TEXT(10) 0 0"}), Columns(db_, "K"));
  // The trigger numbers from the highest existing value, so 'c' gets 1 + 1 = 2. AUTOINCREMENT
  // would have given 3.
  Run("INSERT INTO K (NOME) VALUES ('c')");  // still numbered, after the highest number
  EXPECT_EQ((std::vector<std::string>{"1|a", "2|c"}), Run("SELECT * FROM K ORDER BY CODIGO"));
  Run("CREATE INDEX NOVA ON K (NOME) WITH PRIMARY");
  EXPECT_EQ((std::vector<std::string>{"NOVA primary unique"}), Indexes(db_, "K"));
  // PK_K was removed, so dropping it again gets 3372.
  EXPECT_EQ(kNoSuchIndex, ErrorOf("DROP INDEX PK_K ON K"));

  // A key with no CONSTRAINT name has the Jet name PrimaryKey.
  Run("CREATE TABLE K2 (A LONG, B LONG, PRIMARY KEY (A, B))");
  Exec("INSERT INTO K2 VALUES (1, 1), (1, 2)");
  Run("DROP INDEX PrimaryKey ON K2");
  // The rebuild also drops NOT NULL from the former key columns.
  EXPECT_EQ((std::vector<std::string>{"A LONG 0 0", "B LONG 0 0"}), Columns(db_, "K2"));
  EXPECT_EQ("2", One("SELECT COUNT(*) FROM K2"));

  // The CONSTRAINT name is read even when it is bracketed. A definition without CONSTRAINT gives
  // PrimaryKey.
  EXPECT_EQ("PK_K", PrimaryIndexName("CREATE TABLE K ([CODIGO] INTEGER CONSTRAINT [PK_K] PRIMARY KEY AUTOINCREMENT)"));
  EXPECT_EQ("PrimaryKey", PrimaryIndexName("CREATE TABLE K2 (A LONG, B LONG, PRIMARY KEY (A, B))"));
}

TEST_F(JetSqlTest, DefaultsAndLongConditions) {
  // The DEFAULT Now() date must come out positive, so D > 0 gives 1. E, a YESNO, defaults to 0.
  Run("CREATE TABLE T (A LONG, B TEXT(5) DEFAULT 'x', C DOUBLE DEFAULT -1.5, D DATETIME DEFAULT Now(), E YESNO)");
  Run("INSERT INTO T (A) VALUES (1)");
  EXPECT_EQ("1|x|-1.5|1|0", One("SELECT A, B, C, D > 0, E FROM T"));
  // A condition of many terms, as a caller listing codes writes it.
  std::string where = "SELECT COUNT(*) FROM T WHERE A = 0";
  // The condition is a flat chain of 501 OR terms. It must not count as 501 nesting levels against
  // the bound that raises 3360; only A = 1 matches.
  for (int i = 1; i <= 500; ++i) where += " OR A = " + std::to_string(i);
  EXPECT_EQ("1", One(where));
}

// The statements schema maintenance writes, as it writes them (blanks
// included); running the list a second time meets only the numbers it skips
// as "already there".
TEST_F(JetSqlTest, SchemaMaintenanceStatementsRunTwice) {
  // Each statement is paired with the Jet number expected on the first run and on the repeat, 0
  // meaning it ran. The texts keep the odd spacing schema maintenance writes.
  const struct {
    const char* sql;
    long firstRun;
    long secondRun;
  } steps[] = {
      {"CREATE TABLE TABELA_NOVA(CODIGO LONG,NOME TEXT(50),VALOR CURRENCY,ATIVO YESNO)", 0, kTableExists},
      {"ALTER TABLE TABELA_NOVA ADD COLUMN OBS MEMO", 0, kFieldExists},
      {"ALTER TABLE TABELA_NOVA DROP COLUMN ANTIGO", 0, kItemNotFound},
      {"UPDATE TABELA_NOVA SET NOME = 'x' WHERE ISNULL(NOME)", 0, 0},
      {"ALTER TABLE TABELA_NOVA ALTER COLUMN NOME TEXT(80)", 0, 0},
      {"CREATE  INDEX IX_NOME ON TABELA_NOVA (NOME)", 0, kIndexExists},
      {"CREATE UNIQUE INDEX PrimaryKey ON TABELA_NOVA (CODIGO) WITH PRIMARY", 0, kIndexExists},
      {"DROP INDEX IX_ANTIGO ON TABELA_NOVA", 0, kNoSuchIndex},
      {"DROP TABLE TABELA_VELHA", 0, kNoSuchTable},
  };
  Exec("CREATE TABLE TABELA_VELHA (X LONG)");
  // The first run finds the old column, index and table it removes.
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    // Just before the DROP COLUMN step, the old column is added, along with an index under the
    // table-prefixed SQLite name. Brackets are needed because of the dot. The first run thus finds
    // both to remove.
    if (i == 2) {
      Exec("ALTER TABLE TABELA_NOVA ADD COLUMN ANTIGO LONG");
      Exec("CREATE INDEX [TABELA_NOVA.IX_ANTIGO] ON TABELA_NOVA (CODIGO)");
    }
    EXPECT_EQ(steps[i].firstRun, ErrorOf(steps[i].sql)) << steps[i].sql;
  }
  // On the repeat, UPDATE and ALTER COLUMN run again with 0. The PrimaryKey index gets 3375 (name
  // exists) rather than 3283, so the name check answers first.
  for (const auto& s : steps) EXPECT_EQ(s.secondRun, ErrorOf(s.sql)) << s.sql;
  EXPECT_EQ((std::vector<std::string>{"CODIGO LONG 0 0", "NOME TEXT(80) 0 0", "VALOR CURRENCY 0 0",
                                      "ATIVO YESNO 0 0", "OBS MEMO 0 0"}),
            Columns(db_, "TABELA_NOVA"));
  // IX_ANTIGO and the ANTIGO column are gone. NOME is TEXT(80), and OBS was appended last.
  EXPECT_EQ((std::vector<std::string>{"IX_NOME", "PrimaryKey primary unique"}), Indexes(db_, "TABELA_NOVA"));
}

// Jet keeps Null out of keys: 3058 for a primary or DISALLOW NULL index.
TEST_F(JetSqlTest, KeysRefuseNull) {
  // Runs the translated DML through sqlite3_exec instead of Run, so a trigger's refusal comes back
  // as SQLite's message. ParseFunctionError reads the Jet number from messages such as "[Jet 3058]
  // ...". Any other text is returned raw.
  auto insertError = [&](const std::string& sql) -> std::string {
    Translation t = TranslateSql(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, t.sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    if (rc == SQLITE_OK) return "ok";
    long n = 0;
    std::string d;
    return ParseFunctionError(msg, &n, &d) ? std::to_string(n) : "sqlite: " + msg;
  };
  Run("CREATE TABLE K (A LONG, B TEXT(5), CONSTRAINT PK PRIMARY KEY (A, B))");
  // The key columns are NOT NULL in the definition, so this refusal may come from SQLite itself.
  // The test only requires that the insert fails.
  EXPECT_NE("ok", insertError("INSERT INTO K (A, B) VALUES (NULL, 'x')"));
  EXPECT_EQ("ok", insertError("INSERT INTO K (A, B) VALUES (1, 'x')"));

  Run("CREATE TABLE T (C LONG, D LONG, E LONG)");
  Exec("INSERT INTO T VALUES (1, NULL, 1)");
  // A row already holds Null in D, so the primary index on D is refused with 3058.
  EXPECT_EQ(kNullInKey, ErrorOf("CREATE INDEX PrimaryKey ON T (D) WITH PRIMARY"));
  Run("CREATE INDEX PrimaryKey ON T (C) WITH PRIMARY");
  Run("CREATE INDEX IE ON T (E) WITH DISALLOW NULL");
  // The _ins trigger of the primary index on C refuses the Null. The next two statements show the
  // same check for the DISALLOW NULL index on E, and the _upd trigger on UPDATE.
  EXPECT_EQ("3058", insertError("INSERT INTO T (C, E) VALUES (NULL, 2)"));
  EXPECT_EQ("3058", insertError("INSERT INTO T (C, E) VALUES (2, NULL)"));
  EXPECT_EQ("3058", insertError("UPDATE T SET C = NULL"));
  // D is in no key, so setting it to Null is allowed.
  EXPECT_EQ("ok", insertError("UPDATE T SET D = NULL"));
  Run("DROP INDEX IE ON T");
  // Dropping IE also removed its Null triggers, so a Null E is accepted again.
  EXPECT_EQ("ok", insertError("INSERT INTO T (C, E) VALUES (2, NULL)"));
}

TEST_F(JetSqlTest, FailedDdlLeavesTheFileAsItWas) {
  Run("CREATE TABLE T (A LONG, B LONG)");
  Exec("INSERT INTO T VALUES (1, 1), (2, 1)");
  // The duplicated B values (1, 1) make the unique index fail with 3022. Because of the savepoint,
  // no index is left behind and both rows remain.
  EXPECT_EQ(kDuplicateKey, ErrorOf("CREATE UNIQUE INDEX UB ON T (B)"));
  EXPECT_TRUE(Indexes(db_, "T").empty());
  EXPECT_EQ("2", One("SELECT COUNT(*) FROM T"));
}

// Every case must fail inside TranslateSql, before any database is touched, with a non-empty
// description. A few traced cases: #31/12/2026# is read as month/day/year, so month 31 makes it no
// date and gives 3075. MID with one argument gives 3075, while the unknown FOO gives 3085. A bare
// JOIN gives 3135.
TEST_F(JetSqlTest, SyntaxErrorsCarryJetsNumbers) {
  const struct {
    const char* access;
    long number;
  } cases[] = {
      {"SELEC * FROM T", kInvalidStatement},
      {"SELECT a b FROM T", kSyntaxMissingOperator},
      {"SELECT a FROM T WHERE", kSyntaxMissingOperator},
      {"SELECT a FROM T WHERE x = 'open", kSyntaxMissingOperator},
      {"SELECT a FROM T WHERE d = #31/12/2026#", kSyntaxMissingOperator},
      {"SELECT FOO(a) FROM T", kUndefinedFunction},
      {"SELECT MID(a) FROM T", kSyntaxMissingOperator},
      {"SELECT a FROM", kSyntaxFrom},
      {"SELECT a FROM T JOIN U ON T.x = U.x", kSyntaxJoin},
      {"SELECT a FROM (T LEFT JOIN U ON T.x = U.x", kSyntaxJoin},
      {"SELECT a FROM T ORDER a", kSyntaxOrderBy},
      {"SELECT a FROM T; x", kCharactersAfterEnd},
      {"INSERT INTO T (a VALUES (1)", kSyntaxInsert},
      {"INSERT INTO T (a) (1)", kSyntaxInsert},
      {"UPDATE T SET", kSyntaxUpdate},
      {"UPDATE T a = 1", kSyntaxUpdate},
      {"DELETE FROM", kSyntaxDelete},
      {"CREATE TABLE T (A WHATEVER)", kSyntaxFieldDefinition},
      {"CREATE TABLE T A LONG", kSyntaxCreateTable},
      {"CREATE TABLE T (A LONG, CONSTRAINT PRIMARY (A))", kSyntaxConstraint},
      {"CREATE INDEX I T (A)", kSyntaxCreateIndex},
      {"ALTER TABLE T RENAME X", kSyntaxAlterTable},
      {"DROP VIEW V", kSyntaxDrop},
  };
  for (const auto& c : cases) {
    try {
      TranslateSql(c.access);
      ADD_FAILURE() << "no error for " << c.access;
    } catch (const vb::Error& e) {
      EXPECT_EQ(c.number, e.Number()) << c.access << ": " << e.Description();
      EXPECT_FALSE(e.Description().empty());
    }
  }
}

TEST(JetSqlDepthTest, DeepNestingIsRefusedNotACrash) {
  // Each opener (parenthesis, unary minus, NOT, IIF) drives a different recursive path 50000
  // levels deep. Each path must stop with 3360 rather than exhaust the stack.
  for (const std::string open : {"(", "-", "NOT ", "IIF("}) {
    std::string sql = "SELECT ";
    for (int i = 0; i < 50000; ++i) sql += open;
    try {
      TranslateSql(sql + "1");
      ADD_FAILURE() << open;
    } catch (const vb::Error& e) {
      EXPECT_EQ(kQueryTooComplex, e.Number()) << open;
    }
  }
  std::string nested = "SELECT ";
  for (int i = 0; i < 20; ++i) nested += "(";
  nested += "1";
  for (int i = 0; i < 20; ++i) nested += ")";
  // Twenty nested parentheses pass through with the output text exactly equal to the input.
  EXPECT_EQ(nested, TranslateSql(nested).sql);  // 20 levels are well within the bound
}

TEST(JetNamesTest, IndexNamesAndAliases) {
  bool primary = true;
  EXPECT_EQ("T.I", SqliteIndexName("T", "I"));
  // The table prefix matches regardless of case ("t" against "T.I").
  EXPECT_EQ("I", IndexNameFromSqlite("t", "T.I", &primary));
  EXPECT_FALSE(primary);
  // Round trip of a primary index name: the Jet name comes back and primary is set.
  EXPECT_EQ("PK", IndexNameFromSqlite("T", SqliteIndexName("T", "PK", true), &primary));
  EXPECT_TRUE(primary);
  // A name without the table prefix is returned as is, and primary is reset to false.
  EXPECT_EQ("idx_other_tool", IndexNameFromSqlite("T", "idx_other_tool", &primary));
  EXPECT_FALSE(primary);
  // Paths differing only in case get the same alias, since the path is upper-cased before hashing.
  EXPECT_EQ(AttachmentAlias("/x/PDO.MDB"), AttachmentAlias("/x/pdo.mdb"));
  // A prefix with nothing before ";DATABASE=" and no pwd part still gives one attachment, with an
  // empty password.
  Translation t = TranslateSql("SELECT * FROM [;DATABASE=/x/PDO.MDB].T");
  ASSERT_EQ(1u, t.attachments.size());
  EXPECT_EQ("/x/PDO.MDB", t.attachments[0].path);
  EXPECT_EQ("", t.attachments[0].password);
  EXPECT_NE(AttachmentAlias("/x/PDO.MDB"), AttachmentAlias("/y/PDO.MDB"));
  double serial = 0;
  // February 30 is not a date, so ParseDateLiteral returns false.
  EXPECT_FALSE(ParseDateLiteral("2/30/2026", &serial));
  // The two-digit year 26 is read as 2026. 12/31/2026 is 46387, and 306 days earlier gives 46081.
  EXPECT_TRUE(ParseDateLiteral("2/28/26", &serial));
  EXPECT_EQ(46081.0, serial);
}

}  // namespace
}  // namespace dao::jet
