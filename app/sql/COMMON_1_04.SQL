/* COMMON.SQL 1.04.
   Every statement can run again after an interruption: objects are created and
   columns added only when missing, each in a transaction of its own. */
set TERM ^ ;

execute block as
  declare N varchar(31);
  declare T varchar(20);
begin
  for select N, T from (
          select 1 P, 'CODIGO_CEDENTE' N, 'varchar(15)' T from RDB$DATABASE
    union all select 2, 'CARTEIRA', 'varchar(5)' from RDB$DATABASE
      ) order by P into :N, :T do
    if (not exists(select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'CONTA_CORRENTE' and RDB$FIELD_NAME = :N)) then
      execute statement 'alter table CONTA_CORRENTE add ' || trim(N) || ' ' || trim(T)
        with autonomous transaction;
end^
/* Committed together with the level. */
update CONTA_CORRENTE set CODIGO_CEDENTE = NUM_CONTA^

execute block as
begin
  if (not exists(select 1 from RDB$RELATION_FIELDS
                 where RDB$RELATION_NAME = 'FORNECEDOR' and RDB$FIELD_NAME = 'CODIGO')) then
    execute statement 'alter table FORNECEDOR add CODIGO varchar(8)' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IXC_FORNECEDOR_CODIGO')) then
    execute statement 'create index IXC_FORNECEDOR_CODIGO on FORNECEDOR (CODIGO)'
      with autonomous transaction;
end^

update VERSAO set NUMERO = '1.04' where ID = 1^

set TERM ; ^
commit work;
