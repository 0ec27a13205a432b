// Opening the suite's database: the kind read from TABELA_CONFIG, the private
// copy of a SQL Server front-end under the user's profile, the password change
// and the explanation of a database that cannot be opened.
//
// The numbers kept in `linha` are the steps that a failure names in its
// message (" Erro na linha: 310" for the open itself); support staff know them.
#include <string>

#include "data/camada_base_dados.h"
#include "data/senhas.h"
#include "data/texto.h"
#include "platform/dao/lockfile.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/segredos.h"
#include "vb/strings.h"

namespace data {

namespace {

// Opens the suite's database and works out its kind from the link text of TABELA_CONFIG: a blank
// text means an Access file holding its own data, anything else a SQL Server front-end. The
// server, user, database and password are then taken from that text. BASE_Definir closes any open
// file, may first bring the password up to date through pTrocarSenhaBase, and opens the file. A
// shared front-end is copied into the profile's local-copy folder, and BASE_Definir then calls
// itself on that copy. `linha` is set before each step so that a handled failure names the last
// step reached.
constexpr const char* kQuebra = "\r\n";

// The password of a connect text (";pwd=segredo" gives segredo).
std::string SemPrefixoSenha(const std::string& conexao) {
  // The prefix is compared in capitals, so ";PWD=abc" also gives abc; text without the prefix
  // comes back whole.
  const std::string prefixo = ";pwd=";
  if (texto::Maiusculas(conexao.substr(0, prefixo.size())) == texto::Maiusculas(prefixo))
    return conexao.substr(prefixo.size());
  return conexao;
}

// 3049 and 3343 share the repair message; any other number, such as 3356, gets the generic text
// with the number written into it.
std::string MensagemFalhaAbertura(long numero) {
  switch (numero) {
    case 3049:
    case 3343: return "A Base de dados precisa ser reparada.";
    case 3024: return "O programa não encontrou a base de dados. Para instalá-la use o CD original do Quelt.";
    case 3043:
      return "Ocorreu um erro no acesso a base de dados. Reinicialize o seu computador para solucionar este problema.";
    case 3031: return "A base de dados do Quelt não se encontra na versão 9!";
    default:
      return "Ocorreu o erro " + std::to_string(numero) +
             ". Entre em contato com seu fornecedor, informe o número do erro para solucionar este problema.";
  }
}

// A copy is in use while its lock file exists. The engine names the lock file
// after the database (".mdb" in any case becomes ".LDB"); the suite's other
// programs name it in capitals. Either one marks the copy as taken.
bool CopiaEmUso(const std::string& pasta, const std::string& arquivo) {
  // For "quelt.mdb" this gives "QUELT.LDB"; the second check uses the engine's own lock-file name
  // for the same path.
  const std::string nomeSuite = texto::Substituir(texto::Maiusculas(arquivo), ".MDB", ".LDB");
  return Camada_BaseDados::Outros_Arquivos_ExisteArquivo(pasta + nomeSuite) ||
         Camada_BaseDados::Outros_Arquivos_ExisteArquivo(dao::LockFilePath(pasta + arquivo));
}

// Registered secrets are stripped before the text is shown, and the program stops, so callers
// never continue past this call.
[[noreturn]] void EncerrarComMensagem(const std::string& mensagem) {
  ui::MsgBox(support::RemoverSegredos(mensagem), ui::vbCritical);
  vb::End(vb::kExitStopped);
}

}  // namespace

void Camada_BaseDados::FecharBanco() {
  // Close failures are swallowed so the handle is always dropped and the next open starts from
  // nothing.
  if (!BancoDados) return;
  try {
    BancoDados->Close();
  } catch (const std::exception&) {
  }
  BancoDados.reset();
}

std::string Camada_BaseDados::fConexaoTabelaConfig() {
  // Expects TABELA_CONFIG to exist in the open file; the callers here use it only after
  // Existe_Tabela found it.
  return BancoDados->TableDefs()("TABELA_CONFIG").Connect();
}

bool Camada_BaseDados::Existe_Tabela(const std::string& vTabela) {
  if (!BancoDados) return false;
  try {
    return BancoDados->TableDefs().Contains(vTabela);
  } catch (const std::exception&) {
    return false;
  }
}

bool Camada_BaseDados::Existe_Campo(const std::string& vTabela, const std::string& vCampo) {
  if (!BancoDados) return false;
  try {
    // Looking up a missing table or field raises, and that is how absence is detected; the field
    // itself is discarded.
    BancoDados->TableDefs()(vTabela).Fields(vCampo);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void Camada_BaseDados::Outros_Buscar_Dados_CFG() {
  // Defaults come first, so missing columns, an empty table or no record set leave MinhaUN 1 and
  // both versions empty.
  MinhaUN = 1;
  VersaoBase.clear();
  VersaoCompletaBase.clear();
  if (!(Existe_Campo("TABELA_CONFIG", "MINHA_UN") && Existe_Campo("TABELA_CONFIG", "VERSAO"))) return;

  // A variable, because the timeout is an in/out argument of CONSULTA_Carregar.
  int16_t tempo = 10;
  RecordsetPtr rs = CONSULTA_Carregar("TABELA_CONFIG", false, true, tempo);
  if (!rs) return;
  if (!rs->Eof()) {
    vb::Variant un = (*rs)("MINHA_UN");
    MinhaUN = un.IsNull() ? int16_t{1} : vb::CInt(un);
    vb::Variant versao = (*rs)("Versao");
    VersaoCompletaBase = versao.IsNull() ? std::string() : vb::CStr(versao);
    // Versao "9.5" gives "9." and then "9"; "10.2" gives "10"; a Null version stays "".
    VersaoBase = vb::Left(VersaoCompletaBase, 2);
    if (vb::Right(VersaoBase, 1) == ".") VersaoBase = vb::Left(VersaoBase, 1);
  }
  rs->Close();
}

void Camada_BaseDados::BASE_Refresh() {
  // Local copies, because BASE_Definir writes to its in/out arguments; copiar true and tenhoDados
  // false make it act like a first open, re-reading the kind and any local copy.
  std::string local = BancoDados_Local;
  bool copiar = true, tenhoDados = false;
  BASE_Definir(local, BancoDados_Senha, false, copiar, tenhoDados, false, false, false);
}

void Camada_BaseDados::BASE_Definir(std::string& vLocal, const std::string& vSenha,
                                    bool vRotinaQueChamaTemTratamentoErro, bool& vCopiarSQLParaTemp,
                                    bool& vTenhoDadosBancoOriginal, bool vTrocarSenha,
                                    bool vSQLServerNaoExcluirTemporario, bool vForcarUtilizacaoSQLServerLocal) {
  int linha = 10;
  try {
    Erro_Limpar();
    // Registered before anything can fail, so that messages built below can strip the password.
    support::RegistrarSegredo(SemPrefixoSenha(vSenha));

    linha = 60;
    // Whatever was open is closed first, so a failure further down leaves BancoDados empty.
    FecharBanco();

    if (vTrocarSenha) {
      linha = 110;
      pTrocarSenhaBase(vLocal, vSenha);
    }

    // The path becomes the file of the same name in the copy folder, and the flags tell the caller
    // that no further copy is wanted.
    if (vForcarUtilizacaoSQLServerLocal) {
      linha = 130;
      vCopiarSQLParaTemp = false;
      vTenhoDadosBancoOriginal = true;
      linha = 270;
      vLocal = fPastaCopiaLocal() + Outros_Arquivos_RetornaBanco(vLocal);
    }

    linha = 290;
    BancoDados_Local = vLocal;
    linha = 300;
    BancoDados_Senha = vSenha;

    linha = 310;
    BancoDados = std::make_unique<dao::Database>(
        dao::DBEngine::Instance().OpenDatabase(BancoDados_Local, false, false, BancoDados_Senha));

    linha = 320;
    if (Existe_Tabela("TABELA_CONFIG")) {
      linha = 330;
      const std::string conexao = fConexaoTabelaConfig();
      TipoBancoDados = texto::EmBranco(conexao) ? 0 : 1;
      // On the nested open of a copy, tenhoDados is true, so the shared file's path and link text
      // recorded by the outer call are kept.
      if (!vTenhoDadosBancoOriginal) {
        linha = 340;
        BancoOriginal_Local = vLocal;
        linha = 350;
        vBancoOriginal_Conexao = conexao;
      }
      if (TipoBancoDados == 1) {
        linha = 380;
        // Read from the shared file's link text: "ODBC;SERVER=S1;UID=sa" gives S1 and sa.
        SQL_Servidor = fBuscarValorConexao(vBancoOriginal_Conexao, "SERVER=");
        linha = 390;
        SQL_User = fBuscarValorConexao(vBancoOriginal_Conexao, "UID=");
        linha = 400;
        SQL_Base = fBuscarValorConexao(vBancoOriginal_Conexao, "DATABASE=");
        linha = 410;
        SQL_Password = fBuscarValorConexao(vBancoOriginal_Conexao, "PWD=");
        support::RegistrarSegredo(SQL_Password);
      }
    } else {
      linha = 440;
      TipoBancoDados = 0;
    }

    linha = 470;
    if (TipoBancoDados == 1 && vCopiarSQLParaTemp) {
      linha = 480;
      const std::string perfil = sys::UserProfile();
      // A path that contains the profile folder (compared in capitals) counts as a copy already;
      // any other path is the shared file.
      if (texto::Maiusculas(vLocal).find(texto::Maiusculas(perfil)) == std::string::npos) {
        // The shared front-end: work on a private copy, so that the saved
        // pass-through queries rewritten on every call are never shared.
        linha = 490;
        BancoOriginal_ConexaoCopia = vBancoOriginal_Conexao;
        linha = 500;
        if (!Outros_Arquivos_ExisteDiretorio(perfil + "/Temp")) support::pCriarPasta(perfil + "/Temp");
        linha = 520;
        const std::string pasta = fPastaCopiaLocal();
        if (!Outros_Arquivos_ExisteDiretorio(pasta)) {
          linha = 600;
          support::pCriarPasta(pasta);
        }
        linha = 620;
        BancoOriginal_Local = vLocal;
        linha = 630;
        vBancoOriginal_Conexao = fConexaoTabelaConfig();
        linha = 640;
        // The shared file is closed before its copy is made and opened.
        FecharBanco();

        linha = 660;
        const std::string arquivo = Outros_Arquivos_RetornaBanco(vLocal);
        BancoCopia_Local = pasta + arquivo;

        linha = 680;
        // An old copy is deleted to get a fresh one, unless the caller asked to keep it or a lock
        // file shows it in use, in which case it is reused as it is.
        if (Outros_Arquivos_ExisteArquivo(BancoCopia_Local) && !vSQLServerNaoExcluirTemporario &&
            !CopiaEmUso(pasta, arquivo)) {
          linha = 700;
          pExcluirArquivoLocal(BancoCopia_Local);
        }
        linha = 730;
        // Copies only when no copy remains and none is locked.
        if (!Outros_Arquivos_ExisteArquivo(BancoCopia_Local) && !CopiaEmUso(pasta, arquivo)) {
          linha = 740;
          support::pCopiarArquivo(vLocal, BancoCopia_Local, false);
        }

        linha = 750;
        std::string copia = BancoCopia_Local;
        bool copiar = false, tenhoDados = true;
        linha = 760;
        // With copiar false the nested call stops after one level; it opens the copy and reads the
        // settings, and the outer call then reads them again from the copy, which is now open.
        BASE_Definir(copia, vSenha, vRotinaQueChamaTemTratamentoErro, copiar, tenhoDados, false, false, false);
      } else {
        // Already a local copy: made again when the shared file's links changed.
        linha = 770;
        // Copied again only when this path is not the recorded shared file and the copy's link
        // text differs from the one saved when it was made; the reopen passes copiar false, so it
        // does not repeat.
        if (texto::Maiusculas(vLocal) != texto::Maiusculas(BancoOriginal_Local) &&
            fConexaoTabelaConfig() != BancoOriginal_ConexaoCopia) {
          linha = 780;
          FecharBanco();
          linha = 800;
          support::pCopiarArquivo(BancoOriginal_Local, vLocal, false);
          linha = 820;
          bool copiar = false, tenhoDados = true;
          BASE_Definir(vLocal, vSenha, vRotinaQueChamaTemTratamentoErro, copiar, tenhoDados, false, false, false);
        }
      }
    }

    linha = 860;
    Outros_Buscar_Dados_CFG();
    linha = 870;
    MinhaMaquina = Outros_BuscarNumeroMaquinas();
  } catch (const std::exception& ex) {
    // When the caller handles errors, the exception leaves untouched and nothing is shown.
    if (vRotinaQueChamaTemTratamentoErro) throw;
    Erro_Carregar(ComoErroVB(ex));
    std::string mensagem = MensagemFalhaAbertura(ErroNumero) + " Erro na linha: " + std::to_string(linha);
    // A wrong password (3031) gets a plain message box; other numbers go through Erro_Tratar with
    // the path appended.
    if (ErroNumero == 3031) {
      ui::MsgBox(support::RemoverSegredos(mensagem), ui::vbCritical);
    } else {
      mensagem += std::string(kQuebra) + "(Base de dados = " + vLocal + ")";
      Erro_Tratar(true, "Camada_BaseDados.BASE_Definir", mensagem, false, false, false, "");
    }
    // Both branches end here, so BASE_Definir never returns after a failure it handles itself.
    vb::End(vb::kExitStopped);
  }
}

void Camada_BaseDados::pTrocarSenhaBase(const std::string& vLocal, const std::string& vSenha) {
  auto& motor = dao::DBEngine::Instance();
  const std::string exclusivo =
      "Não foi possível atualizar a versão da base " + vLocal + kQuebra +
      "Certifique-se que ninguém esteja utilizando este arquivo!";

  try {
    // A trial open with the target password; success means nothing has to change.
    motor.OpenDatabase(vLocal, false, false, vSenha).Close();
    return;  // the password is already the right one
  } catch (const vb::Error& e) {
    // 3356 ends the program; any error other than a wrong password goes to the caller.
    if (e.Number() == 3356) EncerrarComMensagem(exclusivo);
    if (e.Number() != 3031) throw;
  }

  dao::Database banco;
  std::string senhaAntiga;
  const std::vector<std::string> anteriores = SenhasAnteriores();
  // Each older password is tried with the file opened exclusively, stopping at the first that
  // opens; a wrong password on the last one ends the program.
  for (size_t i = 0; i < anteriores.size() && !banco.IsOpen(); ++i) {
    try {
      banco = motor.OpenDatabase(vLocal, true, false, anteriores[i]);
      senhaAntiga = anteriores[i];
    } catch (const vb::Error& e) {
      if (e.Number() == 3356) EncerrarComMensagem(exclusivo);
      if (e.Number() != 3031) throw;
      if (i + 1 == anteriores.size()) EncerrarComMensagem("A base de dados do Quelt não se encontra na versão 9!");
    }
  }
  // Also covers an empty list of older passwords.
  if (!banco.IsOpen()) EncerrarComMensagem("A base de dados do Quelt não se encontra na versão 9!");

  if (banco.TableDefs().Contains("TABELA_CONFIG")) {
    dao::Recordset rs = banco.OpenRecordset("SELECT Versao FROM TABELA_CONFIG", dao::dbOpenSnapshot);
    if (rs.Eof()) return;  // closed with the record set and the database
    // Databases before version 7 go through the converter first.
    if (vb::Val(vb::Left(vb::CStr(rs("Versao")), 1)) < 7) {
      rs.Close();
      banco.Close();
      Atualizar_6x7("");
    }
    rs.Close();
  }
  // Both passwords are passed without their ";pwd=" prefix, to the file opened exclusively with
  // the old one.
  banco.NewPassword(SemPrefixoSenha(senhaAntiga), SemPrefixoSenha(vSenha));
  banco.Close();
}

void AbrirBancoDoTrabalho(const std::string& caminho) {
  // Kept for the converter, in case the database proves too old.
  gCaminhoBancoLinhaComando = caminho;
  std::string local = caminho;
  bool copiar = true, tenhoDados = false;
  // copiar true and tenhoDados false make this a first open, which records the shared path and
  // link text and gives a front-end its local copy.
  Banco().BASE_Definir(local, SenhaBancoSuite(), false, copiar, tenhoDados, false, false, false);
}

void AbrirBancoPDO(const std::string& caminho) {
  // Opened shared and writable only to prove that it opens; an engine failure reaches the caller.
  dao::DBEngine::Instance().OpenDatabase(caminho, false, false, SenhaBancoSuite()).Close();
}

}  // namespace data
