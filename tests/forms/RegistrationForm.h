#pragma once
// A registration form as the record forms are for the find windows' "&Cadastrar": it
// registers one client on a dataset of its own and names that dataset its active one.

#include "forms/ActiveDataSetOwner.h"
#include "forms/CmForm.h"

#include "data/CmDataSet.h"

namespace findform_test {

class RegistroCliente final : public TClsForm, public ActiveDataSetOwner {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE RegistroCliente(QWidget* owner = nullptr)
      : TClsForm(owner), Clientes(new TCmDataSet(this)) {
    setObjectName(QStringLiteral("RegistroCliente"));
    Clientes->setDatabase(database);
    Clientes->setSelectSql(QStringLiteral("select * from CLIENTE where ID < 0"));
    Clientes->setInsertSql(
        QStringLiteral("insert into CLIENTE (ID, NOME, CIDADE) values (:ID, :NOME, :CIDADE)"));
  }

  pf::DataSet* ActiveDataSet() const override { return Clientes; }

  // Registers the client and closes as "&Gravar" would.
  void Register(int id, const QString& nome, const QString& cidade) {
    Clientes->open();
    Clientes->append();
    Clientes->fieldByName(QStringLiteral("ID"))->setAsInteger(id);
    Clientes->fieldByName(QStringLiteral("NOME"))->setAsString(nome);
    Clientes->fieldByName(QStringLiteral("CIDADE"))->setAsString(cidade);
    Clientes->post();
    done(QDialog::Accepted);
  }

  TCmDataSet* Clientes;
  // The database the forms made by class open on.
  static inline pf::Database* database = nullptr;
};

}  // namespace findform_test
