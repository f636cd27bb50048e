/* COMMON.SQL 1.05: deactivated users and the audit table.
   Every statement can run again after an interruption: objects are created and
   columns added only when missing, each in a transaction of its own. */
set TERM ^ ;

execute block as
begin
  if (not exists(select 1 from RDB$RELATION_FIELDS
                 where RDB$RELATION_NAME = 'USUARIO' and RDB$FIELD_NAME = 'DESATIVADO')) then
    execute statement 'alter table USUARIO add DESATIVADO char(1)' with autonomous transaction;
end^

execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'USUARIO_LOG')) then
    execute statement
     'create table USUARIO_LOG (
        ID integer not null,
        USUARIOID integer,
        MODULOID integer,
        DATA date,
        HORA time,
        TABLEID integer,
        FORMNAME varchar(128),
        TELA varchar(255),
        LOG varchar(255),
        constraint PK_USUARIO_LOG primary key (ID),
        constraint FK_USUARIO_LOG_USUARIO foreign key (USUARIOID) references USUARIO (ID)
          on update cascade on delete cascade
      )' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$GENERATORS
                 where RDB$GENERATOR_NAME = 'GEN_USUARIO_LOG_ID')) then
    execute statement 'create generator GEN_USUARIO_LOG_ID' with autonomous transaction;
end^
/* The server's clock stamps every audit line. */
create or alter trigger TG_USUARIO_LOG for USUARIO_LOG active before insert position 0 as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_USUARIO_LOG_ID, 1);
  new.DATA = current_date;
  new.HORA = current_time;
end^

update VERSAO set NUMERO = '1.05' where ID = 1^

set TERM ; ^
commit work;
