// ModuloIntegradoKQ: document lookups, the salesperson list and the text and
// number helpers of the receipt.
#include "receipt/dados_documento.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_ini.h"
#include "data/senhas.h"
#include "platform/ui/ui.h"
#include "support/estado.h"
#include "vb/error.h"
#include "vb/numeric.h"
#include "vb/strings.h"

namespace receipt {

// Each of these three recordsets holds the last result of its lookup function below. Each lookup
// replaces it, and LimparDadosDocumento releases all three.
data::RecordsetPtr rsFuncionario;
data::RecordsetPtr rsCliente;
data::RecordsetPtr rsFormaPagamento;
// The last entry is always an empty slot: pCarregaVendedores fills the back entry and then appends
// a new one, so n salespeople give n+1 entries.
std::vector<TVendedor> gVendedores(1);

namespace {

// Passed to every query that Consulta runs, as the last argument of CONSULTA_Carregar.
constexpr int16_t kTempo = 270;

// A query whose errors reach the caller; none when no database is open.
data::RecordsetPtr Consulta(const std::string& sql, bool edit = false) {
  if (!data::ExisteCamada()) return nullptr;
  return data::Banco().CONSULTA_Carregar(sql, edit, true, kTempo);
}

// A null field gives an empty string instead of reaching CStr.
std::string TextoOuVazio(const vb::Variant& v) { return v.IsNull() ? std::string() : vb::CStr(v); }

bool EmBranco(const std::string& s) { return vb::Trim(s).empty(); }

void SubstituirTodos(std::string& s, const std::string& de, const std::string& para) {
  size_t pos = 0;
  while ((pos = s.find(de, pos)) != std::string::npos) {
    s.replace(pos, de.size(), para);
    // Skipping past the inserted text keeps a replacement that contains the searched text from
    // being found again.
    pos += para.size();
  }
}

bool EhDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string fPrefixoPDO() {
  // Without PDO the queries name their tables directly. With it, each table name gets this prefix
  // so that it refers to the Access file, with the suite password appended.
  if (!support::gUsaBancoPDO) return {};
  // The path goes inside the bracketed link text; a "]" or ";" in it would
  // end the text or add a key of its own.
  if (support::gCaminhoBancoPDO.find_first_of("];") != std::string::npos)
    vb::Raise(5, "Caminho do banco PDO inválido", "ModuloIntegradoKQ.fPrefixoPDO");
  return "[MS Access;DATABASE=" + support::gCaminhoBancoPDO + data::SenhaBancoSuite() + "].";
}

// ---- Lookups -------------------------------------------------------------------

bool fBuscaFuncionario(int32_t codigo) {
  // The previous recordset is released before the new query runs. The function returns true only
  // when a row was found, and false when no database is open.
  rsFuncionario.reset();
  rsFuncionario = Consulta("SELECT * FROM TABELA_FUN WHERE CODIGO = " + std::to_string(codigo));
  return rsFuncionario && !rsFuncionario->Eof();
}

bool fBuscaCliente(int32_t codigo) {
  rsCliente.reset();
  rsCliente = Consulta(
      "SELECT TABELA_CLI.*, TABELA_CATEG.CatDesconto FROM TABELA_CLI "
      "LEFT JOIN TABELA_CATEG ON TABELA_CLI.CATEGORIA = TABELA_CATEG.CODIGO "
      "WHERE TABELA_CLI.CODIGO = " +
      std::to_string(codigo));
  return rsCliente && !rsCliente->Eof();
}

bool fBuscaFormaPagamento(int32_t codigo) {
  rsFormaPagamento.reset();
  // A code of zero or below is taken as a cash sale.
  if (codigo > 0) {
    rsFormaPagamento = Consulta("SELECT * FROM TABELA_PGTO WHERE CODIGO = " + std::to_string(codigo));
    return rsFormaPagamento && !rsFormaPagamento->Eof();
  }
  // A cash sale reads the whole table, on its first row.
  rsFormaPagamento = Consulta("TABELA_PGTO");
  if (rsFormaPagamento && !rsFormaPagamento->Eof()) rsFormaPagamento->MoveFirst();
  return true;
}

// ---- Salespeople -----------------------------------------------------------------

void pCarregaVendedores() {
  // Resetting to the single empty slot keeps a reload from adding to the previous list.
  gVendedores.assign(1, TVendedor{});
  const std::string p = fPrefixoPDO();
  // Salespeople of the current document (gLink) appear once each. They are ordered by the highest
  // item each sold, so the letters follow the order of their last items.
  data::RecordsetPtr rs = Consulta(
      "SELECT TABELA_NOTA2.FUNCIONARIO, TABELA_FUN.NOME FROM " + p +
          "TABELA_NOTA2 INNER JOIN TABELA_FUN ON TABELA_NOTA2.FUNCIONARIO = TABELA_FUN.CODIGO "
          "WHERE TABELA_NOTA2.LINK = " +
          std::to_string(support::gLink) +
          " GROUP BY TABELA_NOTA2.FUNCIONARIO, TABELA_FUN.NOME "
          "ORDER BY MAX(TABELA_NOTA2.ITEM)",
      true);
  // With no database, the list stays as the lone empty slot.
  if (!rs) return;
  while (!rs->Eof()) {
    TVendedor& v = gVendedores.back();
    v.Codigo = vb::CLng((*rs)("FUNCIONARIO"));
    v.Nome = TextoOuVazio((*rs)("NOME"));
    // size-1 is the index of the entry being filled, so the first salesperson gets 65 ('A'), the
    // second 'B', and so on.
    v.Letra = vb::Chr(65 + static_cast<int>(gVendedores.size() - 1));
    gVendedores.emplace_back();
    rs->MoveNext();
  }
  rs->Close();
}

std::string fVendedor(int16_t mode, int32_t codigo) {
  // Mode 0 gives the letter, 1 the name, 2 "letter-name", and 3 a legend of all salespeople. An
  // unknown code or mode gives an empty string.
  switch (mode) {
    case 0:
    case 1:
    case 2:
      for (const TVendedor& v : gVendedores) {
        if (v.Codigo != codigo) continue;
        if (mode == 0) return v.Letra;
        if (mode == 1) return v.Nome;
        return v.Letra + "-" + v.Nome;
      }
      return {};
    case 3: {
      std::string legenda;
      // The bound i+1 < size leaves out the trailing empty slot. Two salespeople give "A-Ana,
      // B-Bruno".
      for (size_t i = 0; i + 1 < gVendedores.size(); ++i) {
        if (!EmBranco(legenda)) legenda += ", ";
        legenda += gVendedores[i].Letra + "-" + gVendedores[i].Nome;
      }
      return legenda;
    }
    default:
      return {};
  }
}

// ---- Text helpers ------------------------------------------------------------------

std::string fTiraAcentos(std::string& texto) {
  static const struct {
    const char* de;
    const char* para;
  } kTrocas[] = {
      {"Á", "A"}, {"Ã", "A"}, {"Â", "A"}, {"À", "A"}, {"É", "E"}, {"Ê", "E"}, {"È", "E"}, {"Í", "I"},
      {"Ì", "I"}, {"Î", "I"}, {"Ó", "O"}, {"Ô", "O"}, {"Õ", "O"}, {"Ò", "O"}, {"Ú", "U"}, {"Ù", "U"},
      {"Û", "U"}, {"Ç", "C"}, {"º", "o"}, {"ª", "a"}, {"§", "P"},
  };
  // Uppercasing first means only capital accented letters need entries in the table. The result is
  // both written back into texto and returned.
  std::string s = vb::UCase(texto);
  for (const auto& t : kTrocas) SubstituirTodos(s, t.de, t.para);
  texto = s;
  return s;
}

std::string fLeftSemAcentos(const std::string& texto, int64_t n) {
  // The text is cut to n before accents are removed.
  std::string parte = vb::Left(texto, n);
  return fTiraAcentos(parte);
}

std::string fFormataCNPJCPF(const vb::Variant& valor) {
  // Null, empty or blank input gives an empty string, as does text with no digits at all.
  if (valor.IsNull() || valor.IsEmpty()) return {};
  std::string texto = vb::CStr(valor);
  if (EmBranco(texto)) return {};
  // A number stored with its punctuation is read by its digits.
  for (char c : texto) {
    if (!EhDigito(c)) {
      texto = fSoNumeros(texto);
      break;
    }
  }
  if (texto.empty()) return {};
  // Up to 11 digits are formatted as a CPF with leading zeros, so 123 gives "000.000.001-23".
  if (vb::Len(texto) <= 11) {
    const std::string d = std::string(11 - texto.size(), '0') + texto;
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
  }
  // Longer input keeps its first 14 digits and pads to 14. For example, "12345678000195" gives
  // "12.345.678/0001-95".
  std::string cnpj = texto.substr(0, 14);
  const std::string d = std::string(14 - cnpj.size(), '0') + cnpj;
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
}

std::string Func_Get_Endereco_Formatado(std::string rua, std::string numero, std::string complemento,
                                        const dao::Recordset* rsClienteEndereco) {
  try {
    // The address fields of the recordset are used only when all three arguments are blank.
    if (EmBranco(rua + numero + complemento) && rsClienteEndereco) {
      rua = TextoOuVazio((*rsClienteEndereco)("Endereco_Logradouro"));
      numero = TextoOuVazio((*rsClienteEndereco)("Endereco_Numero"));
      complemento = TextoOuVazio((*rsClienteEndereco)("Endereco_Complemento"));
    }
    rua = vb::Trim(rua);
    // A comma is added after the street unless the street ends in one or the number starts with
    // one.
    if (!EmBranco(numero) && vb::Right(rua, 1) != "," && vb::Left(numero, 1) != ",") rua += ",";
    std::string resultado = rua + " " + numero;
    if (!EmBranco(complemento)) {
      std::string c = vb::Trim(complemento);
      // The complement is joined with "/" unless one is already at the seam. " / " is used when
      // the number already holds a "/" after its first character. "Rua A", "10", "Apto 2" gives
      // "Rua A, 10/Apto 2".
      if (vb::Right(numero, 1) != "/" && vb::Left(c, 1) != "/")
        c = (vb::InStr(2, numero, "/") > 0 ? " / " : "/") + c;
      resultado += c;
    }
    return resultado;
  } catch (const vb::Error& e) {
    ui::MsgBox("Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description() + "!\r\nFunc_Get_Endereco_Formatado",
               ui::vbCritical, ui::AppTitle());
    return {};
  }
}

std::string fSoNumeros(const std::string& texto) {
  std::string r;
  for (char c : texto)
    if (EhDigito(c)) r += c;
  return r;
}

std::string fStringAbertura(const std::string& texto) {
  // The input is a list of decimal character codes separated by "," or ";". "65;66" gives "AB".
  if (texto.empty()) return {};
  std::string s = texto;
  const char ultimo = s.back();
  // A closing separator is appended so the last code is also converted.
  if (ultimo != ',' && ultimo != ';') s += ',';
  std::string resultado, codigo;
  try {
    for (char c : s) {
      if (c != ',' && c != ';') {
        codigo += c;
        continue;
      }
      // An empty code or one that is not a whole number of the code page is
      // not a printer command.
      const std::string t = vb::Trim(codigo);
      if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) vb::Raise(13);
      resultado += vb::Chr(vb::CInt(vb::Variant(t)));
      codigo.clear();
    }
  } catch (const vb::Error&) {
    ui::MsgBox("String de abertura inválida!", ui::vbCritical, ui::AppTitle());
    return {};
  }
  return resultado;
}

std::string fNotasJuntadas(int32_t vLink, bool vNumeros) {
  // Joins the non-null RESULTADO values of a query with ", ". With no database it returns an empty
  // string.
  auto lista = [](const std::string& sql) {
    std::string r;
    data::RecordsetPtr rs = Consulta(sql);
    if (!rs) return r;
    while (!rs->Eof()) {
      const vb::Variant v = (*rs)("RESULTADO");
      if (!v.IsNull()) {
        if (!r.empty()) r += ", ";
        r += vb::CStr(v);
      }
      rs->MoveNext();
    }
    rs->Close();
    return r;
  };
  std::string links =
      lista("SELECT LINK_ORIGEM AS RESULTADO FROM TABELA_JUNTAR_NOTAS WHERE LINK = " + std::to_string(vLink));
  // The list of origin links is returned as is when numbers are not wanted. When the list is empty
  // it is also returned directly, so an empty IN () is never built.
  if (!vNumeros || links.empty()) return links;
  return lista("SELECT NUMERO AS RESULTADO FROM " + fPrefixoPDO() + "TABELA_NOTA1 WHERE LINK IN (" + links + ")");
}

// ---- Number helpers --------------------------------------------------------------------

double fArredondaParaCima(double q) {
  // Whole values are returned unchanged, and other values go up to the next integer: 2.1 gives 3
  // and -2.5 gives -2.
  if (q == std::floor(q)) return q;
  return std::floor(q) + 1;
}

vb::Currency fArredondaValor(double v) {
  // Both ways decide on the decimal value of v, as Format does: rounded to 2
  // decimals (halves away from zero), or shown with 8 and cut after 2.
  const bool arredonda = config::ConfigINI().ECF_Arredonda;
  bool negativo = false;
  std::string digitos =
      vb::RoundedScaledDigits(v, arredonda ? 2 : 8, vb::Rounding::kHalfAwayZero, &negativo);
  // For 1.239, rounding gives "124" (1.24). Showing 8 decimals gives "123900000", and cutting six
  // digits leaves "123" (1.23). Six or fewer digits means the magnitude is below one cent, so the
  // result is 0.
  if (!arredonda) digitos = digitos.size() > 6 ? digitos.substr(0, digitos.size() - 6) : "0";
  // Hundredths to the four decimals of a currency value; past its range: 6.
  if (digitos.size() > 17) vb::Raise(6);
  const long long centavos = std::strtoll(digitos.c_str(), nullptr, 10);
  // The bound keeps the multiplication by 100 within the 64-bit range.
  if (centavos > 92233720368547758LL) vb::Raise(6);
  const int64_t escalado = static_cast<int64_t>(centavos) * 100;
  return vb::Currency::FromScaled(negativo ? -escalado : escalado);
}

void LimparDadosDocumento() {
  // Leaves the module in its starting state: no recordsets, and a salesperson list that holds only
  // the empty slot.
  rsFuncionario.reset();
  rsCliente.reset();
  rsFormaPagamento.reset();
  gVendedores.assign(1, TVendedor{});
}

}  // namespace receipt
