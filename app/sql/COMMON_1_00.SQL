/* COMMON.SQL 1.00: parameters, the suite's shared tables, users and modules.
   Every statement can run again after an interruption: objects are created only when
   missing (each in a transaction of its own), rows inserted only when absent. VERSAO
   comes first and gets its row last, so a database left half-made runs this again. */
set TERM ^ ;

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'VERSAO')) then
    execute statement
     'create table VERSAO (
        ID integer not null,
        SCRIPT varchar(30),
        NUMERO varchar(10),
        constraint PK_VERSAO primary key (ID)
      )' with autonomous transaction;
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'PARAMETROS')) then
    execute statement
     'create table PARAMETROS (
        ID integer not null,
        APELIDO varchar(8),
        ANO smallint,
        MES smallint,
        USUARIO varchar(10),
        MODULO varchar(20),
        PARAMETRO varchar(20),
        VALOR varchar(100),
        constraint PK_PARAMETROS primary key (ID)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_PARAMETROS_ID')) then
    execute statement 'create generator GEN_PARAMETROS_ID' with autonomous transaction;
end^
create or alter trigger TG_PARAMETROS for PARAMETROS active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_PARAMETROS_ID, 1);
end^

/* An empty alias counts as none; a null alias matches a null alias. */
create or alter procedure SETPARAMS (
  APELIDO varchar(8),
  USUARIO varchar(10),
  MODULO varchar(20),
  PARAMETRO varchar(20),
  ANO smallint,
  MES smallint,
  VALOR varchar(100))
as
  declare variable APEL varchar(8);
begin
  APEL = nullif(APELIDO, '');
  if (exists(select 1 from PARAMETROS P
             where ((P.APELIDO = :APEL) or (P.APELIDO is null and :APEL is null))
               and P.USUARIO = :USUARIO and P.MODULO = :MODULO
               and P.PARAMETRO = :PARAMETRO and P.ANO = :ANO and P.MES = :MES)) then
    update PARAMETROS P set P.VALOR = :VALOR
     where ((P.APELIDO = :APEL) or (P.APELIDO is null and :APEL is null))
       and P.USUARIO = :USUARIO and P.MODULO = :MODULO
       and P.PARAMETRO = :PARAMETRO and P.ANO = :ANO and P.MES = :MES;
  else
    insert into PARAMETROS (APELIDO, USUARIO, MODULO, PARAMETRO, ANO, MES, VALOR)
    values (:APEL, :USUARIO, :MODULO, :PARAMETRO, :ANO, :MES, :VALOR);
end^

create or alter procedure GETPARAMS (
  APELIDO varchar(8),
  USUARIO varchar(10),
  MODULO varchar(20),
  PARAMETRO varchar(20),
  ANO smallint,
  MES smallint)
returns (
  VALOR varchar(100))
as
  declare variable APEL varchar(8);
begin
  APEL = nullif(APELIDO, '');
  VALOR = null;
  select first 1 P.VALOR from PARAMETROS P
   where ((P.APELIDO = :APEL) or (P.APELIDO is null and :APEL is null))
     and P.USUARIO = :USUARIO and P.MODULO = :MODULO
     and P.PARAMETRO = :PARAMETRO and P.ANO = :ANO and P.MES = :MES
    into :VALOR;
end^

/* TIPOPESSOA: 1 pessoa física, 2 pessoa jurídica */
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CLIENTE')) then
    execute statement
     'create table CLIENTE (
        ID integer not null,
        NOME varchar(50),
        FANTASIA varchar(50),
        TIPOPESSOA smallint,
        DOCUMENTO varchar(20),
        INSCRICAO_ESTADUAL varchar(20),
        CCM varchar(20),
        RESPONSAVEL varchar(50),
        RG varchar(20),
        ENDERECO varchar(40),
        NUMERO varchar(10),
        COMPLEMENTO varchar(30),
        BAIRRO varchar(40),
        CIDADE varchar(40),
        UF varchar(2),
        CEP varchar(9),
        TELEFONEDDD smallint,
        TELEFONE varchar(10),
        FAXDDD smallint,
        FAX varchar(10),
        CELULARDDD smallint,
        CELULAR varchar(10),
        IMPRIMIR_NOTA_FISCAL char(1),
        EMAIL varchar(50),
        PAGINA varchar(50),
        constraint PK_CLIENTE primary key (ID)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_CLIENTE_ID')) then
    execute statement 'create generator GEN_CLIENTE_ID' with autonomous transaction;
end^
create or alter trigger TG_CLIENTE for CLIENTE active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_CLIENTE_ID, 1);
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'UNIDADE')) then
    execute statement
     'create table UNIDADE (
        ID integer not null,
        SIGLA varchar(2),
        TITULO varchar(15),
        constraint PK_UNIDADE primary key (ID)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_UNIDADE_ID')) then
    execute statement 'create generator GEN_UNIDADE_ID' with autonomous transaction;
end^
create or alter trigger TG_UNIDADE for UNIDADE active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_UNIDADE_ID, 1);
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'DADOS_EMPRESA')) then
    execute statement
     'create table DADOS_EMPRESA (
        ID integer not null,
        RAZAO_SOCIAL varchar(50),
        CNPJ varchar(20),
        ENDERECO varchar(40),
        NUMERO varchar(10),
        COMPLEMENTO varchar(30),
        BAIRRO varchar(40),
        CIDADE varchar(40),
        UF varchar(2),
        CEP varchar(9),
        DDD varchar(3),
        TELEFONE varchar(10),
        constraint PK_DADOS_EMPRESA primary key (ID)
      )' with autonomous transaction;
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'BANCO')) then
    execute statement
     'create table BANCO (
        ID integer not null,
        BANCO integer not null,
        NOME varchar(30),
        constraint PK_BANCO primary key (BANCO)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_BANCO_ID')) then
    execute statement 'create generator GEN_BANCO_ID' with autonomous transaction;
end^
create or alter trigger TG_BANCO for BANCO active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_BANCO_ID, 1);
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CONTA_CORRENTE')) then
    execute statement
     'create table CONTA_CORRENTE (
        ID integer not null,
        BANCO integer not null,
        NUM_AGENCIA varchar(10) not null,
        NUM_CONTA varchar(15) not null,
        NOME_AGENCIA varchar(30),
        ENDERECO_AGENCIA varchar(40),
        NUMERO_AGENCIA varchar(10),
        COMPLEMENTO_AGENCIA varchar(30),
        BAIRRO_AGENCIA varchar(40),
        CIDADE_AGENCIA varchar(40),
        UF_AGENCIA varchar(2),
        CEP_AGENCIA varchar(9),
        GERENTE varchar(40),
        DDD integer,
        TELEFONE varchar(10),
        constraint PK_CONTA_CORRENTE primary key (BANCO, NUM_AGENCIA, NUM_CONTA),
        constraint FK_CONTA_CORRENTE_BANCO foreign key (BANCO) references BANCO (BANCO)
          on update cascade
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS
                 where RDB$GENERATOR_NAME = 'GEN_CONTA_CORRENTE_ID')) then
    execute statement 'create generator GEN_CONTA_CORRENTE_ID' with autonomous transaction;
end^
create or alter trigger TG_CONTA_CORRENTE for CONTA_CORRENTE active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_CONTA_CORRENTE_ID, 1);
end^

/* TIPO_FORNECEDOR: 1 fornecedor, 2 fabricante, 3 fornecedor e fabricante */
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'FORNECEDOR')) then
    execute statement
     'create table FORNECEDOR (
        ID integer not null,
        NOME varchar(50),
        CNPJ varchar(20),
        INSCRICAO_ESTADUAL varchar(20),
        TIPO_FORNECEDOR smallint,
        RESPONSAVEL varchar(50),
        RG varchar(20),
        ENDERECO varchar(50),
        NUMERO varchar(10),
        COMPLEMENTO varchar(25),
        BAIRRO varchar(30),
        CIDADE varchar(30),
        ESTADO varchar(2),
        CEP varchar(10),
        TELEFONEDDD smallint,
        TELEFONE varchar(10),
        FAXDDD smallint,
        FAX varchar(10),
        CELULARDDD smallint,
        CELULAR varchar(10),
        EMAIL varchar(50),
        PAGINA varchar(50),
        constraint PK_FORNECEDOR primary key (ID)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_FORNECEDOR_ID')) then
    execute statement 'create generator GEN_FORNECEDOR_ID' with autonomous transaction;
end^
create or alter trigger TG_FORNECEDOR for FORNECEDOR active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_FORNECEDOR_ID, 1);
end^

/* TIPO_PRODUTO: 1 matéria-prima, 2 venda, 3 matéria-prima e venda, 4 produzido */
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'PRODUTO')) then
    execute statement
     'create table PRODUTO (
        ID integer not null,
        UNIDADEID integer,
        FABRICANTEID integer,
        DESCRICAO varchar(50),
        CUSTO double precision,
        VALOR double precision,
        ESTOQUE double precision,
        ESTOQUE_MINIMO double precision,
        TIPO_PRODUTO smallint,
        USA_MARG_LUCRO char(1),
        MARG_LUCRO double precision,
        PESO_LIQUIDO double precision,
        CLASSIFICACAO_FISCAL varchar(16),
        constraint PK_PRODUTO primary key (ID),
        constraint FK_PRODUTO_UNIDADE foreign key (UNIDADEID) references UNIDADE (ID)
          on update cascade,
        constraint FK_PRODUTO_FORNECEDOR foreign key (FABRICANTEID) references FORNECEDOR (ID)
          on update cascade
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_PRODUTO_ID')) then
    execute statement 'create generator GEN_PRODUTO_ID' with autonomous transaction;
end^
create or alter trigger TG_PRODUTO for PRODUTO active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_PRODUTO_ID, 1);
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'MODULO')) then
    execute statement
     'create table MODULO (
        ID integer not null,
        MODULO varchar(30),
        constraint PK_MODULO primary key (ID)
      )' with autonomous transaction;
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'USUARIO')) then
    execute statement
     'create table USUARIO (
        ID integer not null,
        USUARIO varchar(10),
        SENHA varchar(32),
        PRIMEIRO_NOME varchar(20),
        ULTIMO_NOME varchar(20),
        OBSERVACAO varchar(255),
        SUPERVISOR char(1),
        SUPERVISORID integer,
        constraint PK_USUARIO primary key (ID)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'USUARIO_01')) then
    execute statement 'create unique index USUARIO_01 on USUARIO (USUARIO)'
      with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_USUARIO_ID')) then
    execute statement 'create generator GEN_USUARIO_ID' with autonomous transaction;
end^
create or alter trigger TG_USUARIO for USUARIO active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_USUARIO_ID, 1);
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'USUARIO_MODULO')) then
    execute statement
     'create table USUARIO_MODULO (
        USUARIOID integer not null,
        MODULOID integer not null,
        constraint PK_USUARIO_MODULO primary key (USUARIOID, MODULOID)
      )' with autonomous transaction;
end^

/* The rows below are committed together with the row of VERSAO. */
insert into MODULO (ID, MODULO)
select 3, 'USUÁRIOS' from RDB$DATABASE where not exists(select 1 from MODULO where ID = 3)^
insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR, SUPERVISORID)
select 1, 'ADMIN', 'Administrador', 'Sistema', 'T', 1 from RDB$DATABASE
 where not exists(select 1 from USUARIO where ID = 1)^
insert into USUARIO_MODULO (USUARIOID, MODULOID)
select 1, 3 from RDB$DATABASE
 where not exists(select 1 from USUARIO_MODULO where USUARIOID = 1 and MODULOID = 3)^
set generator GEN_USUARIO_ID to 1^

insert into VERSAO (ID, SCRIPT, NUMERO)
select 1, 'COMMON.SQL', '1.00' from RDB$DATABASE
 where not exists(select 1 from VERSAO where ID = 1)^

set TERM ; ^
commit work;
