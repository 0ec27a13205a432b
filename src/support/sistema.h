// The suite's installation folder, shared program-wide.
#pragma once

#include <string>

namespace support {

// The installation folder with a trailing "/". Nothing sets it at start-up: it
// stays empty (so paths built on it are relative to the working folder) until
// the first error report stores the working folder in it.
extern std::string gCaminhoSistema;

}  // namespace support
