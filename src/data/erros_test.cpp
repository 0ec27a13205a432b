// Explaining failures: the composed message, the boxes the user sees, the
// answers, the log line and the end of the program.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ambiente_teste.h"
#include "data/camada_base_dados.h"

namespace data {
namespace {

using teste::AmbienteDados;

// The sentence Erro_Tratar adds when the caller marks a movement and the error number isn't one of
// ConexaoPerdida's.
constexpr const char* kMov = "A movimentação não foi efetuada. Você deve refazer a operação.";

// AmbienteDados supplies Ui(), which records message boxes and hands out queued answers, LogErr()
// for the log file, sistema_ and the global Banco(). banco is a separate layer, owned by each
// test.
class ErrosTest : public AmbienteDados {
 protected:
  Camada_BaseDados banco;

  // Sets the kind, clears the error, loads it and then treats it. Erro_Tratar reads ErroNumero and
  // ErroDescricao as Erro_Carregar left them, and replaces the description with the composed
  // message.
  int16_t Tratar(int32_t tipo, long numero, const std::string& descricao, bool mostrar, const std::string& rotina,
                 const std::string& detalhe, bool atualizacao, bool linkDuplicado, bool movimentacao,
                 const std::string& sql) {
    banco.TipoBancoDados = tipo;
    banco.Erro_Limpar();
    banco.Erro_Carregar(vb::Error(numero, descricao));
    return banco.Erro_Tratar(mostrar, rotina, detalhe, atualizacao, linkDuplicado, movimentacao, sql);
  }
};

// The cases use a number outside every special list, so the answer is always vbCancel (2). The
// message is the header with the kind label and the description, then a blank line and the detail
// if it isn't blank. Next comes either a blank line and the movement sentence, or a single line
// break. The routine follows in parentheses. A box appears only when mostrar is true, and the log
// gets a line only when the SQL text isn't blank.
TEST_F(ErrosTest, ErroComumMostraRegistraEResponde2) {
  struct C {
    const char* caso;
    int32_t tipo;
    bool mostrar, atualizacao, movimentacao;
    std::string rotina, detalhe, sql;
    std::string texto;
    bool caixa, log;
  };
  const std::vector<C> casos = {
      {"query", 0, true, false, true, "Camada_BaseDados.CONSULTA_Carregar", "", " SQL = SELECT X",
       "Ocorreu o erro 3075 na base de dados (Access). Sintaxe\r\n\r\n" + std::string(kMov) +
           "\r\n(Camada_BaseDados.CONSULTA_Carregar)",
       true, true},
      {"not shown, only logged", 1, false, false, true, "R.X", "", " SQL = UPDATE",
       "Ocorreu o erro 3075 na base de dados (SQL Server). Sintaxe\r\n\r\n" + std::string(kMov) + "\r\n(R.X)", false,
       true},
      {"no routine, no detail, no sentence", 0, true, false, false, "", "", "",
       "Ocorreu o erro 3075 na base de dados (Access). Sintaxe\r\n", true, false},
      {"update of the structure with detail", 0, true, true, false, "R.Y", "detalhe", "",
       "Ocorreu o erro 3075 na ATUALIZAÇÃO da base de dados (Access). Sintaxe\r\n\r\ndetalhe\r\n\r\n(R.Y)", true,
       false},
      {"blank detail adds nothing", 0, true, false, false, "R.Z", "   ", "",
       "Ocorreu o erro 3075 na base de dados (Access). Sintaxe\r\n\r\n(R.Z)", true, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // Clears the boxes and deletes the log file, so each case sees only its own output.
    Ui().boxes.clear();
    std::filesystem::remove(sistema_ + "LOGs/Log_Err.txt");
    EXPECT_EQ(2, Tratar(c.tipo, 3075, "Sintaxe", c.mostrar, c.rotina, c.detalhe, c.atualizacao, false,
                        c.movimentacao, c.sql));
    EXPECT_EQ(c.texto, banco.ErroDescricao);
    if (c.caixa) {
      ASSERT_EQ(1u, Ui().boxes.size());
      EXPECT_EQ(c.texto, Ui().boxes[0].prompt);
      EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons);
    } else {
      EXPECT_TRUE(Ui().boxes.empty());
    }
    if (c.log)
      EXPECT_EQ("\r\n2026/12/13 10:20:30 " + c.texto + c.sql + "\r\n", LogErr());
    else
      EXPECT_EQ("", LogErr());
  }
}

// Every number in BaseOcupada's list asks Retry/Cancel even with mostrar false, and returns the
// user's answer (vbRetry is 4). That branch returns before the logging step, so nothing is logged
// despite the SQL text.
TEST_F(ErrosTest, BaseOcupadaPerguntaMesmoSemMostrarErro) {
  for (long n : {3008L, 3046L, 3072L, 3158L, 3186L, 3187L, 3188L, 3189L, 3197L, 3218L, 3260L, 3261L, 3263L}) {
    SCOPED_TRACE(n);
    Ui().boxes.clear();
    Ui().answers = {ui::vbRetry};
    EXPECT_EQ(4, Tratar(0, n, "Travado", false, "R.Op", "", false, false, true, " SQL = X"));
    ASSERT_EQ(1u, Ui().boxes.size());
    EXPECT_EQ(ui::vbRetryCancel + ui::vbExclamation, Ui().boxes[0].buttons);
    EXPECT_EQ("Ocorreu o erro " + std::to_string(n) + " na base de dados (Access). Travado\r\n\r\n" + kMov +
                  "\r\n(R.Op)\r\n\r\nA movimentação não pode ser efetuada pois a base de dados está ocupada!",
              Ui().boxes[0].prompt);
  }
  // On SQL Server the busy list applies too, and answering Cancel returns 2.
  Ui().answers = {ui::vbCancel};
  EXPECT_EQ(2, Tratar(1, 3260, "Travado", true, "R.Op", "", false, false, true, " SQL = X"));
  EXPECT_EQ("", LogErr()) << "a busy database is never logged";
}

// Some errors return vbRetry without a box: 3022 with linkDuplicado on either kind, 2601 with
// linkDuplicado only on SQL Server, and 1205 only on SQL Server whatever the flag. The other rows
// fall through to the ordinary path, with a box because mostrar is true and the answer 2.
TEST_F(ErrosTest, RespostasSilenciosasDeNovaTentativa) {
  struct C {
    int32_t tipo;
    long numero;
    bool linkDuplicado;
    int16_t resposta;
    bool caixa;
  };
  const std::vector<C> casos = {
      {0, 3022, true, 4, false}, {1, 3022, true, 4, false}, {0, 3022, false, 2, true},
      {1, 2601, true, 4, false}, {1, 2601, false, 2, true}, {0, 2601, true, 2, true},
      {1, 1205, false, 4, false}, {0, 1205, false, 2, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.tipo) + "/" + std::to_string(c.numero));
    Ui().boxes.clear();
    EXPECT_EQ(c.resposta, Tratar(c.tipo, c.numero, "d", true, "R.Op", "", false, c.linkDuplicado, true, ""));
    EXPECT_EQ(c.caixa ? 1u : 0u, Ui().boxes.size());
  }
}

// On SQL Server, 3151 and 10054 show one critical box titled A T E N Ç Ã O and then call vb::End.
// The test catches that as vb::EndProgram carrying the exit status. The movement sentence is left
// out even though movimentacao is true. Nothing is logged, because End comes before the logging
// step.
TEST_F(ErrosTest, ConexaoPerdidaNoSQLServerEncerraOPrograma) {
  for (long n : {3151L, 10054L}) {
    Ui().boxes.clear();
    try {
      Tratar(1, n, "Falha", false, "Camada_BaseDados.COMANDO_Executar", "", false, false, true, " SQL = X");
      // Reached only if vb::End returned instead of throwing.
      ADD_FAILURE() << "the program should end";
    } catch (const vb::EndProgram& fim) {
      EXPECT_EQ(vb::kExitStopped, fim.exitStatus);
    }
    ASSERT_EQ(1u, Ui().boxes.size());
    EXPECT_EQ("A T E N Ç Ã O", Ui().boxes[0].title);
    EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons);
    EXPECT_EQ("Ocorreu o erro " + std::to_string(n) +
                  " na base de dados (SQL Server). Falha\r\nNão foi possível se conectar ao SQL Server.\r\n"
                  "(Camada_BaseDados.COMANDO_Executar)\r\n\r\nO programa será encerrado!",
              Ui().boxes[0].prompt);
  }
  EXPECT_EQ("", LogErr());

  // On Access the same number is an ordinary error: shown, logged, no end.
  Ui().boxes.clear();
  // On Access no connection line is added and no program end follows. The movement sentence is
  // still dropped, because ConexaoPerdida is checked for every kind, leaving a single line break
  // before the routine.
  EXPECT_EQ(2, Tratar(0, 3151, "Falha", true, "R.Op", "", false, false, true, " SQL = X"));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ("Ocorreu o erro 3151 na base de dados (Access). Falha\r\n\r\n(R.Op)", Ui().boxes[0].prompt);
}

// For any other kind the description is still composed, with an empty kind label and hence two
// spaces before the text. Erro_Tratar then returns 0 before any box or log.
TEST_F(ErrosTest, OutroTipoDeBancoNaoMostraNemRegistra) {
  EXPECT_EQ(0, Tratar(2, 3075, "d", true, "R.Op", "", false, false, true, " SQL = X"));
  EXPECT_TRUE(Ui().boxes.empty());
  EXPECT_EQ("", LogErr());
  EXPECT_EQ("Ocorreu o erro 3075 na base de dados  d\r\n\r\n" + std::string(kMov) + "\r\n(R.Op)", banco.ErroDescricao);
}

// Erro_Carregar swaps 3146 for the first server entry. Func_Get_Error_DAO joins all entries as
// (number-description) behind a leading line break. Passed as the detail, that text adds two more
// breaks, so three separate the server's description from the entries. A second call returns the
// same text, because the gathering flag is reset each time.
TEST_F(ErrosTest, MensagemCompletaDeUmComandoRecusadoPeloServidor) {
  banco.TipoBancoDados = 1;
  banco.FonteErrosMotor = [] {
    return std::vector<ErroMotor>{{8152, "[Microsoft][ODBC SQL Server Driver]Dados truncados"},
                                  {3621, "A instrução foi encerrada."}};
  };
  banco.Erro_Limpar();
  banco.Erro_Carregar(vb::Error(3146, "ODBC--falha na chamada."));
  EXPECT_EQ(8152, banco.ErroNumero);
  const std::string entradas = "(8152-[Microsoft][ODBC SQL Server Driver]Dados truncados)(3621-A instrução foi encerrada.)";
  EXPECT_EQ("\r\n" + entradas, banco.Func_Get_Error_DAO());
  EXPECT_EQ(2, banco.Erro_Tratar(true, "Camada_BaseDados.COMANDO_Executar", banco.Func_Get_Error_DAO(), false, false,
                                 true, " SQL = INSERT INTO T VALUES (1)"));
  const std::string esperado =
      "Ocorreu o erro 8152 na base de dados (SQL Server). [Microsoft][ODBC SQL Server Driver]Dados truncados\r\n"
      "\r\n\r\n" + entradas + "\r\n\r\n" + kMov + "\r\n(Camada_BaseDados.COMANDO_Executar)";
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ(esperado, Ui().boxes[0].prompt);
  EXPECT_EQ("\r\n2026/12/13 10:20:30 " + esperado + " SQL = INSERT INTO T VALUES (1)\r\n", LogErr());
}

// 3146 is replaced only outside Access and only when the source gives a non-empty list. Every
// Erro_Carregar empties EditarCampoValor.
TEST_F(ErrosTest, CarregarTrocaO3146SoForaDoAccessEEsvaziaOsPares) {
  banco.FonteErrosMotor = [] { return std::vector<ErroMotor>{{2627, "Violação"}}; };
  // Three pending pairs, to show they are cleared even though the Access error itself is kept.
  banco.EditarCampoValor.resize(3);
  banco.TipoBancoDados = 0;
  banco.Erro_Carregar(vb::Error(3146, "ODBC--falha na chamada."));
  EXPECT_EQ(3146, banco.ErroNumero);
  EXPECT_EQ("ODBC--falha na chamada.", banco.ErroDescricao);
  EXPECT_TRUE(banco.EditarCampoValor.empty());

  banco.TipoBancoDados = 1;
  banco.Erro_Carregar(vb::Error(3146, "ODBC--falha na chamada."));
  EXPECT_EQ(2627, banco.ErroNumero);
  EXPECT_EQ("Violação", banco.ErroDescricao);

  // An empty list leaves both the number and the description of the pending error.
  banco.FonteErrosMotor = [] { return std::vector<ErroMotor>{}; };
  banco.Erro_Carregar(vb::Error(3146, "ODBC--falha na chamada."));
  EXPECT_EQ(3146, banco.ErroNumero) << "an empty list leaves the pending error";

  banco.Erro_Limpar();
  EXPECT_EQ(0, banco.ErroNumero);
  EXPECT_EQ("", banco.ErroDescricao);
}

// Server messages are gathered only for kind 1. An empty list gives an empty string, with no
// leading line break.
TEST_F(ErrosTest, MensagensDoServidorSoNoSQLServer) {
  banco.FonteErrosMotor = [] { return std::vector<ErroMotor>{{1, "a"}}; };
  banco.TipoBancoDados = 0;
  EXPECT_EQ("", banco.Func_Get_Error_DAO());
  banco.TipoBancoDados = 1;
  EXPECT_EQ("\r\n(1-a)", banco.Func_Get_Error_DAO());
  banco.FonteErrosMotor = [] { return std::vector<ErroMotor>{}; };
  EXPECT_EQ("", banco.Func_Get_Error_DAO());
}

// A source that throws makes Func_Get_Error_DAO return an empty string and report the failure once
// through Sub_MsgErr_GravaLog, which shows a box. A later unrelated report reads the failing
// source again, shows that failure once more, then shows its own box, without looping.
TEST_F(ErrosTest, FalhaAoLerAsMensagensEhRelatadaUmaVezSo) {
  // The global instance is the reporter's source of server messages: a source
  // that always fails must not make the reports call each other without end.
  Banco().TipoBancoDados = 1;
  Banco().FonteErrosMotor = []() -> std::vector<ErroMotor> { throw vb::Error(3420, "Objeto inválido"); };
  EXPECT_EQ("", Banco().Func_Get_Error_DAO());
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ("Ocorreu o erro 3420 - Objeto inválido!\r\n(Camada_BaseDados.Func_Get_Error_DAO)", Ui().boxes[0].prompt);

  Ui().boxes.clear();
  std::string msg = "Ocorreu o erro 91 - Variável";
  support::Sub_MsgErr_GravaLog(msg, "ClassPrinter.EndDoc");
  ASSERT_EQ(2u, Ui().boxes.size());
  EXPECT_EQ("Ocorreu o erro 3420 - Objeto inválido!\r\n(Camada_BaseDados.Func_Get_Error_DAO)", Ui().boxes[0].prompt);
  EXPECT_EQ("Ocorreu o erro 91 - Variável!\r\n(ClassPrinter.EndDoc)", Ui().boxes[1].prompt);
}

// The registered string must be absent from both the box and the log, while the rest of the log
// line, such as the routine name, stays.
TEST_F(ErrosTest, SenhasNuncaChegamAoLogNemACaixa) {
  support::RegistrarSegredo("segredo123");
  EXPECT_EQ(2, Tratar(1, 3075, "link ODBC;UID=sa;PWD=segredo123;DATABASE=LOJA", true, "R.Op", "", false, false,
                      true, " SQL = X"));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ(std::string::npos, Ui().boxes[0].prompt.find("segredo123"));
  EXPECT_NE(std::string::npos, LogErr().find("R.Op"));
  EXPECT_EQ(std::string::npos, LogErr().find("segredo123"));
}

}  // namespace
}  // namespace data
