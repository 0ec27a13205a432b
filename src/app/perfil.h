// The installation's company profile, loaded once before the first pass.
//
// It is kept in the profile file "PERFIL.INI", section [Empresa], beside the
// suite database (or at the path in QUELT_PERFIL), read with the profile
// functions:
//
//   [Empresa]
//   Nome=...        Endereco=...   Bairro=...   Cidade=...   CEP=...   UF=SP
//   Telefone=...    CNPJ=...       IE=...       Filial=1     Maquina=1
//   Versao=...      NumeroSerie=NNN-NNNNN       Usuario=...
//
// A missing file or key leaves the field empty (numbers 0); the receipt then
// prints without it.
#pragma once

#include <cstdint>
#include <string>

namespace app {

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
  std::string NumeroSerie;
  std::string Usuario;  // upper case
};

extern TPerfilEmpresa PerfilEmpresa;

// Where the profile of a suite database is kept.
std::string CaminhoPerfil(const std::string& caminhoBanco);

// Loads PerfilEmpresa from that file. Never raises.
void CarregarPerfilEmpresa(const std::string& caminhoBanco);

}  // namespace app
