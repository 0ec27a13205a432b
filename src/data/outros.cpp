// Helpers of the connection: link-text keys, file names, the local-copy
// folder, the machine number and the hand-over of an old database to the
// external converter.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "data/camada_base_dados.h"
#include "data/texto.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/sistema.h"

namespace data {

// Base path that Atualizar_6x7 falls back to when it is given a blank base.
std::string gCaminhoBancoLinhaComando;

namespace {

// A function-local static, so it is built on first use; it stays empty until DefinirFonteMaquina
// fills it, which is why callers test it before calling it.
std::function<std::string()>& FonteMaquina() {
  static std::function<std::string()> fonte;
  return fonte;
}

}  // namespace

void DefinirFonteMaquina(std::function<std::string()> fonte) { FonteMaquina() = std::move(fonte); }

// Returns the text after the first occurrence of vChave, up to the next ';' or the end. For
// example, key "Database=" in "Server=a;Database=x;" gives "x". The key must include its "=",
// since only its length is cut off. An empty or absent key gives an empty text.
std::string Camada_BaseDados::fBuscarValorConexao(const std::string& vConexao, const std::string& vChave) {
  if (vChave.empty()) return {};
  size_t inicio = vConexao.find(vChave);
  if (inicio == std::string::npos) return {};
  std::string resto = vConexao.substr(inicio);
  size_t fim = resto.find(';');
  if (fim != std::string::npos) resto.resize(fim);
  return resto.substr(std::min(vChave.size(), resto.size()));
}

// Text after the last '/', or the whole path when there is none: "/a/b.mdb" gives "b.mdb", and a
// trailing '/' gives an empty name.
std::string Camada_BaseDados::Outros_Arquivos_RetornaBanco(const std::string& vLocalBanco) {
  size_t barra = vLocalBanco.find_last_of('/');
  return barra == std::string::npos ? vLocalBanco : vLocalBanco.substr(barra + 1);
}

// Any exception from the support helper is reported as "not there" rather than passed on.
bool Camada_BaseDados::Outros_Arquivos_ExisteArquivo(const std::string& vPath) {
  try {
    return support::fExisteArquivo(vPath);
  } catch (const std::exception&) {
    return false;
  }
}

// Same rule as for files: an exception counts as a missing folder.
bool Camada_BaseDados::Outros_Arquivos_ExisteDiretorio(const std::string& vDiretorio) {
  try {
    return support::fExistePasta(vDiretorio);
  } catch (const std::exception&) {
    return false;
  }
}

// The error_code overload keeps a missing file or a failed removal from throwing; the outcome is
// not reported.
void Camada_BaseDados::pExcluirArquivoLocal(const std::string& vArquivo) {
  std::error_code ec;
  std::filesystem::remove(vArquivo, ec);
}

// Uses the trimmed text from the installed source. It falls back to "99" when no source is set,
// when the source gives only blanks, or when it throws.
std::string Camada_BaseDados::Outros_BuscarNumeroMaquinas() {
  try {
    if (FonteMaquina()) {
      std::string maquina = texto::Aparar(FonteMaquina()());
      if (!maquina.empty()) return maquina;
    }
  } catch (const std::exception&) {
  }
  return "99";
}

// The title test comes first, so it wins over any executable name. Executable "zel" gives perfil +
// "/Temp/ZEL/". Any other name keeps its own case, e.g. "abc" gives perfil + "/Temp/abc/".
std::string Camada_BaseDados::fPastaCopiaLocal() {
  const std::string perfil = sys::UserProfile();
  const std::string programa = texto::Maiusculas(sys::ExecutableBaseName());
  if (texto::Maiusculas(ui::AppTitle()).find("BUSCA PREÇO") != std::string::npos)
    return perfil + "/Temp/Gertec/";
  if (programa == "ZEL") return perfil + "/Temp/ZEL/";
  if (programa == "QUELT") return perfil + "/Temp/";
  return perfil + "/Temp/" + sys::ExecutableBaseName() + "/";
}

void Camada_BaseDados::Atualizar_6x7(std::string vBase) {
  try {
    // A blank argument means the path given on the command line.
    if (texto::EmBranco(vBase)) vBase = gCaminhoBancoLinhaComando;
    // A path without '/' is taken as relative to the system folder: "x.mdb" becomes
    // gCaminhoSistema + "x.mdb".
    if (vBase.find('/') == std::string::npos) vBase = support::gCaminhoSistema + vBase;

    // The converter needs the file closed. The object itself stays until the
    // program ends (it may be the caller of this very operation).
    const std::string conversor = support::gCaminhoSistema + "Dlls/" + "AtualizaDB6x7.DLL";
    FecharBanco();

    if (support::fExisteArquivo(conversor)) {
      // A negative spawn result is turned into error 53 naming the converter, and the handler
      // below shows it.
      if (sys::Spawn({conversor, vBase}, false) < 0)
        throw vb::Error(53, vb::Error::DefaultDescription(53), conversor);
    } else {
      ui::MsgBox("Não foi encontrada a DLL de conversão do banco de dados.", ui::vbCritical);
    }
  } catch (const std::exception& ex) {
    vb::Error e = ComoErroVB(ex);
    ui::MsgBox("Error n°:" + std::to_string(e.Number()) + " (" + e.Description() + ") em Camada_BaseDados.Atualizar_6x7",
               ui::vbCritical);
  }
  // Ends the program on every path: after a launch, after a missing converter, and after a shown
  // error.
  vb::End(vb::kExitStopped);
}

}  // namespace data
