/*
 * Defines the shared job state and company profile with their start-up values; LimparEstado sets
 * every one of them back to exactly these values.
 */
#include "support/estado.h"

namespace support {

std::string gCaminhoBanco;
int32_t gLink = 0;
int16_t gImpressora = 0;
bool gReimpressao = false;
std::string gDestino;
std::string gCaminhoBancoPDO;
bool gUsaBancoPDO = false;
TPerfilEmpresa PerfilEmpresa;

void LimparEstado() {
  gCaminhoBanco.clear();
  gLink = 0;
  gImpressora = 0;
  gReimpressao = false;
  gDestino.clear();
  gCaminhoBancoPDO.clear();
  gUsaBancoPDO = false;
  PerfilEmpresa = TPerfilEmpresa{};
}

}  // namespace support
