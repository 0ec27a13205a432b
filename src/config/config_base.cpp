// configBASE: loading the company's settings from the suite database, and the
// feature switches of TABELA_HABILITA.
#include "config/config_base.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "config/config_ini.h"
#include "data/camada_base_dados.h"
#include "support/estado.h"
#include "support/segredos.h"
#include "vb/error.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace config {

namespace {

// Passed as the last argument of every query and command in this file.
constexpr int16_t kTempo = 270;

// A function-local static that holds the single shared object; it is empty until ConfigBASE()
// first runs.
std::unique_ptr<configBASE>& Instancia() {
  static std::unique_ptr<configBASE> instancia;
  return instancia;
}

// Runs one step of the loading; a failure of any kind skips the step only.
void Passo(const std::function<void()>& passo) {
  // Only std::exception and its derived types are swallowed; anything else still propagates.
  try {
    passo();
  } catch (const std::exception&) {
  }
}

// A Null column becomes "", so a Null message reads as empty text.
std::string TextoOuVazio(const vb::Variant& v) { return v.IsNull() ? std::string() : vb::CStr(v); }

}  // namespace

// The comparison is exact, with no trimming or case folding, so a trailing blank or lower case
// gives false.
bool PadraoUsaIPI(const std::string& usuario) {
  return usuario == "BRENTAVIKO" || usuario == "DOCERIAMARTELL";
}

bool PadraoUsaIPIValor(const std::string& usuario) { return usuario == "DOCERIAMARTELL"; }

std::string SenhaInicialConfig() {
  const std::string& nome = NomeArquivoINI();
  // An empty NomeArquivoINI falls back to "QUELT.INI"; a missing key gives "".
  std::string senha = ConfigINI().GetStringINI(kSecaoSenhaInicial, kChaveSenhaInicial, "", 255,
                                                nome.empty() ? std::string("QUELT.INI") : nome);
  // The value is registered before it is written to the row, so RemoverSegredos masks it from then
  // on.
  support::RegistrarSegredo(senha);
  return senha;
}

bool fHabilitado(int32_t vCodigo, int32_t vFuncionario, bool vAtualizar, bool vPadrao) {
  // An employee of -1 returns true before the database is checked.
  if (vFuncionario == -1) return true;
  // Per-user switches are not read by this program.
  if (vFuncionario != 0) return vPadrao;
  // With no data layer the default is returned and the layer is not created.
  if (!data::ExisteCamada()) return vPadrao;
  data::Camada_BaseDados& banco = data::Banco();

  const std::string codigo = std::to_string(vCodigo);
  data::RecordsetPtr rs = banco.CONSULTA_Carregar(
      "SELECT * FROM TABELA_HABILITA WHERE CODIGO = " + codigo + " AND FUNCIONARIO = 0", false, true, kTempo);
  // A null record set also falls back to the default, but a raised error reaches the caller.
  if (!rs) return vPadrao;

  // A missing row is inserted with vPadrao, so later calls return the stored value: after deleting
  // 9100, a call with true inserts true, and a later call with false still returns true.
  if (rs->Eof()) {
    rs->Close();
    banco.COMANDO_Executar("INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO, HABILITADO) VALUES (" + codigo +
                               ",0," + banco.Con_Boolean(vPadrao) + ")",
                           true, false, true, kTempo);
    return vPadrao;
  }
  // With vAtualizar the stored value is overwritten, not read.
  if (vAtualizar) {
    rs->Close();
    banco.COMANDO_Executar("UPDATE TABELA_HABILITA SET HABILITADO = " + banco.Con_Boolean(vPadrao) +
                               " WHERE CODIGO = " + codigo + " AND FUNCIONARIO = 0",
                           true, false, true, kTempo);
    return vPadrao;
  }
  const bool valor = vb::CBool((*rs)("HABILITADO"));
  rs->Close();
  return valor;
}

void configBASE::pAbrirTabelaConfig() {
  // Any previous set is dropped first, so a failed open leaves rsConfig null and later column
  // reads raise 91.
  rsConfig.reset();
  if (!data::ExisteCamada()) return;
  rsConfig = data::Banco().CONSULTA_Carregar("TABELA_CONFIG", true, true, kTempo);
}

void configBASE::pIncluirRegistroInicial() {
  // Without an open table this raises, as adding to nothing does; the loading
  // goes on without the row.
  if (!rsConfig) vb::Raise(91, {}, "configBASE");
  dao::Recordset& rs = *rsConfig;
  // The suite's version text is never filled by this program.
  const std::string versaoSuite;
  // These are the starting row's values; the tests read each column back.
  rs.AddNew();
  rs.Fields("Situacao_Tributaria_ICM_Saida_NE") = vb::Variant("00");
  rs.Fields("Aliquota_ICM_Saida_NE") = vb::Variant(int32_t{17});
  rs.Fields("Base_ICM_Saida_NE") = vb::Variant(int32_t{100});
  rs.Fields("MargemLucro") = vb::Variant(int32_t{60});
  rs.Fields("UF") = vb::Variant("RS");
  rs.Fields("Tamanho_codigo") = vb::Variant(int32_t{4});
  for (const char* campo : {"Desconto", "UltimoCodPro", "TaxaJuros", "imposto"})
    rs.Fields(campo) = vb::Variant(int32_t{0});
  rs.Fields("DigitosInicio") = vb::Variant(int32_t{2});
  rs.Fields("DigitosCodigo") = vb::Variant(int32_t{4});
  rs.Fields("DigitosPreco") = vb::Variant(int32_t{7});
  for (const char* campo : {"Percent1", "Percent2", "Percent3", "TabPreco1", "TabPreco2", "TabPreco3", "ICM_Frete"})
    rs.Fields(campo) = vb::Variant(int32_t{0});
  // Left of an empty text is empty, so Versao is stored as "".
  rs.Fields("Versao") = vb::Variant(vb::Left(versaoSuite, 4));
  rs.Fields("MINHA_UN") = vb::Variant(int32_t{0});
  rs.Fields("Dias_Folga") = vb::Variant(int32_t{0});
  rs.Fields("Senha") = vb::Variant(SenhaInicialConfig());
  rs.Fields("DiasJuros") = vb::Variant(int32_t{0});
  rs.Fields("DescricaoAplicacao") = vb::Variant("Aplicação");
  for (const char* campo : {"Aliquota_PIS", "Aliquota_Cofins", "Multa"}) rs.Fields(campo) = vb::Variant(int32_t{0});
  rs.Fields("Coletor_Arquivo") = vb::Variant("Produto");
  rs.Fields("Coletor_Codigo") = vb::Variant(int32_t{14});
  rs.Fields("Coletor_Quantidade") = vb::Variant(int32_t{6});
  rs.Fields("BACKUP_QuandoFoiUltimo") = vb::Variant("");
  rs.Fields("BACKUP_Onde") = vb::Variant("");
  try {
    // Update raises when the row cannot be saved.
    rs.Update();
  } catch (...) {
    // A row that cannot be saved must not stay pending in the set.
    try {
      rs.CancelUpdate();
    } catch (...) {
    }
    // The first error is rethrown after the cancel, so the enclosing Passo skips the step.
    throw;
  }
  // Moves to the new row so that the column reads that follow see it.
  rs.MoveLast();
}

configBASE::configBASE() {
  // Taken before loading because the IPI switch defaults depend on it.
  const std::string usuario = support::PerfilEmpresa.Usuario;
  // A column of the open row; raises when the table did not open.
  auto Campo = [this](const char* nome) {
    if (!rsConfig) vb::Raise(91, {}, "configBASE");
    return rsConfig->Fields(nome);
  };
  // Unlike Passo, a failed switch read sets the field to false instead of leaving it, so a switch
  // whose default is yes can still end up false.
  auto chave = [](bool& campo, int32_t numero, bool padrao) {
    try {
      campo = fHabilitado(numero, 0, false, padrao);
    } catch (const std::exception&) {
      campo = false;
    }
  };

  // The table must be open and hold a row before any Campo read; when it does not, each later
  // column step fails on its own.
  Passo([&] { pAbrirTabelaConfig(); });
  Passo([&] {
    // This also runs when rsConfig is null; pIncluirRegistroInicial then raises 91 and the step is
    // skipped.
    if (!rsConfig || rsConfig->Eof()) pIncluirRegistroInicial();
  });

  chave(Crediario, kSwitchCrediario, true);
  chave(UsaFrete, kSwitchUsaFrete, false);
  chave(PermiteTickets, kSwitchPermiteTickets, false);

  Passo([&] { MensagemNota1 = TextoOuVazio(Campo("Men_nota1").Value()); });
  Passo([&] { MensagemNota2 = TextoOuVazio(Campo("Men_nota2").Value()); });
  Passo([&] { MensagemNota3 = TextoOuVazio(Campo("Men_nota3").Value()); });

  Passo([&] {
    vb::Variant v = Campo("Dias_Folga").Value();
    DiasFolga = v.IsNull() ? 0 : vb::CLng(v);
  });
  Passo([&] {
    vb::Variant v = Campo("MINHA_UN").Value();
    // Null gives 1 here but 0 for Dias_Folga; when the table did not open, both keep their initial
    // 0.
    MinhaUN = v.IsNull() ? 1 : vb::CLng(v);
  });

  chave(UsaIPI, kSwitchUsaIPI, PadraoUsaIPI(usuario));
  chave(UsaIPIValor, kSwitchUsaIPIValor, PadraoUsaIPIValor(usuario));
  chave(TrabalhaComCredito, kSwitchTrabalhaComCredito, false);

  Passo([&] { AgrupamentoPDO = TextoOuVazio(Campo("Legenda_Agrupamento").Value()); });
  // This runs outside Passo, so AgrupamentoPDO is "Ambientes" even without the table; a blank "
  // " is replaced, while " Cômodos" is kept as stored.
  if (vb::Trim(AgrupamentoPDO).empty()) AgrupamentoPDO = "Ambientes";

  Passo([&] {
    vb::Variant v = Campo("UF").Value();
    // Null gives "RS"; a stored value keeps its case and blanks, such as "mg".
    UFLocal = v.IsNull() ? std::string("RS") : vb::CStr(v);
  });

  Passo([&] {
    // The set is closed but not released, so the destructor's IsOpen test finds it closed.
    if (rsConfig) rsConfig->Close();
  });

  // Set after all the switches have been read, from PermiteTickets alone.
  LegendaTicket = PermiteTickets ? "Ticket" : "Depósito";
}

configBASE::~configBASE() {
  try {
    // Every error from the close is swallowed here, so none leaves the destructor.
    if (rsConfig && rsConfig->IsOpen()) rsConfig->Close();
  } catch (...) {
  }
}

configBASE& ConfigBASE() {
  auto& p = Instancia();
  // The object is created and loaded on first use; later database changes are not seen until
  // LiberarConfigBASE.
  if (!p) p = std::make_unique<configBASE>();
  return *p;
}

bool ExisteConfigBASE() { return Instancia() != nullptr; }

// Resetting an empty pointer does nothing, so calling this when no object exists is harmless.
void LiberarConfigBASE() { Instancia().reset(); }

}  // namespace config
