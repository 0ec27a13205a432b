// configBASE: the company's settings kept in the suite database (the first row
// of TABELA_CONFIG and the company-wide feature switches of TABELA_HABILITA),
// loaded once into public fields when the object is created.
//
// The whole program shares one object (ConfigBASE()), created at its first use,
// which must come after the suite database is open (data::Banco()); start-up
// releases it when it unloads (LiberarConfigBASE()).
//
// Loading never shows a message and never raises: a step that fails is skipped
// and the next one runs. When TABELA_CONFIG cannot be opened the column-based
// fields keep their initial values (empty texts and zeros, MinhaUN 0, UFLocal
// empty); AgrupamentoPDO still becomes "Ambientes" and the switches are read.
// A switch whose read fails stays false.
//
// An empty TABELA_CONFIG gains the suite's starting row. Its Senha column (the
// suite's default password) is a setting, never a text of the program:
//
//   [Base de Dados]                      in QUELT.INI (configINI's folder)
//   SenhaInicialConfig=...               missing: an empty password
//
// The value is registered as a secret, so it never reaches a log or a message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace dao {
class Recordset;
}

namespace config {

// Switch numbers of TABELA_HABILITA read by the class.
inline constexpr int32_t kSwitchCrediario = 9002;
inline constexpr int32_t kSwitchPermiteTickets = 9004;
inline constexpr int32_t kSwitchUsaFrete = 9027;
inline constexpr int32_t kSwitchUsaIPI = 9100;
inline constexpr int32_t kSwitchUsaIPIValor = 9101;
inline constexpr int32_t kSwitchTrabalhaComCredito = 9115;

// Where the starting row's password comes from.
inline constexpr const char* kSecaoSenhaInicial = "Base de Dados";
inline constexpr const char* kChaveSenhaInicial = "SenhaInicialConfig";

class configBASE {
 public:
  // Loads every field (see the top of this file). Needs the database open to
  // read anything; without it every field keeps its fallback and nothing raises.
  configBASE();
  // Closes the record set if the loading left it open; errors are ignored.
  ~configBASE();
  configBASE(const configBASE&) = delete;
  configBASE& operator=(const configBASE&) = delete;

  // ---- Fields, read-only for the receipt -----------------------------------
  std::string MensagemNota1;       // Men_nota1; "" for Null
  std::string MensagemNota2;       // Men_nota2
  std::string MensagemNota3;       // Men_nota3
  int32_t DiasFolga = 0;           // Dias_Folga; 0 for Null
  int32_t MinhaUN = 0;             // MINHA_UN; 1 for Null (0 when the table did not open)
  std::string LegendaTicket;       // "Ticket" when PermiteTickets, else "Depósito"
  bool Crediario = false;          // switch 9002, default yes
  bool UsaFrete = false;           // switch 9027, default no
  bool UsaIPI = false;             // switch 9100, default by installation (below)
  bool UsaIPIValor = false;        // switch 9101, default by installation (below)
  bool PermiteTickets = false;     // switch 9004, default no
  bool TrabalhaComCredito = false; // switch 9115, default no
  std::string AgrupamentoPDO;      // Legenda_Agrupamento; "Ambientes" when Null or blank
  std::string UFLocal;             // UF as stored; "RS" for Null

 private:
  // Opens TABELA_CONFIG (editable) into rsConfig; failures reach the caller.
  void pAbrirTabelaConfig();
  // Adds the starting row to the open, empty rsConfig and saves it.
  void pIncluirRegistroInicial();

  std::unique_ptr<dao::Recordset> rsConfig;
};

// Defaults of switches 9100 (UsaIPI) and 9101 (UsaIPIValor) for an
// installation's PerfilEmpresa.Usuario (compared exactly, letter case included).
bool PadraoUsaIPI(const std::string& usuario);
bool PadraoUsaIPIValor(const std::string& usuario);

// The starting row's password: [Base de Dados] SenhaInicialConfig of QUELT.INI,
// "" when missing. Registered as a secret.
std::string SenhaInicialConfig();

// A company-wide feature switch (employee 0) of TABELA_HABILITA:
//  - employee -1: true;
//  - employee 0: the stored HABILITADO; with vAtualizar the row is set to
//    vPadrao first and vPadrao returned; a missing row is inserted with vPadrao
//    and vPadrao returned; no database open: vPadrao;
//  - any other employee (per-user switches, unused here): vPadrao, nothing read.
// Failures of the query or the commands reach the caller as vb::Error.
bool fHabilitado(int32_t vCodigo, int32_t vFuncionario, bool vAtualizar, bool vPadrao);

// The program-wide object, created (and loaded) at its first use.
configBASE& ConfigBASE();
// True while the object exists.
bool ExisteConfigBASE();
// Drops the object (start-up's unload; tests). Safe when none exists.
void LiberarConfigBASE();

}  // namespace config
