// Camada_BaseDados: the data layer. Every query, command and dialect-dependent
// SQL expression of the program goes through the one instance (Banco()).
//
// The suite's database is one Access-kind file. Either it holds the data itself
// (TipoBancoDados 0, Access), or it is a front-end whose tables are links to a
// SQL Server database (TipoBancoDados 1); the kind is read from the link text
// of TABELA_CONFIG, never configured.
//
// Divisions of the class, each in its own source file:
//   conexao.cpp    BASE_Definir and the password change: opening the file, the
//                  kind, the local copy of a SQL Server front-end
//   outros.cpp     Outros_*, fBuscarValorConexao, Atualizar_6x7
//   consultas.cpp  CONSULTA_*, COMANDO_Executar: queries and commands
//   dialeto.cpp    Con_*: SQL fragments in the dialect of the open kind
//   erros.cpp      Erro_*, Func_Get_Error_DAO: explaining a failure
//   editar.cpp     EDITAR_Limpar and the pending column/value pairs
//
// The passwords come from the settings (senhas.h); the program's start opens
// the suite database through AbrirBancoDoTrabalho (at the end of this file).
//
// Failures are vb::Error. Operations that take vRotinaQueChamaTemTratamentoErro
// hand a failure back unchanged when it is true, and report it themselves
// (Erro_Tratar) when it is false.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/estrutura.h"
#include "platform/dao/dao.h"
#include "vb/error.h"
#include "vb/variant.h"

namespace data {

// One entry of the engine's error list: after a failed server call, one per
// message of the driver and the server, the most specific first.
struct ErroMotor {
  long Number = 0;
  std::string Description;
};

// What CONSULTA_Carregar gives: a record set owned by the caller, or none.
using RecordsetPtr = std::unique_ptr<dao::Recordset>;

class Camada_BaseDados {
 public:
  Camada_BaseDados();
  ~Camada_BaseDados();
  Camada_BaseDados(const Camada_BaseDados&) = delete;
  Camada_BaseDados& operator=(const Camada_BaseDados&) = delete;

  // ---- Public state -------------------------------------------------------
  std::unique_ptr<dao::Database> BancoDados;  // the open database; none before and after a failed open
  std::string BancoDados_Local;   // path of the open file
  std::string BancoDados_Senha;   // connect text it was opened with (";pwd=...")
  int32_t TipoBancoDados = 0;     // 0 Access, 1 SQL Server; SQL builders give "" otherwise
  std::string SQL_Servidor, SQL_User, SQL_Base, SQL_Password;  // kind 1 only
  std::string vBancoOriginal_Conexao;  // link text of TABELA_CONFIG in the shared file
  std::string VersaoBase;              // "9", "10", or "" when unreadable
  std::string VersaoCompletaBase;      // the whole Versao, or ""
  int16_t MinhaUN = 1;
  std::string MinhaMaquina = "99";
  int32_t RegistrosAfetados = 0;
  int32_t ErroNumero = 0;
  std::string ErroDescricao;
  bool EmTransacao = false;
  std::string cConsultaExecutar, cConsultaPadrao;
  std::vector<Camada_BaseDados_Estrutura> EstruturaTabela, EstruturaCampo, EstruturaIndice;
  std::vector<Camada_BaseDados_Estrutura> EditarCampoValor;
  std::string CodigoFluxoTemp, CodigoMovTemp, CodigoMovBancariaTemp, CodigoChequeTemp,
      CodigoCreditoTemp, CodigoSenhaTemp, CodigoCupomTemp;

  // ---- Connection (conexao.cpp, outros.cpp) --------------------------------
  // Opens (or re-opens) the database. vLocal, vCopiarSQLParaTemp and
  // vTenhoDadosBancoOriginal are in/out: with vForcarUtilizacaoSQLServerLocal
  // vLocal becomes the local copy's path and the two flags false and true.
  // With vRotinaQueChamaTemTratamentoErro true a failure reaches the caller
  // as the engine raised it (3024 missing, 3343 not a database, 3049 damaged,
  // 3031 wrong password, 3356 held exclusively ...), no database open. With
  // false the failure is explained to the user and the program ends
  // (vb::End(1)): this never returns after a failure.
  void BASE_Definir(std::string& vLocal, const std::string& vSenha, bool vRotinaQueChamaTemTratamentoErro,
                    bool& vCopiarSQLParaTemp, bool& vTenhoDadosBancoOriginal, bool vTrocarSenha,
                    bool vSQLServerNaoExcluirTemporario, bool vForcarUtilizacaoSQLServerLocal);
  // Re-opens the current file (failures explained, program ended).
  void BASE_Refresh();
  // Never raise: false when no database is open or on any failure.
  bool Existe_Tabela(const std::string& vTabela);
  bool Existe_Campo(const std::string& vTabela, const std::string& vCampo);
  // MinhaUN, VersaoCompletaBase and VersaoBase from TABELA_CONFIG (1, "", ""
  // when unreadable). A failure of the query reaches the caller.
  void Outros_Buscar_Dados_CFG();
  // The company profile's machine number (DefinirFonteMaquina), "99" when none.
  std::string Outros_BuscarNumeroMaquinas();
  // The part of a path after its last "/" (the whole text without one).
  static std::string Outros_Arquivos_RetornaBanco(const std::string& vLocalBanco);
  // True when the file can be opened for reading (lets window events run first).
  static bool Outros_Arquivos_ExisteArquivo(const std::string& vPath);
  static bool Outros_Arquivos_ExisteDiretorio(const std::string& vDiretorio);
  // Deletes a file; every failure is ignored.
  static void pExcluirArquivoLocal(const std::string& vArquivo);
  // The value of one key of a link text ("SERVER=" in "ODBC;SERVER=S1;UID=sa"
  // gives S1); "" when the key is absent. The key is looked for case-sensitively.
  static std::string fBuscarValorConexao(const std::string& vConexao, const std::string& vChave);
  // Brings the file's password to vSenha, trying the older passwords of the
  // settings. Ends the program when no password opens the file, when the file
  // is held exclusively elsewhere, or (through Atualizar_6x7) when it is older
  // than version 7. Other failures reach the caller.
  void pTrocarSenhaBase(const std::string& vLocal, const std::string& vSenha);
  // Closes the database, starts the converter on vBase and ends the program.
  void Atualizar_6x7(std::string vBase);
  // The local-copy folder of the running program, ending with "/".
  static std::string fPastaCopiaLocal();
  // The shared file and its local copy (kind 1 on a copy).
  const std::string& BancoOriginalLocal() const { return BancoOriginal_Local; }
  const std::string& BancoCopiaLocal() const { return BancoCopia_Local; }

  // ---- Queries and commands (consultas.cpp) --------------------------------
  // A record set for a SQL text or a table name, or none (no database open, or
  // a failure reported by the layer itself). Access: vEdit gives the engine's
  // default (a table set for a table, else a dynaset), otherwise a snapshot.
  // SQL Server: vEdit goes through the linked tables as a dynaset; otherwise
  // the text runs as written on the server through the saved pass-through
  // query cConsultaPadrao. vTimeOut is in/out: 3 while EmTransacao.
  RecordsetPtr CONSULTA_Carregar(const std::string& vSQL, bool vEdit, bool vRotinaQueChamaTemTratamentoErro,
                                 int16_t& vTimeOut);
  RecordsetPtr CONSULTA_Carregar(const std::string& vSQL, bool vEdit = false,
                                 bool vRotinaQueChamaTemTratamentoErro = true, const int16_t& vTimeOut = 270);
  // Runs a command; RegistrosAfetados gets the rows it touched (0 on failure).
  // An INSERT through the engine that touches no row raises 3022. On SQL
  // Server vSQL comes back with the decorations it was sent with.
  void COMANDO_Executar(std::string& vSQL, bool vRotinaQueChamaTemTratamentoErro, bool vRodarComoAccess = false,
                        bool vDefinirIdioma = true, int16_t vTimeOut = 270);
  void COMANDO_Executar(const std::string& vSQL, bool vRotinaQueChamaTemTratamentoErro,
                        bool vRodarComoAccess = false, bool vDefinirIdioma = true, int16_t vTimeOut = 270);
  // Makes sure the saved pass-through query exists (cConsultaExecutar when
  // vExecutar, else cConsultaPadrao). Reports its own failures.
  void CONSULTA_CriarConsultaPassagem(bool vExecutar);
  bool fExisteConsulta(const std::string& vNome);
  // True when no record matched. vCampos, vValores and vFormato are lists
  // separated by "|" (vFormato 1: the value is text). Access: seeks vIndex on
  // the table record set vRecordset. SQL Server: replaces vRecordset by the
  // rows of vTabela that match.
  bool CONSULTA_Seek(RecordsetPtr& vRecordset, const std::string& vTabela, const std::string& vIndex,
                     const std::string& vCampos, const std::string& vValores, const std::string& vFormato,
                     bool vRotinaQueChamaTemTratamentoErro = true);
  // Makes RecordCount exact for a freshly opened record set of the kinds asked.
  void CONSULTA_Refresh(dao::Recordset& vRecordset, bool vNoAccess, bool vNoSQLServer);
  // Deletes this program's saved pass-through queries. Never raises.
  void CONSULTA_Limpar();
  // Declared size of a column; -1 when it cannot be found.
  long CONSULTA_TamanhoCampo(const std::string& vTabela, const std::string& vCampo);
  // Size and DAO type of a column from the table definition; 0 when not found.
  long Tamanho_Campo(const std::string& vTabela, const std::string& vCampo);
  int Tipo_Campo_Tabela(const std::string& vTabela, const std::string& vCampo);

  // ---- SQL dialect (dialeto.cpp) -----------------------------------------
  // Each gives a SQL fragment for the open kind; "" for a kind other than 0
  // and 1, except Con_Texto, Con_IsDate and Con_Valor. Never raise. Most
  // fragments begin and end with a blank; the exact blanks matter.
  std::string Con_Boolean(bool vTrue) const;
  std::string Con_Not(const std::string& vCampo) const;
  std::string Con_IsNull(const std::string& vExpressao, bool vNot = false) const;
  std::string Con_IIf(const std::string& vExpressao, const std::string& vParteVerdadeira,
                      const std::string& vParteFalsa, bool vNaoFinalizar = false) const;
  std::string Con_IsDate(const std::string& vExpressao) const;
  // A text literal between apostrophes, apostrophes inside doubled.
  std::string Con_Texto(const std::string& vExpressao) const;
  std::string Con_Inteiro(const std::string& vExpressao) const;
  std::string Con_Val(const std::string& vExpressao) const;
  std::string Con_Mid(const std::string& vExpressao, const std::string& vStart,
                      const std::string& vLength) const;
  // The sought text loses its apostrophes (it is placed between apostrophes).
  std::string Con_InStr(const std::string& vExpressao, const std::string& vProcurarPor,
                        int16_t vStart = 0) const;
  std::string Con_IsNumeric(const std::string& vExpressao, bool vNumerico = true) const;
  std::string Con_ASC(const std::string& vExpressao) const;
  std::string Con_Ucase(const std::string& vExpressao) const;
  std::string Con_Trim(const std::string& vExpressao) const;
  std::string Con_Str(const std::string& vExpressao) const;
  std::string Con_Money(const std::string& vExpressao) const;
  std::string Con_Now() const;
  std::string Con_Idioma() const;
  std::string Con_CaracterEspecial(const std::string& vExpressao) const;
  // vTipoDiferenca: 0 days, 1 months, 2 years; any other gives "".
  std::string Con_DateDiff(int32_t vTipoDiferenca, const std::string& vData1,
                           const std::string& vData2) const;
  std::string Con_DateAdd(int32_t vTipoDiferenca, const std::string& vData1,
                          const std::string& vData2) const;
  std::string Con_FormatZero(const std::string& vExpressao, int16_t vQtdZeros) const;
  std::string Con_FormatCasasDecimais(const std::string& vExpressao, int16_t vQtdCasas) const;
  std::string Con_FormatTextoEmValor(const std::string& vExpressao, bool vMonetario,
                                     int16_t vDivisor) const;
  // A number written with the decimal point. A value holding both "," and "."
  // (a Brazilian number with thousands separators) loses its "." and the
  // caller's variable receives that text. Null gives NULL.
  std::string Con_Valor(vb::Variant& vValor, bool vDivisao = false) const;
  std::string Con_Valor(std::string& vValor, bool vDivisao = false) const;
  std::string Con_Valor(const vb::Variant& vValor, bool vDivisao = false) const;
  // A date (and time) literal. Access: " CDBL(CVDATE('...')) ", the day number
  // Jet compares with; SQL Server: " '...' " in year/month/day order.
  std::string Con_DataHora(const vb::Variant& vExpressao, bool vComHora = false,
                           bool vComFormatacao = true, bool vComApostrofe = true,
                           bool vSoHora = false) const;
  std::string Con_Data(const std::string& vExpressao, const std::string& vAlias = {}) const;
  // vTipoFormatacao 0..27 (see dialeto.cpp); any other gives "".
  std::string Con_Format(const std::string& vExpressao, int32_t vTipoFormatacao) const;

  // ---- Errors (erros.cpp) --------------------------------------------------
  // Clears ErroNumero and ErroDescricao.
  void Erro_Limpar();
  // Loads a failure into ErroNumero/ErroDescricao (on SQL Server an ODBC-call
  // failure, 3146, is replaced by the first entry of the engine's error list),
  // then empties the pending column/value pairs.
  void Erro_Carregar(const vb::Error& e);
  // The engine's error list as "\r\n(n-description)(n-description)...", only on
  // SQL Server; "" otherwise. Reports its own failures and gives "".
  std::string Func_Get_Error_DAO();
  // Composes the message for the loaded error, shows it, asks, logs or ends the
  // program (vb::End(1) when the SQL Server connection is lost). Gives 4 (retry)
  // or 2 (cancel); 0 for a kind other than 0 and 1.
  int16_t Erro_Tratar(bool vMostrarErro, const std::string& vRotinaErro, const std::string& vDetalhe,
                      bool vAtualizacao, bool vLinkDuplicado, bool vMsgMovimentacao,
                      const std::string& sSql);

  // The engine's error list. Defaults to the engine's own; tests may put a
  // fixed list in its place to stand for a server that answers with messages.
  std::function<std::vector<ErroMotor>()> FonteErrosMotor;

  // ---- Record editing (editar.cpp) -------------------------------------------
  void EDITAR_Limpar();

 private:
  // Closes the database and drops the handle; failures are ignored.
  void FecharBanco();
  // Link text of TABELA_CONFIG in the open file.
  std::string fConexaoTabelaConfig();

  std::string BancoOriginal_Local;         // the shared file, while working on a copy
  std::string BancoCopia_Local;            // the local copy
  std::string BancoOriginal_ConexaoCopia;  // TABELA_CONFIG's link text when the copy was made
};

// A failure of any kind as the runtime error that handlers load: vb::Error as
// it is, any other exception as error 51 with its text.
vb::Error ComoErroVB(const std::exception& e);

// The database path of the command line, handed to the converter when the
// database is too old (set by AbrirBancoDoTrabalho).
extern std::string gCaminhoBancoLinhaComando;

// Where the company profile's machine number comes from (the start-up installs
// it once the profile can be read); without one the machine number is "99".
void DefinirFonteMaquina(std::function<std::string()> fonte);

// The program-wide instance, created at first use.
Camada_BaseDados& Banco();
// True while the instance exists.
bool ExisteCamada();
// Releases the instance (closes the database). Safe when none exists.
void LiberarCamada();

// The start-up's open of the suite database: BASE_Definir on `caminho` with
// the suite password of the settings, the layer's own failure handling (a
// database that cannot be opened is explained and ends the program with
// status 1) and a local copy when the file is a SQL Server front-end.
void AbrirBancoDoTrabalho(const std::string& caminho);

// Opens the PDO companion database through the engine (shared, read-write,
// the suite password) and closes it again. Raises the engine's vb::Error
// (3024, 3031, 3343, 3049, 3356 ...) when it does not open.
void AbrirBancoPDO(const std::string& caminho);

}  // namespace data
