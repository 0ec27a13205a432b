-- The suite database: every table and column that the receipt printer and the
-- shared data classes read or write, in the plain SQLite form of an ".MDB" file.
--
-- Declared types name the Jet type of each column, which is what the engine
-- reports as the field's DAO type:
--   TEXT(n) text of at most n characters   MEMO      long text
--   BYTE    0..255                         INTEGER   16-bit
--   LONG    32-bit                         SINGLE    / DOUBLE floating point
--   CURRENCY money, REAL rounded to 4 decimals when read
--   DATETIME day number since 1899-12-30 as REAL, the fraction is the time
--   YESNO   0 = No, 1 = Yes
--   COUNTER 32-bit, numbered by the database. A counter that is the table's
--           whole primary key is SQLite's row id, declared INTEGER PRIMARY KEY
--           AUTOINCREMENT (the engine reads that as a COUNTER): it numbers rows
--           from 1, never reuses a number and keeps a value given explicitly,
--           with sqlite3 alone as through the engine.
-- Text columns compare without regard to case, as Jet does (COLLATE NOCASE).
--
-- Columns marked "extra" are not read by the receipt; they are there because a
-- real suite database has them and they make the sample data readable.
--
-- Map:
--   1. documents        TABELA_NOTA1, TABELA_NOTA2, TABELA_JUNTAR_NOTAS
--   2. registers        TABELA_CLI, TABELA_FUN, TABELA_PGTO, TABELA_TRANS,
--                       TABELA_PRO, TABELA_CATEG, TABELA_COR
--   3. taxes            TABELA_UF, TABELA_PROUF
--   4. settings         TABELA_CONFIG, TABELA_HABILITA
--   5. code tables      TABELA_FLUXO, TABELA_MOV, TABELA_MOV_BANCARIA,
--                       TABELA_CHEQUE, TABELA_CREDITOS, TABELA_USO_SENHA,
--                       TABELA_USO_CUPONS, TABELA_OPER, TABELA_NF

-- 1. Documents --------------------------------------------------------------

-- Header of a quote, order or pre-sale. The same two tables make up the PDO
-- companion file ("PDO.MDB") when the documents are kept apart.
CREATE TABLE TABELA_NOTA1 (
  LINK            LONG NOT NULL PRIMARY KEY,
  Numero          LONG,                       -- number printed as 000000
  Dia             DATETIME,                   -- date and time of issue
  StatusPDO       INTEGER,                    -- 1 Orçamento, 2 Pedido, other Pré-venda
  CLIENTE         LONG,                       -- TABELA_CLI.CODIGO
  Funcionario     LONG,                       -- issuing employee, TABELA_FUN.CODIGO
  Formapgto       LONG,                       -- TABELA_PGTO.CODIGO; Null = cash sale
  Valor           CURRENCY,                   -- value of the products (live items)
  FRETE           CURRENCY,                   -- freight, may be Null
  DADOSADICIONAIS MEMO COLLATE NOCASE,        -- additional data, may hold line breaks
  Flag            YESNO NOT NULL DEFAULT 0,   -- Yes: the rows' retained shares are already off VALOR
  TRANSPORTADORA  LONG                        -- TABELA_TRANS.CODIGO, may be Null
);

-- Items. SITUACAO is No for a live item; cancelled or deleted items stay in the
-- table with Yes (they still count for the salesperson list).
CREATE TABLE TABELA_NOTA2 (
  LINK            LONG NOT NULL,              -- TABELA_NOTA1.LINK
  ITEM            INTEGER NOT NULL,           -- order of entry, from 1
  SITUACAO        YESNO NOT NULL DEFAULT 0,
  QUANTIDADE      DOUBLE,
  VALOR           CURRENCY,                   -- row total: quantity x net unit price
  DESCONTO        CURRENCY,                   -- discount of the row, an amount
  RATEIO_RETENCAO CURRENCY,                   -- the row's share of a retained amount
  CODIGO          TEXT(20) COLLATE NOCASE,    -- TABELA_PRO.CODIGO
  COR             LONG,                       -- TABELA_COR.CODIGO; Null = no colour
  TAMANHO         TEXT(10) COLLATE NOCASE,    -- size
  NUMERO_SERIE    TEXT(50) COLLATE NOCASE,    -- serial number, or the dimensions of a timber piece
  FUNCIONARIO     LONG,                       -- salesperson of the row
  CATEGORIA       LONG,                       -- grouping, TABELA_CATEG.CODIGO
  PRIMARY KEY (LINK, ITEM)
);

-- Documents merged into another: LINK is the resulting document, LINK_ORIGEM
-- each document that went into it.
CREATE TABLE TABELA_JUNTAR_NOTAS (
  LINK            LONG NOT NULL,
  LINK_ORIGEM     LONG NOT NULL,
  PRIMARY KEY (LINK, LINK_ORIGEM)
);

-- 2. Registers --------------------------------------------------------------

CREATE TABLE TABELA_CLI (
  CODIGO               LONG NOT NULL PRIMARY KEY,
  Nome                 TEXT(100) COLLATE NOCASE,
  Endereco_Logradouro  TEXT(60) COLLATE NOCASE,
  Endereco_Numero      TEXT(10) COLLATE NOCASE,
  Endereco_Complemento TEXT(30) COLLATE NOCASE,
  Bairro               TEXT(40) COLLATE NOCASE,
  Cidade               TEXT(40) COLLATE NOCASE,
  UF                   TEXT(2) COLLATE NOCASE,  -- Null = the company's state
  CEP                  TEXT(8) COLLATE NOCASE,  -- extra: digits only
  Telefone             TEXT(20) COLLATE NOCASE,
  CNPJ                 TEXT(14) COLLATE NOCASE, -- digits only, companies
  CIC                  TEXT(11) COLLATE NOCASE, -- CPF, digits only, natural persons
  IE                   TEXT(20) COLLATE NOCASE, -- state registration; "ISENTO", Null or letters = not a contributor
  Regime_Tributario    INTEGER,                 -- 1 Simples Nacional, 2 Simples excess, 3 normal regime
  PessoaFisica         YESNO NOT NULL DEFAULT 0,
  CATEGORIA            LONG                     -- TABELA_CATEG.CODIGO (category discount)
);

-- Employees: the issuer of a document and the salespeople of its items.
CREATE TABLE TABELA_FUN (
  CODIGO          LONG NOT NULL PRIMARY KEY,
  NOME            TEXT(60) COLLATE NOCASE,
  FUNCAO          TEXT(30) COLLATE NOCASE,    -- extra
  ATIVO           YESNO NOT NULL DEFAULT 1    -- extra
);

-- Payment terms. Juros is the surcharge in percent of the products value.
CREATE TABLE TABELA_PGTO (
  CODIGO          LONG NOT NULL PRIMARY KEY,
  Descricao       TEXT(60) COLLATE NOCASE,
  Juros           DOUBLE,
  Parcelas        INTEGER,                    -- extra: number of instalments
  Intervalo       INTEGER                     -- extra: days between instalments
);

CREATE TABLE TABELA_TRANS (
  CODIGO          LONG NOT NULL PRIMARY KEY,
  NOME            TEXT(60) COLLATE NOCASE,
  CNPJ            TEXT(14) COLLATE NOCASE,    -- extra
  Cidade          TEXT(40) COLLATE NOCASE,    -- extra
  UF              TEXT(2) COLLATE NOCASE      -- extra
);

-- Products. The product code is text; the receipt names the same column both
-- CODIGO and Codigo, which Jet (and SQLite) take as one column.
CREATE TABLE TABELA_PRO (
  CODIGO                           TEXT(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
  DESCRICAO                        TEXT(120) COLLATE NOCASE,
  UNIDADE                          TEXT(6) COLLATE NOCASE,   -- UN, CX, M, M2, M3, KG ...
  LOCALIZACAO                      TEXT(30) COLLATE NOCASE,  -- place in the shop or store room
  ALIQUOTA_IPI_SAIDA               DOUBLE,                   -- IPI rate, percent
  VALOR_IPI                        CURRENCY,                 -- IPI amount per unit
  Procedencia                      BYTE,                     -- origin: 0 national, 1 2 3 8 imported or high import content ...
  Margem_Valor_Agregado            DOUBLE,                   -- MVA of internal sales, percent
  Margem_Valor_Agregado_FE         DOUBLE,                   -- MVA of interstate sales, percent
  Situacao_Tributaria_ICM_Saida_NE TEXT(3) COLLATE NOCASE,   -- tax situation code of internal sales ("00", "10", "201" ...)
  Situacao_Tributaria_ICM_Saida_FE TEXT(3) COLLATE NOCASE,   -- tax situation code of interstate sales
  Aliquota_ICM_Saida_NE            DOUBLE,                   -- ICMS rate, percent
  Base_ICM_Saida_NE                DOUBLE,                   -- percent of the value that forms the ICMS base; 100 = no reduction
  Base_ICM_Saida_FE                DOUBLE,
  PRECO_VENDA                      CURRENCY,                 -- extra: selling price
  NCM                              TEXT(8) COLLATE NOCASE    -- extra: Mercosur classification
);

-- Categories: the groupings of items (rooms of a house for a home store) and
-- the categories of customers with their discount in percent.
CREATE TABLE TABELA_CATEG (
  CODIGO          LONG NOT NULL PRIMARY KEY,
  NOME            TEXT(50) COLLATE NOCASE,
  CatDesconto     DOUBLE
);

CREATE TABLE TABELA_COR (
  CODIGO          LONG NOT NULL PRIMARY KEY,
  NOME            TEXT(30) COLLATE NOCASE
);

-- 3. Taxes ------------------------------------------------------------------

-- One row per state: ICM is the interstate rate from the company's state to it,
-- ICMinterno the state's own internal rate.
CREATE TABLE TABELA_UF (
  SIGLA           TEXT(2) COLLATE NOCASE NOT NULL PRIMARY KEY,
  NOME            TEXT(30) COLLATE NOCASE,    -- extra
  ICM             DOUBLE,
  ICMinterno      DOUBLE
);

-- Interstate tax rules per product, state and the buyer's regime
-- (1 Simples or natural person, 0 otherwise, -1 any).
CREATE TABLE TABELA_PROUF (
  CODIGO                           TEXT(20) COLLATE NOCASE NOT NULL,
  UF                               TEXT(2) COLLATE NOCASE NOT NULL,
  REGIME_TRIBUTARIO                INTEGER NOT NULL,
  SITUACAO_TRIBUTARIA_ICM_SAIDA_FE TEXT(3) COLLATE NOCASE,
  MARGEM_VALOR_AGREGADO_FE         DOUBLE,
  BASE_ICM_SAIDA_FE                DOUBLE,
  PRIMARY KEY (CODIGO, UF, REGIME_TRIBUTARIO)
);

-- 4. Settings ---------------------------------------------------------------

-- Company settings: the first row counts. The suite writes a starting row into
-- an empty table; the sample database carries one already.
CREATE TABLE TABELA_CONFIG (
  Situacao_Tributaria_ICM_Saida_NE TEXT(3) COLLATE NOCASE,
  Aliquota_ICM_Saida_NE            DOUBLE,
  Base_ICM_Saida_NE                DOUBLE,
  MargemLucro                      DOUBLE,
  UF                               TEXT(2) COLLATE NOCASE,   -- the company's state
  Tamanho_codigo                   INTEGER,
  Desconto                         DOUBLE,
  UltimoCodPro                     LONG,
  TaxaJuros                        DOUBLE,
  imposto                          DOUBLE,
  DigitosInicio                    INTEGER,
  DigitosCodigo                    INTEGER,
  DigitosPreco                     INTEGER,
  Percent1                         DOUBLE,
  Percent2                         DOUBLE,
  Percent3                         DOUBLE,
  TabPreco1                        DOUBLE,
  TabPreco2                        DOUBLE,
  TabPreco3                        DOUBLE,
  ICM_Frete                        DOUBLE,
  Versao                           TEXT(20) COLLATE NOCASE,  -- database version, e.g. 9.52
  MINHA_UN                         INTEGER,                  -- business unit of the installation
  Dias_Folga                       LONG,
  Senha                            TEXT(20) COLLATE NOCASE,
  DiasJuros                        INTEGER,
  DescricaoAplicacao               TEXT(50) COLLATE NOCASE,
  Aliquota_PIS                     DOUBLE,
  Aliquota_Cofins                  DOUBLE,
  Multa                            DOUBLE,
  Coletor_Arquivo                  TEXT(255) COLLATE NOCASE,
  Coletor_Codigo                   INTEGER,
  Coletor_Quantidade               INTEGER,
  BACKUP_QuandoFoiUltimo           TEXT(30) COLLATE NOCASE,
  BACKUP_Onde                      TEXT(255) COLLATE NOCASE,
  Men_nota1                        TEXT(255) COLLATE NOCASE,
  Men_nota2                        TEXT(255) COLLATE NOCASE,
  Men_nota3                        TEXT(255) COLLATE NOCASE,
  Legenda_Agrupamento              TEXT(30) COLLATE NOCASE   -- heading of the item groupings
);

-- Feature switches (FUNCIONARIO 0: the whole installation) and per-employee
-- permissions and display orders.
CREATE TABLE TABELA_HABILITA (
  CODIGO          LONG NOT NULL,
  FUNCIONARIO     LONG NOT NULL,
  HABILITADO      YESNO NOT NULL DEFAULT 0,
  ORDEM           INTEGER,
  PRIMARY KEY (CODIGO, FUNCIONARIO)
);

-- 5. Code tables ------------------------------------------------------------
-- A row is inserted with a temporary negative code; the code is then replaced
-- by counter x 100 + business unit, the counter being the row's COUNTER.

CREATE TABLE TABELA_FLUXO (
  CODIGO          INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  CODIGO_FLUXO    LONG,                       -- code
  DATA_INCLUSAO   DATETIME,
  DESCRICAO       TEXT(60) COLLATE NOCASE,    -- extra
  VALOR           CURRENCY                    -- extra
);

CREATE TABLE TABELA_MOV (
  CONTADOR        INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  CODIGO_CONTADOR LONG,
  DATA_INCLUSAO   DATETIME,
  PRODUTO         TEXT(20) COLLATE NOCASE,    -- extra
  QUANTIDADE      DOUBLE                      -- extra
);

CREATE TABLE TABELA_MOV_BANCARIA (
  CODIGO              INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  CODIGO_MOV_BANCARIA LONG,
  DATA_INCLUSAO       DATETIME,
  HISTORICO           TEXT(60) COLLATE NOCASE, -- extra
  VALOR               CURRENCY                 -- extra
);

CREATE TABLE TABELA_CHEQUE (
  CONTADOR        INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  CODIGO          LONG,
  DATA_INCLUSAO   DATETIME,
  NUMERO          TEXT(20) COLLATE NOCASE,    -- extra: cheque number
  VALOR           CURRENCY                    -- extra
);

CREATE TABLE TABELA_CREDITOS (
  CODIGO          INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  CODIGO_CONTADOR LONG,
  DATA_ATUALIZADO DATETIME,
  CLIENTE         LONG,                       -- extra
  VALOR           CURRENCY                    -- extra
);

CREATE TABLE TABELA_USO_SENHA (
  CONTADOR        INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  CODIGO_CONTADOR LONG,
  DATA_INCLUSAO   DATETIME,
  FUNCIONARIO     LONG                        -- extra
);

CREATE TABLE TABELA_USO_CUPONS (
  CONTADOR        INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  CODIGO_CONTADOR LONG,
  DATA_ATUALIZADO DATETIME,
  CUPOM           TEXT(20) COLLATE NOCASE     -- extra
);

-- Kinds of operation (the suite inserts them with explicit codes).
CREATE TABLE TABELA_OPER (
  CODIGO          INTEGER PRIMARY KEY AUTOINCREMENT, -- COUNTER
  DESCRICAO       TEXT(60) COLLATE NOCASE,
  CFOP            TEXT(4) COLLATE NOCASE
);

-- Invoice numbering: one row, updated without a condition.
CREATE TABLE TABELA_NF (
  SERIE           TEXT(3) COLLATE NOCASE,
  ULTIMA_NF       LONG
);
