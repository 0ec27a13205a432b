// ClassDllPDF: set-up and tear-down, the command channel, pictures and the
// registry. See class_dll_pdf.h.
#include "output/class_dll_pdf.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "data/camada_base_dados.h"
#include "data/senhas.h"
#include "platform/host/trelmax.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/estado.h"
#include "support/segredos.h"
#include "support/sistema.h"
#include "vb/error.h"
#include "vb/numeric.h"
#include "vb/regional.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace output {

namespace conversao_pdf {

void AcrescentarSingle(std::string& comando, float valor) {
  const std::size_t inicio = comando.size();
  comando += vb::SingleToText(valor);
  // The component always reads drawing numbers with a point, whatever the
  // regional settings say.
  const char decimal = vb::Regional().decimal;
  if (decimal != '.') {
    for (std::size_t i = inicio; i < comando.size(); ++i)
      if (comando[i] == decimal) comando[i] = '.';
  }
}

bool AcrescentarTwipsInteiros(std::string& comando, float twips, char decimal) {
  // A whole number of twips is a whole number of twentieths of a point: at
  // most two decimals. Below 200,000 twips (10,000 points) that decimal has at
  // most six significant digits and the single nearest to it prints as exactly
  // it, so it is written straight from the integer, with no float formatting.
  if (!(std::fabs(twips) < 200000.0f) || twips != std::trunc(twips)) return false;
  long k = static_cast<long>(twips);
  if (k < 0) {
    comando += '-';
    k = -k;
  }
  vb::AppendInt(comando, k / 20);
  const long centesimos = (k % 20) * 5;
  if (centesimos != 0) {
    comando += decimal;
    comando += static_cast<char>('0' + centesimos / 10);
    if (centesimos % 10 != 0) comando += static_cast<char>('0' + centesimos % 10);
  }
  return true;
}

void AcrescentarNumeroDesenho(std::string& comando, float twips) {
  if (AcrescentarTwipsInteiros(comando, twips, '.')) return;
  AcrescentarSingle(comando, static_cast<float>(static_cast<double>(twips) * kPontosPorTwip));
}

float TamanhoImagem(float twips) {
  const float passo1 = static_cast<float>(static_cast<double>(twips) * kImagem1);
  return static_cast<float>(static_cast<double>(passo1) * kImagem2);
}

}  // namespace conversao_pdf

namespace {

using conversao_pdf::AcrescentarNumeroDesenho;

// A reply in points back to twips: the reply is a single-precision number.
float EmTwips(const vb::Variant& resposta, double fator) {
  return static_cast<float>(static_cast<double>(vb::CSng(resposta)) / fator);
}

// Seconds since midnight x 100, as the name of a new host control starts. Two
// proxies made within the same hundredth of a second (KillDoc makes the new one
// while the old one still lives) would ask for the same name: the next free
// number is taken then.
std::string NomeNovoContainer(host::Trelmax& form) {
  const double serial = sys::Now().serial;
  const double segundos = (serial - std::floor(serial)) * 86400.0;
  float numero = static_cast<float>(segundos * 100.0);
  for (int i = 0; i < 1000; ++i) {
    std::string nome = vb::SingleToText(numero) + "exContainer";
    if (form.Control(nome) == nullptr) return nome;
    numero += 1.0f;
  }
  return vb::SingleToText(numero) + "exContainer";
}

}  // namespace

const std::string& PastaTemporariaSistema() {
  static const std::string pasta = [] {
    std::error_code ec;
    std::string p = std::filesystem::temp_directory_path(ec).string();
    if (ec || p.empty()) p = "/tmp";
    if (p.back() != '/') p += '/';
    return p;
  }();
  return pasta;
}

// ---------------------------------------------------------------------------
// Set-up and tear-down.

ClassDllPDF::ClassDllPDF() { Configurar(); }

void ClassDllPDF::Configurar() {
  bSuportaRegistro = true;
  host::Trelmax& form = host::Trelmax::Form();
  if (!form.Inicializado()) form.Inicializar(false);
  if (!form.Inicializado() || !form.Instalado()) return;

  {
    const std::string especificacao = kComponentePDF;
    const std::size_t virgula = especificacao.find(',');
    nomeDll_ = vb::Trim(especificacao.substr(0, virgula));
    nomeClasse_ = virgula == std::string::npos ? std::string() : vb::Trim(especificacao.substr(virgula + 1));
  }

  try {
    // The component is loaded from a private copy under the user's profile, so
    // that the suite's shared folder can be updated while documents are open;
    // the copy is refreshed only by a newer version.
    const std::string origem = host::ResolverNomeArquivo(form.PastaDllsSistema() + nomeDll_);
    const std::string copia = form.CaminhoProfileTempDLLsDotNet() + nomeDll_;
    form.AtualizarCopiaPrivada(origem, copia);

    nomeContainer_ = NomeNovoContainer(form);
    try {
      ctlContainer = &form.AddControl(host::kClasseHostContainer, nomeContainer_);
    } catch (const vb::Error&) {
      ctlContainer = nullptr;
      ui::MsgBox("O Componente Trelmax, necessário a operação não foi encontrado na pasta DLLs.", ui::vbOKOnly);
    }

    if (ctlContainer != nullptr) {
      if (form.ExisteArquivo(origem)) {
        versaoComponente_ = form.GetFileVersion(copia);
        host::ComponentObject& obj = ctlContainer->object();
        obj.Let("Dlls", copia);
        if (vb::CBool(obj.Call("LoadControl", {nomeClasse_, copia}))) {
          bCarregando = true;
          PassarParametros();
          obj.Call("Inicializar");
          ctlContainer->Visible = true;
        } else {
          ctlContainer = nullptr;
        }
      } else {
        ctlContainer = nullptr;
      }
    }

    if (ctlContainer != nullptr) SetDrawWidth(1);
    bCarregando = false;
  } catch (const std::exception& ex) {
    bFalhaInicializacao = true;
    bCarregando = false;
    const auto* e = dynamic_cast<const vb::Error*>(&ex);
    const std::string descricao = support::RemoverSegredos(e ? e->Description() : std::string(ex.what()));
    // Asked again without redo, the host answers true when it had been
    // initialised: it is there but does not serve this component.
    if (form.Inicializar(false)) {
      ui::MsgBox("É necessário atualizar o componente Trelmax.", ui::vbInformation);
    } else {
      ui::MsgBox("Erro: " + descricao, ui::vbOKOnly);
    }
  }
}

void ClassDllPDF::PassarParametros() {
  if (!Inicializado()) return;
  host::ComponentObject& o = ctlContainer->object();
  const support::TPerfilEmpresa& p = support::PerfilEmpresa;
  o.Let("LicNome", p.Nome);
  o.Let("LicFilial", vb::Variant(p.Filial));
  o.Let("LicMaquina", p.Maquina);
  o.Let("LicEndereco", p.Endereco);
  o.Let("LicBairro", p.Bairro);
  o.Let("LicCidade", p.Cidade);
  o.Let("LicCEP", p.CEP);
  o.Let("LicUF", p.UF);
  o.Let("LicTelefone", p.Telefone);
  o.Let("LicCNPJ", p.CNPJ);
  o.Let("LicIE", p.IE);
  o.Let("LicVersao", p.Versao);

  // Without an open database layer (nothing opened yet) the values are those
  // of a fresh one: an Access database and no server.
  int32_t tipo = 0;
  std::string servidor, usuario, base, senhaServidor;
  if (data::ExisteCamada()) {
    data::Camada_BaseDados& b = data::Banco();
    tipo = b.TipoBancoDados;
    servidor = b.SQL_Servidor;
    usuario = b.SQL_User;
    base = b.SQL_Base;
    senhaServidor = b.SQL_Password;
  }
  o.Let("DbTipo", vb::Variant(tipo));
  o.Let("DbArquivo", support::gCaminhoSistema + "Quelt.mdb");
  o.Let("DbServidor", servidor);
  o.Let("DbUsuario", usuario);
  o.Let("DbDatabase", base);
  // The password is a setting (never written in the program) and goes only to
  // the component.
  o.Let("DbSenha", tipo == 0 ? vb::Replace(data::SenhaBancoSuite(), ";pwd=", "") : senhaServidor);
}

ClassDllPDF::~ClassDllPDF() {
  try {
    host::Trelmax& form = host::Trelmax::Form();
    // The form may have been unloaded (and its controls with it) since.
    host::HostContainer* ctl = nomeContainer_.empty() ? nullptr : form.Control(nomeContainer_);
    if (ctlContainer != nullptr && ctl == ctlContainer) {
      try {
        ctlContainer->object().Call("UnloadControl");
      } catch (...) {
      }
    }
    if (ctl != nullptr) {
      try {
        form.RemoveControl(nomeContainer_);
      } catch (...) {
      }
    }
  } catch (...) {
  }
  ctlContainer = nullptr;
  RemoverTemporarios();
}

// ---------------------------------------------------------------------------
// The channel.

host::ComponentObject& ClassDllPDF::Componente(const char* membro) {
  if (ctlContainer == nullptr)
    throw vb::Error(vb::kObjectNotSet, {}, std::string("ClassDllPDF.") + membro);
  return ctlContainer->object();
}

vb::Variant ClassDllPDF::Enviar() { return Componente("Executar").Executar(comando_); }

vb::Variant ClassDllPDF::Ler(const char* propriedade) {
  comando_.assign(propriedade);
  comando_ += ".Get";
  return Enviar();
}

void ClassDllPDF::EscreverNumero(const char* propriedade, double valor) {
  comando_.assign(propriedade);
  comando_ += ":=";
  comando_ += vb::NumberToText(valor);
  Enviar();
}

void ClassDllPDF::EscreverTexto(const char* propriedade, std::string_view valor) {
  comando_.assign(propriedade);
  comando_ += ":=";
  comando_ += valor;
  Enviar();
}

void ClassDllPDF::EscreverFlag(const char* propriedade, bool valor) {
  const vb::RegionalSettings& r = vb::Regional();
  EscreverTexto(propriedade, valor ? r.trueWord : r.falseWord);
}

// ---------------------------------------------------------------------------
// Drawing.

void ClassDllPDF::NewPage() {
  comando_.assign("NewPage:");
  Enviar();
}

void ClassDllPDF::Clear() {
  comando_.assign("Clear");
  Enviar();
  RemoverTemporarios();
}

void ClassDllPDF::Salvar(const std::string& arquivo) {
  comando_.assign("Salvar:");
  comando_ += arquivo;
  Enviar();
  RemoverTemporarios();
}

void ClassDllPDF::KillDoc() { RemoverTemporarios(); }

void ClassDllPDF::ComandoQuatroNumeros(const char* verbo, float a, float b, float c, float d) {
  comando_.assign(verbo);
  AcrescentarNumeroDesenho(comando_, a);
  comando_ += ',';
  AcrescentarNumeroDesenho(comando_, b);
  comando_ += ',';
  AcrescentarNumeroDesenho(comando_, c);
  comando_ += ',';
  AcrescentarNumeroDesenho(comando_, d);
}

void ClassDllPDF::DrawLine(float x1, float y1, float x2, float y2) {
  ComandoQuatroNumeros("DrawLine:", x1, y1, x2, y2);
  Enviar();
}

void ClassDllPDF::Retangulo(const char* verbo, float x, float y, float largura, float altura,
                            print::Color& cor) {
  if (cor == -1) cor = FillColor();
  ComandoQuatroNumeros(verbo, x, y, largura, altura);
  comando_ += ',';
  vb::AppendInt(comando_, cor);
  Enviar();
}

void ClassDllPDF::DrawRectangle(float x, float y, float largura, float altura, print::Color& cor) {
  Retangulo("DrawRectangle:", x, y, largura, altura, cor);
}

void ClassDllPDF::FillRectangle(float x, float y, float largura, float altura, print::Color cor) {
  Retangulo("FillRectangle:", x, y, largura, altura, cor);
}

void ClassDllPDF::DrawRoundedRectangle(float x, float y, float largura, float altura) {
  ComandoQuatroNumeros("DrawRoundedRectangle:", x, y, largura, altura);
  Enviar();
}

void ClassDllPDF::DrawText(std::string_view texto, bool novaLinha) {
  const vb::RegionalSettings& r = vb::Regional();
  comando_.assign("DrawText:");
  comando_ += novaLinha ? r.trueWord : r.falseWord;
  comando_ += ',';
  // The text comes last, so its own commas need no escaping.
  comando_ += texto;
  Enviar();
}

float ClassDllPDF::Medir(const char* verbo, std::string_view texto) {
  comando_.assign(verbo);
  const std::size_t inicio = comando_.size();
  comando_ += texto;
  // The component's measuring stops at "=" (it reads the rest as a value), so
  // the text is measured with "-" in its place: the same width in our fonts.
  for (std::size_t i = inicio; i < comando_.size(); ++i)
    if (comando_[i] == '=') comando_[i] = '-';
  return EmTwips(Enviar(), conversao_pdf::kPontosPorTwip);
}

float ClassDllPDF::TextWidth(std::string_view texto) { return Medir("TextWidth:", texto); }
float ClassDllPDF::TextHeight(std::string_view texto) { return Medir("TextHeight:", texto); }

float ClassDllPDF::ScaleWidth() { return EmTwips(Ler("ScaleWidth"), conversao_pdf::kPontosPorTwip); }
float ClassDllPDF::ScaleHeight() { return EmTwips(Ler("ScaleHeight"), conversao_pdf::kPontosPorTwip); }

// ---------------------------------------------------------------------------
// Pictures.

std::string ClassDllPDF::NovoArquivoImagem() {
  std::string nome = PastaTemporariaSistema() + "ImagemXXXXXX.bmp";
  const int fd = ::mkstemps(nome.data(), 4);
  if (fd < 0) throw vb::Error(vb::kPathFileAccessError, {}, "ClassDllPDF.DrawImage");
  ::close(fd);
  temporarios_.push_back(nome);
  return nome;
}

void ClassDllPDF::DrawImage(const print::Picture& imagem, float x, float y, std::optional<float> largura,
                            std::optional<float> altura) {
  // Once the component has shown it is of the kind without the registry, it
  // takes no pictures either: nothing is made or sent.
  if (!bSuportaRegistro) return;
  const std::string arquivo = NovoArquivoImagem();
  imagem.SaveBmp(arquivo);
  const float w = conversao_pdf::TamanhoImagem(largura.value_or(0.0f));
  const float h = conversao_pdf::TamanhoImagem(altura.value_or(0.0f));
  comando_.assign("DrawImage:");
  comando_ += arquivo;
  comando_ += ',';
  AcrescentarNumeroDesenho(comando_, x);
  comando_ += ',';
  AcrescentarNumeroDesenho(comando_, y);
  comando_ += ',';
  conversao_pdf::AcrescentarSingle(comando_, w);
  comando_ += ',';
  conversao_pdf::AcrescentarSingle(comando_, h);
  Enviar();
}

void ClassDllPDF::RemoverTemporarios() {
  for (const std::string& arquivo : temporarios_) ::unlink(arquivo.c_str());
  temporarios_.clear();
}

// ---------------------------------------------------------------------------
// Properties.

float ClassDllPDF::CurrentX() { return EmTwips(Ler("CurrentX"), conversao_pdf::kPontosPorTwip); }
void ClassDllPDF::EscreverPosicao(const char* propriedade, float twips) {
  comando_.assign(propriedade);
  comando_ += ":=";
  if (!conversao_pdf::AcrescentarTwipsInteiros(comando_, twips, vb::Regional().decimal))
    comando_ += vb::NumberToText(twips * conversao_pdf::kPontosPorTwip);
  Enviar();
}

void ClassDllPDF::SetCurrentX(float x) { EscreverPosicao("CurrentX", x); }
float ClassDllPDF::CurrentY() { return EmTwips(Ler("CurrentY"), conversao_pdf::kPontosPorTwip); }
void ClassDllPDF::SetCurrentY(float y) { EscreverPosicao("CurrentY", y); }

int16_t ClassDllPDF::DrawWidth() {
  // The width is a single in pixels: 0.24 points read back as 2.
  const float v = EmTwips(Ler("DrawWidth"), conversao_pdf::kLarguraLinha);
  return vb::CInt(vb::Variant(v));
}
void ClassDllPDF::SetDrawWidth(int16_t largura) {
  EscreverNumero("DrawWidth", largura * conversao_pdf::kLarguraLinha);
}

int16_t ClassDllPDF::DrawStyle() { return vb::CInt(Ler("DrawStyle")); }
void ClassDllPDF::SetDrawStyle(int16_t estilo) {
  comando_.assign("DrawStyle:=");
  vb::AppendInt(comando_, estilo);
  Enviar();
}

int16_t ClassDllPDF::Orientation() { return vb::CInt(Ler("Orientation")); }
void ClassDllPDF::SetOrientation(int16_t orientacao) {
  comando_.assign("Orientation:=");
  vb::AppendInt(comando_, orientacao);
  Enviar();
}

print::Color ClassDllPDF::FillColor() { return vb::CLng(Ler("FillColor")); }
void ClassDllPDF::SetFillColor(print::Color cor) {
  comando_.assign("FillColor:=");
  vb::AppendInt(comando_, cor);
  Enviar();
}
print::Color ClassDllPDF::ForeColor() { return vb::CLng(Ler("ForeColor")); }

std::string ClassDllPDF::FontName() { return vb::CStr(Ler("FontName")); }
void ClassDllPDF::SetFontName(const std::string& nome) { EscreverTexto("FontName", nome); }

float ClassDllPDF::FontSize() { return vb::CSng(Ler("FontSize")); }
void ClassDllPDF::SetFontSize(float pontos) {
  comando_.assign("FontSize:=");
  comando_ += vb::SingleToText(pontos);
  Enviar();
}

bool ClassDllPDF::FontBold() { return vb::CBool(Ler("FontBold")); }
void ClassDllPDF::SetFontBold(bool v) { EscreverFlag("FontBold", v); }
bool ClassDllPDF::FontItalic() { return vb::CBool(Ler("FontItalic")); }
void ClassDllPDF::SetFontItalic(bool v) { EscreverFlag("FontItalic", v); }
bool ClassDllPDF::FontUnderline() { return vb::CBool(Ler("FontUnderline")); }
void ClassDllPDF::SetFontUnderline(bool v) { EscreverFlag("FontUnderline", v); }
bool ClassDllPDF::FontStrikethru() { return vb::CBool(Ler("FontStrikethru")); }
void ClassDllPDF::SetFontStrikethru(bool v) { EscreverFlag("FontStrikethru", v); }

// ---------------------------------------------------------------------------
// Registry.

void ClassDllPDF::Registrar(const std::string& vID, const vb::Variant& vValue) {
  if (!bSuportaRegistro) return;
  try {
    Componente("Registrar").Call("Registrar", {vb::Variant(vID), vValue});
  } catch (const vb::Error& e) {
    if (e.Number() == vb::kMethodNotSupported) bSuportaRegistro = false;
  } catch (...) {
  }
}

void ClassDllPDF::Deletar(const std::string& vID) {
  if (!bSuportaRegistro) return;
  try {
    Componente("Deletar").Call("Deletar", {vb::Variant(vID)});
  } catch (const vb::Error& e) {
    if (e.Number() == vb::kMethodNotSupported) bSuportaRegistro = false;
  } catch (...) {
  }
}

}  // namespace output
