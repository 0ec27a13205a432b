// The page header (every page of every copy) and the customer block (first
// page of each copy, unless the customer is the generic final consumer).
#include "receipt/comprovante.h"
#include "receipt/dados_documento.h"
#include "support/estado.h"
#include "vb/format.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace receipt {

namespace {

// A text column that may be Null: Null reads as "".
std::string Texto(const vb::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v); }

// The company lines print upper case without accents.
std::string SemAcentos(const std::string& texto, int64_t n) {
  std::string s = vb::Left(texto, n);
  return fTiraAcentos(s);
}

bool IgualA(const vb::Variant& v, double n) { return !v.IsNull() && !v.IsEmpty() && vb::CDbl(v) == n; }

}  // namespace

void Comprovante::pCabecalho(int32_t vPagina) {
  output::ClassPrinter& p = P();
  const support::TPerfilEmpresa& perfil = support::PerfilEmpresa;
  const float largura = p.ScaleWidth();

  // 1. Company name.
  p.SetFontName("Arial");
  p.SetFontSize(12);
  p.SetFontBold(true);
  Passo("Empresa", [&] { p.Imprimir(SemAcentos(perfil.Nome, 38), false); });

  // 2. Page and copy, ending at the right margin of the company line.
  p.SetFontSize(10);
  p.SetFontBold(false);
  Passo("Página", [&] {
    std::string texto = "Página " + std::to_string(vPagina);
    if (!umaVia_) texto += " / " + std::to_string(iVia) + "ª Via";
    p.SetCurrentX(largura - p.TextWidth(texto));
    p.Imprimir(texto, true);
  });

  // 3. Company address line.
  Passo("Endereço da empresa", [&] {
    p.Imprimir(SemAcentos(perfil.Endereco, 40), false);
    if (!perfil.Bairro.empty()) p.Imprimir(" - " + SemAcentos(perfil.Bairro, 17), false);
    if (!perfil.Cidade.empty()) p.Imprimir(" - " + SemAcentos(perfil.Cidade, 20), false);
    if (!perfil.Telefone.empty()) p.Imprimir(" - FONE: " + SemAcentos(perfil.Telefone, 34), false);
  });
  p.Imprimir("", true);

  // 4. Date and time of the document.
  Passo("Data", [&] {
    const vb::Variant dia = (*RSNota1)("Dia");
    p.Imprimir(vb::Format(dia, "DD/MM/YY") + "  " + vb::Format(dia, "hh:mm:ss"), false);
  });

  // 5. Kind and number, right-aligned on the date line.
  p.SetFontSize(12);
  p.SetFontBold(true);
  Passo("Título", [&] {
    const vb::Variant status = (*RSNota1)("StatusPDO");
    std::string titulo = IgualA(status, 1) ? "Orçamento" : IgualA(status, 2) ? "Pedido" : "Pré-venda";
    titulo += " " + vb::Format((*RSNota1)("Numero"), "000000");
    p.SetCurrentX(largura - p.TextWidth(titulo));
    p.Imprimir(titulo, true);
  });

  // 6, 7. The rule under the header.
  p.SetFontSize(10);
  p.SetFontBold(false);
  p.SetCurrentY(p.CurrentY() + 45);
  p.SetDrawWidth(4);
  Passo("Linha do cabeçalho", [&] { p.Linha(0, p.CurrentY(), largura, p.CurrentY(), 0); });

  // 8. Reprint mark.
  if (support::gReimpressao) {
    p.SetCurrentY(p.CurrentY() + 45);
    p.SetCurrentX(0);
    p.Imprimir("Reimpressão", true);
    p.Imprimir("", true);
  }

  // 9.
  p.SetCurrentY(p.CurrentY() + 45);
  p.SetCurrentX(0);
}

void Comprovante::pBlocoCliente() {
  if (!rsCliente) vb::Raise(vb::kObjectNotSet);
  const dao::Recordset& c = *rsCliente;
  std::string nome;
  Passo("Nome do cliente", [&] { nome = vb::CStr(c("Nome")); });
  if (vb::UCase(nome) == "CONSUMIDOR FINAL") return;

  output::ClassPrinter& p = P();
  p.SetFontSize(10);
  p.SetFontBold(false);

  // 1. Name.
  Passo("Cliente", [&] { p.Imprimir("Cliente:  " + vb::Trim(vb::Left(nome, 100)), true); });

  // 2. Address: street line, then district, city and state.
  std::string a;
  Passo("Endereço do cliente", [&] {
    if (!vb::Trim(Texto(c("Endereco_Logradouro"))).empty())
      a = vb::Trim(Func_Get_Endereco_Formatado("", "", "", &c));
    const std::string bairro = vb::Trim(Texto(c("Bairro")));
    const std::string cidade = vb::Trim(Texto(c("Cidade")));
    if (!bairro.empty() || !cidade.empty()) {
      if (!a.empty()) a += " - ";
      a += bairro;
      if (!bairro.empty() && !cidade.empty()) a += " - ";
      a += cidade;
      a += " - " + Texto(c("UF"));
    }
  });
  p.Imprimir(vb::Space(14) + a, true);

  // 3. Telephone, CPF or CNPJ, state registration.
  std::string d;
  Passo("Documentos do cliente", [&] {
    const std::string fone = vb::Trim(Texto(c("Telefone")));
    if (!fone.empty()) d = "Fone: " + fone;
    const vb::Variant cnpj = c("CNPJ");
    const vb::Variant cic = c("CIC");
    if (!vb::Trim(Texto(cnpj)).empty() || !vb::Trim(Texto(cic)).empty()) {
      if (!d.empty()) d += "  ";
      if (Texto(cnpj).empty())
        d += "CPF: " + fFormataCNPJCPF(cic);
      else
        d += "CNPJ: " + fFormataCNPJCPF(cnpj);
    }
    const std::string ie = vb::Trim(Texto(c("IE")));
    if (!ie.empty()) {
      if (!d.empty()) d += "  ";
      d += "IE: " + ie;
    }
  });
  p.Imprimir(vb::Space(14) + d, true);

  // 4.
  p.Imprimir("", true);
}

}  // namespace receipt
