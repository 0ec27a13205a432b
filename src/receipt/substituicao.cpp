// Mod_Calcula_Substituicao: tax context, interstate lookups and the ICMS-ST
// and IPI of one item.
#include "receipt/substituicao.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "config/config_base.h"
#include "data/camada_base_dados.h"
#include "receipt/dados_documento.h"
#include "vb/error.h"
#include "vb/numeric.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace receipt {

std::string gUFCliente;
bool gOperacaoInterna = false;
bool gNaoContribuinte = false;
bool gSimplesOuPessoaFisica = false;

namespace {

constexpr int16_t kTempo = 270;

// Between apostrophes in a query: any apostrophe inside is doubled, so that a
// product code such as AD'175 is looked up as itself and cannot end the text.
std::string Literal(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r;
}

// A read-only query. vTratarAqui: the data layer explains a failure itself and
// gives no record set, which is then error 91 here, as using a missing one is.
data::RecordsetPtr Consulta(const std::string& sql, bool vTratarAqui) {
  data::RecordsetPtr rs;
  if (data::ExisteCamada()) rs = data::Banco().CONSULTA_Carregar(sql, false, !vTratarAqui, kTempo);
  if (!rs) vb::Raise(91, {}, "Mod_Calcula_Substituicao");
  return rs;
}

// The answers of the tax tables within one pass, by query text (and column):
// a document repeats its products and its state on every item and in every
// copy, and nothing in this program writes to those tables while it prints,
// so each distinct lookup runs once per pass. Only answers are kept: a lookup
// that fails runs (and fails) again. Emptied with the tax context.
std::unordered_map<std::string, std::optional<vb::Currency>>& Respostas() {
  static std::unordered_map<std::string, std::optional<vb::Currency>> respostas;
  return respostas;
}

// The first row's column, or nothing; asked once per pass.
std::optional<vb::Currency> PrimeiraLinha(const std::string& sql, const char* coluna, bool vTratarAqui) {
  const std::string chave = sql + '\x1f' + coluna;
  auto& respostas = Respostas();
  if (auto achada = respostas.find(chave); achada != respostas.end()) return achada->second;
  data::RecordsetPtr rs = Consulta(sql, vTratarAqui);
  std::optional<vb::Currency> valor;
  try {
    if (!rs->Eof()) valor = vb::CCur((*rs)(coluna));
  } catch (...) {
    rs->Close();
    throw;
  }
  rs->Close();
  respostas.emplace(chave, valor);
  return valor;
}

// The columns of TABELA_PROUF the receipt reads, all three for every product
// outside the state.
constexpr const char* kColunasPROUF[] = {"SITUACAO_TRIBUTARIA_ICM_SAIDA_FE", "MARGEM_VALOR_AGREGADO_FE",
                                         "BASE_ICM_SAIDA_FE"};

// A product's row of TABELA_PROUF as one query reads it for all three columns:
// nothing when there is no row. Kept per pass with the other answers.
struct LinhaPROUF {
  bool lida = false;       // the query for the three columns ran
  bool existe = false;     // and found a row
  vb::Variant valores[3];  // in the order of kColunasPROUF
};
std::unordered_map<std::string, LinhaPROUF>& LinhasPROUF() {
  static std::unordered_map<std::string, LinhaPROUF> linhas;
  return linhas;
}

// The first row's column, or the item's column of the same name. The three
// columns of a product come from one query (a long document has thousands of
// items: one statement per column was most of the cost of its lookups); the
// values are converted as each is asked, so a value that cannot be converted
// fails at every ask, as before. If that query cannot run (a table without
// one of the columns), each column is asked on its own, with the data layer
// reporting the failure as it always did.
vb::Currency ValorPROUF(const char* coluna, const dao::Recordset& item, const std::string& codigo,
                        const std::string& uf, bool regime) {
  const std::string onde = " FROM TABELA_PROUF WHERE CODIGO = '" + Literal(codigo) + "' AND UF = '" + Literal(uf) +
                           "'" + " AND (REGIME_TRIBUTARIO = " + (regime ? "1" : "0") + " OR REGIME_TRIBUTARIO = -1)";
  int indice = -1;
  for (int i = 0; i < 3; ++i)
    if (std::string_view(kColunasPROUF[i]) == coluna) indice = i;

  if (indice >= 0 && data::ExisteCamada()) {
    auto [linha, nova] = LinhasPROUF().try_emplace(onde);
    if (nova) {
      try {
        const std::string sql = std::string("SELECT ") + kColunasPROUF[0] + ", " + kColunasPROUF[1] + ", " +
                                kColunasPROUF[2] + onde;
        data::RecordsetPtr rs = data::Banco().CONSULTA_Carregar(sql, false, true, kTempo);
        if (rs) {
          if (!rs->Eof()) {
            for (int i = 0; i < 3; ++i) linha->second.valores[i] = (*rs)(kColunasPROUF[i]);
            linha->second.existe = true;
          }
          rs->Close();
          linha->second.lida = true;
        }
      } catch (const std::exception&) {
        linha->second = LinhaPROUF{};  // asked column by column from now on
      }
    }
    if (linha->second.lida) {
      if (linha->second.existe) return vb::CCur(linha->second.valores[indice]);
      return vb::CCur(item(coluna));
    }
  }

  const std::string sql = std::string("SELECT ") + coluna + onde;
  if (std::optional<vb::Currency> valor = PrimeiraLinha(sql, coluna, true)) return *valor;
  return vb::CCur(item(coluna));
}

// The first row of TABELA_UF for the state, or none.
std::optional<vb::Currency> ColunaUF(const std::string& uf, const char* coluna, bool vTratarAqui) {
  return PrimeiraLinha("SELECT * FROM TABELA_UF WHERE SIGLA = '" + Literal(uf) + "'", coluna, vTratarAqui);
}

double Num(vb::Currency c) { return c.ToDouble(); }

// Format(x, "0.00") read back as a number: two decimals, halves away from
// zero, decided on the decimal value of x.
double Formata2(double x) {
  bool negativo = false;
  std::string d = vb::RoundedScaledDigits(x, 2, vb::Rounding::kHalfAwayZero, &negativo);
  if (d.size() < 3) d.insert(0, 3 - d.size(), '0');
  d.insert(d.size() - 2, ".");
  const double r = std::strtod(d.c_str(), nullptr);
  return negativo ? -r : r;
}

bool Tolerado(long numero) { return numero == 94 || numero == 6 || numero == 13; }

}  // namespace

void pDefinirContextoTributario(const dao::Recordset& cliente) {
  Respostas().clear();
  LinhasPROUF().clear();
  const std::string ufLocal = config::ConfigBASE().UFLocal;

  const vb::Variant uf = cliente("UF");
  gUFCliente = vb::Left(uf.IsNull() ? ufLocal : vb::CStr(uf), 2);

  const vb::Variant ie = cliente("IE");
  std::string inscricao = ie.IsNull() ? std::string() : vb::CStr(ie);
  if (inscricao.empty()) inscricao = "ISENTO";
  gNaoContribuinte = !vb::IsNumeric(vb::Variant(vb::Left(inscricao, 2)));

  gOperacaoInterna = gUFCliente == ufLocal || gNaoContribuinte;

  const vb::Variant regime = cliente("Regime_Tributario");
  const vb::Variant pessoaFisica = cliente("PessoaFisica");
  gSimplesOuPessoaFisica =
      (!regime.IsNull() && vb::CLng(regime) == 1) || (!pessoaFisica.IsNull() && vb::CBool(pessoaFisica));
}

void LimparContextoTributario() {
  Respostas().clear();
  LinhasPROUF().clear();
  gUFCliente.clear();
  gOperacaoInterna = false;
  gNaoContribuinte = false;
  gSimplesOuPessoaFisica = false;
}

bool fCodigoComST(int32_t codigo) {
  switch (codigo) {
    case 10:
    case 30:
    case 70:
    case 201:
    case 202:
    case 203:
      return true;
    default:
      return false;
  }
}

// ---- Lookups ---------------------------------------------------------------------

vb::Currency fSituacaoTributaria_UF(const dao::Recordset& item, const std::string& codigo, const std::string& uf,
                                    bool regime) {
  return ValorPROUF("SITUACAO_TRIBUTARIA_ICM_SAIDA_FE", item, codigo, uf, regime);
}

vb::Currency fMargemValorAgregado_UF(const dao::Recordset& item, const std::string& codigo,
                                     const std::string& uf, bool regime) {
  return ValorPROUF("MARGEM_VALOR_AGREGADO_FE", item, codigo, uf, regime);
}

vb::Currency fBaseICMS_UF(const dao::Recordset& item, const std::string& codigo, const std::string& uf,
                          bool regime) {
  return ValorPROUF("BASE_ICM_SAIDA_FE", item, codigo, uf, regime);
}

int16_t fSituacaoTributaria(const dao::Recordset& item) {
  if (gOperacaoInterna) return vb::CInt(item("Situacao_Tributaria_ICM_Saida_NE"));
  return vb::CInt(vb::Variant(
      fSituacaoTributaria_UF(item, vb::CStr(item("Codigo")), gUFCliente, gSimplesOuPessoaFisica)));
}

vb::Currency fAliquotaICMS(const std::string& uf, const dao::Recordset& item) {
  vb::Currency aliquota = ColunaUF(uf, "ICM", false).value_or(vb::Currency());
  // Imported goods, and goods with a high import content, pay 4% between states.
  const vb::Variant procedencia = item("Procedencia");
  if (!procedencia.IsNull()) {
    switch (vb::CLng(procedencia)) {
      case 1:
      case 2:
      case 3:
      case 8:
        aliquota = vb::Currency::FromLong(4);
        break;
      default:
        break;
    }
  }
  return aliquota;
}

vb::Currency fAliquotaInternaUF(const std::string& uf) {
  return ColunaUF(uf, "ICMinterno", true).value_or(vb::Currency());
}

// ---- Computation -----------------------------------------------------------------

void pVerificaItensComST(dao::Recordset& itens, bool& bTemST) {
  if (itens.Bof() && itens.Eof()) return;
  std::optional<vb::Error> primeiro;
  itens.MoveFirst();
  while (!itens.Eof()) {
    try {
      if (fCodigoComST(fSituacaoTributaria(itens)) && !gNaoContribuinte) {
        bTemST = true;
        break;
      }
    } catch (const vb::Error& e) {
      if (!Tolerado(e.Number())) throw;
      if (!primeiro) primeiro = e;
    }
    itens.MoveNext();
  }
  if (primeiro) throw *primeiro;
}

double fValorIPI(const dao::Recordset& item, double V, bool bTemST) {
  const config::configBASE& cfg = config::ConfigBASE();
  if (!(cfg.UsaIPI || bTemST)) return 0;
  const double aliquota = vb::CDbl(item("ALIQUOTA_IPI_SAIDA"));
  if (!(aliquota > 0)) return 0;
  if (cfg.UsaIPIValor) {
    const vb::Variant valorIPI = item("VALOR_IPI");
    const double porUnidade = valorIPI.IsNull() ? 0.0 : vb::CDbl(valorIPI);
    return Formata2(fArredondaParaCima(vb::CDbl(item("QUANTIDADE"))) * porUnidade);
  }
  // The IPI is the part of the net value that its rate accounts for.
  const double semIPI = Formata2(V / (1 + aliquota / 100));
  return Formata2(V - semIPI);
}

TCalculoST fCalculaST(const dao::Recordset& item, double V, double D) {
  TCalculoST r;
  r.Situacao = fSituacaoTributaria(item);

  if (gOperacaoInterna) {
    const vb::Variant mva = item("Margem_Valor_Agregado");
    r.MVA = mva.IsNull() ? vb::Currency() : vb::CCur(mva);
  } else {
    r.MVA = fMargemValorAgregado_UF(item, vb::CStr(item("Codigo")), gUFCliente, gSimplesOuPessoaFisica);
  }
  if (gNaoContribuinte) r.MVA = vb::Currency();

  if (!gUFCliente.empty() && !gOperacaoInterna) {
    r.AliquotaPropria = fAliquotaICMS(gUFCliente, item);
    r.AliquotaInterna = fAliquotaInternaUF(gUFCliente);
  } else {
    r.AliquotaPropria = vb::CCur(item("Aliquota_ICM_Saida_NE"));
    r.AliquotaInterna = r.AliquotaPropria;
  }

  r.Base = gOperacaoInterna ? vb::CCur(item("Base_ICM_Saida_NE"))
                            : fBaseICMS_UF(item, vb::CStr(item("Codigo")), gUFCliente, gSimplesOuPessoaFisica);

  if (fCodigoComST(r.Situacao) && !gNaoContribuinte) {
    // The base of the substitution starts from the value before discounts;
    // the seller's own ICMS from the net value.
    r.BST = Formata2((V + D) * Num(r.Base) / 100 * (1 + Num(r.MVA) / 100));
    r.T = Formata2(Num(r.AliquotaInterna) * r.BST / 100);
    r.P = Formata2(V * Num(r.Base) / 100 * Num(r.AliquotaPropria) / 100);
    r.ValorST = vb::CCur(vb::Variant(r.T - r.P));
  }
  return r;
}

vb::Currency fValorICMSST(const dao::Recordset& item, double V, double D) { return fCalculaST(item, V, D).ValorST; }

}  // namespace receipt
