#pragma once
// A database of a few hundred clients (accented names and a name with a quote among
// them) and a small user table, made once per test binary, for the find, search and
// locate windows.

#include "FormsTestSupport.h"
#include "datasets/Locale.h"
#include "support/TestDb.h"

#include "data/CmDataSet.h"

#include <gtest/gtest.h>

#include <QList>

#include <memory>

namespace findform_test {

inline constexpr int kClientes = 300;
// Rows with names of their own; the others are "Cliente 001" … "Cliente 300". CIDADE
// goes round by ID: 1 BELEM, 2 RECIFE, 3 RIO, 4 SAO PAULO, 5 BELEM …
inline constexpr int kJoao = 7;        // João Araújo, RIO
inline constexpr int kConceicao = 42;  // Conceição Ávila, RECIFE
inline constexpr int kObrien = 100;    // O'Brien, SAO PAULO
inline constexpr int kAngela = 150;    // Ângela Müller, RECIFE
inline constexpr int kJoana = 201;     // Joana Souza, BELEM
inline constexpr int kAnaPaula = 250;  // Ana Paula Sá, RECIFE

class FindDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A framework dataset over CLIENTE, open, ordered by ID unless `order` says otherwise.
  std::unique_ptr<TCmDataSet> clientes(
      const QString& select = QStringLiteral("select * from CLIENTE"),
      const QString& order = QStringLiteral("CLIENTE.ID"));
  static int id(const pf::DataSet& dataSet);
  // The IDs of every row in the order the dataset holds them.
  static QList<int> ids(pf::DataSet& dataSet);
  int rowCount(const QString& table);

  static std::unique_ptr<testing_support::TempDatabase> tmp_;
  testing_support::BrazilianLocale locale_;
  std::unique_ptr<pf::Database> db_;
};

}  // namespace findform_test
