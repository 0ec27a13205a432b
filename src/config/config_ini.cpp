#include "config/config_ini.h"

#include <algorithm>
#include <memory>

#include "platform/profile/profile.h"
#include "platform/sys/sys.h"
#include "vb/error.h"
#include "vb/strings.h"

namespace config {
namespace {

using catalogo::Eh;
using catalogo::NaoEh;

std::string& NomeArquivoSlot() {
  static std::string nome;
  return nome;
}

std::unique_ptr<configINI>& InstanciaSlot() {
  static std::unique_ptr<configINI> instancia;
  return instancia;
}

void RemoverTodos(std::string& s, const std::string& que) {
  for (size_t p; (p = s.find(que)) != std::string::npos;) s.erase(p, que.size());
}

// The catalogue, in the order the loading reaches the sections.
constexpr catalogo::Descritor<configINI> kCatalogo[] = {
    // Nota Fiscal
    catalogo::DuasLeituras("Nota Fiscal", "Arredonda", &configINI::ECF_Arredonda, "0", "SIM",
                           Eh("0") || Eh("SIM")),
    // Imprime Bobina
    catalogo::Texto("Imprime Bobina", "Impressora1", 100, "", &configINI::BOBINAS_Impressora1),
    catalogo::Texto("Imprime Bobina", "Impressora2", 100, "", &configINI::BOBINAS_Impressora2),
};

}  // namespace

void SetNomeArquivoINI(std::string nome) { NomeArquivoSlot() = std::move(nome); }
const std::string& NomeArquivoINI() { return NomeArquivoSlot(); }

std::span<const catalogo::Descritor<configINI>> configINI::Catalogo() { return kCatalogo; }

configINI::configINI() {
  pDefinirPastaINI();
  // Every key is read at this one moment: the file is looked at once.
  profile::ProfileBatch umaLeitura;
  catalogo::Carregar(*this, Catalogo(),
                     [this](const std::string& secao, const std::string& chave,
                            const std::string& padrao, int32_t maxSize) {
                       return GetStringINI(secao, chave, padrao, maxSize, NomeArquivoINI());
                     });
}

void configINI::pDefinirPastaINI() {
  if (!vCaminhoINI.empty()) return;
  // The drive root of the Windows folder, then "Temp/" (see the header).
  vCaminhoINI = sys::DriveRoot() + "Temp/";
}

std::string configINI::GetStringINI(const std::string& Appname, const std::string& KeyName,
                                    const std::string& DEFAULT, int32_t MaxSize,
                                    const std::string& FileName) {
  if (MaxSize < 0) vb::Raise(vb::kInvalidProcedureCall, {}, "configINI.GetStringINI");
  // A count above 32767 raises whatever the size, so a larger buffer could
  // never change the result: it is not made.
  std::string buffer(static_cast<size_t>(std::min<int32_t>(MaxSize, 32769)), ' ');
  int16_t count = GetString(Appname, KeyName, DEFAULT, buffer, MaxSize, FileName);
  return buffer.substr(0, vb::ByteOffsetOfChar(buffer, count));
}

int16_t configINI::GetString(const std::string& Appname, const std::string& KeyName,
                             const std::string& DEFAULT, std::string& ReturnedString,
                             int32_t MaxSize, const std::string& FileName) {
  // The platform takes the size unsigned; it never writes past the buffer here.
  uint32_t size = static_cast<uint32_t>(MaxSize);
  size_t capacidade = static_cast<size_t>(vb::Len(ReturnedString));
  if (size > capacidade) size = static_cast<uint32_t>(capacidade);
  auto r = profile::GetPrivateProfileString(Appname, KeyName, DEFAULT, size, vCaminhoINI + FileName);
  if (size > 0) {
    std::string resto = ReturnedString.substr(vb::ByteOffsetOfChar(ReturnedString, int64_t{r.count} + 1));
    ReturnedString = r.text;
    ReturnedString += '\0';
    ReturnedString += resto;
  }
  if (r.count > 32767) vb::Raise(vb::kOverflow, {}, "configINI.GetString");
  return static_cast<int16_t>(r.count);
}

int16_t configINI::GetInt(const std::string& Appname, const std::string& KeyName,
                          int16_t DEFAULT, const std::string& FileName) {
  // The platform's unsigned result, seen as the 32-bit signed number it holds.
  auto valor = static_cast<int32_t>(
      profile::GetPrivateProfileInt(Appname, KeyName, DEFAULT, vCaminhoINI + FileName));
  if (valor < -32768 || valor > 32767) vb::Raise(vb::kOverflow, {}, "configINI.GetInt");
  return static_cast<int16_t>(valor);
}

int16_t configINI::WriteString(const std::string& Appname, const std::string& KeyName,
                               const std::string& NewString, const std::string& FileName) {
  std::string valor = NewString;
  RemoverTodos(valor, "\r\n");
  RemoverTodos(valor, "\r");
  RemoverTodos(valor, "\n");
  return profile::WritePrivateProfileString(Appname, KeyName, valor, vCaminhoINI + FileName) ? 1 : 0;
}

configINI& ConfigINI() {
  auto& slot = InstanciaSlot();
  if (!slot) slot = std::make_unique<configINI>();
  return *slot;
}

void ResetConfigINI() { InstanciaSlot().reset(); }

}  // namespace config
