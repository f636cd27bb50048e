/* COMMON.SQL 1.01.
   Every statement can run again after an interruption: objects are created and
   columns added only when missing, each in a transaction of its own. */
set TERM ^ ;

execute block as
begin
  if (not exists(select 1 from RDB$RELATION_FIELDS
                 where RDB$RELATION_NAME = 'CLIENTE' and RDB$FIELD_NAME = 'SIMPLES')) then
    execute statement 'alter table CLIENTE add SIMPLES varchar(1)' with autonomous transaction;
end^

update VERSAO set NUMERO = '1.01' where ID = 1^

set TERM ; ^
commit work;
