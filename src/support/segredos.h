// Secrets (database passwords, the PWD= of link texts) must never reach a log
// file or a message box. Whoever learns a password registers it here; every
// text on its way to a log or a box goes through RemoverSegredos.
#pragma once

#include <string>

namespace support {

// Adds a password to the set of secrets (empty texts are ignored).
void RegistrarSegredo(const std::string& senha);
// Forgets every registered secret (tests).
void LimparSegredos();

// Returns the text without its secrets:
//  - every ";pwd=" + registered password is removed (letter case of "pwd" ignored);
//  - the value of every "pwd=" left (up to ";", a quote, a line end or the end)
//    is replaced by "***", so link texts keep their shape;
//  - any other occurrence of a registered password is replaced by "***".
std::string RemoverSegredos(const std::string& texto);

}  // namespace support
