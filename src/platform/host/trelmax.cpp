/*
 * Implements the host form, which is a single Trelmax created on first use. It holds named
 * HostContainer controls, and each of them loads the host library file, so adding a test control
 * and removing it again shows whether the host is installed. Version checks read each file's
 * stamp, pad it to a fixed-width text form and compare those strings as plain text. A path that
 * does not exist as written is matched against its folder without regard to case. Downloads join
 * the server base, kCaminhoDownload and the percent-encoded name into a URL and hand it to
 * BaixarArquivoVerificado.
 */
#include "platform/host/trelmax.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/host/download.h"
#include "platform/host/versao_arquivo.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/sistema.h"
#include "support/tratamento_erro.h"
#include "vb/error.h"

namespace host {
namespace {

// Goes through unsigned char so that UTF-8 bytes above 0x7F are valid input to toupper. Control
// names are keyed by this form, so "4500exContainer" and "4500EXCONTAINER" find the same control.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  // Strips only spaces and tabs, so "trelmax.dll " becomes "trelmax.dll". A string of blanks alone
  // gives "".
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Never destroyed at exit: a program-wide proxy that ends during the exit
// still finds the form to remove its control from.
std::unique_ptr<Trelmax>& FormSlot() {
  static auto* form = new std::unique_ptr<Trelmax>();
  return *form;
}

// The file-name part of a path written the Windows way or ours.
std::string NomeDoArquivo(const std::string& caminho) {
  // Splits at either separator, so "C:\\Outra\\Pasta\\trelmax.dll" gives "trelmax.dll" even on
  // this platform.
  size_t p = caminho.find_last_of("/\\");
  return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

// Whether a name for the download is a plain file name (no folder parts).
bool NomeSimples(const std::string& nome) {
  // The name is appended to the Dlls folder and to the URL, so any separator, "." or ".." is
  // refused. Download turns a refusal into error 52.
  if (nome.empty() || nome == "." || nome == "..") return false;
  for (unsigned char c : nome)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// Percent-encodes what is not safe in a URL path segment.
std::string CodificarUrl(const std::string& s) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // Keeps the unreserved URL characters and encodes every other byte on its own, so a space
    // becomes %20 and the two UTF-8 bytes of "ç" become %C3%A7.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string ResolverNomeArquivo(const std::string& caminho) {
  struct stat st {};
  // An existing path and an empty one are returned as given, so a case-insensitive folder scan
  // happens only after an exact lookup has failed.
  if (caminho.empty() || ::stat(caminho.c_str(), &st) == 0) return caminho;
  size_t p = caminho.find_last_of('/');
  // With no slash the current folder is searched. With a leading slash only, as in "/x", the root
  // is searched. Only the last component is matched without regard to case.
  std::string pasta = p == std::string::npos ? "." : (p == 0 ? "/" : caminho.substr(0, p));
  std::string nome = p == std::string::npos ? caminho : caminho.substr(p + 1);
  DIR* d = ::opendir(pasta.c_str());
  if (!d) return caminho;
  std::string achado;
  while (dirent* e = ::readdir(d)) {
    // The first entry in readdir order wins when several names differ only in case.
    if (strcasecmp(e->d_name, nome.c_str()) == 0) {
      achado = e->d_name;
      break;
    }
  }
  ::closedir(d);
  if (achado.empty()) return caminho;
  // Keeps the caller's folder part and its slash, and swaps in the spelling found on disk.
  return p == std::string::npos ? achado : caminho.substr(0, p + 1) + achado;
}

// ---------------------------------------------------------------------------
// Controls

HostContainer::HostContainer(std::string name, std::shared_ptr<ComponentLibrary> library)
    : name_(std::move(name)), object_(std::move(library), "HostContainer") {}

void CommonDialog::ShowSave() {
  ui::SaveDialogRequest r;
  r.title = DialogTitle;
  r.initialDir = InitDir;
  r.fileName = FileName;
  r.filter = Filter;
  r.defaultExt = DefaultExt;
  // A nullopt answer means the user cancelled. With CancelError set this raises kCancelSelected
  // (32755 in the tests); otherwise FileName is cleared.
  std::optional<std::string> chosen = ui::Current().ShowSave(r);
  if (!chosen) {
    if (CancelError) vb::Raise(vb::kCancelSelected, {}, "CommonDialog");
    FileName.clear();
    return;
  }
  FileName = *chosen;
}

Trelmax& Trelmax::Form() {
  auto& slot = FormSlot();
  // Created again after Unload, so a new run starts with Inicializado false and with empty folder
  // caches.
  if (!slot) slot.reset(new Trelmax());
  return *slot;
}

void Trelmax::Unload() { FormSlot().reset(); }

Trelmax::~Trelmax() {
  // A control goes before the form: its object unloads the class it carries.
  controls_.clear();
}

HostContainer& Trelmax::AddControl(const std::string& progId, const std::string& name) {
  std::string key = Upper(name);
  // The duplicate check comes before the class check, so a repeated name raises 727 even for a bad
  // progId.
  if (controls_.count(key))
    vb::Raise(727, "Já existe um controle com o nome '" + name + "'", "Trelmax.Controls.Add");
  if (strcasecmp(progId.c_str(), kClasseHostContainer) != 0)
    vb::Raise(429, "O componente ActiveX não pode criar o objeto: " + progId, "Trelmax.Controls.Add");
  std::unique_ptr<HostContainer> control;
  try {
    control = std::make_unique<HostContainer>(name, ComponentLibrary::Load(ArquivoHost()));
  } catch (const vb::Error& e) {
    // A failure to load the library is reported as 429, and the loader's own description is
    // appended in parentheses.
    vb::Raise(429, "O componente ActiveX não pode criar o objeto: " + progId + " (" + e.Description() + ")",
              "Trelmax.Controls.Add");
  }
  // The map slot is made only after the load succeeded, so a failed add leaves no null entry under
  // that name.
  auto& slot = controls_[key];
  slot = std::move(control);
  return *slot;
}

void Trelmax::RemoveControl(const std::string& name) {
  auto it = controls_.find(Upper(name));
  if (it == controls_.end())
    vb::Raise(730, "Controle '" + name + "' não encontrado", "Trelmax.Controls.Remove");
  controls_.erase(it);
}

HostContainer* Trelmax::Control(const std::string& name) {
  auto it = controls_.find(Upper(name));
  // Returns null for an unknown name instead of raising, unlike RemoveControl.
  return it == controls_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// Installation test

bool Trelmax::Inicializar(bool Refazer) {
  if (Refazer) inicializado_ = false;
  // Returns true only when the test already ran in this form. A run that happens now returns false
  // whatever it found, and Instalado holds the result.
  if (inicializado_) return true;
  // Set before the probe, so a failed probe still counts as done until Refazer is passed.
  inicializado_ = true;
  // Each failing step leaves Instalado false and the next step runs.
  HostContainer* teste = nullptr;
  try {
    teste = &AddControl(kClasseHostContainer, "Control_Teste_Ex");
  } catch (...) {
    instalado_ = false;
  }
  if (!teste) {
    instalado_ = false;
    return false;
  }
  try {
    // Removing the test control brings ControlCount back to what it was before.
    RemoveControl("Control_Teste_Ex");
  } catch (...) {
    instalado_ = false;
  }
  instalado_ = true;
  return false;
}

void Trelmax::InicializarComponentes(bool Refazer) {
  try {
    // Only vb::Error is caught and sent to the reporter. Any other exception goes on to the
    // caller.
    Inicializar(Refazer);
  } catch (const vb::Error& e) {
    Sub_MsgErr_GravaLog("Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description() +
                            "\r\nLinha: 1",
                        "Principal.TrelmaxInicializar");
  }
}

// ---------------------------------------------------------------------------
// Files and folders: the shared utilities, so the rules live in one place.

bool Trelmax::ExisteArquivo(const std::string& vPath) { return support::fExisteArquivo(vPath); }
bool Trelmax::ExisteDiretorio(const std::string& vDiretorio) { return support::fExistePasta(vDiretorio); }
// pCriarPasta makes a single level (the tests expect error 76 when the parent is missing), so the
// folder builders below create each level in turn.
void Trelmax::CriarDiretorio(const std::string& vDiretorio) { support::pCriarPasta(vDiretorio); }
void Trelmax::ExcluirArquivo(const std::string& vArquivo, bool vEsperarTerceiro) {
  support::pExcluirArquivo(vArquivo, vEsperarTerceiro);
}
void Trelmax::CopiarArquivo(const std::string& vArquivoOrigem, const std::string& vArquivoDestino,
                            bool vApagarAposCopiar) {
  support::pCopiarArquivo(vArquivoOrigem, vArquivoDestino, vApagarAposCopiar);
}

// ---------------------------------------------------------------------------
// Versions

std::string Trelmax::GetFileVersion(const std::string& vArquivo) {
  return FormatarVersaoProduto(VersaoArquivoBruta(ResolverNomeArquivo(vArquivo)));
}

std::string Trelmax::VersionFormated(const std::string& vVersion) { return host::VersionFormated(vVersion); }

std::string Trelmax::FileVersionFormated(const std::string& vArquivo) {
  return VersionFormated(GetFileVersion(vArquivo));
}

bool Trelmax::Desatualizado(const std::string& vArquivo, const std::string& vVersaoMinima) {
  std::string nome = Upper(Trim(NomeDoArquivo(vArquivo)));
  std::string arquivo = vArquivo;
  std::string minima = vVersaoMinima;
  // The host and PDF component names are sent to their fixed locations, whatever folder the caller
  // wrote, and get the components' minimum when none is given.
  if (nome == kArquivoHost) {
    arquivo = ArquivoHost();
    if (minima.empty()) minima = kVersaoMinimaComponentes;
  } else if (nome == kArquivoComponentePdf) {
    arquivo = ArquivoComponentePdf();
    if (minima.empty()) minima = kVersaoMinimaComponentes;
  }
  return FileVersionFormated(arquivo) < VersionFormated(minima);
}

bool Trelmax::AtualizarCopiaPrivada(const std::string& vArquivoOrigem,
                                    const std::string& vArquivoCopia) {
  std::string origem = ResolverNomeArquivo(vArquivoOrigem);
  // Only the source is resolved without regard to case. The copy path is used exactly as given.
  if (!ExisteArquivo(origem)) return false;
  // Copies only when the source version is strictly newer. Equal versions keep the existing copy
  // even when its bytes differ.
  if (ExisteArquivo(vArquivoCopia) &&
      !(FileVersionFormated(origem) > FileVersionFormated(vArquivoCopia)))
    return false;
  CopiarArquivo(origem, vArquivoCopia, false);
  return true;
}

// ---------------------------------------------------------------------------
// Folders

std::string Trelmax::ArquivoHost() const {
  return ResolverNomeArquivo(support::fPastaWindows() + "Trelmax.dll");
}

std::string Trelmax::PastaDllsSistema() const { return support::gCaminhoSistema + "Dlls/"; }

std::string Trelmax::ArquivoComponentePdf() const {
  return ResolverNomeArquivo(PastaDllsSistema() + "QueltPdf.dll");
}

std::string Trelmax::GetCaminhoProfileTemp() {
  if (caminhoProfileTemp_.empty()) {
    std::string perfil = sys::UserProfile();
    // Cached on the first call. Later calls neither check nor recreate the folder until the form
    // is unloaded.
    CriarDiretorio(perfil + "/Temp");
    caminhoProfileTemp_ = perfil + "/Temp/";
  }
  return caminhoProfileTemp_;
}

std::string Trelmax::CaminhoProfileTempDLLsDotNet() {
  if (caminhoDllsPrivado_.empty()) {
    std::string perfil = sys::UserProfile();
    CriarDiretorio(perfil + "/Temp");
    CriarDiretorio(perfil + "/Temp/Quelt");
    CriarDiretorio(perfil + "/Temp/Quelt/Dlls");
    caminhoDllsPrivado_ = perfil + "/Temp/Quelt/Dlls/";
  }
  return caminhoDllsPrivado_;
}

// ---------------------------------------------------------------------------
// Downloads

bool Trelmax::Download(const std::string& vArquivo) {
  if (!NomeSimples(vArquivo))
    vb::Raise(52, "Nome de arquivo incorreto para download: " + vArquivo, "Trelmax.Download");
  std::string pasta = PastaDllsSistema();
  // Drops the trailing "/" before creating the folder. This is safe because the path always ends
  // in "Dlls/".
  CriarDiretorio(pasta.substr(0, pasta.size() - 1));
  return DownloadFile(ServidorDownload() + kCaminhoDownload + CodificarUrl(vArquivo), pasta + vArquivo);
}

bool Trelmax::DownloadDotNet(const std::string& vArquivo) {
  bool ok = Download(vArquivo);
  // The suite's file is copied only after a verified download, and this copy skips the version
  // check that AtualizarCopiaPrivada makes.
  if (ok) CopiarArquivo(PastaDllsSistema() + vArquivo, CaminhoProfileTempDLLsDotNet() + vArquivo, false);
  return ok;
}

bool Trelmax::DownloadFile(const std::string& sSourceUrl, const std::string& sLocalFile) {
  // There is no internet cache to clear here: every download asks the server.
  return BaixarArquivoVerificado(sSourceUrl, sLocalFile);
}

void Trelmax::Sub_MsgErr_GravaLog(const std::string& sMsgErrDescription,
                                  const std::string& sModuloRotina) {
  // The shared reporter shows the message with "!" and then the routine in parentheses, and also
  // appends it to Log_Err.txt.
  support::Host_Sub_MsgErr_GravaLog(sMsgErrDescription, sModuloRotina);
}

}  // namespace host
