// What a copy prints after its rows: the totals (cash or payment-terms
// layout), the additional data, who served and who issued the document, the
// installation's message, the version footer and the switch to the next copy
// (on the same sheet when the first copy ends in the upper half).
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "config/config_base.h"
#include "receipt/comprovante.h"
#include "receipt/dados_documento.h"
#include "receipt/impressao_texto.h"
#include "support/arquivos.h"
#include "vb/format.h"
#include "vb/numeric.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace receipt {

namespace {

// Null and Empty variants become an empty text instead of going through vb::CStr, so a missing
// field prints nothing.
std::string Texto(const vb::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v); }

// Returns the working folder, or an empty text when getcwd fails; the 4096-byte buffer is cut at
// the first NUL that getcwd leaves after the path.
std::string DiretorioAtual() {
  std::string s(4096, '\0');
  if (getcwd(s.data(), s.size()) == nullptr) return {};
  s.resize(s.find('\0'));
  return s;
}

// The message file is written by hand on the shop's machines: UTF-8 when it
// is valid UTF-8, otherwise the Windows code page.
std::string LerMensagem(const std::string& arquivo) {
  // A missing or unopenable file raises vb::kFileNotFound; otherwise the whole file is read as raw
  // bytes.
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) vb::Raise(vb::kFileNotFound);
  std::string bruto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string texto;
  size_t pos = 0;
  bool utf8 = true;
  // The first code point decoded as U+FFFD marks the bytes as not UTF-8 and ends the scan; only
  // then are they converted from the Windows code page.
  while (pos < bruto.size()) {
    if (vb::NextCodePoint(bruto, &pos) == 0xFFFD) {
      utf8 = false;
      break;
    }
  }
  if (!utf8) bruto = vb::FromAnsi(bruto);
  // Line by line, joined with CR LF (a last line break adds nothing).
  std::string linha;
  bool primeira = true;
  size_t inicio = 0;
  // Worked: "a\r\nb\n" gives "a", then "b"; the next start is 5, equal to the size, so the loop
  // ends and the result is "a\r\nb". An empty file gives an empty text.
  while (inicio < bruto.size()) {
    size_t fim = bruto.find('\n', inicio);
    if (fim == std::string::npos) fim = bruto.size();
    linha = bruto.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!primeira) texto += "\r\n";
    texto += linha;
    primeira = false;
    inicio = fim + 1;
  }
  return texto;
}

}  // namespace

// Right-aligns the label so that it ends at L, and the value so that it ends at R, both measured
// with the printer's current font.
void Comprovante::pLinhaTotal(const std::string& rotulo, const std::string& valor) {
  output::ClassPrinter& p = P();
  const int32_t u = iColuna;
  const int d = D();
  // Worked: without tax columns, with u 100 and D() returning 2, L is 225 + 12 * 100 = 1425 and R
  // is 270 + 14 * 100 = 1670.
  const double L = ComColunasImposto() ? 315 + (14 + d) * u : 225 + (10 + d) * u;
  const double R = ComColunasImposto() ? 360 + (16 + d) * u : 270 + (12 + d) * u;
  p.SetCurrentX(static_cast<float>(L - p.TextWidth(rotulo)));
  p.Imprimir(rotulo, false);
  p.SetCurrentX(static_cast<float>(R - p.TextWidth(valor)));
  p.Imprimir(valor, true);
}

void Comprovante::pTotais() {
  output::ClassPrinter& p = P();
  const config::configBASE& cfg = config::ConfigBASE();
  const int32_t u = iColuna;

  // The 4-unit rule spans the full width at the current Y, and the totals start 45 units below it.
  p.SetDrawWidth(4);
  Passo("Linha dos totais", [&] { p.Linha(0, p.CurrentY(), p.ScaleWidth(), p.CurrentY(), 0); });
  p.SetCurrentY(p.CurrentY() + 45);
  p.SetFontSize(static_cast<float>(FonteLinhas()));
  p.SetFontBold(false);

  std::string produtos;
  vb::Currency valor, frete0;
  Passo("Valor dos produtos", [&] {
    const vb::Variant v = (*RSNota1)("Valor");
    produtos = vb::Format(v, "Standard");
    valor = vb::CCur(v);
  });
  Passo("Frete", [&] {
    const vb::Variant f = (*RSNota1)("FRETE");
    frete0 = f.IsNull() ? vb::Currency() : vb::CCur(f);
  });
  const vb::Currency zero;
  // ST and IPI lines appear only when their totals are positive; IPI also needs the UsaIPI
  // setting.
  const bool comST = bTemST && totalST_ > zero;
  const bool comIPI = cfg.UsaIPI && totalIPI_ > 0;

  vb::Variant forma;
  Passo("Forma de pagamento", [&] { forma = (*RSNota1)("Formapgto"); });

  // A null Formapgto selects the cash layout, which returns early; any other value selects the
  // payment-terms layout, which needs rsFormaPagamento.
  if (forma.IsNull()) {
    // Cash.
    const bool detalhado = comST || comIPI || (cfg.UsaFrete && frete0 > zero);
    // The breakdown appears only when ST, IPI or freight changes the sum; inside it, the freight
    // line depends only on a positive freight, not on UsaFrete.
    if (detalhado) {
      Passo("Valor Produtos", [&] { pLinhaTotal("Valor Produtos", fAjustaTexto(produtos, static_cast<float>(2 * u))); });
      if (comST) Passo("Valor ICMS ST", [&] { pLinhaTotal("Valor ICMS ST", vb::Format(totalST_, "Standard")); });
      if (comIPI) Passo("Total IPI", [&] { pLinhaTotal("Total IPI", vb::Format(totalIPI_, "Standard")); });
      if (frete0 > zero) Passo("Frete", [&] { pLinhaTotal("Frete", vb::Format(frete0, "Standard")); });
    }
    // The cash total is products + ST + freight; e.g. 200.00 + 10.00 + 15.00 prints 225.00.
    // totalIPI_ is not part of this sum.
    Passo("À vista Total", [&] { pLinhaTotal("À vista Total", vb::Format(frete0 + totalST_ + valor, "Standard")); });
    return;
  }

  // Payment terms: the description wraps before the totals' column and the
  // first total continues on its last line.
  Passo("Forma de Pagamento", [&] {
    // Without a payment-terms record the step raises kObjectNotSet inside Passo.
    if (!rsFormaPagamento) vb::Raise(vb::kObjectNotSet);
    const std::string descricao = Texto((*rsFormaPagamento)("Descricao"));
    p.SetCurrentX(45);
    float xPrimeira = 0;
    pImprimeMemo("Forma de Pagamento: " + descricao, xPrimeira, 0, static_cast<float>(12 * u), false, false);
  });
  Passo("Valor Produtos", [&] { pLinhaTotal("Valor Produtos", fAjustaTexto(produtos, static_cast<float>(2 * u))); });
  if (comST) Passo("Valor ICMS ST", [&] { pLinhaTotal("Valor ICMS ST", vb::Format(totalST_, "Standard")); });
  if (comIPI) Passo("Total IPI", [&] { pLinhaTotal("Total IPI", vb::Format(totalIPI_, "Standard")); });
  if (cfg.UsaFrete && frete0 > zero) Passo("Frete", [&] { pLinhaTotal("Frete", vb::Format(frete0, "Standard")); });
  // The subtotal appears only when freight or ST is non-zero; e.g. 200.00 with 15.00 freight and
  // 10.00 ST prints 225.00.
  if (frete0 + totalST_ != zero)
    Passo("Subtotal", [&] { pLinhaTotal("Subtotal", vb::Format(frete0 + valor + totalST_, "Standard")); });
  vb::Currency acrescimo;
  Passo("Acréscimo", [&] {
    const vb::Variant juros = (*rsFormaPagamento)("Juros");
    const double j = juros.IsNull() ? 0 : vb::CDbl(juros);
    // The surcharge is Juros percent of the products' value alone, rounded to cents: 200.00 at 2.5
    // gives 5.00. A null Juros gives 0 and no line.
    acrescimo = vb::Currency::FromDouble(vb::Round(valor.ToDouble() * j / 100, 2));
    if (acrescimo > zero) pLinhaTotal("Acréscimo", vb::Format(acrescimo, "Standard"));
  });
  // The total is bold at size 12, e.g. 200 + 10 + 15 + 5 = 230.00; size 10 regular is restored for
  // the blocks printed after it.
  p.SetFontSize(12);
  p.SetFontBold(true);
  Passo("Total", [&] {
    pLinhaTotal("Total", fAjustaTexto(vb::Format(valor + totalST_ + frete0 + acrescimo, "Standard"),
                                      static_cast<float>(2 * u)));
  });
  p.SetFontSize(10);
  p.SetFontBold(false);
}

void Comprovante::pBlocosFinais() {
  output::ClassPrinter& p = P();
  const float largura = p.ScaleWidth();

  // 1.
  p.Imprimir("", true);

  // 2. Additional data of the document.
  Passo("Dados adicionais", [&] {
    // Blank additional data print nothing; otherwise the memo starts at x 45, spans the full width
    // and is followed by a blank line.
    const std::string dados = vb::Trim(Texto((*RSNota1)("DADOSADICIONAIS")));
    if (!dados.empty()) {
      float x = 45;
      pImprimeMemo(dados, x, 45, largura, true, false);
      p.Imprimir("", true);
    }
  });

  // 3. Served by, issued by.
  Passo("Atendido por", [&] {
    if (!rsFuncionario) vb::Raise(vb::kObjectNotSet);
    const std::string emissor = Texto((*rsFuncionario)("Nome"));
    // With no sellers listed, a default TVendedor is used, so the issuer is compared with its
    // Codigo.
    const TVendedor primeiro = gVendedores.empty() ? TVendedor{} : gVendedores.front();
    // Three layouts: several sellers get a wrapped list and an "Emitido por" line; a single seller
    // who is also the issuing employee gets one line; a different single seller gets two lines.
    if (DoisOuMaisVendedores()) {
      float x = 0;
      pImprimeMemo("Atendido por " + fVendedor(3, 0), x, 0, largura, true, false);
      p.Imprimir("Emitido por " + emissor, false);
    } else if (vb::CLng((*rsFuncionario)("Codigo")) == primeiro.Codigo) {
      p.Imprimir("Atendido por " + emissor, false);
    } else {
      p.Imprimir("Atendido por " + fVendedor(1, primeiro.Codigo), true);
      p.Imprimir("Emitido por " + emissor, false);
    }
  });

  // 4. The installation's message.
  Passo("Mensagem", [&] {
    // The message file is looked up in the working folder; when it is missing, the step prints
    // nothing.
    const std::string arquivo = DiretorioAtual() + "/MENSAGEMPDO.TXT";
    if (!support::fExisteArquivo(arquivo)) return;
    // These two blank lines are printed as soon as the file exists, even when its text turns out
    // blank.
    p.Imprimir("", true);
    p.Imprimir("", true);
    std::string m = vb::Trim(LerMensagem(arquivo));
    // Accents are stripped after trimming, and the text is checked for blank again before it is
    // printed.
    m = fTiraAcentos(m);
    if (!vb::Trim(m).empty()) {
      float x = 45;
      pImprimeMemo(m, x, 45, largura, true, false);
      p.Imprimir("", true);
    }
  });
}

void Comprovante::pRodapeETrocaDeVia() {
  output::ClassPrinter& p = P();
  const float altura = p.ScaleHeight();

  // 5. Footer: above the middle when the copy ended in the upper half (the
  // next copy then takes the lower half), else at the bottom of the page.
  p.SetFontSize(6);
  p.SetFontItalic(true);
  p.SetCurrentX(0);
  const float th = p.TextHeight("M");
  const float y = p.CurrentY();
  // longe is true for the second copy, and for a first copy whose content ended lower than two
  // text heights above the middle; it sends the footer to the page bottom (k 1) instead of just
  // above the middle (k 2).
  const bool longe = iVia == 2 || (iVia == 1 && y > altura / 2 - 2 * th);
  // Top_CurrentY_ keeps where the copy's content ended, before the footer moves Y.
  Top_CurrentY_ = y;
  const int k = longe ? 1 : 2;
  // Worked: height 16000, th 100. Copy 1 ending at 5000: longe is false, the footer goes to 8000 -
  // 200 = 7800 and the next copy starts at 8000. Ending at 9000: longe is true and the footer goes
  // to 16000 - 100 = 15900. No footer when y is 0 or already past its target.
  if (y != 0 && y < altura / k - k * th) {
    p.SetCurrentX(0);
    p.SetCurrentY(altura / k - k * th);
    Passo("Versão", [&] { p.Imprimir(fTextoVersao(Versao()), false); });
  }
  p.SetFontItalic(false);

  // 6. Switch to the next copy.
  if (iVia < vias_) {
    p.SetCurrentX(0);
    // A far-down copy continues on a new page, but only when Func_Get_Paginas returns true;
    // otherwise the next copy starts at the middle of this sheet.
    if (longe) {
      if (Func_Get_Paginas()) Passo("Nova página", [&] { p.NewPage(); });
    } else {
      p.SetCurrentY(altura / 2);
    }
    Passo("Primeiro registro", [&] {
      // Both record sets are rewound so that the next copy reads the document and its items from
      // their first rows again.
      RSNota1->MoveFirst();
      rsItens->MoveFirst();
    });
  }
}

}  // namespace receipt
