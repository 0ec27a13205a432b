// The PDF target's services: what the output facade asks of the component
// host (a fresh ClassDllPDF, the components' versions, the saving of a
// document), and the receipt's PDF destinations.
//
// Saving a document (the facade's EndDoc on the PDF target, after the proxy's
// own EndDoc):
//   - the folder gCaminhoSistema + "PDF/" is created when missing; a blank
//     folder becomes it and a blank name becomes the facade's Nome; a name
//     that is a full path ("/...", "//server/...", "X:...") ignores the folder;
//   - asking the user: the save dialog (cancel: nothing saved, shown or
//     logged), the replace question for an existing file (No: nothing saved),
//     the Retry/Cancel box while the file is in use (Cancel: the proxy drops
//     the document), the save, the working folder back to gCaminhoSistema, and
//     the question whether to open the file (Yes: handed to the desktop's
//     opener);
//   - not asking: saved to folder + name, replacing a file of that name.
// Any failure but a cancelled dialog is reported through the host's error
// reporter as "Ocorreu o erro N - description - Linha: step" under
// "ClassPrinter.EndDoc", and EndDoc returns normally.
#pragma once

#include <string>

#include "output/class_printer.h"
#include "vb/variant.h"

namespace output {

// Installs ClassDllPDF and the saving above as the facade's PDF services. The
// start-up calls it once; calling it again changes nothing.
void InstalarServicosPDF();

// Whether the file is in use: opening it for writing (without truncating it)
// is refused (70). Any other failure means free, and is reported through the
// host's error reporter under "mod_Rotinas_Quelt_PDV.Func_Arq_Em_Uso".
bool Func_Arq_Em_Uso(const std::string& arquivo);

// Where a receipt's PDF goes.
struct DestinoArquivoPDF {
  std::string sCaminho;    // folder, with a trailing "/" when not empty
  std::string sNome;       // file name (or a full path)
  bool bPerguntar = true;  // the user chooses the file in the save dialog
};

// The destination named by the job's destination text (gDestino, starting with
// "PDF") for the document numbered Numero:
//   "PDF"                 ask, proposing "Orçamento_" + Numero as 000000 + ".PDF";
//   "PDF" + c + text      (c any separator) no asking; text without a folder
//                         separator is the name, otherwise the folder is the
//                         text up to its last separator and the name the rest;
//   "PDF" + one char      no asking, "Comprovante_PDO_" + Numero (0 when Null) + ".PDF".
DestinoArquivoPDF DecidirDestinoPDF(const std::string& gDestino, const vb::Variant& Numero);

// Opens the receipt's PDF target: decides the destination as above, makes a
// new ClassDllPDF and binds the facade to it. Installs the PDF services when
// nothing has. Never raises: a proxy that did not reach its component stays
// bound and its first drawing raises 91.
DestinoArquivoPDF AbrirDestinoPDF(ClassPrinter& facade, const std::string& gDestino, const vb::Variant& Numero);

// Finishes the receipt's PDF: for a clipboard job a blank name becomes
// "relatorio.PDF", a blank folder the working folder + "/PDF/" (created when
// missing) and the user is not asked. Then the facade's EndDoc; the clipboard is
// cleared, and for a clipboard job it receives folder + name as text when that
// file was written. The working folder goes back to gCaminhoSistema. EndDoc
// reports its own failures; what its first steps raise (the proxy's EndDoc,
// the "PDF/" folder) goes back to the caller.
void FinalizarDestinoPDF(ClassPrinter& facade, DestinoArquivoPDF& destino, bool bClipBoard);

}  // namespace output
