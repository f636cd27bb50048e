/* COMMON.SQL 1.06: postal address of CLIENTE.
   Every statement can run again after an interruption: objects are created and
   columns added only when missing, each in a transaction of its own. */
set TERM ^ ;

execute block as
  declare N varchar(31);
  declare T varchar(20);
begin
  for select N, T from (
          select 1 P, 'PST_ENDERECO' N, 'varchar(40)' T from RDB$DATABASE
    union all select 2, 'PST_NUMERO', 'varchar(10)' from RDB$DATABASE
    union all select 3, 'PST_COMPLEMENTO', 'varchar(30)' from RDB$DATABASE
    union all select 4, 'PST_BAIRRO', 'varchar(40)' from RDB$DATABASE
    union all select 5, 'PST_CIDADE', 'varchar(40)' from RDB$DATABASE
    union all select 6, 'PST_UF', 'varchar(2)' from RDB$DATABASE
    union all select 7, 'PST_CEP', 'varchar(9)' from RDB$DATABASE
      ) order by P into :N, :T do
    if (not exists(select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'CLIENTE' and RDB$FIELD_NAME = :N)) then
      execute statement 'alter table CLIENTE add ' || trim(N) || ' ' || trim(T)
        with autonomous transaction;
end^

update VERSAO set NUMERO = '1.06' where ID = 1^

set TERM ; ^
commit work;
