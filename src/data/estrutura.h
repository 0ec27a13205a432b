// Camada_BaseDados_Estrutura: one pending column/value pair of an insert or
// update, or one pending structure change (table, column, index).
#pragma once

#include <cstdint>
#include <string>

namespace data {

struct Camada_BaseDados_Estrutura {
  int32_t TipoOperacao = 0;
  std::string Tabela;
  std::string Campo;
  std::string Indice;
  std::string CampoDestino;
  std::string TabelaDestino;
  std::string IndiceDestino;
  std::string ValorPadrao;
  std::string CamposSeparadosPorVirgula;
  bool CampoTexto = false;
  bool Unico = false;
  bool Primario = false;
  bool IgnorarErro = false;
  bool Criado = false;
  // Record editing: the column and its value already written as a SQL literal.
  std::string comCampo;
  std::string comValor;

  void AddCampoValor(const std::string& newCampo, const std::string& newValor) {
    comCampo = newCampo;
    comValor = newValor;
  }
};

}  // namespace data
