// The item columns the rows read, looked up once per pass: a row then reads
// each value without searching the record set's fields by name.
#pragma once

#include "platform/dao/recordset.h"
#include "receipt/comprovante.h"

namespace receipt {

struct Comprovante::CamposItem {
  explicit CamposItem(const dao::Recordset& rs)
      : QUANTIDADE(rs.Fields("QUANTIDADE")),
        VALOR(rs.Fields("VALOR")),
        DESCONTO(rs.Fields("DESCONTO")),
        RATEIO_RETENCAO(rs.Fields("RATEIO_RETENCAO")),
        DESCRICAO(rs.Fields("DESCRICAO")),
        CODPRO(rs.Fields("CODPRO")),
        COR(rs.Fields("COR")),
        TAMANHO(rs.Fields("TAMANHO")),
        NUMERO_SERIE(rs.Fields("NUMERO_SERIE")),
        FUNCIONARIO(rs.Fields("FUNCIONARIO")),
        DESCCLIENTE(rs.Fields("DESCCLIENTE")),
        UNIDADE(rs.Fields("UNIDADE")),
        NOME(rs.Fields("NOME")),
        LOCALIZACAO(rs.Fields("LOCALIZACAO")),
        AGRUPAMENTOPRO(rs.Fields("AGRUPAMENTOPRO")) {}

  dao::Field QUANTIDADE, VALOR, DESCONTO, RATEIO_RETENCAO, DESCRICAO, CODPRO, COR, TAMANHO, NUMERO_SERIE,
      FUNCIONARIO, DESCCLIENTE, UNIDADE, NOME, LOCALIZACAO, AGRUPAMENTOPRO;
};

}  // namespace receipt
