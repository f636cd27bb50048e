/* COMMON.SQL 1.03.
   Every statement can run again after an interruption: objects are created and
   columns added only when missing, each in a transaction of its own. */
set TERM ^ ;

execute block as
  declare N varchar(31);
  declare T varchar(20);
begin
  for select N, T from (
          select 1 P, 'BINARIO' N, 'blob sub_type 0' T from RDB$DATABASE
    union all select 2, 'BINARIO_EXT', 'varchar(5)' from RDB$DATABASE
      ) order by P into :N, :T do
    if (not exists(select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'DADOS_EMPRESA' and RDB$FIELD_NAME = :N)) then
      execute statement 'alter table DADOS_EMPRESA add ' || trim(N) || ' ' || trim(T)
        with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$RELATION_FIELDS
                 where RDB$RELATION_NAME = 'USUARIO' and RDB$FIELD_NAME = 'EMAIL')) then
    execute statement 'alter table USUARIO add EMAIL varchar(128)' with autonomous transaction;
end^

update VERSAO set NUMERO = '1.03' where ID = 1^

set TERM ; ^
commit work;
