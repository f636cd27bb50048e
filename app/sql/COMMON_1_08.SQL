/* COMMON.SQL 1.08.
   Every statement can run again after an interruption: objects are created and
   columns added only when missing, each in a transaction of its own. */
set TERM ^ ;

execute block as
  declare N varchar(31);
  declare T varchar(20);
begin
  for select N, T from (
          select 1 P, 'DESATIVACAO_DATA' N, 'date' T from RDB$DATABASE
    union all select 2, 'DESATIVACAO_PORID', 'integer' from RDB$DATABASE
      ) order by P into :N, :T do
    if (not exists(select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'CLIENTE' and RDB$FIELD_NAME = :N)) then
      execute statement 'alter table CLIENTE add ' || trim(N) || ' ' || trim(T)
        with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$RELATION_CONSTRAINTS
                 where RDB$CONSTRAINT_NAME = 'FK_CLIENTE_USUARIO')) then
    execute statement
     'alter table CLIENTE add constraint FK_CLIENTE_USUARIO
        foreign key (DESATIVACAO_PORID) references USUARIO (ID) on update cascade'
      with autonomous transaction;
end^

execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IXC_USUARIO_LOG_01')) then
    execute statement
      'create index IXC_USUARIO_LOG_01 on USUARIO_LOG (FORMNAME, TABLEID, DATA, HORA)'
      with autonomous transaction;
end^

update VERSAO set NUMERO = '1.08' where ID = 1^

set TERM ; ^
commit work;
