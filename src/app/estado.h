// The job state: set once at start-up from the command line, read everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace app {

extern std::string gCaminhoBanco;     // path of the suite database
extern int32_t gLink;                 // LINK of the document
extern int16_t gImpressora;           // 1: first receipt printer; other: second
extern bool gReimpressao;             // the document is printed again
extern std::string gDestino;          // "CLIPBOARD...", "PDF..." or the printer
extern std::string gCaminhoBancoPDO;  // the PDO companion database
extern bool gUsaBancoPDO;             // the document tables come from the companion

// Back to the values before start-up (tests).
void LimparEstado();

}  // namespace app
