// Opening the suite database: kinds, the configuration read, the local copy of
// a SQL Server front-end with its lock-file rules, the failures and the
// password change. Every database is a real file made by the test.
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/ambiente_teste.h"
#include "data/camada_base_dados.h"
#include "data/senhas.h"

namespace data {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using teste::AmbienteDados;

// A linked-table connect string. The front-end tests expect its SERVER, UID, DATABASE and PWD
// values to be copied into the SQL_ members, and the helper test reads keys out of it.
const std::string kLink = "ODBC;DRIVER=SQL Server;SERVER=SRV01;UID=sa;PWD=segredo;DATABASE=LOJA";

// The tests build their files under the fixture's raiz_, perfil_ and sistema_ folders. They
// inspect the layer through Banco() and the message boxes shown through Ui().
class ConexaoTest : public AmbienteDados {
 protected:
  // BASE_Definir as the start-up calls it, failures to the caller or not.
  void Abrir(std::string caminho, bool repassarErro = true, bool naoExcluir = false) {
    // BASE_Definir takes both flags by reference and may rewrite them, as the forced-copy test
    // shows; here their results are thrown away.
    bool copiar = true, tenhoDados = false;
    // The last three booleans are the password-change flag, naoExcluir and the forced local copy,
    // in that order, as the tests below pass them.
    Banco().BASE_Definir(caminho, ";pwd=vendaval", repassarErro, copiar, tenhoDados, false, naoExcluir, false);
  }
  // The same, expecting the program to end; gives the exit status.
  int AbrirAteOFim(const std::string& caminho) {
    // With repassarErro false, a failure is expected to be shown to the user and to end the run by
    // throwing vb::EndProgram, which carries the exit status.
    try {
      Abrir(caminho, false);
    } catch (const vb::EndProgram& fim) {
      return fim.exitStatus;
    }
    // Getting here means no EndProgram was thrown, so the failure is recorded and -1 is returned.
    ADD_FAILURE() << "the program should have ended";
    return -1;
  }
  // A SQL Server front-end's private copy is expected in the profile's Temp folder, inside a
  // folder named after the executable. The trailing slash lets a file name be appended directly.
  std::string PastaCopia() const { return perfil_ + "/Temp/" + sys::ExecutableBaseName() + "/"; }
};

// Each case writes a version text and a UN value into the configuration table, then checks what
// the open reads back.
TEST_F(ConexaoTest, ArquivoAccessAbreComoTipo0ELeAConfiguracao) {
  struct C {
    std::string versao, un;
    std::string versaoBase;
    int16_t minhaUN;
  };
  // VersaoBase is the part before the first dot and VersaoCompletaBase is the whole text: "9.5"
  // gives "9", "10.2" gives "10", "7" stays "7", and "" stays "". An empty UN gives MinhaUN 1.
  const std::vector<C> casos = {{"9.5", "3", "9", 3}, {"10.2", "12", "10", 12}, {"9.5", "", "9", 1},
                                {"", "4", "", 4},     {"7", "2", "7", 2}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.versao + "/" + c.un);
    // Each case gets its own file (QUELT0.MDB, QUELT1.MDB, …), so no case reopens another case's
    // database.
    const std::string caminho = raiz_ + "/QUELT" + std::to_string(n++) + ".MDB";
    CriarBancoSuite(caminho, ";pwd=vendaval", c.versao, c.un);
    Abrir(caminho);
    EXPECT_TRUE(Banco().BancoDados != nullptr);
    EXPECT_EQ(0, Banco().TipoBancoDados);
    // An Access file is opened where it lies: there is no copy, and vBancoOriginal_Conexao has no
    // link text.
    EXPECT_EQ(caminho, Banco().BancoDados_Local);
    EXPECT_EQ(";pwd=vendaval", Banco().BancoDados_Senha);
    EXPECT_EQ("", Banco().vBancoOriginal_Conexao);
    EXPECT_EQ(c.versaoBase, Banco().VersaoBase);
    EXPECT_EQ(c.versao, Banco().VersaoCompletaBase);
    EXPECT_EQ(c.minhaUN, Banco().MinhaUN);
    // With no machine source set by the test, MinhaMaquina reads "99".
    EXPECT_EQ("99", Banco().MinhaMaquina);
  }
  // A clean open shows no message box.
  EXPECT_TRUE(Ui().boxes.empty());
}

// The kind comes from the configuration table's link. A database without TABELA_CONFIG is taken as
// Access even when another of its tables is linked to a SQL Server.
TEST_F(ConexaoTest, SemTabelaConfigEhAccessMesmoComOutrosLinks) {
  const std::string caminho = raiz_ + "/SEMCFG.MDB";
  // The trailing true creates the suite database without TABELA_CONFIG.
  CriarBancoSuite(caminho, ";pwd=vendaval", "", "", true);
  {
    // The block is scoped so this handle is gone before the layer opens the file.
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(caminho, false, false, ";pwd=vendaval");
    dao::TableDef link = db.CreateTableDef("TABELA_CLI", 0, "TABELA_CLI", kLink);
    db.TableDefs().Append(link);
  }
  // The machine number comes from the source set here, so MinhaMaquina reads "07".
  DefinirFonteMaquina([] { return "07"; });
  Abrir(caminho);
  EXPECT_EQ(0, Banco().TipoBancoDados);
  EXPECT_EQ("", Banco().VersaoBase);
  EXPECT_EQ(1, Banco().MinhaUN);
  EXPECT_EQ("07", Banco().MinhaMaquina);
  // No private copy folder is created for an Access database.
  EXPECT_FALSE(std::filesystem::exists(PastaCopia()));
}

// A front-end on a shared path is copied into PastaCopia() and the copy is what gets opened. The
// shared path and its link text are still kept by the layer.
TEST_F(ConexaoTest, FrontEndSQLServerTrabalhaNumaCopiaLocal) {
  const std::string compartilhado = raiz_ + "/rede/QUELT.MDB";
  std::filesystem::create_directories(raiz_ + "/rede");
  CriarFrontEnd(compartilhado, kLink);
  Abrir(compartilhado);

  // The copy keeps the shared file's name.
  const std::string copia = PastaCopia() + "QUELT.MDB";
  EXPECT_EQ(1, Banco().TipoBancoDados);
  EXPECT_EQ(copia, Banco().BancoDados_Local);
  EXPECT_EQ(copia, Banco().BancoCopiaLocal());
  EXPECT_EQ(compartilhado, Banco().BancoOriginalLocal());
  EXPECT_EQ(kLink, Banco().vBancoOriginal_Conexao);
  EXPECT_EQ("SRV01", Banco().SQL_Servidor);
  EXPECT_EQ("sa", Banco().SQL_User);
  EXPECT_EQ("LOJA", Banco().SQL_Base);
  EXPECT_EQ("segredo", Banco().SQL_Password);
  EXPECT_TRUE(std::filesystem::exists(copia));
  // The mark read from the copy is the one the shared file was created with, which shows the copy
  // is the shared file's content.
  EXPECT_EQ("original", Marca(copia));
  // The link's fields cannot be read without the server: the configuration read stops.
  EXPECT_EQ("", Banco().VersaoBase);
  EXPECT_EQ(1, Banco().MinhaUN);
  // The server password parsed from the link must be masked whenever it is logged.
  EXPECT_EQ("***", support::RemoverSegredos("segredo")) << "the server password is a secret";
}

TEST_F(ConexaoTest, ChaveAusenteDoLinkDeixaOMembroVazio) {
  const std::string compartilhado = raiz_ + "/rede/QUELT.MDB";
  std::filesystem::create_directories(raiz_ + "/rede");
  CriarFrontEnd(compartilhado, "ODBC;DRIVER=SQL Server;SERVER=SRV02;DATABASE=LOJA2");
  // The link has no UID or PWD key, so both of those members come back empty.
  Abrir(compartilhado);
  EXPECT_EQ(1, Banco().TipoBancoDados);
  EXPECT_EQ("SRV02", Banco().SQL_Servidor);
  EXPECT_EQ("", Banco().SQL_User);
  EXPECT_EQ("LOJA2", Banco().SQL_Base);
  EXPECT_EQ("", Banco().SQL_Password);
}

// Three opens against one copy folder, with the layer released between them, walk through the
// lock-file rules.
TEST_F(ConexaoTest, RegrasDoArquivoDeTravaDaCopia) {
  const std::string compartilhado = raiz_ + "/rede/QUELT.MDB";
  std::filesystem::create_directories(raiz_ + "/rede");
  // The shared file is marked "nova", so each step can tell whether the copy was replaced.
  CriarFrontEnd(compartilhado, kLink, "nova");
  std::filesystem::create_directories(PastaCopia());
  const std::string copia = PastaCopia() + "QUELT.MDB";
  // The lock file takes the copy's name with the .LDB extension.
  const std::string trava = PastaCopia() + "QUELT.LDB";

  // An old copy not in use is replaced by a fresh one.
  CriarFrontEnd(copia, kLink, "velha");
  Abrir(compartilhado);
  EXPECT_EQ("nova", Marca(copia));
  // Releasing the layer closes the database, so the next open starts fresh.
  LiberarCamada();

  // A copy whose lock file exists is in use: it stays.
  std::filesystem::remove(copia);
  CriarFrontEnd(copia, kLink, "em uso");
  // An empty lock file is enough for the copy to count as in use.
  EscreverArquivo(trava, "");
  Abrir(compartilhado);
  EXPECT_EQ(copia, Banco().BancoDados_Local);
  EXPECT_EQ("em uso", Marca(copia));
  LiberarCamada();

  // Asked not to delete it, an existing copy stays although not in use.
  std::filesystem::remove(trava);
  // The lock file is gone, but naoExcluir is true. The copy left from the previous step still
  // reads "em uso".
  Abrir(compartilhado, true, true);
  EXPECT_EQ("em uso", Marca(copia));
  LiberarCamada();
}

// The copy is missing but its lock file exists. Nothing is copied, and opening the copy path fails
// with 3024, which ends the program.
TEST_F(ConexaoTest, CopiaAusenteComTravaNaoEhFeitaEOProgramaTermina) {
  const std::string compartilhado = raiz_ + "/rede/QUELT.MDB";
  std::filesystem::create_directories(raiz_ + "/rede");
  CriarFrontEnd(compartilhado, kLink);
  std::filesystem::create_directories(PastaCopia());
  const std::string copia = PastaCopia() + "QUELT.MDB";
  EscreverArquivo(PastaCopia() + "QUELT.LDB", "");

  EXPECT_EQ(vb::kExitStopped, AbrirAteOFim(compartilhado));
  EXPECT_FALSE(std::filesystem::exists(copia));
  // Exactly one box is shown, and it names the copy's path rather than the shared one.
  ASSERT_EQ(1u, Ui().boxes.size());
  // The kind stays what the shared file showed.
  EXPECT_THAT(Ui().boxes[0].prompt, StartsWith("Ocorreu o erro 3024 na base de dados (SQL Server). "));
  EXPECT_THAT(Ui().boxes[0].prompt,
              HasSubstr("\r\n\r\nO programa não encontrou a base de dados. Para instalá-la use o CD original do "
                        "Quelt. Erro na linha: 310\r\n(Base de dados = " + copia +
                        ")\r\n\r\n(Camada_BaseDados.BASE_Definir)"));
  // After a failed open, no database is left attached.
  EXPECT_TRUE(Banco().BancoDados == nullptr);
}

// A front-end that already sits under the profile folder is opened in place, so no copy folder
// appears.
TEST_F(ConexaoTest, FrontEndSobOPerfilAbreNoLugar) {
  std::filesystem::create_directories(perfil_ + "/dados");
  const std::string local = perfil_ + "/dados/QUELT.MDB";
  CriarFrontEnd(local, kLink);
  Abrir(local);
  EXPECT_EQ(1, Banco().TipoBancoDados);
  EXPECT_EQ(local, Banco().BancoDados_Local);
  EXPECT_FALSE(std::filesystem::exists(PastaCopia()));
}

// Setting the last flag forces the copy. The caller's path is rewritten to the copy, copiar comes
// back false and tenhoDados comes back true. The shared path does not have to exist.
TEST_F(ConexaoTest, ForcarCopiaLocalAbreACopiaSemCopiar) {
  std::filesystem::create_directories(PastaCopia());
  const std::string copia = PastaCopia() + "QUELT.MDB";
  CriarFrontEnd(copia, kLink, "local");
  std::string caminho = raiz_ + "/rede/QUELT.MDB";  // does not even exist
  bool copiar = true, tenhoDados = false;
  Banco().BASE_Definir(caminho, ";pwd=vendaval", true, copiar, tenhoDados, false, false, true);
  EXPECT_EQ(copia, caminho);
  EXPECT_FALSE(copiar);
  EXPECT_TRUE(tenhoDados);
  EXPECT_EQ(copia, Banco().BancoDados_Local);
  EXPECT_EQ(1, Banco().TipoBancoDados);
  EXPECT_EQ("local", Marca(copia));
}

// The re-open after the tables were relinked names the copy, with the shared
// file's data already known: a copy whose links differ from the shared file's
// is made again.
TEST_F(ConexaoTest, CopiaComLinksAntigosEhRefeitaNaReabertura) {
  const std::string compartilhado = raiz_ + "/rede/QUELT.MDB";
  std::filesystem::create_directories(raiz_ + "/rede");
  CriarFrontEnd(compartilhado, kLink, "rede");
  Abrir(compartilhado);
  // This is the path the first open chose; the second open names it directly.
  const std::string copia = Banco().BancoDados_Local;

  // Someone relinked the copy to another server meanwhile.
  {
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(copia, false, false, ";pwd=vendaval");
    dao::TableDef cfg = db.TableDefs()("TABELA_CONFIG");
    // The configuration link is changed and the mark set to "mexida", so the re-open shows whether
    // the copy was replaced.
    cfg.SetConnect("ODBC;SERVER=OUTRO;DATABASE=X");
    db.Execute("UPDATE TABELA_MARCA SET MARCA = 'mexida'");
  }
  std::string local = copia;
  // tenhoDados is true on entry, which marks the shared file's data as already known, as in a
  // re-open.
  bool copiar = true, tenhoDados = true;
  Banco().BASE_Definir(local, ";pwd=vendaval", true, copiar, tenhoDados, false, false, false);
  EXPECT_EQ(copia, Banco().BancoDados_Local);
  // The mark "rede" and the original link both being back show the copy was rebuilt from the
  // shared file.
  EXPECT_EQ("rede", Marca(copia));
  {
    // The database is opened read-only (third argument true), just to read the restored link.
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(copia, false, true, ";pwd=vendaval");
    EXPECT_EQ(kLink, db.TableDefs()("TABELA_CONFIG").Connect());
  }

  // A plain refresh of the copy names it as the shared file: nothing is copied.
  {
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(copia, false, false, ";pwd=vendaval");
    db.Execute("UPDATE TABELA_MARCA SET MARCA = 'mexida'");
  }
  // BASE_Refresh keeps the copy's own edit: the mark stays "mexida".
  Banco().BASE_Refresh();
  EXPECT_EQ(copia, Banco().BancoDados_Local);
  EXPECT_EQ("mexida", Marca(copia));
}

// Every target that cannot be opened must end the program with one critical box. The box gives the
// number, the kind, a text chosen by the number, the reported line and the path.
TEST_F(ConexaoTest, FalhasDeAberturaExplicadasComALinha) {
  const std::string naoBanco = raiz_ + "/LIXO.MDB";
  // The file holds 4096 bytes of 'x' and no database structure; the table below expects 3343 for
  // it.
  EscreverArquivo(naoBanco, std::string(4096, 'x'));
  const std::string ausente = raiz_ + "/nada/QUELT.MDB";
  const std::string bom = raiz_ + "/QUELT.MDB";
  CriarBancoSuite(bom);

  // A database whose schema page was overwritten.
  const std::string danificado = raiz_ + "/DANIFICADO.MDB";
  CriarBancoSuite(danificado);
  {
    std::fstream f(danificado, std::ios::in | std::ios::out | std::ios::binary);
    // 400 bytes of 0xFF are written from offset 100 of a real database, so the file exists but its
    // content is damaged; 3049 is expected.
    f.seekp(100);
    const std::string lixo(400, '\xff');
    f.write(lixo.data(), static_cast<std::streamsize>(lixo.size()));
  }

  struct C {
    std::string caminho;
    long numero;
    std::string mensagem;
  };
  // 3343 and 3049 share the repair text, while 3024 gets the install text.
  const std::vector<C> casos = {
      {ausente, 3024, "O programa não encontrou a base de dados. Para instalá-la use o CD original do Quelt."},
      {naoBanco, 3343, "A Base de dados precisa ser reparada."},
      {danificado, 3049, "A Base de dados precisa ser reparada."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    // The boxes are cleared for each case, so the size check sees only this case's box.
    Ui().boxes.clear();
    EXPECT_EQ(vb::kExitStopped, AbrirAteOFim(c.caminho));
    ASSERT_EQ(1u, Ui().boxes.size());
    EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons);
    EXPECT_THAT(Ui().boxes[0].prompt,
                StartsWith("Ocorreu o erro " + std::to_string(c.numero) + " na base de dados (Access). "));
    EXPECT_THAT(Ui().boxes[0].prompt, HasSubstr("\r\n\r\n" + c.mensagem + " Erro na linha: 310\r\n(Base de dados = " +
                                                c.caminho + ")\r\n\r\n(Camada_BaseDados.BASE_Definir)"));
    EXPECT_TRUE(Banco().BancoDados == nullptr);
  }

  // A file held exclusively by someone else: the general text with its number.
  {
    // A second handle holds the file exclusively (second argument true). Number 3356 has no text
    // of its own, so the general text quoting the number is used.
    dao::Database dono = dao::DBEngine::Instance().OpenDatabase(bom, true, false, ";pwd=vendaval");
    Ui().boxes.clear();
    EXPECT_EQ(vb::kExitStopped, AbrirAteOFim(bom));
    ASSERT_EQ(1u, Ui().boxes.size());
    EXPECT_THAT(Ui().boxes[0].prompt,
                HasSubstr("Ocorreu o erro 3356. Entre em contato com seu fornecedor, informe o número do erro para "
                          "solucionar este problema. Erro na linha: 310\r\n(Base de dados = " + bom + ")"));
  }

  // A wrong password: a box of its own, without the path; the file is not touched.
  Ui().boxes.clear();
  // The time and size are taken first, so the later checks show the wrong password left the file
  // unwritten.
  const auto antes = std::filesystem::last_write_time(bom);
  const auto tamanho = std::filesystem::file_size(bom);
  std::string caminho = bom;
  bool copiar = true, tenhoDados = false;
  try {
    Banco().BASE_Definir(caminho, ";pwd=errada", false, copiar, tenhoDados, false, false, false);
    ADD_FAILURE() << "the program should have ended";
  } catch (const vb::EndProgram& fim) {
    EXPECT_EQ(vb::kExitStopped, fim.exitStatus);
  }
  ASSERT_EQ(1u, Ui().boxes.size());
  // This box has no path and no "(Base de dados = …)" part.
  EXPECT_EQ("A base de dados do Quelt não se encontra na versão 9! Erro na linha: 310", Ui().boxes[0].prompt);
  EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons);
  EXPECT_EQ(antes, std::filesystem::last_write_time(bom));
  EXPECT_EQ(tamanho, std::filesystem::file_size(bom));
  // No lock file is left beside the database.
  EXPECT_FALSE(std::filesystem::exists(raiz_ + "/QUELT.LDB"));

  EXPECT_EQ("", LogErr()) << "opening failures are shown, not logged";
}

// With repassarErro true, the failure comes back to the caller as vb::Error with its number, and
// no box is shown.
TEST_F(ConexaoTest, ComTratamentoDoChamadorAFalhaVoltaComONumero) {
  const std::string bom = raiz_ + "/QUELT.MDB";
  CriarBancoSuite(bom);
  Abrir(bom);
  ASSERT_TRUE(Banco().BancoDados != nullptr);
  try {
    Abrir(raiz_ + "/nada.MDB");
    ADD_FAILURE() << "expected 3024";
  } catch (const vb::Error& e) {
    EXPECT_EQ(3024, e.Number());
  }
  EXPECT_TRUE(Banco().BancoDados == nullptr) << "the previous database was closed first";
  EXPECT_TRUE(Ui().boxes.empty());
}

// With the password-change flag set, each database ends up opened by the layer and can be reopened
// with the current password. The first case is already under the current password and the other
// two under an older one. The third case has no TABELA_CONFIG.
TEST_F(ConexaoTest, TrocaDeSenhaComAsSenhasAnteriores) {
  struct C {
    const char* caso;
    std::string senhaAntiga;
    bool semConfig;
  };
  const std::vector<C> casos = {{"already right", ";pwd=vendaval", false},
                                {"first older, version 9", ";pwd=tempesta", false},
                                {"second older, no TABELA_CONFIG", ";pwd=planicie", true}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const std::string caminho = raiz_ + "/T" + std::to_string(n++) + ".MDB";
    // Each database is created with the old password, version "9.1" and UN "1".
    CriarBancoSuite(caminho, c.senhaAntiga, "9.1", "1", c.semConfig);
    std::string local = caminho;
    bool copiar = true, tenhoDados = false;
    Banco().BASE_Definir(local, ";pwd=vendaval", true, copiar, tenhoDados, true, false, false);
    EXPECT_TRUE(Banco().BancoDados != nullptr);
    LiberarCamada();
    // Reopening under ";pwd=vendaval" proves the password on the file was changed.
    EXPECT_NO_THROW(dao::DBEngine::Instance().OpenDatabase(caminho, false, false, ";pwd=vendaval").Close());
  }
  EXPECT_TRUE(Ui().boxes.empty());
}

// The passwords come from the QUELT.INI settings file. Each value has ";pwd=" put in front of it:
// Senha gives the current password and SenhaAnterior1 the first older one.
TEST_F(ConexaoTest, SenhasVemDasConfiguracoes) {
  const std::string ini = ArquivoConfiguracao();
  EXPECT_EQ(raiz_ + "/raiz/Temp/QUELT.INI", ini);
  EXPECT_EQ(";pwd=vendaval", SenhaBancoSuite());
  EXPECT_EQ((std::vector<std::string>{";pwd=tempesta", ";pwd=planicie"}), SenhasAnteriores());

  ASSERT_TRUE(profile::WritePrivateProfileString("Base de Dados", "Senha", "nova123", ini));
  ASSERT_TRUE(profile::WritePrivateProfileString("Base de Dados", "SenhaAnterior1", "velha1", ini));
  // The readers return the new values right after the write, so neither keeps an earlier value.
  EXPECT_EQ(";pwd=nova123", SenhaBancoSuite());
  EXPECT_EQ(";pwd=velha1", SenhasAnteriores()[0]);
  // Only SenhaAnterior1 was written, so the second older password keeps its default.
  EXPECT_EQ(";pwd=planicie", SenhasAnteriores()[1]);
  // The whole ";pwd=nova123" segment is removed from "x;pwd=nova123", leaving "x".
  EXPECT_EQ("x", support::RemoverSegredos("x;pwd=nova123"));

  // The password change tries the older passwords of the settings.
  const std::string caminho = raiz_ + "/V.MDB";
  CriarBancoSuite(caminho, ";pwd=velha1");
  std::string local = caminho;
  bool copiar = true, tenhoDados = false;
  // SenhaBancoSuite() now gives "nova123" as the target, and "velha1" is accepted as an older
  // password.
  Banco().BASE_Definir(local, SenhaBancoSuite(), true, copiar, tenhoDados, true, false, false);
  EXPECT_TRUE(Banco().BancoDados != nullptr);
  LiberarCamada();
  EXPECT_NO_THROW(dao::DBEngine::Instance().OpenDatabase(caminho, false, false, ";pwd=nova123").Close());
}

// If no known password opens the file, or another handle holds it open, the password change ends
// the program with a box of its own.
TEST_F(ConexaoTest, TrocaDeSenhaSemSenhaConhecidaOuComArquivoExclusivoTermina) {
  const std::string caminho = raiz_ + "/X.MDB";
  CriarBancoSuite(caminho, ";pwd=desconhecida");
  std::string local = caminho;
  bool copiar = true, tenhoDados = false;
  EXPECT_THROW(Banco().BASE_Definir(local, ";pwd=vendaval", true, copiar, tenhoDados, true, false, false),
               vb::EndProgram);
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ("A base de dados do Quelt não se encontra na versão 9!", Ui().boxes[0].prompt);

  const std::string outro = raiz_ + "/Y.MDB";
  CriarBancoSuite(outro, ";pwd=tempesta");
  // This non-exclusive handle, opened with an older password, keeps the file in use while the
  // layer tries to change the password.
  dao::Database dono = dao::DBEngine::Instance().OpenDatabase(outro, false, false, ";pwd=tempesta");
  Ui().boxes.clear();
  local = outro;
  EXPECT_THROW(Banco().BASE_Definir(local, ";pwd=vendaval", true, copiar, tenhoDados, true, false, false),
               vb::EndProgram);
  ASSERT_EQ(1u, Ui().boxes.size());
  // This message names the file and asks that nobody be using it.
  EXPECT_EQ("Não foi possível atualizar a versão da base " + outro +
                "\r\nCertifique-se que ninguém esteja utilizando este arquivo!",
            Ui().boxes[0].prompt);
}

// A database with version "6.2" is sent to a converter, which is looked up as AtualizaDB6x7.DLL in
// sistema_'s Dlls folder.
TEST_F(ConexaoTest, BaseAntigaVaiParaOConversor) {
  const std::string caminho = raiz_ + "/ANTIGA.MDB";
  CriarBancoSuite(caminho, ";pwd=tempesta", "6.2", "1");
  std::string local = caminho;
  bool copiar = true, tenhoDados = false;

  // Without the converter: a message, and the program ends.
  EXPECT_THROW(Banco().BASE_Definir(local, ";pwd=vendaval", true, copiar, tenhoDados, true, false, false),
               vb::EndProgram);
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ("Não foi encontrada a DLL de conversão do banco de dados.", Ui().boxes[0].prompt);
  // When the converter is missing, nothing is left attached.
  EXPECT_TRUE(Banco().BancoDados == nullptr);

  // With it: started on the database, with no shell between.
  std::filesystem::create_directories(sistema_ + "Dlls");
  const std::string conversor = sistema_ + "Dlls/AtualizaDB6x7.DLL";
  const std::string saida = raiz_ + "/argumentos.txt";
  EscreverArquivo(conversor, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + saida + ".tmp'\nmv '" + saida + ".tmp' '" + saida +
                                 "'\n");
  ::chmod(conversor.c_str(), 0755);
  Ui().boxes.clear();
  // The path holds a space, a semicolon and apostrophes. If it reaches the script as exactly one
  // argument, no shell split or interpreted it.
  gCaminhoBancoLinhaComando = raiz_ + "/com espaço; e 'aspas'.MDB";
  // Atualizar_6x7 starts the converter on gCaminhoBancoLinhaComando and ends the program without a
  // box.
  EXPECT_THROW(Banco().Atualizar_6x7(""), vb::EndProgram);
  EXPECT_TRUE(Ui().boxes.empty());
  // The converter runs apart from the test, so the test waits for its output for at most 200 × 25
  // ms = 5 s.
  for (int i = 0; i < 200 && !std::filesystem::exists(saida); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::ifstream f(saida);
  std::string argumentos((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The output must be exactly one argument, the path unchanged.
  EXPECT_EQ(gCaminhoBancoLinhaComando + "|", argumentos);
}

// AbrirBancoDoTrabalho records the path in gCaminhoBancoLinhaComando and opens the file as Access
// version "9". AbrirBancoPDO opens and closes a file, and fails with vb::Error 3031 on a wrong
// password.
TEST_F(ConexaoTest, AberturaDoTrabalhoEDoPDO) {
  const std::string caminho = raiz_ + "/QUELT.MDB";
  CriarBancoSuite(caminho);
  AbrirBancoDoTrabalho(caminho);
  EXPECT_EQ(caminho, gCaminhoBancoLinhaComando);
  EXPECT_EQ(0, Banco().TipoBancoDados);
  EXPECT_EQ("9", Banco().VersaoBase);
  EXPECT_EQ("x", support::RemoverSegredos("x;pwd=vendaval"));

  const std::string pdo = raiz_ + "/PDO.MDB";
  CriarBancoSuite(pdo);
  EXPECT_NO_THROW(AbrirBancoPDO(pdo));
  // No lock file is left, so the PDO database was closed again.
  EXPECT_FALSE(std::filesystem::exists(raiz_ + "/PDO.LDB")) << "closed again";
  const std::string errada = raiz_ + "/PDO2.MDB";
  CriarBancoSuite(errada, ";pwd=outra");
  try {
    AbrirBancoPDO(errada);
    ADD_FAILURE() << "expected 3031";
  } catch (const vb::Error& e) {
    EXPECT_EQ(3031, e.Number());
  }

  LiberarCamada();
  // After release, the layer no longer exists and its database is closed.
  EXPECT_FALSE(ExisteCamada());
  EXPECT_FALSE(std::filesystem::exists(raiz_ + "/QUELT.LDB")) << "releasing the layer closes the database";
}

TEST_F(ConexaoTest, AuxiliaresDeCaminhoEDeLink) {
  // fBuscarValorConexao returns the value that follows the key, up to the next ';'.
  EXPECT_EQ("SRV01", Camada_BaseDados::fBuscarValorConexao(kLink, "SERVER="));
  EXPECT_EQ("sa", Camada_BaseDados::fBuscarValorConexao(kLink, "UID="));
  EXPECT_EQ("LOJA", Camada_BaseDados::fBuscarValorConexao(kLink, "DATABASE="));
  // A key that is absent gives an empty text, not an error.
  EXPECT_EQ("", Camada_BaseDados::fBuscarValorConexao("ODBC;SERVER=S", "PWD="));
  EXPECT_EQ("", Camada_BaseDados::fBuscarValorConexao("ODBC;server=S", "SERVER=")) << "keys are case-sensitive";
  // Only the file name is returned; a bare name comes back unchanged.
  EXPECT_EQ("QUELT.MDB", Camada_BaseDados::Outros_Arquivos_RetornaBanco("/dados/loja/QUELT.MDB"));
  EXPECT_EQ("QUELT.MDB", Camada_BaseDados::Outros_Arquivos_RetornaBanco("QUELT.MDB"));
  // This is the same folder that PastaCopia() expects.
  EXPECT_EQ(perfil_ + "/Temp/" + sys::ExecutableBaseName() + "/", Camada_BaseDados::fPastaCopiaLocal());
  EXPECT_TRUE(Camada_BaseDados::Outros_Arquivos_ExisteDiretorio(raiz_));
  EXPECT_FALSE(Camada_BaseDados::Outros_Arquivos_ExisteDiretorio(raiz_ + "/nada"));
  // A folder does not count as a file.
  EXPECT_FALSE(Camada_BaseDados::Outros_Arquivos_ExisteArquivo(raiz_));
  EscreverArquivo(raiz_ + "/a.txt", "a");
  EXPECT_TRUE(Camada_BaseDados::Outros_Arquivos_ExisteArquivo(raiz_ + "/a.txt"));
  Camada_BaseDados::pExcluirArquivoLocal(raiz_ + "/a.txt");
  // Deleting a missing file raises nothing.
  Camada_BaseDados::pExcluirArquivoLocal(raiz_ + "/a.txt");  // already gone: ignored
  EXPECT_FALSE(Camada_BaseDados::Outros_Arquivos_ExisteArquivo(raiz_ + "/a.txt"));

  // A blank result and a thrown vb::Error both make the machine number fall back to "99". A real
  // value such as "12" is used as given.
  DefinirFonteMaquina([] { return "  "; });
  EXPECT_EQ("99", Banco().Outros_BuscarNumeroMaquinas());
  DefinirFonteMaquina([]() -> std::string { throw vb::Error(91); });
  EXPECT_EQ("99", Banco().Outros_BuscarNumeroMaquinas());
  DefinirFonteMaquina([] { return "12"; });
  EXPECT_EQ("12", Banco().Outros_BuscarNumeroMaquinas());
}

}  // namespace
}  // namespace data
