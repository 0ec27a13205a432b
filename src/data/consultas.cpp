// Queries and commands. On Access they go through the engine directly. On SQL
// Server read-only queries and commands are sent to the server as written
// through two saved pass-through queries of the open front-end (our private
// copy), whose text and time-out are rewritten before every use; editable
// record sets go through the linked tables.
#include <string>
#include <vector>

#include "data/camada_base_dados.h"
#include "data/texto.h"
#include "platform/sys/sys.h"
#include "vb/strings.h"

namespace data {

namespace {

// This line break separates the statements sent to SQL Server in one batch.
constexpr const char* kQuebra = "\r\n";
// A new pass-through query is created with this text, which is replaced before every use.
constexpr const char* kPlaceholder = "SELECT VERSAO FROM TABELA_CONFIG";

// This text is used for error 3022 when an INSERT on Access affects no rows.
const std::string kDuplicado =
    "As alterações solicitadas para a tabela não tiveram êxito porque criariam valores duplicados no índice, "
    "chave primária ou relação.";

}  // namespace

// Overload for a constant time-out. It copies the value, so the reference overload can change it
// without touching the caller's constant.
RecordsetPtr Camada_BaseDados::CONSULTA_Carregar(const std::string& vSQL, bool vEdit,
                                                 bool vRotinaQueChamaTemTratamentoErro, const int16_t& vTimeOut) {
  int16_t tempo = vTimeOut;
  return CONSULTA_Carregar(vSQL, vEdit, vRotinaQueChamaTemTratamentoErro, tempo);
}

// Returns nullptr when no database is open, when the kind is unknown, or after a failure shown by
// Erro_Tratar. If vRotinaQueChamaTemTratamentoErro is set, the failure is rethrown instead.
RecordsetPtr Camada_BaseDados::CONSULTA_Carregar(const std::string& vSQL, bool vEdit,
                                                 bool vRotinaQueChamaTemTratamentoErro, int16_t& vTimeOut) {
  if (!BancoDados) return nullptr;
  std::string sql = vSQL;
  try {
    Erro_Limpar();
    // Inside a transaction the time-out becomes 3, and the caller's variable sees the change.
    if (EmTransacao) vTimeOut = 3;

    if (TipoBancoDados == 0) {
      // On Access, an editable set uses the engine's default type and a read-only one is a
      // snapshot.
      return std::make_unique<dao::Recordset>(vEdit ? BancoDados->OpenRecordset(sql)
                                                    : BancoDados->OpenRecordset(sql, dao::dbOpenSnapshot));
    }
    if (TipoBancoDados == 1) {
      // A bare table name such as "tabela_cli" becomes "SELECT * FROM tabela_cli". The check is
      // made on the first 7 characters in upper case.
      if (vb::Left(texto::Maiusculas(sql), 7) == "TABELA_") sql = "SELECT * FROM " + sql;
      // Editable sets go through the linked tables as a dynaset; dbSeeChanges is passed along with
      // it.
      if (vEdit)
        return std::make_unique<dao::Recordset>(
            BancoDados->OpenRecordset(sql, dao::dbOpenDynaset, dao::dbSeeChanges));

      // Creates the read pass-through query if it is missing, before its text is replaced.
      CONSULTA_CriarConsultaPassagem(false);
      // The language line and the read-uncommitted line come before the caller's SQL, so an error
      // message also quotes them.
      sql = Con_Idioma() + kQuebra + "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED" + kQuebra + sql;
      dao::QueryDef consulta = BancoDados->QueryDefs()(cConsultaPadrao);
      consulta.SetODBCTimeout(vTimeOut);
      consulta.SetSQL(sql);
      return std::make_unique<dao::Recordset>(consulta.OpenRecordset(dao::dbOpenSnapshot));
    }
    // Any other kind yields no recordset.
    return nullptr;
  } catch (const std::exception& ex) {
    if (vRotinaQueChamaTemTratamentoErro) throw;
    Erro_Carregar(ComoErroVB(ex));
    Erro_Tratar(true, "Camada_BaseDados.CONSULTA_Carregar", "", false, false, true, " SQL = " + sql);
    return nullptr;
  }
}

// Overload for a constant text. It copies the text, so the reference overload can rewrite it in
// place.
void Camada_BaseDados::COMANDO_Executar(const std::string& vSQL, bool vRotinaQueChamaTemTratamentoErro,
                                        bool vRodarComoAccess, bool vDefinirIdioma, int16_t vTimeOut) {
  std::string sql = vSQL;
  COMANDO_Executar(sql, vRotinaQueChamaTemTratamentoErro, vRodarComoAccess, vDefinirIdioma, vTimeOut);
}

// Runs vSQL and sets RegistrosAfetados. On SQL Server, vSQL is rewritten in place with the lines
// wrapped around it, so the caller and the error message see the batch actually sent.
void Camada_BaseDados::COMANDO_Executar(std::string& vSQL, bool vRotinaQueChamaTemTratamentoErro,
                                        bool vRodarComoAccess, bool vDefinirIdioma, int16_t vTimeOut) {
  if (!BancoDados) return;
  Erro_Limpar();
  // Reset first, so a failed command, or a batch that returns no row, leaves 0.
  RegistrosAfetados = 0;
  RecordsetPtr rs;
  try {
    // With vRodarComoAccess, a SQL Server front-end runs the command through the engine on its
    // linked tables.
    if (TipoBancoDados == 0 || (TipoBancoDados == 1 && vRodarComoAccess)) {
      // Fail on error: a command that fails on any row changes nothing.
      BancoDados->Execute(vSQL, dao::dbFailOnError);
      const long afetados = BancoDados->RecordsAffected();
      const std::string maiusculo = texto::Maiusculas(vSQL);
      // An INSERT ... SELECT that inserts nothing met a duplicate key on
      // every row (unless it writes into another Access file).
      if (maiusculo.find("MS ACCESS;DATABASE") == std::string::npos && afetados == 0 &&
          vb::Left(maiusculo, 6) == "INSERT") {
        EDITAR_Limpar();
        throw vb::Error(3022,
                        kDuplicado + kQuebra + kQuebra + "RecordsAffected = 0" + kQuebra + "Comando: " + vSQL,
                        "Camada_BaseDados.COMANDO_Executar");
      }
      RegistrosAfetados = static_cast<int32_t>(afetados);
    } else if (TipoBancoDados == 1) {
      CONSULTA_CriarConsultaPassagem(true);
      // SET NOCOUNT ON suppresses the row-count messages of the caller's statements, which leaves
      // the final SELECT as the result read below.
      vSQL = std::string(" SET NOCOUNT ON ") + kQuebra + vSQL;
      if (vDefinirIdioma) vSQL = Con_Idioma() + kQuebra + vSQL;
      // @@RowCount holds the rows touched by the statement just before it. For example, an UPDATE
      // of 4 rows gives RegistroAfetados = 4.
      vSQL = vSQL + kQuebra + " SELECT @@RowCount AS RegistroAfetados ";
      dao::QueryDef consulta = BancoDados->QueryDefs()(cConsultaExecutar);
      consulta.SetSQL(vSQL);
      consulta.SetODBCTimeout(vTimeOut);
      rs = std::make_unique<dao::Recordset>(consulta.OpenRecordset());
      if (!rs->Eof()) RegistrosAfetados = vb::CLng((*rs)("RegistroAfetados"));
      rs->Close();
    }
  } catch (const std::exception& ex) {
    if (vRotinaQueChamaTemTratamentoErro) throw;
    bool limite = false;
    // If the first engine error is 5701 or 5703, a size-limit description replaces the one loaded
    // from the exception. Any failure while reading the list is ignored.
    if (TipoBancoDados == 1 && FonteErrosMotor) {
      try {
        auto lista = FonteErrosMotor();
        limite = !lista.empty() && (lista.front().Number == 5701 || lista.front().Number == 5703);
      } catch (const std::exception&) {
      }
    }
    // The recordset is released before the error is loaded and shown.
    rs.reset();
    Erro_Carregar(ComoErroVB(ex));
    if (limite) ErroDescricao = "(Tamanho do banco de dados atingiu o limite de dados)";
    Erro_Tratar(true, "Camada_BaseDados.COMANDO_Executar", Func_Get_Error_DAO(), false, false, true,
                " SQL = " + vSQL);
  }
}

// The names become the executable name plus "ConsultaExecutar" or "ConsultaPadrao". Each is set
// only while blank, and they are set even when no database is open.
void Camada_BaseDados::CONSULTA_CriarConsultaPassagem(bool vExecutar) {
  if (texto::EmBranco(cConsultaExecutar)) cConsultaExecutar = sys::ExecutableBaseName() + "ConsultaExecutar";
  if (texto::EmBranco(cConsultaPadrao)) cConsultaPadrao = sys::ExecutableBaseName() + "ConsultaPadrao";
  if (!BancoDados) return;
  const std::string nome = vExecutar ? cConsultaExecutar : cConsultaPadrao;
  try {
    // A new query takes the configuration table's link so that it reaches the same server, and it
    // is marked as returning records.
    if (!fExisteConsulta(nome)) {
      dao::QueryDef consulta = BancoDados->CreateQueryDef(nome, kPlaceholder);
      consulta.SetConnect(fConexaoTabelaConfig());
      consulta.SetReturnsRecords(true);
    }
  } catch (const vb::Error& e) {
    try {
      // Only number 3012 goes on to reuse the existing query.
      if (e.Number() != 3012) throw;
      // Made meanwhile by another process: keep it, with our link text.
      BancoDados->QueryDefs().Refresh();
      dao::QueryDef consulta = BancoDados->QueryDefs()(nome);
      const std::string conexao = fConexaoTabelaConfig();
      // The link is rewritten only when it differs from the configuration table's link.
      if (consulta.Connect() != conexao) {
        consulta.SetConnect(conexao);
        consulta.SetReturnsRecords(true);
      }
    } catch (const std::exception& ex) {
      Erro_Carregar(ComoErroVB(ex));
      Erro_Tratar(true, "Camada_BaseDados.CONSULTA_CriarConsultaPassagem", "", false, false, true, "");
    }
  } catch (const std::exception& ex) {
    Erro_Carregar(ComoErroVB(ex));
    Erro_Tratar(true, "Camada_BaseDados.CONSULTA_CriarConsultaPassagem", "", false, false, true, "");
  }
}

// Any failure while reading the collection counts as the query not existing.
bool Camada_BaseDados::fExisteConsulta(const std::string& vNome) {
  if (!BancoDados) return false;
  try {
    return BancoDados->QueryDefs().Contains(vNome);
  } catch (const std::exception&) {
    return false;
  }
}

// Returns true when nothing matched: NoMatch on Access, Eof on SQL Server. vCampos, vValores and
// vFormato are split on '|' and paired by position.
bool Camada_BaseDados::CONSULTA_Seek(RecordsetPtr& vRecordset, const std::string& vTabela,
                                     const std::string& vIndex, const std::string& vCampos,
                                     const std::string& vValores, const std::string& vFormato,
                                     bool vRotinaQueChamaTemTratamentoErro) {
  if (!BancoDados) return false;
  try {
    Erro_Limpar();
    const auto valores = texto::Dividir(vValores, '|');
    const auto campos = texto::Dividir(vCampos, '|');
    const auto formatos = texto::Dividir(vFormato, '|');

    if (TipoBancoDados == 0) {
      // On Access, the caller's recordset is the one searched, so a null one raises kObjectNotSet.
      if (!vRecordset) vb::Raise(vb::kObjectNotSet);
      vRecordset->SetIndex(vIndex);
      std::vector<vb::Variant> chaves;
      // A value reading "NULL" in any letter case becomes a Null key.
      for (const auto& v : valores)
        chaves.push_back(texto::Maiusculas(v) == "NULL" ? vb::Variant(vb::Null) : vb::Variant(v));
      // Seek is called only with 1 to 5 keys. With none, or with more than 5, NoMatch reflects the
      // recordset as it already was.
      if (!chaves.empty() && chaves.size() <= 5) vRecordset->Seek("=", chaves);
      return vRecordset->NoMatch();
    }
    if (TipoBancoDados == 1) {
      if (!valores.empty()) {
        std::string condicao;
        // For example, campos "COD|NOME", valores "7|O'Neil" and formatos "0|1" give "COD = 7 AND
        // NOME = 'O''Neil'".
        for (size_t i = 0; i < valores.size(); ++i) {
          if (i > 0) condicao += " AND ";
          // A value with no matching field gets an empty field name.
          const std::string campo = i < campos.size() ? campos[i] : std::string();
          if (texto::Maiusculas(valores[i]) == "NULL") {
            // Con_IsNull builds the null test for the trimmed field.
            condicao += Con_IsNull(texto::Aparar(campo), false);
          } else {
            const bool ehTexto = i < formatos.size() && texto::Aparar(formatos[i]) == "1";
            // A text value is written between apostrophes, its own doubled.
            condicao += campo + " = " + (ehTexto ? "'" + texto::Apostrofos(valores[i]) + "'" : valores[i]);
          }
        }
        // The caller's recordset is replaced by an editable one with a 270-second time-out, and
        // errors are rethrown to the handler below. With no values, the caller's recordset is used
        // as given.
        vRecordset = CONSULTA_Carregar("SELECT * FROM " + vTabela + " WHERE " + condicao, true, true, 270);
      }
      if (!vRecordset) vb::Raise(vb::kObjectNotSet);
      return vRecordset->Eof();
    }
    return false;
  } catch (const std::exception& ex) {
    if (vRotinaQueChamaTemTratamentoErro) throw;
    Erro_Carregar(ComoErroVB(ex));
    Erro_Tratar(true, "Camada_BaseDados.CONSULTA_Seek", "", false, false, true, "");
    return false;
  }
}

// Acts only for the kind chosen by the flags. A non-empty recordset whose RecordCount reads 1 is
// moved to its last record and back to the first; any other recordset is left as it is.
void Camada_BaseDados::CONSULTA_Refresh(dao::Recordset& vRecordset, bool vNoAccess, bool vNoSQLServer) {
  if (!((TipoBancoDados == 0 && vNoAccess) || (TipoBancoDados == 1 && vNoSQLServer))) return;
  if (!vRecordset.Eof() && vRecordset.RecordCount() == 1) {
    vRecordset.MoveLast();
    vRecordset.MoveFirst();
  }
}

// Deletes the linked queries (non-blank Connect) whose name contains the executable name, the
// pattern CONSULTA_CriarConsultaPassagem names its queries after. Each failure is ignored.
void Camada_BaseDados::CONSULTA_Limpar() {
  if (!BancoDados) return;
  try {
    const std::string programa = sys::ExecutableBaseName();
    // Taken from a list made beforehand, so that deleting one never skips the next.
    for (const auto& consulta : BancoDados->QueryDefs().Items()) {
      try {
        if (!texto::EmBranco(consulta.Connect()) && consulta.Name().find(programa) != std::string::npos)
          BancoDados->QueryDefs().Delete(consulta.Name());
      } catch (const std::exception&) {
      }
    }
    BancoDados->QueryDefs().Refresh();
  } catch (const std::exception&) {
  }
}

// Returns -1 when no database is open, for an unknown kind, for a null length, or on any failure.
// On SQL Server the length is read from INFORMATION_SCHEMA with both names quoted.
long Camada_BaseDados::CONSULTA_TamanhoCampo(const std::string& vTabela, const std::string& vCampo) {
  try {
    if (!BancoDados) return -1;
    if (TipoBancoDados == 0) return BancoDados->TableDefs()(vTabela).Fields(vCampo).Size();
    if (TipoBancoDados == 1) {
      RecordsetPtr rs = CONSULTA_Carregar(
          "SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '" +
              texto::Apostrofos(vTabela) + "' AND COLUMN_NAME = '" + texto::Apostrofos(vCampo) + "'",
          false, true, 270);
      long tamanho = -1;
      if (rs && !rs->Eof()) {
        vb::Variant v = (*rs)("CHARACTER_MAXIMUM_LENGTH");
        if (!v.IsNull()) tamanho = vb::CLng(v);
      }
      return tamanho;
    }
  } catch (const std::exception&) {
  }
  return -1;
}

// Reads the field definition through the table definitions whatever the kind, and returns 0 rather
// than -1 on failure.
long Camada_BaseDados::Tamanho_Campo(const std::string& vTabela, const std::string& vCampo) {
  if (!BancoDados) return 0;
  try {
    return BancoDados->TableDefs()(vTabela).Fields(vCampo).Size();
  } catch (const std::exception&) {
    return 0;
  }
}

// Returns 0 when no database is open or when the table or field cannot be read.
int Camada_BaseDados::Tipo_Campo_Tabela(const std::string& vTabela, const std::string& vCampo) {
  if (!BancoDados) return 0;
  try {
    return BancoDados->TableDefs()(vTabela).Fields(vCampo).Type();
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace data
