// The items table: column headings, one row per live item (a second line for
// colour, size, serial number and timber pieces), grouping headings and the
// page overflow.
//
// The grid: u = iColuna, columns 45 twips apart, D = 5 with two or more
// salespeople and 6 otherwise. Without tax columns the right edges are
// (10.2 + D)u + 135 (net unit price) and (12 + D)u + 180 (total); with them the
// row value ends at (12 + D)u + 180, the tax at (14 + D)u + 225 and the total
// at (16 + D)u + 270.
#include "config/config_base.h"
#include "receipt/comprovante.h"
#include "receipt/comprovante_campos.h"
#include "receipt/dados_documento.h"
#include "receipt/impressao_texto.h"
#include "receipt/substituicao.h"
#include "support/estado.h"
#include "vb/format.h"
#include "vb/numeric.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace receipt {

namespace {

std::string Texto(const vb::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v); }

// Shows the location of each product under its row.
constexpr const char* kSerieLocalizacao = "905-61742";

}  // namespace

void Comprovante::pCabecalhoProdutos() {
  output::ClassPrinter& p = P();
  const int32_t u = iColuna;
  const bool impostos = ComColunasImposto();

  p.SetFontSize(static_cast<float>(FonteLinhas()));
  p.SetFontBold(false);

  if (bTemAgrupamento) {
    std::string legenda = vb::UCase(vb::Trim(config::ConfigBASE().AgrupamentoPDO));
    pImprimeCentralizado(legenda, true, 0, 0);
  }

  p.SetCurrentX(45);
  p.Imprimir("Quant.", false);
  iPosX = u + 45;
  p.SetCurrentX(static_cast<float>(iPosX));
  p.Imprimir("Código", false);
  iPosX += 3 * u + 45;
  p.SetCurrentX(static_cast<float>(iPosX));
  p.Imprimir("Un", false);
  p.SetCurrentX(static_cast<float>(iPosX + u));
  p.Imprimir("Descrição", false);
  iPosX += 45 + (4 + D()) * u;
  p.SetCurrentX(static_cast<float>(iPosX + 2.2 * u - p.TextWidth("ValUnLiq")));
  p.Imprimir("ValUnLiq", false);
  iPosX += 2 * u + 45;
  p.SetCurrentX(static_cast<float>(iPosX + 2 * u - p.TextWidth("Valor Total")));
  iPosX += 2 * u + 45;

  if (impostos) {
    p.Imprimir("Val.TotLiq", false);
    const bool ipi = config::ConfigBASE().UsaIPI;
    sTituloImposto = ipi && bTemST ? "IPI+ICMST" : bTemST ? "Valor ICMST" : "Valor IPI";
    p.SetCurrentX(static_cast<float>(iPosX + 2 * u - p.TextWidth(sTituloImposto)));
    p.Imprimir(sTituloImposto, false);
    iPosX += 2 * u + 45;
    p.SetCurrentX(static_cast<float>(iPosX + 2 * u - p.TextWidth("Valor Total")));
    iPosX += 2 * u + 45;
  }

  if (DoisOuMaisVendedores()) {
    p.Imprimir("Valor Total", false);
    p.SetCurrentX(static_cast<float>(iPosX + 135));
    p.Imprimir("Vnd", true);
  } else {
    p.Imprimir("Valor Total", true);
  }

  p.SetCurrentY(p.CurrentY() + 45);
  p.SetDrawWidth(4);
  p.Linha(0, p.CurrentY(), p.ScaleWidth(), p.CurrentY(), 0);
  p.SetCurrentY(p.CurrentY() + 45);
  p.SetCurrentX(0);
}

namespace {

// Where the picture pass goes on once the picture has overflowed: the layout
// runs as on the picture (same size, same fonts and measures), so the pages
// are counted and the end of the content is known, but nothing is rendered,
// since start-up then switches to a PDF and the picture is of no further use.
class AlvoContagem : public print::DrawTarget {
 public:
  AlvoContagem(double largura, double altura) : largura_(largura), altura_(altura) {}
  double ScaleWidth() const override { return largura_; }
  double ScaleHeight() const override { return altura_; }
  double Width() const override { return largura_; }
  double Height() const override { return altura_; }
  double TwipsPerPixelX() const override { return print::kTwipsPerScreenPixel; }
  double TwipsPerPixelY() const override { return print::kTwipsPerScreenPixel; }

 protected:
  void RenderText(std::string_view, double, double, double) override {}
  void RenderLine(double, double, double, double, print::Color, print::LineKind) override {}
  void RenderCircle(double, double, double, double, print::Color, std::optional<double>, std::optional<double>,
                    bool, bool) override {}
  void RenderPicture(const print::Picture&, double, double, double, double, double, double, double,
                     double) override {}
  void RenderCls() override {}

 private:
  double largura_, altura_;
};

}  // namespace

bool Comprovante::Func_Get_Paginas() {
  ++iContPagina_;
  if (bImagem_) {
    // The picture holds one page: it starts over (clearing it) and the rest is
    // laid out without pixels; start-up switches to a PDF once it sees more
    // than one page.
    imagem_->Cls();
    if (!contagem_) {
      contagem_ = std::make_unique<AlvoContagem>(imagem_->ScaleWidth(), imagem_->ScaleHeight());
      contagem_->SetFont(imagem_->Font());
      contagem_->SetDrawWidth(imagem_->DrawWidth());
    }
    contagem_->Cls();
    P().Inicializar(*contagem_);
    return false;
  }
  return true;
}

void Comprovante::pImprimeItens() {
  linha_ = 0;
  Passo("Primeiro item", [&] { rsItens->MoveFirst(); });
  while (!rsItens->Eof()) {
    pImprimeItem();
    Passo("Próximo item", [&] { rsItens->MoveNext(); });
  }
  P().SetCurrentY(P().CurrentY() + 45);
}

void Comprovante::pImprimeItem() {
  output::ClassPrinter& p = P();
  const CamposItem& c = *campos_;
  const int32_t u = iColuna;
  const int d = D();
  const bool impostos = ComColunasImposto();
  const float F = static_cast<float>(FonteLinhas());

  // 1. Grouping heading, once per change of group.
  Passo("Agrupamento", [&] {
    std::string g = vb::UCase(vb::Trim(Texto(c.AGRUPAMENTOPRO.Value())));
    if (bTemAgrupamento && !g.empty() && g != ultimoGrupo_) {
      p.Imprimir("", true);
      std::string titulo = g;
      pImprimeCentralizado(titulo, true, 0, 0);
      ultimoGrupo_ = g;
    }
  });

  // 2. Row value after every discount, and the row's total discount.
  Passo("Valor do item", [&] {
    ap_ = vb::CDbl(c.VALOR.Value());
    desconto_ = vb::CDbl(c.DESCONTO.Value());
  });
  Passo("Desconto do cliente", [&] {
    const vb::Variant dc = c.DESCCLIENTE.Value();
    const double percentual = dc.IsNull() ? 0 : vb::CDbl(dc);
    if (percentual > 0) {
      const double valor = vb::Round(ap_ * percentual / 100, 2);
      desconto_ += valor;
      ap_ -= valor;
    }
  });
  Passo("Retenção", [&] {
    const double rateio = vb::CDbl(c.RATEIO_RETENCAO.Value());
    if (rateio > 0 && !bFlag_) {
      ap_ -= rateio;
      desconto_ += rateio;
    }
  });

  // 3. IPI. A later copy prints the same rows from the same data, so it takes
  // the taxes the first copy computed instead of running the lookups again.
  const bool repetida = iVia > 1 && linha_ < impostosDaVia1_.size();
  Passo("IPI", [&] {
    ipi_ = repetida ? impostosDaVia1_[linha_].ipi : impostos ? fValorIPI(*rsItens, ap_, bTemST) : 0;
    totalIPI_ += ipi_;
  });

  // 4. Quantity.
  Passo("Quantidade", [&] {
    const double q = vb::CDbl(c.QUANTIDADE.Value());
    const std::string texto = vb::Format(q, q != vb::Int(q) ? "##0.000" : "######0");
    p.SetCurrentX(45);
    p.Imprimir(fAjustaTexto(texto, static_cast<float>(u)), false);
  });
  iPosX = u + 45;

  // 5. Code.
  Passo("Código", [&] {
    const std::string codigo = vb::Trim(Texto(c.CODPRO.Value()));
    p.SetCurrentX(static_cast<float>(iPosX));
    p.Imprimir(fAjustaTexto(codigo, static_cast<float>(3 * u)), false);
  });
  iPosX += 3 * u + 45;

  // 6. Unit.
  Passo("Unidade", [&] {
    p.SetCurrentX(static_cast<float>(iPosX));
    p.Imprimir(vb::Left(Texto(c.UNIDADE.Value()), 4), false);
  });

  // 7. Description: smaller sizes when it does not fit, lowered so that it
  // stays centred on the row.
  x0_ = static_cast<float>(iPosX + u);
  Passo("Descrição", [&] {
    const std::string descricao = Texto(c.DESCRICAO.Value());
    p.SetCurrentX(static_cast<float>(iPosX + u));
    const float yLinha = p.CurrentY();
    int32_t h = vb::CLng(p.TextHeight(descricao));
    const float w = static_cast<float>((4.5 + d) * u);
    if (p.TextWidth(descricao) > w) {
      for (float tamanho : {8.0f, 6.0f}) {
        p.SetFontSize(tamanho);
        const float novaAltura = p.TextHeight(descricao);
        p.SetCurrentY(p.CurrentY() + (h - novaAltura) / 2);
        h = vb::CLng(novaAltura);
        if (p.TextWidth(descricao) <= w) break;
      }
    }
    x0_ = p.CurrentX();
    iPosX += 45 + (4 + d) * u;
    p.Imprimir(fAjustaTexto(descricao, w), false);
    p.SetFontSize(F);
    p.SetCurrentY(yLinha);
  });

  // 8. Second line: timber pieces, colour / size / serial number.
  Passo("Segunda linha", [&] {
    const std::string cor = vb::Trim(Texto(c.COR.Value()));
    const std::string serie = Texto(c.NUMERO_SERIE.Value());
    const std::string serieAparada = vb::Trim(serie);
    if (cor.empty() && serieAparada.empty()) return;
    p.Imprimir("", true);
    if (vb::Left(serieAparada, 1) == "E" && vb::UCase(Texto(c.UNIDADE.Value())) == "M3") {
      const PecasMadeira pecas = fPecasMadeira(serieAparada, vb::CDbl(c.QUANTIDADE.Value()));
      p.SetCurrentX(45);
      p.Imprimir(pecas.valido ? "( " + vb::Format(pecas.pecas, "#,###,##0") + " )" : std::string("erro"), false);
    }
    p.SetCurrentX(x0_);
    std::string s;
    if (!cor.empty()) s = Texto(c.NOME.Value()) + " / " + Texto(c.TAMANHO.Value());
    if (!serieAparada.empty()) s += (vb::Trim(s).empty() ? "" : " / ") + serie;
    p.Imprimir(fAjustaTexto(s, static_cast<float>((4 + d) * u)), false);
  });

  // 9. ICMS-ST.
  Passo("ICMS-ST", [&] {
    st_ = repetida ? impostosDaVia1_[linha_].st : fValorICMSST(*rsItens, ap_, desconto_);
    totalST_ += st_;
  });
  if (iVia == 1) impostosDaVia1_.push_back({ipi_, st_});
  ++linha_;

  // 10. Net unit price.
  Passo("Valor unitário", [&] {
    const std::string texto =
        fAjustaTexto(vb::Format(fDividir(ap_, vb::CDbl(c.QUANTIDADE.Value())), "#,###,##0.00"),
                     static_cast<float>(2 * u));
    p.SetCurrentX(static_cast<float>(iPosX + 2.2 * u - p.TextWidth(texto)));
    p.Imprimir(texto, false);
  });
  iPosX += 2 * u + 45;

  // 11. Row value.
  Passo("Valor total", [&] {
    textoT_ = vb::Format(fArredondaValor(ap_), "Standard");
    p.SetCurrentX(static_cast<float>(iPosX + 2 * u - p.TextWidth(textoT_)));
  });
  iPosX += 2 * u + 45;

  // 12. Tax columns: the row value moves left when the row carries a tax.
  textoV_ = textoT_;
  if (impostos) {
    double imposto = 0;
    Passo("Imposto do item", [&] { imposto = ipi_ + st_.ToDouble(); });
    if (imposto > 0) {
      Passo("Valor líquido", [&] { p.Imprimir(textoT_, false); });
      Passo("Valor do imposto", [&] {
        const std::string texto = vb::Format(imposto, "Standard");
        p.SetCurrentX(static_cast<float>(iPosX + 2 * u - p.TextWidth(texto)));
        p.Imprimir(texto, false);
      });
      iPosX += 2 * u + 45;
      Passo("Valor com imposto", [&] { textoV_ = vb::Format(ap_ + imposto, "Standard"); });
      iPosX += 2 * u + 45;
    } else {
      iPosX += 2 * (2 * u + 45);
    }
  }

  // 13. Total, and the salesperson's letter.
  Passo("Total do item", [&] {
    p.SetCurrentX(static_cast<float>(iPosX - p.TextWidth(textoV_) - 45));
    if (DoisOuMaisVendedores()) {
      p.Imprimir(textoV_, false);
      p.SetCurrentX(static_cast<float>(iPosX + 270));
      const vb::Variant f = c.FUNCIONARIO.Value();
      p.Imprimir(fVendedor(0, f.IsNull() ? 0 : vb::CLng(f)), true);
    } else {
      p.Imprimir(textoV_, true);
    }
  });

  // 14. Location under the row.
  if (support::PerfilEmpresa.NumeroSerie == kSerieLocalizacao) {
    Passo("Localização", [&] {
      const std::string local = Texto(c.LOCALIZACAO.Value());
      if (!local.empty()) {
        p.SetCurrentX(static_cast<float>(6 * u));
        p.Imprimir(local, true);
      }
    });
  }

  // 15. Page overflow: the row that crosses the limit is printed, the header
  // and headings follow on the next page (the customer block does not).
  if (!segundaPassagemImagem_ && p.CurrentY() + 180 > p.ScaleHeight()) {
    if (Func_Get_Paginas()) {
      Passo("Nova página", [&] { p.NewPage(); });
      ++vPagina_;
      Passo("Cabeçalho", [&] { pCabecalho(vPagina_); });
      Passo("Títulos dos produtos", [&] { pCabecalhoProdutos(); });
    }
  }
}

}  // namespace receipt
