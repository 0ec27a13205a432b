// Explaining a database failure: the error state, the server's own messages
// and the one message the user sees (with retry where another process holds
// what we need, a silent retry for duplicate keys and deadlocks, and the end
// of the program when the SQL Server connection is gone).
#include <algorithm>
#include <string>

#include "data/camada_base_dados.h"
#include "data/texto.h"
#include "platform/ui/ui.h"
#include "support/segredos.h"
#include "support/tratamento_erro.h"

namespace data {

namespace {

constexpr const char* kQuebra = "\r\n";

// Records or tables held by someone else: the user may try again.
bool BaseOcupada(long n) {
  static constexpr long kOcupada[] = {3008, 3046, 3072, 3158, 3186, 3187, 3188,
                                      3189, 3197, 3218, 3260, 3261, 3263};
  return std::find(std::begin(kOcupada), std::end(kOcupada), n) != std::end(kOcupada);
}

bool ConexaoPerdida(long n) { return n == 3151 || n == 10054; }

// Set while the server messages are being gathered, so that a failure reported
// from inside never asks for them again.
bool gColetandoMensagens = false;

}  // namespace

vb::Error ComoErroVB(const std::exception& e) {
  if (const auto* erro = dynamic_cast<const vb::Error*>(&e)) return *erro;
  return vb::Error(51, e.what());
}

void Camada_BaseDados::Erro_Limpar() {
  ErroNumero = 0;
  ErroDescricao.clear();
}

void Camada_BaseDados::Erro_Carregar(const vb::Error& e) {
  ErroNumero = static_cast<int32_t>(e.Number());
  ErroDescricao = e.Description();
  // An ODBC call failed: the first entry of the engine's list says what the
  // server itself answered.
  if (e.Number() == 3146 && TipoBancoDados != 0 && FonteErrosMotor) {
    try {
      auto lista = FonteErrosMotor();
      if (!lista.empty()) {
        ErroNumero = static_cast<int32_t>(lista.front().Number);
        ErroDescricao = lista.front().Description;
      }
    } catch (const std::exception&) {
      // The pending error stays as it is.
    }
  }
  EDITAR_Limpar();
}

std::string Camada_BaseDados::Func_Get_Error_DAO() {
  if (TipoBancoDados != 1 || gColetandoMensagens) return {};
  gColetandoMensagens = true;
  std::string r;
  try {
    if (FonteErrosMotor) {
      for (const auto& erro : FonteErrosMotor())
        r += "(" + std::to_string(erro.Number) + "-" + erro.Description + ")";
    }
    if (!texto::EmBranco(r)) r = kQuebra + r;
  } catch (const std::exception& ex) {
    vb::Error e = ComoErroVB(ex);
    r.clear();
    support::Sub_MsgErr_GravaLog("Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description(),
                                 "Camada_BaseDados.Func_Get_Error_DAO");
  }
  gColetandoMensagens = false;
  return r;
}

int16_t Camada_BaseDados::Erro_Tratar(bool vMostrarErro, const std::string& vRotinaErro,
                                      const std::string& vDetalhe, bool vAtualizacao, bool vLinkDuplicado,
                                      bool vMsgMovimentacao, const std::string& sSql) {
  const long n = ErroNumero;
  const bool sqlServer = TipoBancoDados == 1;

  std::string t = "Ocorreu o erro " + std::to_string(n) + (vAtualizacao ? " na ATUALIZAÇÃO da" : " na") +
                  " base de dados " +
                  (TipoBancoDados == 0 ? "(Access)." : sqlServer ? "(SQL Server)." : "") + " " + ErroDescricao;
  if (!texto::EmBranco(vDetalhe)) t += std::string(kQuebra) + kQuebra + vDetalhe;
  if (!ConexaoPerdida(n) && vMsgMovimentacao) {
    t += std::string(kQuebra) + kQuebra + "A movimentação não foi efetuada. Você deve refazer a operação.";
  } else {
    t += kQuebra;
    if (sqlServer && ConexaoPerdida(n)) t += "Não foi possível se conectar ao SQL Server.";
  }
  if (!texto::EmBranco(vRotinaErro)) t += std::string(kQuebra) + "(" + vRotinaErro + ")";
  ErroDescricao = t;

  if (TipoBancoDados != 0 && !sqlServer) return 0;

  if (BaseOcupada(n)) {
    return static_cast<int16_t>(ui::MsgBox(
        support::RemoverSegredos(t + kQuebra + kQuebra +
                                 "A movimentação não pode ser efetuada pois a base de dados está ocupada!"),
        ui::vbRetryCancel + ui::vbExclamation));
  }
  if (vLinkDuplicado && (n == 3022 || (sqlServer && n == 2601))) return ui::vbRetry;
  if (sqlServer && n == 1205) return ui::vbRetry;
  if (sqlServer && ConexaoPerdida(n)) {
    ui::MsgBox(support::RemoverSegredos(t + kQuebra + kQuebra + "O programa será encerrado!"), ui::vbCritical,
               "A T E N Ç Ã O");
    vb::End(vb::kExitStopped);
  }
  if (vMostrarErro) ui::MsgBox(support::RemoverSegredos(t), ui::vbCritical);
  if (!texto::EmBranco(sSql)) support::sub_Grava_Log("Err", t + sSql, true, true);
  return ui::vbCancel;
}

}  // namespace data
