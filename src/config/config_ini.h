// configINI: the suite's machine-local settings file ("QUELT.INI") and the
// settings it holds as public fields.
//
// Where the file lives: the settings folder is "Temp/" at the root of the drive
// that holds the Windows folder. On Windows that root is the first three
// characters of the Windows folder ("C:\"); here the Windows folder is a
// stand-in kept under the drive-root stand-in, so the folder is
// sys::DriveRoot() + "Temp/" (QUELT_ROOT, see the README). The folder does not
// depend on the program's folder, the database or the user. The class neither
// creates the folder nor checks that it exists: a missing folder reads as a
// missing file and makes every write fail quietly.
//
// The object loads every setting once, when it is created, and never reads the
// file again; reading a field never touches the disk. The whole program shares
// one object (ConfigINI()), created at its first use, after start-up has set the
// file name (SetNomeArquivoINI).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "config/catalogo.h"

namespace config {

// The settings file name every read and write passes. Start-up sets it to
// "QUELT.INI" before anything touches the settings; empty until then.
void SetNomeArquivoINI(std::string nome);
const std::string& NomeArquivoINI();

class configINI {
 public:
  // Fills the folder, then loads every setting of the catalogue in one pass. A
  // missing file gives every field its default; nothing is shown or raised.
  configINI();

  // ---- Settings: key, meaning, value of a missing key ---------------------
  // Section "Imprime Bobina"
  std::string BOBINAS_Impressora1;  // "Impressora1": receipt printer 1; empty
  std::string BOBINAS_Impressora2;  // "Impressora2": receipt printer 2; empty
  // Section "Nota Fiscal"
  bool ECF_Arredonda = false;       // "Arredonda": amounts rounded (yes) or cut (no); yes

  // ---- The store -----------------------------------------------------------
  // The value of a key as text: the default when the file, section or key is
  // missing; at most MaxSize - 1 characters. Raises 5 for a negative MaxSize
  // and 6 when more than 32767 characters would be returned.
  std::string GetStringINI(const std::string& Appname, const std::string& KeyName,
                           const std::string& DEFAULT, int32_t MaxSize,
                           const std::string& FileName);
  // The platform call with a caller's buffer: places the value, a NUL and the
  // rest of the buffer's old content in ReturnedString, and returns the number
  // of characters of the value. At most MaxSize characters (value and NUL) are
  // placed, and never more than ReturnedString already holds. Raises 6 when the
  // count does not fit 16 bits (the buffer has been filled by then).
  int16_t GetString(const std::string& Appname, const std::string& KeyName,
                    const std::string& DEFAULT, std::string& ReturnedString, int32_t MaxSize,
                    const std::string& FileName);
  // The leading number of a key's value (GetPrivateProfileInt rules); the
  // default when the key is missing or empty. Raises 6 when it does not fit 16 bits.
  int16_t GetInt(const std::string& Appname, const std::string& KeyName, int16_t DEFAULT,
                 const std::string& FileName);
  // Writes one value with its line breaks removed (not replaced): every CR-LF
  // pair, then every CR, then every LF. Creates the file, section or key when
  // missing. Returns 1 when written, 0 when not (nobody acts on it).
  int16_t WriteString(const std::string& Appname, const std::string& KeyName,
                      const std::string& NewString, const std::string& FileName);

  // The settings folder with its trailing "/", as filled at creation.
  const std::string& CaminhoINI() const { return vCaminhoINI; }

  // The catalogue the loading runs, in order.
  static std::span<const catalogo::Descritor<configINI>> Catalogo();

 private:
  void pDefinirPastaINI();

  std::string vCaminhoINI;
};

// The program-wide object, created at its first use.
configINI& ConfigINI();
// Drops the program-wide object, so that the next use creates and loads it
// again (tests, and a run that changes the settings folder).
void ResetConfigINI();

}  // namespace config
