// Record editing: the pending column/value pairs of an insert or update.
#include "data/camada_base_dados.h"

namespace data {

void Camada_BaseDados::EDITAR_Limpar() { EditarCampoValor.clear(); }

}  // namespace data
