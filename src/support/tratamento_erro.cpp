/*
 * Shows an error in a message box and appends it to a text log in the LOGs folder under
 * gCaminhoSistema, in two variants that keep separate pending time stamps. The main reporter
 * stamps the time, asks the installed provider for extra text once (bRelatandoErro blocks
 * re-entry), shows the box, then passes the text to sub_Grava_Log, which reuses that stamp; the
 * reporter clears the stamp afterwards. The host reporter follows the same order through
 * pGravaLogHost, without the provider, the size check or the blank line before each entry. Every
 * failure inside is caught and shown in its own box instead of reaching the caller.
 */
#include "support/tratamento_erro.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/segredos.h"
#include "support/sistema.h"
#include "vb/error.h"
#include "vb/format.h"
#include "vb/strings.h"

namespace support {

// Base folder of the logs; when blank it is filled with the current directory on first use.
std::string gCaminhoSistema;

namespace {

// The reporter sets this before writing so the box and the log share one stamp; while empty, the
// writer takes a fresh one.
std::string sDataHoraErro;          // main variant's pending stamp
std::string sDataHoraErroHost;      // the host's own
// Global across log names: the size check runs only on the first write in a run that finds its
// file already present, and ReiniciarEstadoLog clears it.
bool bTamanhoLogVerificado = false;
bool bRelatandoErro = false;        // a report is being made
// A function-local static, so it is constructed on first use whatever the order of global
// initialisation; it stays empty until DefinirMensagensServidor installs a provider.
std::function<std::string()>& Provedor() {
  static std::function<std::string()> p;
  return p;
}

std::string Carimbo() { return vb::Format(sys::Now(), "yyyy/mm/dd hh:mm:ss"); }

// A string of blanks counts as empty, so a stamp or path holding only spaces is replaced as well.
bool Vazio(const std::string& s) { return vb::Trim(s).empty(); }

std::string PastaLog() {
  if (Vazio(gCaminhoSistema)) gCaminhoSistema = sys::CurrentDirectory() + "/";
  std::string pasta = gCaminhoSistema;
  // pasta cannot be empty here, because a blank value was replaced above; only a value set without
  // its final slash gets one added.
  if (pasta.back() != '/') pasta += '/';
  return pasta + "LOGs/";
}

// Appends bytes to a file, creating it when missing; raises the runtime's
// numbers on failure.
void Acrescentar(const std::string& arquivo, const std::string& texto) {
  // Converted before opening, so a conversion failure leaves no new file behind.
  std::string ansi = vb::ToAnsi(texto);
  std::FILE* f = std::fopen(arquivo.c_str(), "ab");
  // ENOENT means a folder in the path is missing; any other open failure is raised as an access
  // error.
  if (!f) vb::Raise(errno == ENOENT ? vb::kPathNotFound : vb::kPathFileAccessError, {}, arquivo);
  size_t n = std::fwrite(ansi.data(), 1, ansi.size(), f);
  bool falhou = n != ansi.size();
  // fclose runs even after a short write so the handle is released; a failed close, which may
  // flush buffered bytes, also counts as a failed write.
  if (std::fclose(f) != 0) falhou = true;
  if (falhou) vb::Raise(57, {}, arquivo);
}

// Last-resort box for failures inside the reporters; it neither logs nor rethrows, so a broken log
// cannot loop back into reporting.
void MostrarFalha(const vb::Error& e, const std::string& rotina) {
  ui::MsgBox(RemoverSegredos("Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description() +
                             "! (" + rotina + ")"),
             ui::vbCritical, ui::AppTitle());
}

void MostrarFalha(const std::exception& e, const std::string& rotina) {
  // Wraps a standard exception as error 51 so both kinds of failure show the same text.
  MostrarFalha(vb::Error(51, e.what()), rotina);
}

}  // namespace

// The folder is created on each call.
std::string CaminhoLog(const std::string& sNomeLog) {
  std::string pasta = PastaLog();
  pCriarPasta(pasta);
  return pasta + "Log_" + sNomeLog + ".txt";
}

void ReiniciarEstadoLog() {
  sDataHoraErro.clear();
  sDataHoraErroHost.clear();
  bTamanhoLogVerificado = false;
  bRelatandoErro = false;
}

void DefinirMensagensServidor(std::function<std::string()> provider) { Provedor() = std::move(provider); }

void sub_Grava_Log(const std::string& sNomeLog, const std::string& sTexto, bool bComDataHora,
                   bool bNovaDataHora) {
  try {
    std::string arquivo = CaminhoLog(sNomeLog);
    // Example: an 80,000,000-byte file is 76.29 MB after rounding to two decimals, at or above
    // kLimiteLogMB, so it is deleted and this entry starts a new file.
    if (fExisteArquivo(arquivo) && !bTamanhoLogVerificado) {
      bTamanhoLogVerificado = true;
      struct stat st {};
      double bytes = ::stat(arquivo.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
      // Larger sizes are clamped to the largest 32-bit signed value, about 2048 MB, which is still
      // over the limit, so such a file is removed too.
      if (bytes < 0 || bytes > 2147483647.0) bytes = 2147483647.0;
      double mb = std::round(bytes / 1048576.0 * 100.0) / 100.0;
      if (mb >= kLimiteLogMB) pExcluirArquivo(arquivo, false);
    }
    if (bNovaDataHora || Vazio(sDataHoraErro)) sDataHoraErro = Carimbo();
    // Each entry is preceded by an empty line; the host writer leaves it out.
    std::string entrada = "\r\n";
    if (bComDataHora) entrada += sDataHoraErro + " ";
    entrada += RemoverSegredos(sTexto) + "\r\n";
    Acrescentar(arquivo, entrada);
  } catch (const vb::Error& e) {
    MostrarFalha(e, "mod_TratamentoErro.sub_Grava_Log");
  } catch (const std::exception& e) {
    MostrarFalha(e, "mod_TratamentoErro.sub_Grava_Log");
  }
}

void sub_Grava_Log_CurDir(const std::string&, const std::string&) {}

void Sub_MsgErr_GravaLog(std::string& sMsgErrDescription, const std::string& sModuloRotina) {
  try {
    sDataHoraErro = Carimbo();
    // The flag keeps a provider that reports its own failure from asking again and again.
    if (!bRelatandoErro && Provedor()) {
      bRelatandoErro = true;
      std::string servidor;
      try {
        servidor = Provedor()();
      } catch (...) {
        // Reset before rethrowing, so later reports still query the provider.
        bRelatandoErro = false;
        throw;
      }
      bRelatandoErro = false;
      // The server text goes into the caller's string, which is why the main overload takes it by
      // reference.
      sMsgErrDescription += servidor;
    }
    ui::MsgBox(RemoverSegredos(sMsgErrDescription + "!\r\n(" + sModuloRotina + ")"), ui::vbCritical,
               ui::AppTitle());
    // false keeps the stamp taken at the top, so the box and the log entry carry the same time.
    sub_Grava_Log("Err", sMsgErrDescription + "! (" + sys::ExecutableBaseName() + ":" + sModuloRotina + ")",
                  true, false);
    // Cleared so a later direct sub_Grava_Log call takes a fresh stamp instead of this report's.
    sDataHoraErro.clear();
  } catch (const vb::Error& e) {
    MostrarFalha(e, "mod_TratamentoErro.Sub_MsgErr_GravaLog");
  } catch (const std::exception& e) {
    MostrarFalha(e, "mod_TratamentoErro.Sub_MsgErr_GravaLog");
  }
}

void pGravaLogHost(const std::string& sNomeLog, const std::string& sTexto, bool bComDataHora,
                   bool bNovaDataHora) {
  try {
    std::string arquivo = CaminhoLog(sNomeLog);
    // Uses its own pending stamp, so host reports never take or clear the main variant's stamp.
    if (bNovaDataHora || Vazio(sDataHoraErroHost)) sDataHoraErroHost = Carimbo();
    std::string entrada;
    if (bComDataHora) entrada += sDataHoraErroHost + " ";
    entrada += RemoverSegredos(sTexto) + "\r\n";
    Acrescentar(arquivo, entrada);
  } catch (const vb::Error& e) {
    MostrarFalha(e, "mod_TratamentoErro.sub_Grava_Log");
  } catch (const std::exception& e) {
    MostrarFalha(e, "mod_TratamentoErro.sub_Grava_Log");
  }
}

void Host_Sub_MsgErr_GravaLog(const std::string& sMsgErrDescription, const std::string& sModuloRotina) {
  try {
    sDataHoraErroHost = Carimbo();
    ui::MsgBox(RemoverSegredos(sMsgErrDescription + "!\r\n(" + sModuloRotina + ")"), ui::vbCritical,
               ui::AppTitle());
    pGravaLogHost("Err", sMsgErrDescription + "! (" + sys::ExecutableBaseName() + ":" + sModuloRotina + ")",
                  true, false);
    sDataHoraErroHost.clear();
  } catch (const vb::Error& e) {
    MostrarFalha(e, "mod_TratamentoErro.Sub_MsgErr_GravaLog");
  } catch (const std::exception& e) {
    MostrarFalha(e, "mod_TratamentoErro.Sub_MsgErr_GravaLog");
  }
}

}  // namespace support
