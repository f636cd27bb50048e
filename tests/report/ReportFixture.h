#pragma once
// Databases made by the database tool for the access review: the demonstration set, and
// a small hand-built case whose lines the tests spell out.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace report_test {

struct ToolRun {
  int code;
  QByteArray out;
  QString err;
};

// Runs the database tool and waits for it.
ToolRun tool(const QStringList& args);

// ADMIN
// └─ CHEFE (supervisor: Kelvo Caixa whole)
//    ├─ ZECA  (a name with ";" and quotes: part of Kelvo Caixa, part of module 15)
//    └─ BIA   (deactivated: Vendas of Kelvo Caixa)
// Kelvo Caixa (1): Cadastros > {Clientes > Limite de crédito, Fornecedores},
// Relatórios (inactive), Vendas. Module 15, not in the catalogue, named
// Estoque; "Central": Entradas > Notas, Saídas.
void createHandBuilt(const QString& name);

// The expected lines of the hand-built case, in the report's order, as fields.
QList<QStringList> handBuiltLines(bool deactivated);

// A test suite over one hand-built database, made once for the suite.
class HandBuiltSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    name_ = dir_->filePath(QStringLiteral("casos.fdb"));
    createHandBuilt(name_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static inline QTemporaryDir* dir_ = nullptr;
  static inline QString name_;
};

}  // namespace report_test
