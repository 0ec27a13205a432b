// The suite database's passwords. They are settings, not part of the program:
// the settings file QUELT.INI in the settings folder (the drive root followed
// by "Temp/"), section [Base de Dados]:
//
//   [Base de Dados]
//   Senha=vendaval            the password of the suite database and of PDO.MDB
//   SenhaAnterior1=tempesta   older passwords, tried in this order when the
//   SenhaAnterior2=planicie   current one is refused, and then replaced by it
//
// A missing file, section or key gives the default shown (the values every
// installation has used so far). Every password read here is registered as a
// secret, so it never reaches a log or a message box.
#pragma once

#include <string>
#include <vector>

namespace data {

inline constexpr const char* kSecaoSenhas = "Base de Dados";

// The settings file: sys::DriveRoot() + "Temp/QUELT.INI".
std::string ArquivoConfiguracao();

// The connect text of the current password: ";pwd=" + password.
std::string SenhaBancoSuite();

// The connect texts of the older passwords, in the order they are tried.
std::vector<std::string> SenhasAnteriores();

}  // namespace data
