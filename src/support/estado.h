// The job state and the company profile: set once at start-up, read by every
// layer (the receipt, the data layer, the database-held settings, the PDF set-up).
#pragma once

#include <cstdint>
#include <string>

namespace support {

extern std::string gCaminhoBanco;     // path of the suite database
extern int32_t gLink;                 // LINK of the document
extern int16_t gImpressora;           // 1: first receipt printer; other: second
extern bool gReimpressao;             // the document is printed again
extern std::string gDestino;          // "CLIPBOARD...", "PDF..." or the printer
extern std::string gCaminhoBancoPDO;  // the PDO companion database
extern bool gUsaBancoPDO;             // the document tables come from the companion

// The installation's company profile, loaded once before the first pass.
struct TPerfilEmpresa {
  std::string Nome;
  std::string Endereco;
  std::string Bairro;
  std::string Cidade;
  std::string CEP;
  std::string UF;
  std::string Telefone;
  std::string CNPJ;
  std::string IE;
  int32_t Filial = 0;
  std::string Maquina;
  std::string Versao;
  std::string NumeroSerie;  // NNN-NNNNN, selects customer layout variants
  std::string Usuario;      // upper case
};

extern TPerfilEmpresa PerfilEmpresa;

// Back to the values before start-up (tests).
void LimparEstado();

}  // namespace support
