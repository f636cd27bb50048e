/* COMMON.SQL 1.07: account holder, routines and routine rights.
   Every statement can run again after an interruption: objects are created and
   columns added only when missing, each in a transaction of its own. */
set TERM ^ ;

execute block as
  declare N varchar(31);
  declare T varchar(20);
begin
  for select N, T from (
          select 1 P, 'USA_OUTRO_TITULAR' N, 'char(1)' T from RDB$DATABASE
    union all select 2, 'TITULAR_NOME', 'varchar(50)' from RDB$DATABASE
    union all select 3, 'TITULAR_CNPJ', 'varchar(20)' from RDB$DATABASE
    union all select 4, 'TITULAR_CCM', 'varchar(20)' from RDB$DATABASE
    union all select 5, 'TITULAR_ENDERECO', 'varchar(40)' from RDB$DATABASE
    union all select 6, 'TITULAR_NUMERO', 'varchar(10)' from RDB$DATABASE
    union all select 7, 'TITULAR_COMPLEMENTO', 'varchar(30)' from RDB$DATABASE
    union all select 8, 'TITULAR_BAIRRO', 'varchar(40)' from RDB$DATABASE
    union all select 9, 'TITULAR_CIDADE', 'varchar(40)' from RDB$DATABASE
    union all select 10, 'TITULAR_UF', 'varchar(2)' from RDB$DATABASE
    union all select 11, 'TITULAR_CEP', 'varchar(9)' from RDB$DATABASE
    union all select 12, 'TITULAR_DDD', 'varchar(3)' from RDB$DATABASE
    union all select 13, 'TITULAR_TEL', 'varchar(10)' from RDB$DATABASE
    union all select 14, 'TITULAR_FAXDDD', 'varchar(3)' from RDB$DATABASE
    union all select 15, 'TITULAR_FAX', 'varchar(10)' from RDB$DATABASE
    union all select 16, 'TITULAR_EMAIL', 'varchar(255)' from RDB$DATABASE
    union all select 17, 'TITULAR_SITE', 'varchar(255)' from RDB$DATABASE
      ) order by P into :N, :T do
    if (not exists(select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'CONTA_CORRENTE' and RDB$FIELD_NAME = :N)) then
      execute statement 'alter table CONTA_CORRENTE add ' || trim(N) || ' ' || trim(T)
        with autonomous transaction;
end^

/* TUDO: S every routine of the module, N only those in USUARIO_ROTINA */
execute block as
begin
  if (not exists(select 1 from RDB$RELATION_FIELDS
                 where RDB$RELATION_NAME = 'USUARIO_MODULO' and RDB$FIELD_NAME = 'TUDO')) then
    execute statement 'alter table USUARIO_MODULO add TUDO char(1)' with autonomous transaction;
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'ROTINA')) then
    execute statement
     'create table ROTINA (
        ID integer not null,
        MODULOID integer,
        CTRL_INDEX integer,
        CTRL_INDEX_OWNER integer,
        NOME varchar(255),
        ATIVO integer,
        STATUS integer,
        constraint PK_ROTINA primary key (ID)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS
                 where RDB$GENERATOR_NAME = 'GEN_ROTINA_ID')) then
    execute statement 'create generator GEN_ROTINA_ID' with autonomous transaction;
end^
create or alter trigger TG_ROTINA for ROTINA active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_ROTINA_ID, 1);
end^

/* STATUS: 1 the routine and all under it, 2 only part of what is under it */
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'USUARIO_ROTINA')) then
    execute statement
     'create table USUARIO_ROTINA (
        ID integer not null,
        USUARIOID integer,
        ROTINAID integer,
        STATUS integer,
        constraint PK_USUARIO_ROTINA primary key (ID)
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS
                 where RDB$GENERATOR_NAME = 'GEN_USUARIO_ROTINA_ID')) then
    execute statement 'create generator GEN_USUARIO_ROTINA_ID' with autonomous transaction;
end^
create or alter trigger TG_USUARIO_ROTINA for USUARIO_ROTINA active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_USUARIO_ROTINA_ID, 1);
end^

/* Existing memberships keep the whole module. Committed together with the level, so
   no interruption can record the level without it. */
update USUARIO_MODULO set TUDO = 'S'^

update VERSAO set NUMERO = '1.07' where ID = 1^

set TERM ; ^
commit work;
