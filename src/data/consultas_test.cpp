// Queries and commands on real files: Access through the engine, SQL Server
// through the saved pass-through queries of the local front-end copy.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/ambiente_teste.h"
#include "data/camada_base_dados.h"

namespace data {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using teste::AmbienteDados;

// Connect string stored in the pass-through queries of the front-end;
// SQLServerConsultaDePassagemRecebeTextoLinkETempo and SQLServerComandoDePassagemDecorado compare
// the saved queries against it verbatim, and SQLServerSemConexaoComOProprioTratamentoEncerra
// checks that its password part never reaches the message shown to the user.
const std::string kLink = "ODBC;DRIVER=SQL Server;SERVER=SRV01;UID=sa;PWD=segredo;DATABASE=LOJA";
// Closing sentence the layer appends to the error prompts it shows for failed loads and commands;
// several tests match the end of the prompt against it.
const std::string kMov = "A movimentação não foi efetuada. Você deve refazer a operação.";

// Builds the client table that every test reads: a unique index on CODIGO for the Seek and
// duplicate tests, an index on NOME, and three rows, one whose name carries an apostrophe and one
// whose name is NULL.
void CriarClientes(const std::string& caminho) {
  dao::Database db = dao::DBEngine::Instance().OpenDatabase(caminho, false, false, ";pwd=vendaval");
  db.Execute("CREATE TABLE TABELA_CLI (CODIGO LONG, NOME TEXT(50), CIDADE TEXT(30))");
  db.Execute("CREATE UNIQUE INDEX IX_CODIGO ON TABELA_CLI (CODIGO)");
  db.Execute("CREATE INDEX IX_NOME ON TABELA_CLI (NOME)");
  db.Execute("INSERT INTO TABELA_CLI (CODIGO, NOME, CIDADE) VALUES (1, 'ANA', 'X')");
  db.Execute("INSERT INTO TABELA_CLI (CODIGO, NOME, CIDADE) VALUES (2, 'O''Brien', 'Y')");
  db.Execute("INSERT INTO TABELA_CLI (CODIGO, NOME, CIDADE) VALUES (3, NULL, 'Z')");
}

// Each test calls exactly one of AbrirAccess or AbrirSQLServer before using Banco(), except
// SemBancoAbertoNadaAcontece, which opens nothing.
class ConsultasTest : public AmbienteDados {
 protected:
  void AbrirAccess() {
    // The file name is the same for both kinds; the SQL Server front-end differs only by living
    // under the rede subfolder and carrying the ODBC link.
    caminho_ = raiz_ + "/QUELT.MDB";
    CriarBancoSuite(caminho_);
    CriarClientes(caminho_);
    Abrir(caminho_);
    // Kind 0 is Access; the Con_ functions and the load paths branch on this value.
    ASSERT_EQ(0, Banco().TipoBancoDados);
  }
  void AbrirSQLServer() {
    std::filesystem::create_directories(raiz_ + "/rede");
    caminho_ = raiz_ + "/rede/QUELT.MDB";
    CriarFrontEnd(caminho_, kLink);
    CriarClientes(caminho_);
    Abrir(caminho_);
    // Kind 1 is SQL Server: a front-end created with the link makes the layer route queries
    // through saved pass-through queries.
    ASSERT_EQ(1, Banco().TipoBancoDados);
  }
  void Abrir(std::string caminho) {
    // Passed as named variables because BASE_Definir takes them by reference.
    bool copiar = true, tenhoDados = false;
    Banco().BASE_Definir(caminho, ";pwd=vendaval", true, copiar, tenhoDados, false, false, false);
  }
  // A saved query of the open file, read back through a second handle.
  dao::SavedQuery Consulta(const std::string& nome) {
    // Opens the layer's local copy (BancoDados_Local) read-only through DAO, so the test sees what
    // the layer saved without sharing its Database object.
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(Banco().BancoDados_Local, false, true, ";pwd=vendaval");
    dao::QueryDef q = db.QueryDefs()(nome);
    return {q.Name(), q.SQL(), q.Connect(), q.ODBCTimeout(), q.ReturnsRecords()};
  }
  // Executable base name; the layer prefixes its pass-through query names with it, for example
  // name + "ConsultaPadrao".
  std::string Programa() const { return sys::ExecutableBaseName(); }

  std::string caminho_;
};

// Without a BASE_Definir call every entry point answers with a neutral value: null record set,
// zero affected rows, false from Seek, -1 from CONSULTA_TamanhoCampo, 0 from the other column
// queries, and no message box.
TEST_F(ConsultasTest, SemBancoAbertoNadaAcontece) {
  EXPECT_EQ(nullptr, Banco().CONSULTA_Carregar("TABELA_CLI"));
  Banco().COMANDO_Executar("DELETE FROM TABELA_CLI", false);
  EXPECT_EQ(0, Banco().RegistrosAfetados);
  RecordsetPtr rs;
  EXPECT_FALSE(Banco().CONSULTA_Seek(rs, "TABELA_CLI", "IX_CODIGO", "CODIGO", "1", "0", false));
  EXPECT_EQ(-1, Banco().CONSULTA_TamanhoCampo("TABELA_CLI", "NOME"));
  EXPECT_EQ(0, Banco().Tamanho_Campo("TABELA_CLI", "NOME"));
  EXPECT_EQ(0, Banco().Tipo_Campo_Tabela("TABELA_CLI", "NOME"));
  EXPECT_FALSE(Banco().Existe_Tabela("TABELA_CLI"));
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(ConsultasTest, AccessTiposDeRecordsetETempoEmTransacao) {
  AbrirAccess();
  struct C {
    std::string sql;
    bool editar;
    int tipo;
  };
  // Rule being checked: a bare table name opens as a snapshot when read-only and as a table when
  // editable; an SQL text opens as a dynaset when editable and as a snapshot otherwise.
  const std::vector<C> casos = {{"TABELA_CLI", false, dao::dbOpenSnapshot},
                                {"TABELA_CLI", true, dao::dbOpenTable},
                                {"SELECT * FROM TABELA_CLI WHERE CODIGO = 2", true, dao::dbOpenDynaset},
                                {"SELECT * FROM TABELA_CLI WHERE CODIGO = 2", false, dao::dbOpenSnapshot}};
  for (const auto& c : casos) {
    RecordsetPtr rs = Banco().CONSULTA_Carregar(c.sql, c.editar);
    ASSERT_TRUE(rs) << c.sql;
    EXPECT_EQ(c.tipo, rs->Type()) << c.sql << " " << c.editar;
  }

  // The timeout is passed by reference; outside a transaction the caller's 270 comes back
  // unchanged.
  int16_t tempo = 270;
  Banco().CONSULTA_Carregar("TABELA_CLI", false, true, tempo);
  EXPECT_EQ(270, tempo);
  Banco().EmTransacao = true;
  Banco().CONSULTA_Carregar("TABELA_CLI", false, true, tempo);
  // Inside a transaction the layer overrides the caller's timeout with 3 and writes it back.
  EXPECT_EQ(3, tempo);
}

TEST_F(ConsultasTest, FalhaDeConsultaRelatadaOuDevolvida) {
  AbrirAccess();
  try {
    // With default arguments a failure propagates as vb::Error and nothing is shown.
    Banco().CONSULTA_Carregar("SELECT * FROM TABELA_NADA");
    ADD_FAILURE() << "expected 3078";
  } catch (const vb::Error& e) {
    EXPECT_EQ(3078, e.Number());
  }
  EXPECT_TRUE(Ui().boxes.empty());

  // Third argument false makes the layer handle the failure itself: it returns null, shows one
  // box, stores the number in ErroNumero and logs the prompt followed by the SQL.
  EXPECT_EQ(nullptr, Banco().CONSULTA_Carregar("SELECT * FROM TABELA_NADA", false, false));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_THAT(Ui().boxes[0].prompt, StartsWith("Ocorreu o erro 3078 na base de dados (Access). "));
  EXPECT_THAT(Ui().boxes[0].prompt, EndsWith("\r\n\r\n" + kMov + "\r\n(Camada_BaseDados.CONSULTA_Carregar)"));
  EXPECT_EQ(3078, Banco().ErroNumero);
  EXPECT_THAT(LogErr(), EndsWith(Ui().boxes[0].prompt + " SQL = SELECT * FROM TABELA_NADA\r\n"));
}

TEST_F(ConsultasTest, AccessComandosERegistrosAfetados) {
  AbrirAccess();
  // Rows with CODIGO 1 and 2 match, so RegistrosAfetados is 2.
  Banco().COMANDO_Executar("UPDATE TABELA_CLI SET CIDADE = 'W' WHERE CODIGO <= 2", true);
  EXPECT_EQ(2, Banco().RegistrosAfetados);

  // An INSERT ... SELECT that inserts nothing is a duplicate.
  Banco().EditarCampoValor.resize(2);
  // No row has CODIGO 99, so the SELECT yields nothing and RecordsAffected is 0.
  std::string sql = "INSERT INTO TABELA_CLI (CODIGO, NOME) SELECT CODIGO, NOME FROM TABELA_CLI WHERE CODIGO = 99";
  try {
    Banco().COMANDO_Executar(sql, true);
    ADD_FAILURE() << "expected 3022";
  } catch (const vb::Error& e) {
    EXPECT_EQ(3022, e.Number());
    // The description joins the duplicate-key text, the affected count and the command, each
    // separated by CRLF.
    EXPECT_EQ(
        "As alterações solicitadas para a tabela não tiveram êxito porque criariam valores duplicados no índice, "
        "chave primária ou relação.\r\n\r\nRecordsAffected = 0\r\nComando: " + sql,
        e.Description());
  }
  EXPECT_TRUE(Banco().EditarCampoValor.empty());
  EXPECT_EQ(0, Banco().RegistrosAfetados);

  // The same command addressing another Access file is left alone.
  const std::string outro = raiz_ + "/PDO.MDB";
  CriarBancoSuite(outro);
  CriarClientes(outro);
  // The bracketed source names the second file, so the zero-row result is not turned into error
  // 3022 here.
  EXPECT_NO_THROW(Banco().COMANDO_Executar(
      "INSERT INTO TABELA_CLI (CODIGO, NOME) SELECT CODIGO, NOME FROM [MS Access;DATABASE=" + outro +
          ";pwd=vendaval].TABELA_CLI WHERE CODIGO = 99",
      true));

  // With the command's own handler: shown, logged, nothing changed.
  Banco().COMANDO_Executar("INSERT INTO TABELA_CLI (CODIGO, NOME) VALUES (1, 'REPETIDO')", false);
  EXPECT_EQ(0, Banco().RegistrosAfetados);
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_THAT(Ui().boxes[0].prompt, StartsWith("Ocorreu o erro 3022 na base de dados (Access). "));
  EXPECT_THAT(Ui().boxes[0].prompt, EndsWith(kMov + "\r\n(Camada_BaseDados.COMANDO_Executar)"));
  EXPECT_THAT(LogErr(), HasSubstr(" SQL = INSERT INTO TABELA_CLI (CODIGO, NOME) VALUES (1, 'REPETIDO')"));
  RecordsetPtr rs = Banco().CONSULTA_Carregar("SELECT COUNT(*) AS N FROM TABELA_CLI");
  // Still the three rows from CriarClientes: the rejected insert left nothing behind.
  EXPECT_EQ(3, vb::CLng((*rs)("N")));
}

TEST_F(ConsultasTest, SQLServerConsultaDePassagemRecebeTextoLinkETempo) {
  AbrirSQLServer();
  const std::string padrao = Programa() + "ConsultaPadrao";
  // The default pass-through query does not exist until the first load through the SQL Server path
  // creates it.
  EXPECT_FALSE(Banco().fExisteConsulta(padrao));

  // No server behind the link here: the text reaches the saved query, then the run fails.
  int16_t tempo = 270;
  // Lowercase table name is accepted as a bare name and turned into SELECT * FROM it.
  EXPECT_THROW(Banco().CONSULTA_Carregar("tabela_pgto", false, true, tempo), vb::Error);
  EXPECT_EQ(padrao, Banco().cConsultaPadrao);
  EXPECT_EQ(Programa() + "ConsultaExecutar", Banco().cConsultaExecutar);
  dao::SavedQuery q = Consulta(padrao);
  // Every load is prefixed with the language setting and a read-uncommitted isolation level, each
  // on its own CRLF line.
  EXPECT_EQ(" SET LANGUAGE 'English' \r\nSET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED\r\nSELECT * FROM tabela_pgto",
            q.sql);
  EXPECT_EQ(kLink, q.connect);
  EXPECT_EQ(270, q.odbcTimeout);
  EXPECT_TRUE(q.returnsRecords);

  Banco().EmTransacao = true;
  EXPECT_THROW(Banco().CONSULTA_Carregar("SELECT NOME FROM TABELA_CLI", false, true, tempo), vb::Error);
  // Same transaction rule as Access: timeout forced to 3, both in the argument and in the saved
  // query's ODBCTimeout.
  EXPECT_EQ(3, tempo);
  q = Consulta(padrao);
  EXPECT_EQ(" SET LANGUAGE 'English' \r\nSET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED\r\nSELECT NOME FROM TABELA_CLI",
            q.sql);
  EXPECT_EQ(3, q.odbcTimeout);

  // Editable record sets go through the tables of the front-end.
  Banco().EmTransacao = false;
  // Editable loads skip the pass-through query and open the front-end's own table, hence a dynaset
  // with no server.
  RecordsetPtr rs = Banco().CONSULTA_Carregar("tabela_cli", true);
  ASSERT_TRUE(rs);
  EXPECT_EQ(dao::dbOpenDynaset, rs->Type());
}

TEST_F(ConsultasTest, BaseOcupadaPorOutroProcessoOfereceNovaTentativa) {
  AbrirAccess();
  // Second handle on the same file; its open transaction keeps row 1 locked while the layer tries
  // to update every row.
  dao::Database outro = dao::DBEngine::Instance().OpenDatabase(caminho_, false, false, ";pwd=vendaval");
  outro.BeginTrans();
  outro.Execute("UPDATE TABELA_CLI SET CIDADE = 'OUTRO' WHERE CODIGO = 1");

  // The scripted answer to the retry prompt is Cancel, so the layer gives up after one box.
  Ui().answers = {ui::vbCancel};
  Banco().COMANDO_Executar("UPDATE TABELA_CLI SET CIDADE = 'NOSSO'", false);
  EXPECT_EQ(0, Banco().RegistrosAfetados);
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ(ui::vbRetryCancel + ui::vbExclamation, Ui().boxes[0].buttons);
  EXPECT_THAT(Ui().boxes[0].prompt,
              EndsWith("\r\n\r\nA movimentação não pode ser efetuada pois a base de dados está ocupada!"));
  // A busy database is treated as a retryable condition, not as an error, so nothing is written to
  // the error log.
  EXPECT_EQ("", LogErr());

  // The caller that retries gets the number and tries again once the other side is done.
  outro.Rollback();
  // Second argument true hands the error to the caller; after the rollback the lock is gone and
  // all 3 rows update.
  Banco().COMANDO_Executar("UPDATE TABELA_CLI SET CIDADE = 'NOSSO'", true);
  EXPECT_EQ(3, Banco().RegistrosAfetados);
}

TEST_F(ConsultasTest, SQLServerComandoDePassagemDecorado) {
  AbrirSQLServer();
  struct C {
    bool idioma;
    int16_t tempo;
    std::string esperado;
  };
  // idioma decides whether the SET LANGUAGE line is added; NOCOUNT and the trailing @@RowCount
  // select are always added so the command returns its affected count as a record.
  const std::vector<C> casos = {
      {true, 270,
       " SET LANGUAGE 'English' \r\n SET NOCOUNT ON \r\nUPDATE TABELA_X SET A = 1\r\n SELECT @@RowCount AS "
       "RegistroAfetados "},
      {false, 30, " SET NOCOUNT ON \r\nUPDATE TABELA_X SET A = 1\r\n SELECT @@RowCount AS RegistroAfetados "},
  };
  for (const auto& c : casos) {
    std::string sql = "UPDATE TABELA_X SET A = 1";
    // Arguments after the SQL: caller handles errors, not through the engine, language flag,
    // timeout; with no server the run throws after the query is saved.
    EXPECT_THROW(Banco().COMANDO_Executar(sql, true, false, c.idioma, c.tempo), vb::Error);
    EXPECT_EQ(c.esperado, sql) << "the caller's text comes back decorated";
    dao::SavedQuery q = Consulta(Programa() + "ConsultaExecutar");
    EXPECT_EQ(c.esperado, q.sql);
    EXPECT_EQ(c.tempo, q.odbcTimeout);
    EXPECT_EQ(kLink, q.connect);
    // A failed run leaves the affected count at 0.
    EXPECT_EQ(0, Banco().RegistrosAfetados);
  }

  // Through the engine on request, on the front-end's own tables.
  Banco().COMANDO_Executar("UPDATE TABELA_CLI SET CIDADE = 'K'", true, true);
  EXPECT_EQ(3, Banco().RegistrosAfetados);
}

TEST_F(ConsultasTest, SQLServerSemConexaoComOProprioTratamentoEncerra) {
  AbrirSQLServer();
  try {
    // With the layer's own handling, a lost SQL Server connection shows a box and ends the program
    // by throwing vb::EndProgram.
    Banco().COMANDO_Executar("DELETE FROM TABELA_X", false);
    ADD_FAILURE() << "the program should end";
  } catch (const vb::EndProgram& fim) {
    EXPECT_EQ(vb::kExitStopped, fim.exitStatus);
  }
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ("A T E N Ç Ã O", Ui().boxes[0].title);
  EXPECT_THAT(Ui().boxes[0].prompt, StartsWith("Ocorreu o erro 3151 na base de dados (SQL Server). "));
  EXPECT_THAT(Ui().boxes[0].prompt,
              EndsWith("\r\nNão foi possível se conectar ao SQL Server.\r\n(Camada_BaseDados.COMANDO_Executar)"
                       "\r\n\r\nO programa será encerrado!"));
  EXPECT_EQ(std::string::npos, Ui().boxes[0].prompt.find("segredo"));
}

TEST_F(ConsultasTest, SQLServerLimiteDeTamanhoDoBanco) {
  AbrirSQLServer();
  // Replaces the list of engine errors the layer reads after a failure; error 1105 among them
  // makes the prompt name the size limit, and every entry is listed as (number-text).
  Banco().FonteErrosMotor = [] {
    return std::vector<ErroMotor>{{5701, "Changed database context"}, {1105, "Could not allocate space"}};
  };
  // Through the engine on request, with the layer handling the error; TABELA_NADA does not exist,
  // so the engine reports 3078.
  Banco().COMANDO_Executar("INSERT INTO TABELA_NADA (A) VALUES (1)", false, true);
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_THAT(Ui().boxes[0].prompt,
              StartsWith("Ocorreu o erro 3078 na base de dados (SQL Server). (Tamanho do banco de dados atingiu o "
                         "limite de dados)\r\n\r\n\r\n(5701-Changed database context)(1105-Could not allocate space)"
                         "\r\n\r\n" + kMov));
}

TEST_F(ConsultasTest, ConsultaDePassagemExistenteGuardaSeuLink) {
  AbrirSQLServer();
  const std::string padrao = Programa() + "ConsultaPadrao";
  {
    dao::QueryDef q = Banco().BancoDados->CreateQueryDef(padrao, "SELECT 1");
    q.SetConnect("ODBC;SERVER=ANTIGO");
  }
  Banco().CONSULTA_CriarConsultaPassagem(false);
  Banco().CONSULTA_CriarConsultaPassagem(true);
  // An existing ConsultaPadrao keeps its own connect string; the layer does not overwrite it with
  // the current link.
  EXPECT_EQ("ODBC;SERVER=ANTIGO", Consulta(padrao).connect);
  dao::SavedQuery executar = Consulta(Programa() + "ConsultaExecutar");
  // The execution query is created with a version lookup as placeholder text, the current link and
  // ReturnsRecords set.
  EXPECT_EQ("SELECT VERSAO FROM TABELA_CONFIG", executar.sql);
  EXPECT_EQ(kLink, executar.connect);
  EXPECT_TRUE(executar.returnsRecords);
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(ConsultasTest, LimparApagaSoAsConsultasDePassagemDoPrograma) {
  AbrirSQLServer();
  auto criar = [](const std::string& nome, const std::string& conexao) {
    dao::QueryDef q = Banco().BancoDados->CreateQueryDef(nome, "SELECT 1");
    if (!conexao.empty()) q.SetConnect(conexao);
  };
  const std::string p = Programa();
  criar(p + "ConsultaExecutar", kLink);
  criar(p + "ConsultaPadrao", kLink);
  criar("X" + p + "Y", kLink);
  criar(p + "Local", "");
  criar("OutraConsulta", kLink);
  // Deletes queries whose name contains the program name anywhere and which carry a connect
  // string; the local query without a link and a query without the name both survive.
  Banco().CONSULTA_Limpar();
  EXPECT_FALSE(Banco().fExisteConsulta(p + "ConsultaExecutar"));
  EXPECT_FALSE(Banco().fExisteConsulta(p + "ConsultaPadrao"));
  EXPECT_FALSE(Banco().fExisteConsulta("X" + p + "Y"));
  EXPECT_TRUE(Banco().fExisteConsulta(p + "Local"));
  EXPECT_TRUE(Banco().fExisteConsulta("OutraConsulta"));
}

TEST_F(ConsultasTest, SeekNoAccess) {
  AbrirAccess();
  RecordsetPtr rs = Banco().CONSULTA_Carregar("TABELA_CLI", true);
  ASSERT_TRUE(rs);
  // Seek answers false when the key is found and true when it is not; here CODIGO 2 is found and
  // the record set is positioned on it.
  EXPECT_FALSE(Banco().CONSULTA_Seek(rs, "", "IX_CODIGO", "CODIGO", "2", "0"));
  EXPECT_EQ("O'Brien", vb::CStr((*rs)("NOME")));
  EXPECT_TRUE(Banco().CONSULTA_Seek(rs, "", "IX_CODIGO", "CODIGO", "9", "0"));
  // The text null with flag 1 matches the row whose NOME is NULL, code 3.
  EXPECT_FALSE(Banco().CONSULTA_Seek(rs, "", "IX_NOME", "NOME", "null", "1"));
  EXPECT_EQ(3, vb::CLng((*rs)("CODIGO")));
  // Six values: no seek, the flag of the last one stands.
  EXPECT_FALSE(Banco().CONSULTA_Seek(rs, "", "IX_CODIGO", "A|B|C|D|E|F", "1|2|3|4|5|6", "0|0|0|0|0|0"));
  EXPECT_TRUE(Banco().CONSULTA_Seek(rs, "", "IX_CODIGO", "CODIGO", "9", "0"));
  // After the missed seek on 9 the same six-field call now answers true.
  EXPECT_TRUE(Banco().CONSULTA_Seek(rs, "", "IX_CODIGO", "A|B|C|D|E|F", "1|2|3|4|5|6", "0|0|0|0|0|0"));

  // A failure with the layer's handler: reported, false.
  EXPECT_FALSE(Banco().CONSULTA_Seek(rs, "", "IX_NADA", "CODIGO", "1", "0", false));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_THAT(Ui().boxes[0].prompt, EndsWith("(Camada_BaseDados.CONSULTA_Seek)"));
}

TEST_F(ConsultasTest, SeekNoSQLServer) {
  AbrirSQLServer();
  RecordsetPtr rs;
  // With a table name and no index the SQL Server path builds a query from the fields and values
  // and loads it into rs, which starts null; NOME, a text column, gets flag 1 and CODIGO 0.
  EXPECT_FALSE(Banco().CONSULTA_Seek(rs, "TABELA_CLI", "", "CODIGO|NOME", "2|O'Brien", "0|1"));
  ASSERT_TRUE(rs);
  EXPECT_EQ(2, vb::CLng((*rs)("CODIGO")));
  // Blanks around a field name are ignored, and NULL as a text value matches a NULL column.
  EXPECT_FALSE(Banco().CONSULTA_Seek(rs, "TABELA_CLI", "", "CODIGO| NOME ", "3|NULL", "0|1"));
  EXPECT_EQ(3, vb::CLng((*rs)("CODIGO")));
  EXPECT_TRUE(Banco().CONSULTA_Seek(rs, "TABELA_CLI", "", "CODIGO", "9", "0"));
  // A quoted value cannot change the condition.
  EXPECT_TRUE(Banco().CONSULTA_Seek(rs, "TABELA_CLI", "", "NOME", "x' OR '1'='1", "1"));
  // No values: the record set stays, its end flag answers.
  RecordsetPtr antes = Banco().CONSULTA_Carregar("TABELA_CLI", true);
  dao::Recordset* mesmo = antes.get();
  // Empty field, value and flag lists leave the record set untouched and answer its end-of-file
  // flag, false since it is on a record.
  EXPECT_FALSE(Banco().CONSULTA_Seek(antes, "TABELA_CLI", "", "", "", ""));
  EXPECT_EQ(mesmo, antes.get());
}

TEST_F(ConsultasTest, RefreshTornaAContagemExata) {
  AbrirAccess();
  RecordsetPtr rs = Banco().CONSULTA_Carregar("SELECT * FROM TABELA_CLI");
  ASSERT_TRUE(rs);
  // Arguments after the record set: force the count, Access only flag as it appears here; asking
  // with false on Access leaves the partial count of 1.
  Banco().CONSULTA_Refresh(*rs, false, true);
  EXPECT_EQ(1, rs->RecordCount()) << "not asked for Access";
  Banco().CONSULTA_Refresh(*rs, true, false);
  // Forcing the count walks to the last record; afterwards the layer moves back to the first.
  EXPECT_EQ(3, rs->RecordCount());
  EXPECT_EQ(1, vb::CLng((*rs)("CODIGO"))) << "back on the first record";

  RecordsetPtr vazio = Banco().CONSULTA_Carregar("SELECT * FROM TABELA_CLI WHERE CODIGO = 99");
  // Refreshing an empty record set keeps it at end of file without raising an error.
  Banco().CONSULTA_Refresh(*vazio, true, true);
  EXPECT_TRUE(vazio->Eof());
}

TEST_F(ConsultasTest, TamanhoETipoDasColunas) {
  AbrirAccess();
  EXPECT_EQ(50, Banco().CONSULTA_TamanhoCampo("TABELA_CLI", "NOME"));
  // CONSULTA_TamanhoCampo answers -1 for an unknown column or table, while Tamanho_Campo and
  // Tipo_Campo_Tabela answer 0.
  EXPECT_EQ(-1, Banco().CONSULTA_TamanhoCampo("TABELA_CLI", "NADA"));
  EXPECT_EQ(-1, Banco().CONSULTA_TamanhoCampo("TABELA_NADA", "NOME"));
  EXPECT_EQ(30, Banco().Tamanho_Campo("TABELA_CLI", "CIDADE"));
  EXPECT_EQ(0, Banco().Tamanho_Campo("TABELA_CLI", "NADA"));
  EXPECT_EQ(dao::dbText, Banco().Tipo_Campo_Tabela("TABELA_CLI", "NOME"));
  EXPECT_EQ(dao::dbLong, Banco().Tipo_Campo_Tabela("TABELA_CLI", "CODIGO"));
  EXPECT_EQ(0, Banco().Tipo_Campo_Tabela("TABELA_CLI", "NADA"));
  // Column names are matched without regard to case.
  EXPECT_TRUE(Banco().Existe_Campo("TABELA_CLI", "cidade"));
  EXPECT_FALSE(Banco().Existe_Campo("TABELA_CLI", "NADA"));
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(ConsultasTest, TamanhoNoSQLServerSemServidorEhMenosUm) {
  AbrirSQLServer();
  // On SQL Server the size is read through ConsultaPadrao from INFORMATION_SCHEMA; with no server
  // it answers -1 silently.
  EXPECT_EQ(-1, Banco().CONSULTA_TamanhoCampo("TABELA_CLI", "NOME"));
  dao::SavedQuery q = Consulta(Programa() + "ConsultaPadrao");
  EXPECT_THAT(q.sql, EndsWith("SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = "
                              "'TABELA_CLI' AND COLUMN_NAME = 'NOME'"));
  EXPECT_TRUE(Ui().boxes.empty());
}

}  // namespace
}  // namespace data
