// Mod_Calcula_Substituicao: the ICMS tax substitution (ICMS-ST) and the IPI of
// the receipt's items.
//
// The customer's tax context is set once per pass (pDefinirContextoTributario)
// right after the customer is found; it decides between the product's internal
// columns (..._NE) and the interstate rules of TABELA_PROUF and TABELA_UF.
//
// Each distinct lookup runs its query once per pass (the answers are kept until
// the tax context is set again or cleared) and closes its record set.
// Product codes and states go between apostrophes with any apostrophe inside
// doubled, so a code such as AD'175 is looked up as itself; texts without one
// give exactly the queries the suite has always sent.
//
// Nothing here catches errors: a Null where a number is read raises 94, an
// overflow 6, a wrong type 13 (the receipt tolerates these with one warning and
// keeps the value the step held before). fAliquotaICMS hands database errors
// back; the other lookups let the data layer report them and then raise 91
// (no record set), which the receipt treats as any other error.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/recordset.h"
#include "vb/currency.h"

namespace receipt {

// ---- Tax context of the document ---------------------------------------------
extern std::string gUFCliente;        // the customer's state (first 2 characters; UFLocal when Null)
extern bool gOperacaoInterna;         // gUFCliente = UFLocal, or gNaoContribuinte
extern bool gNaoContribuinte;         // IE (Null/"" = "ISENTO") does not start with a number
extern bool gSimplesOuPessoaFisica;   // Regime_Tributario = 1 or PessoaFisica

// Sets the four globals from the customer record (fBuscaCliente's rsCliente)
// and configBASE's UFLocal.
void pDefinirContextoTributario(const dao::Recordset& cliente);
// Back to an empty context (tests, and before a new pass).
void LimparContextoTributario();

// The tax situation codes that carry ICMS-ST: 10, 30, 70 (normal regime),
// 201, 202, 203 (simplified regime).
bool fCodigoComST(int32_t codigo);

// ---- Lookups (item = the receipt's items record set on the current row) ------
// The item's situation code: Situacao_Tributaria_ICM_Saida_NE on an internal
// operation, else fSituacaoTributaria_UF for its Codigo, gUFCliente and
// gSimplesOuPessoaFisica. Raises 6 when it does not fit 16 bits.
int16_t fSituacaoTributaria(const dao::Recordset& item);
// TABELA_PROUF's value for the code, state and regime (regime -1 matches any),
// first row; none: the item's column of the same name (..._FE).
vb::Currency fSituacaoTributaria_UF(const dao::Recordset& item, const std::string& codigo,
                                    const std::string& uf, bool regime);
vb::Currency fMargemValorAgregado_UF(const dao::Recordset& item, const std::string& codigo,
                                     const std::string& uf, bool regime);
vb::Currency fBaseICMS_UF(const dao::Recordset& item, const std::string& codigo, const std::string& uf,
                          bool regime);
// The own ICMS rate of an interstate sale: TABELA_UF.ICM of the state (0 when
// the state is missing); 4 for imported origins (Procedencia 1, 2, 3, 8).
vb::Currency fAliquotaICMS(const std::string& uf, const dao::Recordset& item);
// TABELA_UF.ICMinterno of the state; 0 when the state is missing.
vb::Currency fAliquotaInternaUF(const std::string& uf);

// ---- Computation ---------------------------------------------------------------
// The pre-scan: walks the items from the first and sets bTemST (and stops) at
// the first item whose code carries ICMS-ST for a contributor; the set is left
// where the walk stopped (the caller moves it back). An item whose code cannot
// be read with a tolerated error (94, 6, 13) is passed over and the walk goes
// on; the first such error is raised once the walk is over, after bTemST has
// been set, so the receipt warns once and keeps the result. Other errors end
// the walk at once.
void pVerificaItensComST(dao::Recordset& itens, bool& bTemST);

// The IPI of the item (a double, 2 decimals) for its net value V. 0 unless
// (configBASE UsaIPI or bTemST) and ALIQUOTA_IPI_SAIDA > 0. With UsaIPIValor:
// QUANTIDADE rounded up x VALOR_IPI (Null = 0); otherwise V - V / (1 + rate/100).
double fValorIPI(const dao::Recordset& item, double V, bool bTemST);

// The ICMS-ST of the item for its net value V and total discount D:
// BST = (V + D) x B/100 x (1 + MVA/100), T = internal rate x BST/100,
// P = V x B/100 x own rate/100, each to 2 decimals; S = T - P (may be negative).
// 0 when the code carries no ICMS-ST or the customer is not a contributor.
vb::Currency fValorICMSST(const dao::Recordset& item, double V, double D);

// The steps of fValorICMSST, for a receipt that wants to show them.
struct TCalculoST {
  int16_t Situacao = 0;
  vb::Currency MVA, Base, AliquotaPropria, AliquotaInterna;
  double BST = 0, T = 0, P = 0;
  vb::Currency ValorST;
};
TCalculoST fCalculaST(const dao::Recordset& item, double V, double D);

}  // namespace receipt
