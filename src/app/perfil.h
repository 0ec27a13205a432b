// Loading of the company profile (support::PerfilEmpresa).
//
// It is kept in the profile file "PERFIL.INI", section [Empresa], beside the
// suite database (or at the path in QUELT_PERFIL), read with the profile
// functions (Windows-1252 on disk, like the suite's other settings files):
//
//   [Empresa]
//   Nome=...        Endereco=...   Bairro=...   Cidade=...   CEP=...   UF=SP
//   Telefone=...    CNPJ=...       IE=...       Filial=1     Maquina=1
//   Versao=...      NumeroSerie=NNN-NNNNN       Usuario=...
//
// A missing file or key leaves the field empty (numbers 0); the receipt then
// prints without it.
#pragma once

#include <string>

#include "support/estado.h"

namespace app {

// Where the profile of a suite database is kept.
std::string CaminhoPerfil(const std::string& caminhoBanco);

// Loads support::PerfilEmpresa from that file. Never raises.
void CarregarPerfilEmpresa(const std::string& caminhoBanco);

}  // namespace app
