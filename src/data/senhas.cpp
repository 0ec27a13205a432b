/*
 * Reads the suite database passwords from the [Base de Dados] section of the settings file. Each
 * one is registered as a secret before it is returned as a ";pwd=" connect fragment.
 */
#include "data/senhas.h"

#include "platform/profile/profile.h"
#include "platform/sys/sys.h"
#include "support/segredos.h"

namespace data {

namespace {

std::string Ler(const char* chave, const char* padrao) {
  std::string senha = profile::GetPrivateProfileString(kSecaoSenhas, chave, padrao, 256, ArquivoConfiguracao()).text;
  support::RegistrarSegredo(senha);
  return ";pwd=" + senha;
}

}  // namespace

std::string ArquivoConfiguracao() { return sys::DriveRoot() + "Temp/QUELT.INI"; }

std::string SenhaBancoSuite() { return Ler("Senha", "vendaval"); }

std::vector<std::string> SenhasAnteriores() {
  // Each call rereads the file, and the vector order is the order in which the passwords are
  // tried.
  return {Ler("SenhaAnterior1", "tempesta"), Ler("SenhaAnterior2", "planicie")};
}

}  // namespace data
