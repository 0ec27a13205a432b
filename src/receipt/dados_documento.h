// ModuloIntegradoKQ: what the receipt reads besides its own two queries (the
// customer, the issuing employee, the payment terms and the salespeople of the
// document) and the small text and number helpers it prints with.
//
// Every query goes through data::Banco().CONSULTA_Carregar with errors handed
// back (vRotinaQueChamaTemTratamentoErro = true) and a time-out of 270, so a
// failure of the database reaches the receipt's error policy as vb::Error.
// A lookup that finds nothing returns false and leaves an empty record set in
// its module variable; the caller shows the message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/config_base.h"
#include "data/camada_base_dados.h"
#include "vb/currency.h"
#include "vb/variant.h"

namespace receipt {

// ---- Module record sets ----------------------------------------------------
// Each is replaced by the next lookup of its kind and left open for the caller
// to read; the caller may close it. Null (an empty pointer) before the first
// lookup and when no database is open.
extern data::RecordsetPtr rsFuncionario;     // TABELA_FUN row of fBuscaFuncionario
extern data::RecordsetPtr rsCliente;         // TABELA_CLI row + TABELA_CATEG.CatDesconto
extern data::RecordsetPtr rsFormaPagamento;  // TABELA_PGTO row(s) of fBuscaFormaPagamento

// ---- Salespeople -------------------------------------------------------------
struct TVendedor {
  int32_t Codigo = 0;  // TABELA_NOTA2.FUNCIONARIO
  std::string Nome;    // TABELA_FUN.NOME
  std::string Letra;   // "A" for entry 0, "B" for entry 1 ...
};

// The document's salespeople in entries 0 .. n-1 (ordered by the number of
// each one's last item), then one empty entry: never empty, and "two or more
// salespeople" is gVendedores.size() >= 3 (last index 2 or more).
extern std::vector<TVendedor> gVendedores;

// The prefix that reads TABELA_NOTA1 / TABELA_NOTA2 from the PDO companion file
// when support::gUsaBancoPDO, else "". The password is the suite's, from the
// settings (data::SenhaBancoSuite()), never a text of the program. Raises 5
// when the companion's path holds "]" or ";", which would change the link text.
std::string fPrefixoPDO();

// ---- Lookups -----------------------------------------------------------------
// rsFuncionario = the employee; true when found.
bool fBuscaFuncionario(int32_t codigo);
// rsCliente = the customer with its category discount (CatDesconto); true when found.
bool fBuscaCliente(int32_t codigo);
// codigo > 0: rsFormaPagamento = that row, true when found. codigo <= 0: the
// whole table TABELA_PGTO on its first row, true.
bool fBuscaFormaPagamento(int32_t codigo);

// Rebuilds gVendedores for support::gLink: every item counts, whatever its
// SITUACAO; items whose employee is not in TABELA_FUN do not.
void pCarregaVendedores();

// mode 0: letter, 1: name, 2: letter + "-" + name of the first entry with that
// code ("" when none); mode 3 (code ignored): the legend "A-ANA, B-BRUNO";
// any other mode: "".
std::string fVendedor(int16_t mode, int32_t codigo);

// The feature switch of TABELA_HABILITA (lives with configBASE, which reads it).
using config::fHabilitado;

// ---- Text and number helpers -------------------------------------------------
// Upper case without accents: ÁÃÂÀ -> A, ÉÊÈ -> E, ÍÌÎ -> I, ÓÔÕÒ -> O,
// ÚÙÛ -> U, Ç -> C, º -> o, ª -> a, § -> P; other characters (Ü too) stay.
// The argument itself is changed as well.
std::string fTiraAcentos(std::string& texto);
// fTiraAcentos of the first n characters.
std::string fLeftSemAcentos(const std::string& texto, int64_t n);
// CPF (up to 11 characters: 000.000.000-00) or CNPJ (the first 14:
// 00.000.000/0000-00), zero-padded; Null or blank gives "". Raises 13 when a
// value that is not digits cannot be read as a number.
std::string fFormataCNPJCPF(const vb::Variant& valor);
// One address line: "RUA DAS FLORES, 120/APTO 3". When street, number and
// complement are all blank and rsClienteEndereco is given, the three come
// from its Endereco_Logradouro, Endereco_Numero and Endereco_Complemento.
// Reports its own errors (critical box naming the function) and gives "".
std::string Func_Get_Endereco_Formatado(std::string rua, std::string numero, std::string complemento,
                                        const dao::Recordset* rsClienteEndereco);
// The smallest whole number not below q (2 -> 2, 2.01 -> 3, -2.5 -> -2).
double fArredondaParaCima(double q);
// Two decimals: rounded (halves away from zero) when configINI's
// ECF_Arredonda is on, otherwise cut after the second decimal.
vb::Currency fArredondaValor(double v);
// Only the digits of a text.
std::string fSoNumeros(const std::string& texto);
// A printer command written as decimal codes separated by "," or ";"
// ("27,64" -> ESC @); "" for an empty text; "" and the critical box
// "String de abertura inválida!" for a code that is not a number of 0..255.
std::string fStringAbertura(const std::string& texto);
// The LINKs of the documents merged into vLink (TABELA_JUNTAR_NOTAS) joined
// with ", ", or, with vNumeros, their numbers. "" when none.
std::string fNotasJuntadas(int32_t vLink, bool vNumeros);

// Closes the module record sets and empties gVendedores (between tests).
void LimparDadosDocumento();

}  // namespace receipt
