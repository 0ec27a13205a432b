// Creation and release of the data layer, and the program-wide instance.
#include "data/camada_base_dados.h"

#include <memory>

#include "support/tratamento_erro.h"

namespace data {

namespace {

std::unique_ptr<Camada_BaseDados>& Instancia() {
  static std::unique_ptr<Camada_BaseDados> instancia;
  return instancia;
}

}  // namespace

Camada_BaseDados::Camada_BaseDados() {
  // Raised before any file is opened, so that large commands on the shared
  // file do not fail on the engine's lock or buffer limits.
  auto& motor = dao::DBEngine::Instance();
  motor.SetOption(dao::dbMaxLocksPerFile, 120000);
  motor.SetOption(dao::dbMaxBufferSize, 60000);

  FonteErrosMotor = [] {
    std::vector<ErroMotor> lista;
    for (const auto& e : dao::DBEngine::Instance().Errors()) lista.push_back({e.Number, e.Description});
    return lista;
  };
}

Camada_BaseDados::~Camada_BaseDados() {
  FecharBanco();
  EstruturaTabela.clear();
  EstruturaCampo.clear();
  EstruturaIndice.clear();
}

Camada_BaseDados& Banco() {
  auto& p = Instancia();
  if (!p) {
    p = std::make_unique<Camada_BaseDados>();
    // The error reporter adds the server's messages to every report it makes.
    support::DefinirMensagensServidor([] { return ExisteCamada() ? Instancia()->Func_Get_Error_DAO() : std::string(); });
  }
  return *p;
}

bool ExisteCamada() { return Instancia() != nullptr; }

void LiberarCamada() {
  if (!Instancia()) return;
  support::DefinirMensagensServidor({});
  Instancia().reset();
}

}  // namespace data
