// File and folder utilities shared by the whole program. The error module and
// the component host carry "copies" of some of these; here they are the same
// functions, so the rules live in one place.
#pragma once

#include <string>

namespace support {

// True when the file can be opened for reading. A folder, a missing file and a
// file we may not read all count as missing. Lets pending window messages
// through first. Never raises.
bool fExisteArquivo(const std::string& vPath);

// True when the path is a folder. Never raises.
bool fExistePasta(const std::string& vDiretorio);

// Creates the folder when it is missing; only the last level. Raises vb::Error
// 76 when the parent is missing, 75 when it cannot be created otherwise.
void pCriarPasta(const std::string& vDiretorio);

// Deletes a file, clearing read-only first. With vEsperarTerceiro, first waits
// up to 5 seconds for someone else to remove it; then tries for up to 5 more
// seconds. Periods are measured on a monotonic clock. Every failure inside is
// ignored and the caller does not learn whether the file is gone.
void pExcluirArquivo(const std::string& vArquivo, bool vEsperarTerceiro);

// When the source exists: deletes the destination (without waiting), copies the
// source over it and, with vApagarAposCopiar, deletes the source. The copy is
// written beside the destination and renamed into place, so a failed copy never
// leaves half a file under the destination's name. A missing source does
// nothing. A failing copy raises vb::Error (53, 70, 75 or 76).
void pCopiarArquivo(const std::string& vArquivoOrigem, const std::string& vArquivoDestino,
                    bool vApagarAposCopiar);

// The Windows folder stand-in, always ending with "/".
std::string fPastaWindows();

// Seconds that pExcluirArquivo waits in each of its two periods (5). Tests
// shorten it; nothing else should touch it.
extern double gSegundosEsperaExclusao;

}  // namespace support
