// The PDF target's services and the receipt's PDF destinations. See
// destino_pdf_servicos.h.
#include "output/destino_pdf_servicos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "output/class_dll_pdf.h"
#include "platform/host/trelmax.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/sistema.h"
#include "vb/error.h"
#include "vb/format.h"
#include "vb/strings.h"

namespace output {

namespace {

bool Branco(const std::string& s) { return vb::Trim(s).empty(); }

// A name that already says where the file goes: an absolute path, a network
// path, or a drive letter and a colon.
bool CaminhoCompleto(const std::string& nome) {
  if (nome.empty()) return false;
  if (nome[0] == '/' || vb::Left(nome, 2) == "\\\\") return true;
  return nome.size() >= 2 && nome[1] == ':';
}

void VoltarPastaSistema() {
  if (!support::gCaminhoSistema.empty()) (void)::chdir(support::gCaminhoSistema.c_str());
}

// EndDoc on the PDF target, after the proxy's own EndDoc.
void SalvarDocumento(ClassPrinter& facade, std::string& sCaminho_Arquivo_PDF, std::string& sNomePDF,
                     bool bIntegarir_Usuario) {
  host::Trelmax& form = host::Trelmax::Form();
  DestinoPDF* pdf = facade.DestinoPdf().get();
  if (pdf == nullptr) throw vb::Error(vb::kObjectNotSet, {}, "ClassPrinter.EndDoc");

  // 2. Failures here go back to the caller.
  form.CriarDiretorio(support::gCaminhoSistema + "PDF/");

  int passo = 3;
  std::string abrir;
  try {
    passo = 4;
    if (Branco(sCaminho_Arquivo_PDF)) sCaminho_Arquivo_PDF = support::gCaminhoSistema + "PDF/";
    passo = 5;
    if (Branco(sNomePDF)) sNomePDF = facade.Nome();
    passo = 6;
    if (CaminhoCompleto(sNomePDF)) sCaminho_Arquivo_PDF.clear();

    if (bIntegarir_Usuario) {
      passo = 7;
      form.CD.InitDir = sCaminho_Arquivo_PDF;
      form.CD.Filter = "Arquivo PDF (*.pdf)|*.pdf";
      form.CD.FileName = sNomePDF;
      form.CD.CancelError = true;
      form.CD.ShowSave();  // Cancel raises 32755
      const std::string F = form.CD.FileName;

      passo = 8;
      if (form.ExisteArquivo(F)) {
        if (ui::MsgBox(F + " já existe.\nDeseja substituí-lo?", ui::vbQuestion + ui::vbYesNo) == ui::vbNo) return;
        passo = 9;
        while (Func_Arq_Em_Uso(F)) {
          const int r = ui::MsgBox("Erro ao copiar o documento para o arquivo de destino.\r\n\r\n"
                                   "Por favor, feche o arquivo '" +
                                       F + "' se estiver aberto e tente novamente.",
                                   ui::vbExclamation + ui::vbRetryCancel);
          if (r == ui::vbCancel) {
            pdf->KillDoc();
            return;
          }
        }
      }
      passo = 10;
      pdf->Salvar(F);
      passo = 11;
      VoltarPastaSistema();
      passo = 12;
      if (ui::MsgBox("O arquivo PDF foi gerado com sucesso.\r\n" + F + "\r\n\r\nVocê deseja abri-lo?",
                     ui::vbQuestion + ui::vbYesNo + ui::vbDefaultButton2) == ui::vbYes) {
        abrir = F;
      }
    } else {
      passo = 13;
      // The component writes beside the file and renames over it, so an older
      // file of that name is replaced in one step and stays whole if the save
      // fails.
      pdf->Salvar(sCaminho_Arquivo_PDF + sNomePDF);
    }

    passo = 14;
    if (!abrir.empty()) {
      ui::Current().SetMousePointer(ui::vbHourglass);
      const bool aberto = sys::ShellOpen(abrir);
      ui::Current().SetMousePointer(ui::vbDefault);
      if (!aberto) throw vb::Error(vb::kFileNotFound, "Nenhum programa abre o arquivo " + abrir, "ShellOpen");
    }
  } catch (const vb::Error& e) {
    if (e.Number() == vb::kCancelSelected) return;
    form.Sub_MsgErr_GravaLog("Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description() +
                                 " - Linha: " + std::to_string(passo),
                             "ClassPrinter.EndDoc");
  }
}

bool Desatualizados() {
  host::Trelmax& form = host::Trelmax::Form();
  return form.Desatualizado("Trelmax.dll") || form.Desatualizado("QueltPdf.dll");
}

}  // namespace

void InstalarServicosPDF() {
  ServicosPDF s;
  s.NovaClassDllPDF = [] { return std::shared_ptr<DestinoPDF>(std::make_shared<ClassDllPDF>()); };
  s.ComponentesDesatualizados = Desatualizados;
  s.SalvarDocumento = SalvarDocumento;
  DefinirServicosPDF(std::move(s));
}

bool Func_Arq_Em_Uso(const std::string& arquivo) {
  const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  const int erro = errno;
  switch (erro) {
    // Held by someone: a running program's file, a read-only file or medium.
    case ETXTBSY:
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
      return true;
    default: {
      const vb::Error e(erro == EISDIR ? vb::kPathFileAccessError : vb::kPathNotFound,
                        std::strerror(erro));
      host::Trelmax::Form().Sub_MsgErr_GravaLog(
          "Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description(),
          "mod_Rotinas_Quelt_PDV.Func_Arq_Em_Uso");
      return false;
    }
  }
}

DestinoArquivoPDF DecidirDestinoPDF(const std::string& gDestino, const vb::Variant& Numero) {
  DestinoArquivoPDF d;
  if (gDestino == "PDF") {
    d.sNome = "Orçamento_" + vb::Format(Numero, "000000") + ".PDF";
    d.bPerguntar = true;
    return d;
  }
  d.bPerguntar = false;
  if (vb::Len(gDestino) > 4) {
    // The fourth character separates; the caller chooses it.
    const std::string resto = vb::Mid(gDestino, 5);
    const std::size_t barra = resto.find_last_of("/\\");
    if (barra == std::string::npos) {
      d.sNome = resto;
    } else {
      d.sCaminho = resto.substr(0, barra + 1);
      d.sNome = resto.substr(barra + 1);
    }
  } else {
    d.sNome = "Comprovante_PDO_" + (vb::IsNull(Numero) ? std::string("0") : vb::CStr(Numero)) + ".PDF";
  }
  return d;
}

DestinoArquivoPDF AbrirDestinoPDF(ClassPrinter& facade, const std::string& gDestino, const vb::Variant& Numero) {
  DestinoArquivoPDF d = DecidirDestinoPDF(gDestino, Numero);
  if (!Servicos_PDF().NovaClassDllPDF) InstalarServicosPDF();
  facade.Inicializar(Servicos_PDF().NovaClassDllPDF());
  return d;
}

void FinalizarDestinoPDF(ClassPrinter& facade, DestinoArquivoPDF& destino, bool bClipBoard) {
  if (bClipBoard) {
    if (Branco(destino.sNome)) destino.sNome = "relatorio.PDF";
    if (Branco(destino.sCaminho)) {
      destino.sCaminho = sys::CurrentDirectory() + "/PDF/";
      // The facade creates the suite's own "PDF/" folder, which is this one
      // only while the suite runs from its installation folder.
      support::pCriarPasta(destino.sCaminho);
    }
    destino.bPerguntar = false;
  }
  facade.EndDoc(destino.sCaminho, destino.sNome, destino.bPerguntar);
  ui::Current().ClipboardClear();
  if (bClipBoard) {
    const std::string arquivo = destino.sCaminho + destino.sNome;
    // Only a file that was written: a path to nothing would be pasted as if the
    // receipt were there.
    if (support::fExisteArquivo(arquivo)) ui::Current().ClipboardSetText(arquivo);
  }
  VoltarPastaSistema();
}

}  // namespace output
