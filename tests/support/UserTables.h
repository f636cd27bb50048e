#pragma once
// The user table as the schema scripts define it, for fixtures that seed their own rows
// (column order as created, so positional inserts line up).

#include "platform/Sql.h"

#include <QString>
#include <QStringList>

namespace testing_support {

inline QString usuarioTable() {
  return QStringLiteral(
      "create table USUARIO (ID integer not null primary key, USUARIO varchar(10), "
      "SENHA varchar(32), PRIMEIRO_NOME varchar(20), ULTIMO_NOME varchar(20), "
      "OBSERVACAO varchar(255), SUPERVISOR char(1), SUPERVISORID integer, "
      "EMAIL varchar(128), DESATIVADO char(1))");
}

// Modules, routines and the rights held on them (the rights' ID from a trigger).
inline QStringList permissionTables() {
  return {
      QStringLiteral("create table MODULO (ID integer not null primary key, MODULO varchar(30))"),
      QStringLiteral("create table ROTINA (ID integer not null primary key, MODULOID integer, "
                     "CTRL_INDEX integer, CTRL_INDEX_OWNER integer, NOME varchar(255), "
                     "ATIVO integer, STATUS integer)"),
      QStringLiteral("create table USUARIO_MODULO (USUARIOID integer not null, "
                     "MODULOID integer not null, TUDO char(1), "
                     "primary key (USUARIOID, MODULOID))"),
      QStringLiteral("create table USUARIO_ROTINA (ID integer not null primary key, "
                     "USUARIOID integer, ROTINAID integer, STATUS integer)"),
      QStringLiteral("create generator GEN_USUARIO_ROTINA_ID"),
      QStringLiteral("create trigger TG_USUARIO_ROTINA for USUARIO_ROTINA active before insert "
                     "position 0 as begin if (new.ID is null) then "
                     "new.ID = gen_id(GEN_USUARIO_ROTINA_ID, 1); end"),
  };
}

// What the user editor works on: users (unique login, new IDs from 101), the rights
// and the change log (ID, date and time from a trigger).
inline QStringList userEditorTables() {
  QStringList statements = {
      usuarioTable(),
      QStringLiteral("create unique index USUARIO_01 on USUARIO (USUARIO)"),
      QStringLiteral("create generator GEN_USUARIO_ID"),
      QStringLiteral("set generator GEN_USUARIO_ID to 100"),
  };
  statements << permissionTables();
  statements << QStringLiteral("create generator GEN_USUARIO_LOG_ID")
             << QStringLiteral(
                    "create table USUARIO_LOG (ID integer not null primary key, "
                    "USUARIOID integer, MODULOID integer, DATA date, HORA time, "
                    "TABLEID integer, FORMNAME varchar(128), TELA varchar(255), "
                    "LOG varchar(255))")
             << QStringLiteral(
                    "create trigger TG_USUARIO_LOG for USUARIO_LOG before insert as "
                    "begin if (new.ID is null) then "
                    "new.ID = gen_id(GEN_USUARIO_LOG_ID, 1); "
                    "new.DATA = current_date; new.HORA = current_time; end");
  return statements;
}

// A user's stored rights as text, modules first: "M<id>:<TUDO or ->", then
// "R<routine>:<status>", each in id order.
inline QStringList storedRights(pf::Sql& sql, int user) {
  QStringList out;
  sql.setSql(QStringLiteral("select MODULOID, TUDO from USUARIO_MODULO where USUARIOID = %1 "
                            "order by MODULOID")
                 .arg(user));
  for (sql.execQuery(); !sql.eof(); sql.next())
    out << QStringLiteral("M%1:%2")
               .arg(sql.field(0).asInteger())
               .arg(sql.field(1).isNull() ? QStringLiteral("-") : sql.field(1).asString());
  sql.setSql(QStringLiteral("select ROTINAID, STATUS from USUARIO_ROTINA where USUARIOID = %1 "
                            "order by ROTINAID")
                 .arg(user));
  for (sql.execQuery(); !sql.eof(); sql.next())
    out << QStringLiteral("R%1:%2").arg(sql.field(0).asInteger()).arg(sql.field(1).asInteger());
  sql.close();
  return out;
}

}  // namespace testing_support
