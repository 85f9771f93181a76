/* Expedora - the part of the suite database this program reads and writes.
   Run it on an empty database (dialect 3, character set UTF8) after
   CREATE DATABASE or CONNECT; it creates no database itself. */

/* ---- Registers ---------------------------------------------------------- */

CREATE TABLE FORNECEDOR (
    CODIGO          INTEGER NOT NULL,
    NOME            VARCHAR(60),
    FANTASIA        VARCHAR(60),
    CNPJ            VARCHAR(18),
    CONSTRAINT PK_FORNECEDOR PRIMARY KEY (CODIGO)
);

/* ---- Outgoing invoices -------------------------------------------------- */

CREATE TABLE NOTASAI (
    FILIAL_NS       INTEGER NOT NULL,
    DOCTO_NS        VARCHAR(10) NOT NULL,
    SERIE_NS        VARCHAR(3) NOT NULL,
    DATA_NS         DATE,
    CODIGO_NS       INTEGER,
    NOME_NS         VARCHAR(60),
    TRANSP_NS       INTEGER,
    QTVOLUME_NS     INTEGER,
    CHAVE_NFE_NS    VARCHAR(44),
    CONSTRAINT PK_NOTASAI PRIMARY KEY (FILIAL_NS, DOCTO_NS, SERIE_NS),
    CONSTRAINT UNQ_NOTASAI_CHAVE_NFE UNIQUE (CHAVE_NFE_NS)
);

CREATE TABLE ITENSNS (
    FILIAL_SA       INTEGER NOT NULL,
    DOCTO_SA        VARCHAR(10) NOT NULL,
    SERIE_SA        VARCHAR(3) NOT NULL,
    ITEM_SA         INTEGER NOT NULL,
    PRODUTO_SA      VARCHAR(20),
    QTDE_SA         NUMERIC(15,3),
    CONSTRAINT PK_ITENSNS PRIMARY KEY (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA),
    CONSTRAINT FK_ITENSNS_NOTASAI FOREIGN KEY (FILIAL_SA, DOCTO_SA, SERIE_SA)
        REFERENCES NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS) ON DELETE CASCADE
);

/* One row per shipped invoice: the primary key makes two stations that race
   on the same invoice end with one row and one failed insert. */
CREATE TABLE NOTASAI_EMBARQUE (
    FILIAL_EM       INTEGER NOT NULL,
    DOCTO_EM        VARCHAR(10) NOT NULL,
    SERIE_EM        VARCHAR(3) NOT NULL,
    DT_EMBARQUE_EM  TIMESTAMP,
    USUARIO_EM      VARCHAR(20),
    CONSTRAINT PK_NOTASAI_EMBARQUE PRIMARY KEY (FILIAL_EM, DOCTO_EM, SERIE_EM)
);

/* ---- Sales orders ------------------------------------------------------- */

CREATE TABLE PEDVENDA (
    NUM_PV          INTEGER NOT NULL,
    DATA_PV         DATE,
    CLIENTE_PV      INTEGER,
    NUMPEDCLI_PV    VARCHAR(30),
    CONSTRAINT PK_PEDVENDA PRIMARY KEY (NUM_PV)
);
CREATE INDEX IDX_PEDVENDA_NUMPEDCLI ON PEDVENDA (NUMPEDCLI_PV);

CREATE TABLE NOTASAI_PEDVEND (
    FILIAL_NP       INTEGER NOT NULL,
    NUMNOTA_NP      VARCHAR(10) NOT NULL,
    SERIENOTA_NP    VARCHAR(3) NOT NULL,
    NUMPED_NP       INTEGER NOT NULL,
    CONSTRAINT PK_NOTASAI_PEDVEND PRIMARY KEY (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP)
);
CREATE INDEX IDX_NOTASAI_PEDVEND_PED ON NOTASAI_PEDVEND (NUMPED_NP);

/* Web orders, with the carrier's tracking number. */
CREATE TABLE E_PEDIDOS (
    ID_PE               INTEGER NOT NULL,
    NUM_PEDVENDA_PE     INTEGER,
    TRACKING_NUMBER_PE  VARCHAR(50),
    CONSTRAINT PK_E_PEDIDOS PRIMARY KEY (ID_PE)
);
CREATE INDEX IDX_E_PEDIDOS_TRACKING ON E_PEDIDOS (TRACKING_NUMBER_PE);
CREATE INDEX IDX_E_PEDIDOS_PEDVENDA ON E_PEDIDOS (NUM_PEDVENDA_PE);

/* ---- System parameters and configuration -------------------------------- */

CREATE TABLE PARAM (
    GRUPO_PA        VARCHAR(30) NOT NULL,
    PARAM_PA        VARCHAR(60) NOT NULL,
    VALOR_PA        VARCHAR(2000),
    CONSTRAINT PK_PARAM PRIMARY KEY (GRUPO_PA, PARAM_PA)
);

/* Company configuration: always exactly one row. */
CREATE TABLE CONFIG (
    ID_CF           INTEGER NOT NULL,
    SIGLAREP        VARCHAR(10),
    CONSTRAINT PK_CONFIG PRIMARY KEY (ID_CF)
);
INSERT INTO CONFIG (ID_CF) VALUES (1);

/* ---- Change audit ------------------------------------------------------- */

CREATE GENERATOR GEN_LOG_ALTERACOES;

CREATE TABLE LOG_ALTERACOES (
    ID_LG           INTEGER NOT NULL,
    CHAVE_LG        VARCHAR(30),
    ARQ_LG          VARCHAR(31),
    CAMPO_LG        VARCHAR(60),
    USUARIO_LG      VARCHAR(20),
    DATA_LG         TIMESTAMP,
    VRANT_LG        VARCHAR(100),
    VRATU_LG        VARCHAR(100),
    CONSTRAINT PK_LOG_ALTERACOES PRIMARY KEY (ID_LG)
);
CREATE INDEX IDX_LOG_ALTERACOES_ARQ ON LOG_ALTERACOES (ARQ_LG, CHAVE_LG);

SET TERM ^ ;

CREATE PROCEDURE GRAVALOG (
    CHAVE   VARCHAR(30),
    ARQ     VARCHAR(31),
    CAMPO   VARCHAR(60),
    USUARIO VARCHAR(20),
    DATA    TIMESTAMP,
    VRANT   VARCHAR(100),
    VRATU   VARCHAR(100))
AS
BEGIN
    INSERT INTO LOG_ALTERACOES (ID_LG, CHAVE_LG, ARQ_LG, CAMPO_LG, USUARIO_LG, DATA_LG, VRANT_LG, VRATU_LG)
    VALUES (GEN_ID(GEN_LOG_ALTERACOES, 1), :CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, :VRANT, :VRATU);
END^

SET TERM ; ^

COMMIT;

/* ---- Access control and representative sync ------------------------------
   The suite keeps these in its access-control database; this program points
   [Paths] ACESSO at a file with this same schema (the demo and the tests use
   the main database file itself). LOGIN is not here: the access module
   creates it, with its generator and trigger, on the first login recorded. */

CREATE TABLE USUARIOS (
    NOME_US             VARCHAR(10) NOT NULL,
    NOME_COMPLETO_US    VARCHAR(60),
    EMAIL_US            VARCHAR(100),
    CONSTRAINT PK_USUARIOS PRIMARY KEY (NOME_US)
);

CREATE TABLE FILIAL_USUARIOS (
    USUARIO_FU          VARCHAR(10) NOT NULL,
    FILIAL_FU           INTEGER NOT NULL,
    CONSTRAINT PK_FILIAL_USUARIOS PRIMARY KEY (USUARIO_FU, FILIAL_FU)
);

CREATE TABLE GRUPOS (
    CODIGO_GR           INTEGER NOT NULL,
    DESC_GR             VARCHAR(40),
    CONSTRAINT PK_GRUPOS PRIMARY KEY (CODIGO_GR)
);

CREATE TABLE GRUPOS_MENU_USUARIO (
    USUARIO_GM          VARCHAR(10) NOT NULL,
    CODGRUPO_GM         INTEGER NOT NULL,
    DESC_GM             VARCHAR(100),
    CONSTRAINT PK_GRUPOS_MENU_USUARIO PRIMARY KEY (USUARIO_GM, CODGRUPO_GM)
);

CREATE TABLE OPCOES_MENU_USUARIO (
    USUARIO_OP          VARCHAR(10) NOT NULL,
    GRUPO_MENU_OP       INTEGER NOT NULL,
    OPCAO_OP            VARCHAR(100) NOT NULL,
    CONSTRAINT PK_OPCOES_MENU_USUARIO PRIMARY KEY (USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP)
);

/* Password of the main database as set by the suite's set-up (one row). */
CREATE TABLE BD_PRINCIPAL (
    SENHA               VARCHAR(100)
);

/* Suppliers already sent to the representatives' systems. */
CREATE TABLE SINC_FORNECEDORES (
    FORNECEDOR_SF       INTEGER NOT NULL,
    CONSTRAINT PK_SINC_FORNECEDORES PRIMARY KEY (FORNECEDOR_SF)
);

COMMIT;
