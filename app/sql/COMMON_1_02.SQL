/* COMMON.SQL 1.02: CLIENTE restructured.
   Every statement can run again after an interruption: objects are created, columns
   added, renamed and dropped only when still to be done, each in a transaction of its
   own; old values are copied only while their column exists. */
set TERM ^ ;

execute block as
begin
  if (not exists(select 1 from RDB$FUNCTIONS where RDB$FUNCTION_NAME = 'SUBSTR')) then
    execute statement
     'declare external function SUBSTR
        cstring(80), smallint, smallint
        returns cstring(80) free_it
        entry_point ''IB_UDF_substr'' module_name ''ib_udf''' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$FUNCTIONS where RDB$FUNCTION_NAME = 'STRLEN')) then
    execute statement
     'declare external function STRLEN
        cstring(32767)
        returns integer by value
        entry_point ''IB_UDF_strlen'' module_name ''ib_udf''' with autonomous transaction;
end^
execute block as
begin
  if (not exists(select 1 from RDB$FUNCTIONS where RDB$FUNCTION_NAME = 'LTRIM')) then
    execute statement
     'declare external function LTRIM
        cstring(80)
        returns cstring(80) free_it
        entry_point ''IB_UDF_ltrim'' module_name ''ib_udf''' with autonomous transaction;
end^

execute block as
  declare N varchar(31);
  declare T varchar(20);
begin
  for select N, T from (
          select 1 P, 'CODIGO' N, 'varchar(8)' T from RDB$DATABASE
    union all select 2, 'CNPJ_CPF', 'varchar(15)' from RDB$DATABASE
    union all select 3, 'RESP', 'varchar(35)' from RDB$DATABASE
    union all select 4, 'RG_RESP', 'varchar(10)' from RDB$DATABASE
    union all select 5, 'TEL_DDD', 'varchar(3)' from RDB$DATABASE
    union all select 6, 'FAX_DDD', 'varchar(3)' from RDB$DATABASE
    union all select 7, 'CEL_DDD', 'varchar(3)' from RDB$DATABASE
    union all select 8, 'OBSERVACOES', 'blob sub_type 1' from RDB$DATABASE
      ) order by P into :N, :T do
    if (not exists(select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'CLIENTE' and RDB$FIELD_NAME = :N)) then
      execute statement 'alter table CLIENTE add ' || trim(N) || ' ' || trim(T)
        with autonomous transaction;
end^

/* The copy never cuts a value. A CNPJ/CPF or RG too long for its new column loses its
   formatting characters (. / - and blanks), which keeps every digit, and a RESPONSAVEL
   the blanks at its ends. A value that still does not fit stops the upgrade here, before
   any column is dropped, with the rows to mend; the exception exists only meanwhile. */
execute block as
begin
  if (not exists(select 1 from RDB$EXCEPTIONS where RDB$EXCEPTION_NAME = 'E_COMMON_1_02')) then
    execute statement 'create exception E_COMMON_1_02 ''CLIENTE''' with autonomous transaction;
end^
execute block as
  declare COL varchar(31);
  declare DST varchar(31);
  declare LEN integer;
  declare RAW varchar(100);
  declare VAL varchar(200);
  declare BAD integer;
  declare IDS varchar(100);
  declare MSG varchar(4000) = '';
begin
  select (select count(*) from CLIENTE where ID > 99999999),
         (select list(ID, ', ') from (select first 5 ID from CLIENTE where ID > 99999999
                                       order by ID))
    from RDB$DATABASE into :BAD, :IDS;
  if (BAD > 0) then
    MSG = MSG || ascii_char(13) || ascii_char(10) || 'CLIENTE.ID, ID ' || IDS ||
          iif(BAD > 5, ' e outros (' || BAD || ' registros)', '') ||
          ': excede CODIGO (8 caracteres)';
  update CLIENTE set CODIGO = lpad(cast(ID as varchar(11)), 8, '0');
  for select COL, DST, LEN, RAW, VAL from (
          select 1 P, 'DOCUMENTO' COL, 'CNPJ_CPF' DST, 15 LEN, 'DOCUMENTO' RAW,
                 'replace(replace(replace(replace(DOCUMENTO, ''.'', ''''), ''/'', ''''),
                    ''-'', ''''), '' '', '''')' VAL from RDB$DATABASE
    union all select 2, 'RESPONSAVEL', 'RESP', 35, 'RESPONSAVEL', 'trim(RESPONSAVEL)'
                from RDB$DATABASE
    union all select 3, 'RG', 'RG_RESP', 10, 'RG',
                 'replace(replace(replace(replace(RG, ''.'', ''''), ''/'', ''''),
                    ''-'', ''''), '' '', '''')' from RDB$DATABASE
    union all select 4, 'TELEFONEDDD', 'TEL_DDD', 3, 'cast(TELEFONEDDD as varchar(6))',
                 'cast(TELEFONEDDD as varchar(6))' from RDB$DATABASE
    union all select 5, 'FAXDDD', 'FAX_DDD', 3, 'cast(FAXDDD as varchar(6))',
                 'cast(FAXDDD as varchar(6))' from RDB$DATABASE
    union all select 6, 'CELULARDDD', 'CEL_DDD', 3, 'cast(CELULARDDD as varchar(6))',
                 'cast(CELULARDDD as varchar(6))' from RDB$DATABASE
      ) order by P into :COL, :DST, :LEN, :RAW, :VAL do
    if (exists(select 1 from RDB$RELATION_FIELDS
               where RDB$RELATION_NAME = 'CLIENTE' and RDB$FIELD_NAME = :COL)) then
    begin
      execute statement
        'select (select count(*) from CLIENTE where char_length(' || VAL || ') > ' || LEN ||
        '), (select list(ID, '', '') from (select first 5 ID from CLIENTE where char_length(' ||
        VAL || ') > ' || LEN || ' order by ID)) from RDB$DATABASE' into :BAD, :IDS;
      if (BAD > 0) then
        MSG = MSG || ascii_char(13) || ascii_char(10) || 'CLIENTE.' || trim(COL) || ', ID ' ||
              IDS || iif(BAD > 5, ' e outros (' || BAD || ' registros)', '') ||
              ': excede ' || trim(DST) || ' (' || LEN || ' caracteres)';
      else
        execute statement
          'update CLIENTE set ' || trim(DST) || ' = iif(char_length(' || RAW || ') <= ' ||
          LEN || ', ' || RAW || ', ' || VAL || ')';
    end
  /* Nothing of this block stays when it stops. The server's messages are plain ASCII. */
  if (MSG <> '') then
    exception E_COMMON_1_02 substring('Valores grandes demais para as novas colunas; corrija ' ||
      'estes registros e execute de novo:' || MSG from 1 for 1000);
end^
commit work^
execute block as
begin
  if (exists(select 1 from RDB$EXCEPTIONS where RDB$EXCEPTION_NAME = 'E_COMMON_1_02')) then
    execute statement 'drop exception E_COMMON_1_02' with autonomous transaction;
end^

execute block as
  declare O varchar(31);
  declare N varchar(31);
begin
  for select O, N from (
          select 1 P, 'INSCRICAO_ESTADUAL' O, 'IE_RG' N from RDB$DATABASE
    union all select 2, 'IMPRIMIR_NOTA_FISCAL', 'IMP_NF' from RDB$DATABASE
    union all select 3, 'TELEFONE', 'TEL' from RDB$DATABASE
    union all select 4, 'CELULAR', 'CEL' from RDB$DATABASE
      ) order by P into :O, :N do
    if (exists(select 1 from RDB$RELATION_FIELDS
               where RDB$RELATION_NAME = 'CLIENTE' and RDB$FIELD_NAME = :O)) then
      execute statement 'alter table CLIENTE alter column ' || trim(O) || ' to ' || trim(N)
        with autonomous transaction;
end^
execute block as
  declare C varchar(31);
begin
  for select C from (
          select 1 P, 'TEL' C from RDB$DATABASE
    union all select 2, 'FAX' from RDB$DATABASE
    union all select 3, 'CEL' from RDB$DATABASE
      ) order by P into :C do
    if (exists(select 1 from RDB$RELATION_FIELDS RF
               join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
               where RF.RDB$RELATION_NAME = 'CLIENTE' and RF.RDB$FIELD_NAME = :C
                 and F.RDB$CHARACTER_LENGTH < 12)) then
      execute statement 'alter table CLIENTE alter column ' || trim(C) || ' type varchar(12)'
        with autonomous transaction;
end^
execute block as
  declare C varchar(31);
begin
  for select C from (
          select 1 P, 'DOCUMENTO' C from RDB$DATABASE
    union all select 2, 'RESPONSAVEL' from RDB$DATABASE
    union all select 3, 'RG' from RDB$DATABASE
    union all select 4, 'TELEFONEDDD' from RDB$DATABASE
    union all select 5, 'FAXDDD' from RDB$DATABASE
    union all select 6, 'CELULARDDD' from RDB$DATABASE
      ) order by P into :C do
    if (exists(select 1 from RDB$RELATION_FIELDS
               where RDB$RELATION_NAME = 'CLIENTE' and RDB$FIELD_NAME = :C)) then
      execute statement 'alter table CLIENTE drop ' || trim(C) with autonomous transaction;
end^
/* Moving a column to the position it has already changes nothing. */
alter table CLIENTE alter CODIGO position 2^
alter table CLIENTE alter CNPJ_CPF position 5^
alter table CLIENTE alter RESP position 8^
alter table CLIENTE alter RG_RESP position 9^
alter table CLIENTE alter TEL_DDD position 17^
alter table CLIENTE alter FAX_DDD position 19^
alter table CLIENTE alter CEL_DDD position 21^
commit work^

execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'CLIENTE_01')) then
    execute statement 'create unique index CLIENTE_01 on CLIENTE (CODIGO)'
      with autonomous transaction;
end^

update VERSAO set NUMERO = '1.02' where ID = 1^

set TERM ; ^
commit work;
