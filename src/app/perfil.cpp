/*
 * Finds the company profile file and copies its [Empresa] keys into support::PerfilEmpresa.
 * CaminhoPerfil prefers a non-empty QUELT_PERFIL and otherwise uses the database's folder.
 * CarregarPerfilEmpresa reads each key as text into a local record and replaces the shared record
 * at the end.
 */
#include "app/perfil.h"

#include <charconv>

#include "platform/profile/profile.h"
#include "platform/sys/sys.h"
#include "vb/strings.h"

namespace app {

std::string CaminhoPerfil(const std::string& caminhoBanco) {
  if (auto p = sys::GetEnv("QUELT_PERFIL"); p && !p->empty()) return *p;
  size_t barra = caminhoBanco.find_last_of('/');
  // When the path has no "/", the file is relative to the working folder: "QUELT.MDB" gives
  // "PERFIL.INI".
  std::string pasta = barra == std::string::npos ? std::string() : caminhoBanco.substr(0, barra + 1);
  return pasta + "PERFIL.INI";
}

void CarregarPerfilEmpresa(const std::string& caminhoBanco) {
  const std::string arquivo = CaminhoPerfil(caminhoBanco);
  auto ler = [&](const char* chave) {
    return profile::GetPrivateProfileString("Empresa", chave, "", 256, arquivo).text;
  };
  support::TPerfilEmpresa p;
  p.Nome = ler("Nome");
  p.Endereco = ler("Endereco");
  p.Bairro = ler("Bairro");
  p.Cidade = ler("Cidade");
  p.CEP = ler("CEP");
  p.UF = ler("UF");
  p.Telefone = ler("Telefone");
  p.CNPJ = ler("CNPJ");
  p.IE = ler("IE");
  std::string filial = ler("Filial");
  int32_t f = 0;
  // f stays 0 when Filial is empty, not a number, out of range or starts with a blank; "12x" reads
  // as 12.
  std::from_chars(filial.data(), filial.data() + filial.size(), f);
  p.Filial = f;
  p.Maquina = ler("Maquina");
  p.Versao = ler("Versao");
  p.NumeroSerie = ler("NumeroSerie");
  // Only Usuario is upper-cased, and configBASE compares it exactly when choosing the IPI
  // defaults.
  p.Usuario = vb::UCase(ler("Usuario"));
  support::PerfilEmpresa = std::move(p);
}

}  // namespace app
