// Trelmax: the program's hidden form around the component host.
//
// The host component is the library "Trelmax.dll" in the Windows folder
// (sys::WindowsDirectory()). Adding a control of class "Trelmax.HostContainer"
// to the form loads that library and makes one host container; the container
// loads a class from a component library (LoadControl) and exposes its members
// through the control's object:
//
//   auto& ctl = host::Trelmax::Form().AddControl("Trelmax.HostContainer", "123exContainer");
//   host::ComponentObject& obj = ctl.object();
//   obj.Let("Dlls", copy);
//   if (vb::CBool(obj.Call("LoadControl", {"PdfPrinter", copy}))) {
//     obj.Let("LicNome", ...);  obj.Call("Inicializar");
//     vb::Variant r = obj.Executar("CurrentX.Get");   // typed reply: Double here
//   }
//   obj.Call("UnloadControl");
//   host::Trelmax::Form().RemoveControl("123exContainer");
//
// The form also knows the folders and versions of component files, keeps the
// private copy of the PDF component under the user's profile, carries the save
// dialog CD, downloads component files and reports errors with the host's copy
// of the error reporter. File names of the Windows world compare without regard
// to case: a file asked for as "TRELMAX.DLL" is found as "Trelmax.dll".
//
// Paths: the host component file is WindowsDirectory + "Trelmax.dll"; the
// suite's DLL folder is gCaminhoSistema + "Dlls/"; the user temporary folder is
// USERPROFILE + "/Temp/" and the private component folder USERPROFILE +
// "/Temp/Quelt/Dlls/".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/host/component.h"

namespace host {

inline constexpr char kClasseHostContainer[] = "Trelmax.HostContainer";
inline constexpr char kArquivoHost[] = "TRELMAX.DLL";
inline constexpr char kArquivoComponentePdf[] = "QUELTPDF.DLL";
inline constexpr char kVersaoMinimaComponentes[] = "10.1.1";
inline constexpr char kCaminhoDownload[] = "/Download/Quelt9/Customizacoes/";

// The path with its file name as it is spelt on disk: when no file of exactly
// that name exists but its folder holds one whose name differs only in case,
// that one; otherwise the path unchanged. Never raises.
std::string ResolverNomeArquivo(const std::string& caminho);

// A control of class "Trelmax.HostContainer" on the form.
class HostContainer {
 public:
  HostContainer(std::string name, std::shared_ptr<ComponentLibrary> library);
  const std::string& Name() const { return name_; }
  // The control's object: Dlls, LoadControl(class, file), UnloadControl(), and
  // every member of the class it loaded (raises 438 before one is loaded).
  ComponentObject& object() { return object_; }
  // The extender's visibility (the control is never really drawn).
  bool Visible = false;

 private:
  std::string name_;
  ComponentObject object_;
};

// The platform's common file dialog as the form carries it.
class CommonDialog {
 public:
  std::string DialogTitle;
  std::string InitDir;
  std::string Filter;      // "Arquivo PDF (*.pdf)|*.pdf"
  std::string FileName;    // proposed name in; chosen path out
  std::string DefaultExt;
  bool CancelError = true;  // the form's dialog raises on Cancel

  // Shows the save dialog through the user interface (ui::Current()). The
  // chosen path goes to FileName. Cancel raises 32755 (with CancelError; else
  // FileName becomes "").
  void ShowSave();
};

class Trelmax {
 public:
  // The form, loaded at its first use; lives until the end of the run.
  static Trelmax& Form();
  // Unloads the form: its controls are removed and its state and folder caches
  // forgotten; the next Form() loads it again. For tests.
  static void Unload();

  Trelmax(const Trelmax&) = delete;
  Trelmax& operator=(const Trelmax&) = delete;
  ~Trelmax();

  const std::string Caption = "Trelmax";
  CommonDialog CD;

  // --- Installation test -------------------------------------------------
  bool Inicializado() const { return inicializado_; }
  bool Instalado() const { return instalado_; }
  // Runs the installation test (adds and removes a host control named
  // "Control_Teste_Ex"). Returns true only when the test had already run and
  // Refazer is false. Never raises: a host that cannot be created leaves
  // Instalado false.
  bool Inicializar(bool Refazer);
  // Inicializar, reporting a failure with the host's error reporter.
  void InicializarComponentes(bool Refazer);

  // --- Controls ------------------------------------------------------------
  // Controls.Add: raises 727 when the form has a control of that name, 429 when
  // the class cannot be created (unknown class, host file missing or not a
  // host component), with the reason in the description.
  HostContainer& AddControl(const std::string& progId, const std::string& name);
  // Controls.Remove: raises 730 when there is no control of that name.
  void RemoveControl(const std::string& name);
  // The control of that name, or null.
  HostContainer* Control(const std::string& name);
  int ControlCount() const { return static_cast<int>(controls_.size()); }

  // --- Files and folders (the shared utilities) ----------------------------
  bool ExisteArquivo(const std::string& vPath);
  bool ExisteDiretorio(const std::string& vDiretorio);
  void CriarDiretorio(const std::string& vDiretorio);
  void ExcluirArquivo(const std::string& vArquivo, bool vEsperarTerceiro);
  void CopiarArquivo(const std::string& vArquivoOrigem, const std::string& vArquivoDestino,
                     bool vApagarAposCopiar);

  // --- Versions --------------------------------------------------------------
  // The file's product version as whole.NN.NNN ("10.01.001"), or "" when the
  // file is missing or has no stamp. Raises 13 for a stamp that is not a
  // version.
  std::string GetFileVersion(const std::string& vArquivo);
  std::string VersionFormated(const std::string& vVersion);
  std::string FileVersionFormated(const std::string& vArquivo);
  // Whether a component file is older than vVersaoMinima. A name of
  // "Trelmax.dll" examines the host component file in the Windows folder and
  // "QueltPdf.dll" the PDF component in the suite's DLL folder, whatever folder
  // vArquivo names, and both default the minimum to 10.1.1. A missing file or
  // one without a stamp is outdated.
  bool Desatualizado(const std::string& vArquivo, const std::string& vVersaoMinima = {});

  // Refreshes a private copy of a component file: when the source exists (its
  // name compared without regard to case), it is
  // copied over the copy when the copy is missing or the source's formatted
  // version is greater (compared as text); the source is kept. Returns whether
  // it copied. Raises what the copy raises.
  bool AtualizarCopiaPrivada(const std::string& vArquivoOrigem, const std::string& vArquivoCopia);

  // --- Folders ---------------------------------------------------------------
  std::string ArquivoHost() const;            // the host component file
  std::string PastaDllsSistema() const;       // gCaminhoSistema + "Dlls/"
  std::string ArquivoComponentePdf() const;   // the PDF component in that folder
  // USERPROFILE + "/Temp/", creating "/Temp" when missing; computed once per run.
  std::string GetCaminhoProfileTemp();
  // USERPROFILE + "/Temp/Quelt/Dlls/", creating each level when missing;
  // computed once per run.
  std::string CaminhoProfileTempDLLsDotNet();

  // --- Downloads (see download.h: HTTPS only, checksum verified) -------------
  // Downloads vArquivo from the server's component folder into the suite's DLL
  // folder (created when missing). Raises 52 when vArquivo is not a plain file
  // name; false when the download failed.
  bool Download(const std::string& vArquivo);
  // Download, then on success a copy into the private component folder.
  bool DownloadDotNet(const std::string& vArquivo);
  bool DownloadFile(const std::string& sSourceUrl, const std::string& sLocalFile);

  // The host's copy of the error reporter.
  void Sub_MsgErr_GravaLog(const std::string& sMsgErrDescription, const std::string& sModuloRotina);

 private:
  Trelmax() = default;

  bool inicializado_ = false;
  bool instalado_ = false;
  std::string caminhoProfileTemp_;
  std::string caminhoDllsPrivado_;
  // Controls by name in upper case (names compare without regard to case).
  std::map<std::string, std::unique_ptr<HostContainer>> controls_;
};

}  // namespace host
