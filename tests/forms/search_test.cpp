// Record search with wrap-around, and the search filter's conditions turned into SQL,
// on a real database.

#include "FormsTestSupport.h"
#include "datasets/Locale.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"

#include "data/CmDataSet.h"
#include "forms/CmSearch.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

using pf::LocateOption;
using pf::LocateOptions;
using testing_support::BrazilianLocale;
using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

namespace {

// Case-insensitive partial matching, used by most locate cases.
const LocateOptions kBoth = LocateOption::CaseInsensitive | LocateOption::PartialKey;

// PESSOA with string, integer, date and memo columns, and the framework dataset over it.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows 1 and 4 share a birth date and both contain "ana". Row 2's memo spans two lines with CR
    // LF. Rows 3 and 6 have a null memo, and row 6's name holds a quote.
    tmp_.exec({
        "create table PESSOA (ID integer not null primary key, NOME varchar(40), "
        "CIDADE varchar(30), NASC date, NOTA blob sub_type text)",
        "insert into PESSOA values (1, 'Ana Souza', 'RIO', '1980-05-10', 'nada')",
        "insert into PESSOA values (2, 'Bruno', 'SAO PAULO', '1985-01-20', "
        "'linha um' || ascii_char(13) || ascii_char(10) || 'fala de xadrez')",
        "insert into PESSOA values (3, 'Carla', 'RIO', '1990-12-25', null)",
        "insert into PESSOA values (4, 'ana maria', 'BELEM', '1980-05-10', 'outra')",
        "insert into PESSOA values (5, 'Duda', 'RIO', '1975-03-03', 'x')",
        "insert into PESSOA values (6, 'O''Brien', 'DUBLIN', '2000-01-01', null)",
    });
    db_ = tmp_.connect();
    ds_.setDatabase(db_.get());
  }

  void openOn(const QString& select) {
    // The dataset is closed first so a different select can be set and opened.
    ds_.close();
    ds_.setSelectSql(select);
    ds_.open();
  }
  int id() { return ds_.fieldByName("ID")->asInteger(); }
  // Reads ID from each visible row in view order through pf::ActiveRow, so the list shows the
  // order the dataset presents.
  QList<int> ids() {
    QList<int> out;
    for (int r = 0; r < ds_.viewRowCount(); ++r) {
      pf::ActiveRow row(ds_, r);
      out << ds_.fieldByName("ID")->asInteger();
    }
    return out;
  }
  int rowCount(const QString& table) {
    // A separate dataset is used, so counting does not disturb the cursor of ds_.
    TCmDataSet count;
    count.setDatabase(db_.get());
    count.setSelectSql("select count(*) from " + table);
    count.open();
    return count.fields(0)->asInteger();
  }

  BrazilianLocale locale_;
  TempDatabase tmp_;
  std::unique_ptr<pf::Database> db_;
  TCmDataSet ds_;
};

struct LocateCase {
  const char* what;
  int start;  // ID of the current row
  bool forward;
  // Field names separated by ';', paired in order with values when there are several.
  const char* fields;
  // One value or a list of values, one per field.
  QVariant values;
  LocateOptions options;
  // When true, one matching field is enough; otherwise every field must match.
  bool anyField;
  bool found;
  int end;  // ID of the current row afterwards
  // Whether the walk passed the end (or the start, going backward) and came round again.
  bool wrapped;
};

TEST_F(Search, LocateWalksOnceAroundAndTestsTheStartLast) {
  openOn("select * from PESSOA order by ID");
  const LocateOptions exact = {};
  const LocateOptions partial = LocateOption::PartialKey;
  const LocateOptions caseless = LocateOption::CaseInsensitive;
  // Trace of "next match before the start": from ID 4 going forward, 5 Duda and 6 O'Brien miss,
  // the walk wraps to 1 'Ana Souza', so found is true with wrapped set. When only the current row
  // matches, every other row is tried first and the start last, so wrapped is also true.
  const LocateCase cases[] = {
      {"next match after the start", 1, true, "NOME", "ANA", kBoth, false, true, 4, false},
      {"next match before the start", 4, true, "NOME", "ANA", kBoth, false, true, 1, true},
      {"only match is the current row", 2, true, "NOME", "bruno", kBoth, false, true, 2, true},
      {"only match is the current, backward", 2, false, "NOME", "RUN", kBoth, false, true, 2, true},
      {"current matches, another one later", 1, true, "CIDADE", "RIO", kBoth, false, true, 3,
       false},
      {"no match leaves the cursor", 3, true, "NOME", "ZEZINHO", kBoth, false, false, 3, true},
      {"no match backward", 3, false, "NOME", "ZEZINHO", kBoth, false, false, 3, true},
      {"backward without wrap", 4, false, "NOME", "ana", kBoth, false, true, 1, false},
      {"backward wraps to the end", 1, false, "NOME", "ana", kBoth, false, true, 4, true},
      {"backward from the first row", 1, false, "CIDADE", "DUBLIN", exact, false, true, 6, true},
      {"case counts without the option", 1, true, "NOME", "ana", partial, false, true, 4, false},
      {"... so upper case misses", 1, true, "NOME", "ANA MARIA", partial, false, false, 1, true},
      {"whole text without partial", 1, true, "NOME", "ANA", caseless, false, false, 1, true},
      {"whole text, caseless", 1, true, "NOME", "ANA MARIA", caseless, false, true, 4, false},
      {"date by its display text", 1, true, "NASC", "10/05/1980", exact, false, true, 4, false},
      {"integer by its text", 1, true, "ID", "5", exact, false, true, 5, false},
      {"memo: its whole text", 1, true, "NOTA", "XADREZ", kBoth, false, true, 2, false},
      {"every field must match", 1, true, "NOME;CIDADE", QVariantList{"A", "RIO"}, kBoth, false,
       true, 3, false},
      {"... wrapping to find them", 5, true, "NOME;CIDADE", QStringList{"A", "RIO"}, kBoth, false,
       true, 1, true},
      {"one field is enough", 1, true, "NOME;CIDADE", QVariantList{"DUDA", "BELEM"}, kBoth, true,
       true, 4, false},
      {"one value for every field", 4, true, "CIDADE;NOME", "DU", kBoth, true, true, 5, false},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.what);
    ds_.setCurrentID(c.start);
    ASSERT_EQ(id(), c.start);
    // wrapped starts as the opposite of the expected value, so each case proves the call wrote it.
    bool wrapped = !c.wrapped;
    const bool found = c.forward
                           ? LocateNext(ds_, c.fields, c.values, c.options, wrapped, c.anyField)
                           : LocatePrior(ds_, c.fields, c.values, c.options, wrapped, c.anyField);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(id(), c.end);
    EXPECT_EQ(wrapped, c.wrapped);
    // Controls are disabled during the search and must be enabled again in every outcome.
    EXPECT_FALSE(ds_.controlsDisabled());
  }
}

TEST_F(Search, LocateReadsRowsQuietlyAndMovesOnce) {
  openOn("select * from PESSOA order by ID");
  QStringList fired;
  // The comparison reads display text, so this handler runs for each row tried, and it records
  // whether controls were disabled at that moment.
  ds_.afterScroll = [&](pf::DataSet&) { fired << "scroll " + QString::number(id()); };
  bool quietWhileReading = true;
  ds_.fieldByName("NOME")->onGetText = [&](pf::Field& f, QString& text, bool) {
    quietWhileReading = quietWhileReading && f.dataSet()->controlsDisabled();
    text = f.asString();
  };
  bool wrapped = false;
  // From row 1, the rows passed over before Duda fire nothing; only the final move to 5 fires
  // afterScroll, once.
  EXPECT_TRUE(LocateNext(ds_, "NOME", "DUDA", kBoth, wrapped));
  EXPECT_EQ(fired, QStringList{"scroll 5"});
  EXPECT_TRUE(quietWhileReading);

  fired.clear();
  // No match leaves the cursor on 5 and fires no scroll at all.
  EXPECT_FALSE(LocateNext(ds_, "NOME", "NINGUEM", kBoth, wrapped));
  EXPECT_TRUE(fired.isEmpty());
  EXPECT_EQ(id(), 5);
}

TEST_F(Search, LocateEdgeCasesOfTheDataSet) {
  // An edit under way is posted, as any move of the cursor posts it.
  openOn("select * from PESSOA order by ID");
  // Modify SQL is needed so the pending edit can be posted when the search moves the cursor.
  ds_.setModifySql("update PESSOA set NOME = :NOME where ID = :OLD_ID");
  ds_.edit();
  ds_.fieldByName("NOME")->setAsString("Ana Paula");
  bool wrapped = false;
  // The posted "Ana Paula" is found on row 1 itself only after the walk comes back to it, hence
  // wrapped.
  EXPECT_TRUE(LocateNext(ds_, "NOME", "PAULA", kBoth, wrapped));
  EXPECT_EQ(ds_.state(), pf::DataSetState::Browse);
  EXPECT_EQ(id(), 1);
  EXPECT_TRUE(wrapped);

  // A field that does not exist is a programming error; the controls come back.
  EXPECT_THROW(LocateNext(ds_, "APELIDO", "X", kBoth, wrapped), pf::Error);
  EXPECT_FALSE(ds_.controlsDisabled());

  // Fewer values than fields.
  EXPECT_THROW(LocateNext(ds_, "NOME;CIDADE", QVariantList{"A"}, kBoth, wrapped), pf::Error);
  EXPECT_FALSE(ds_.controlsDisabled());

  // Nothing to search.
  openOn("select * from PESSOA where ID < 0");
  // wrapped starts true, so the test sees that an empty dataset sets it to false.
  wrapped = true;
  EXPECT_FALSE(LocatePrior(ds_, "NOME", "A", kBoth, wrapped));
  EXPECT_FALSE(wrapped);
}

// ---- the filter's SQL -------------------------------------------------------

TEST(SearchSql, ColumnExpressionComesFromTheWordBeforeAs) {
  // The expression is the text before "AS <field>". Without an AS it is the field name itself. The
  // alias match is case-sensitive, so "apelido" comes back unchanged. An AS placed after ORDER BY
  // yields only the field name.
  struct {
    const char* select;
    const char* field;
    const char* expression;
  } const cases[] = {
      {"SELECT U.ID, U.NOME AS NOME FROM USUARIO U", "NOME", "U.NOME"},
      {"SELECT U.ID, U.NOME FROM USUARIO U", "NOME", "NOME"},
      {"SELECT U.NOME AS NOME_USUARIO FROM USUARIO U", "NOME", "U.NOME"},  // prefix of an alias
      {"SELECT U.NOME  AS  APELIDO FROM USUARIO U", "APELIDO", "U.NOME"},
      {"SELECT U.NOME   AS APELIDO FROM USUARIO U", "APELIDO", "U.NOME"},
      {"SELECT U.ID,\r\nU.NOME AS APELIDO\r\nFROM USUARIO U", "APELIDO", "U.NOME"},
      {"SELECT U.NOME AS APELIDO FROM USUARIO U", "apelido", "apelido"},
      {"SELECT * FROM USUARIO ORDER BY X.NOME AS NOME", "NOME", "NOME"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectColumnExpression(c.select, c.field), QString(c.expression)) << c.select;
}

TEST(SearchSql, ConditionsGoAfterTheWherePartAndOrderingIsDropped) {
  // The blanks around the condition are kept, so the expected texts show the exact spacing the
  // function produces.
  const QString f = " ( X = 1 ) ";
  struct {
    const char* select;
    const char* result;
  } const cases[] = {
      {"SELECT * FROM USUARIO U", "SELECT * FROM USUARIO U  WHERE  ( X = 1 ) "},
      {"SELECT * FROM USUARIO U WHERE U.ID > 1",
       "SELECT * FROM USUARIO U  WHERE U.ID > 1 AND  ( X = 1 ) "},
      {"SELECT * FROM USUARIO U WHERE U.ID > 1 ORDER BY U.NOME",
       "SELECT * FROM USUARIO U  WHERE U.ID > 1  AND  ( X = 1 ) "},
      {"SELECT * FROM USUARIO U order by U.NOME", "SELECT * FROM USUARIO U   WHERE  ( X = 1 ) "},
  };
  // " WHERE " is added when there is none, otherwise " AND " follows the existing condition. Any
  // ORDER BY part is removed, which leaves its leading blanks in the result.
  for (const auto& c : cases)
    EXPECT_EQ(SelectWithConditions(c.select, f), QString(c.result)) << c.select;
  // Empty conditions still drop the ordering but add no AND.
  EXPECT_EQ(SelectWithConditions("SELECT * FROM T WHERE A = 1 ORDER BY B", ""),
            "SELECT * FROM T  WHERE A = 1 ");
}

TEST_F(Search, FiltersAreOnePerVisibleFieldAndDescribeThemselves) {
  openOn("SELECT P.ID, P.NOME AS NOME, P.CIDADE, P.NASC FROM PESSOA P");
  ds_.fieldByName("ID")->setVisible(false);
  ds_.fieldByName("NASC")->setDisplayLabel("Nascimento");
  TSqlSearchFilters filters;
  filters.Attach(&ds_);
  // ID is hidden, so only NOME, CIDADE and NASC get filters.
  ASSERT_EQ(filters.Count(), 3);
  EXPECT_EQ(filters.Caption(2), "Nascimento");
  EXPECT_EQ(filters.Filter(0).Kind, fkNone);
  EXPECT_FALSE(filters.Filter(0).Active);

  const int nome = filters.IndexOf("NOME"), cidade = filters.IndexOf("CIDADE"),
            nasc = filters.IndexOf("NASC");
  // Filters are added out of order, yet descriptions come in field order: NOME, then CIDADE, then
  // NASC.
  filters.Add(cidade, fkDifferent, {"RIO", "BELEM"});
  filters.Add(nome, fkEqual, {"Ana", "Bia"});
  filters.Add(nasc, fkRange, {"01/01/1980", "31/12/1985"});
  auto lines = filters.Descriptions();
  ASSERT_EQ(lines.size(), 3u);
  // Equal values are joined with "ou", different-from values with "e", and the range uses both
  // bounds. The label replaces the name when one is set.
  EXPECT_EQ(lines[0].Text, "NOME igual a Ana ou Bia");
  EXPECT_EQ(lines[1].Text, "CIDADE diferente de RIO e BELEM");
  EXPECT_EQ(lines[2].Text, "Nascimento maior que 01/01/1980 e menor que 31/12/1985");
  EXPECT_EQ(lines[2].FieldIndex, nasc);

  // Adding to a field that already has a filter replaces it: NOME now holds only "contém an".
  filters.Add(nome, fkContains, {"an"});
  filters.Add(nasc, fkRange, {"", ""});  // both bounds empty: no line
  filters.Remove(cidade);
  lines = filters.Descriptions();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Text, "NOME contém an");
  // A range with both bounds empty has no description line but keeps its values.
  EXPECT_EQ(filters.Filter(nasc).Values, QStringList({"", ""}));

  // A filter left without values is inactive again.
  filters.Add(nome, fkEqual, {});
  // Storing no values returns the filter to fkNone and inactive.
  filters.Store(nome, fkEqual, {});
  EXPECT_FALSE(filters.Filter(nome).Active);
  EXPECT_EQ(filters.Filter(nome).Kind, fkNone);

  // The same dataset keeps the filters; another one starts over.
  filters.Add(cidade, fkEqual, {"RIO"});
  // Attaching the same dataset again keeps the stored filters; another dataset clears them.
  filters.Attach(&ds_);
  EXPECT_TRUE(filters.Filter(cidade).Active);
  TCmDataSet other;
  filters.Attach(&other);
  EXPECT_EQ(filters.Count(), 0);
  filters.Attach(nullptr);
  EXPECT_EQ(filters.DataSet(), nullptr);
}

TEST_F(Search, FilterTextHasTheExactBlanks) {
  const QString select = "SELECT U.ID, U.NOME AS NOME, U.NASC FROM PESSOA U";
  openOn(select);
  TSqlSearchFilters filters;
  filters.Attach(&ds_);
  filters.Add(filters.IndexOf("NOME"), fkContains, {"a", "b"});
  // For contains, each value is upper-cased and wrapped in '%', compared with UPPER of the column
  // expression, and the values are joined with OR. U.NOME comes from "U.NOME AS NOME", while ID
  // has no AS and stays "ID".
  EXPECT_EQ(filters.FilterText(select),
            " ( UPPER(U.NOME) like ('%A%') OR UPPER(U.NOME) like ('%B%') )");

  filters.Add(filters.IndexOf("ID"), fkRange, {"", "3"});
  // An empty lower bound on an integer becomes NULL. Conditions are joined with AND in field
  // order, so ID comes before NOME.
  EXPECT_EQ(filters.FilterText(select),
            " ( ID >= NULL AND ID <= 3 )  AND  ( UPPER(U.NOME) like ('%A%') OR "
            "UPPER(U.NOME) like ('%B%') )");

  filters.Remove(filters.IndexOf("NOME"));
  filters.Add(filters.IndexOf("ID"), fkEqual, {"1", "2"});
  filters.Add(filters.IndexOf("NASC"), fkDifferent, {"10/05/1980", "25/12/1990"});
  // Dates typed day first are written month first: 10/05/1980 becomes '05/10/1980'.
  EXPECT_EQ(filters.FilterText(select),
            " ( ID = 1 OR ID = 2 )  AND  ( NASC <> '05/10/1980' AND NASC <> '12/25/1990' ) ");

  // A range on a string with only the upper bound compares with the empty literal.
  filters.Clear();
  filters.Attach(&ds_);
  filters.Add(filters.IndexOf("NOME"), fkRange, {"", "C"});
  EXPECT_EQ(filters.FilterText(select), " ( U.NOME >= '' AND U.NOME <= 'C' ) ");

  // An empty date bound does not convert: the message, then the silent end.
  filters.Clear();
  filters.Attach(&ds_);
  filters.Add(filters.IndexOf("NASC"), fkRange, {"", "31/12/1985"});
  ScriptedDialogs dialogs;
  dialogs.expectMessage("Data inválida");
  // The invalid-date message is shown, then pf::Abort ends the call without another message.
  EXPECT_THROW(filters.FilterText(select), pf::Abort);

  // So does a contains filter on a number: its pattern is no integer.
  filters.Clear();
  filters.Attach(&ds_);
  filters.Add(filters.IndexOf("ID"), fkContains, {"5"});
  // "5" is turned into the like pattern "%5%", which cannot convert to the integer column.
  dialogs.expectMessage("Valor inválido");
  EXPECT_THROW(filters.FilterText(select), pf::Abort);
}

TEST_F(Search, FilteredSelectOpensAndReturnsTheRows) {
  // The dataset writes its ordering into the text when it opens.
  ds_.setOrderByFields("PESSOA.NOME");
  // The dataset writes "PESSOA.NOME" as "P.NOME", using the select's own alias, when it opens.
  openOn("SELECT P.ID, P.NOME AS NOME, P.CIDADE AS CIDADE FROM PESSOA P WHERE P.ID < 6");
  ASSERT_TRUE(ds_.selectSql().contains("order by P.NOME"));
  // Row 4's name is 'ana maria'; lower case sorts after the capitalised names, so it comes last.
  EXPECT_EQ(ids(), QList<int>({1, 2, 3, 5, 4}));

  TSqlSearchFilters filters;
  filters.Attach(&ds_);
  filters.Add(filters.IndexOf("CIDADE"), fkEqual, {"RIO"});
  QString select = filters.FilteredSelect(ds_.selectSql());
  // The ordering written in by the dataset is dropped, and the condition follows the existing
  // WHERE.
  EXPECT_EQ(select,
            "SELECT P.ID, P.NOME AS NOME, P.CIDADE AS CIDADE FROM PESSOA P  WHERE P.ID < 6  AND "
            " ( P.CIDADE = 'RIO' ) ");
  openOn(select);
  // Reopening writes the ordering back, so RIO's rows come in name order: Ana, Carla, Duda.
  EXPECT_EQ(ids(), QList<int>({1, 3, 5}));

  // Conditions accumulate over the text already filtered.
  filters.Attach(&ds_);
  filters.Add(filters.IndexOf("NOME"), fkContains, {"ar", "ud"});
  openOn(filters.FilteredSelect(ds_.selectSql()));
  EXPECT_EQ(ids(), QList<int>({3, 5}));
}

TEST_F(Search, QuotedValuesStayLiterals) {
  const QString select = "SELECT P.ID, P.NOME AS NOME FROM PESSOA P";
  struct {
    const char* what;
    int kind;
    QStringList values;
    QList<int> rows;
  } const cases[] = {
      {"equal to a name with a quote", fkEqual, {"O'Brien"}, {6}},
      {"contains a quote", fkContains, {"'"}, {6}},
      {"statement in a value", fkContains, {"'; delete from PESSOA; --"}, {}},
      {"statement in a different-from", fkDifferent, {"x' or '1' = '1"}, {1, 2, 3, 4, 5, 6}},
      {"closing the parenthesis", fkEqual, {"') or (1 = 1"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openOn(select);
    TSqlSearchFilters filters;
    filters.Attach(&ds_);
    filters.Add(filters.IndexOf("NOME"), c.kind, c.values);
    // A fixed ID order makes the row lists comparable; it is cleared after each case.
    ds_.setOrderByFields("PESSOA.ID");
    openOn(filters.FilteredSelect(select));
    EXPECT_EQ(ids(), c.rows);
    ds_.setOrderByFields("");
  }
  // No statement inside a value ran: all six rows remain.
  EXPECT_EQ(rowCount("PESSOA"), 6);
}

}  // namespace

// ---- the search window's helpers --------------------------------------------

namespace {

TEST(SearchInput, TypedCellsBecomeFieldsAndValues) {
  const QStringList columns{"ID", "NOME", "CIDADE"};
  QString fields;
  QVariant values;
  QStringList cells{"  ", "", "\t"};
  // Cells are trimmed in place. When all are empty, nothing is asked and the function returns
  // false.
  EXPECT_FALSE(SearchRequest(cells, columns, fields, values));
  EXPECT_EQ(cells, QStringList({"", "", ""}));

  cells = QStringList{"", " ana ", ""};
  ASSERT_TRUE(SearchRequest(cells, columns, fields, values));
  EXPECT_EQ(fields, "NOME");
  // A single filled cell gives one field and a plain value.
  EXPECT_EQ(values, QVariant("ana"));
  EXPECT_EQ(cells[1], "ana");

  cells = QStringList{"3 ", "", " RIO"};
  ASSERT_TRUE(SearchRequest(cells, columns, fields, values));
  EXPECT_EQ(fields, "ID;CIDADE");
  // Several filled cells give their columns joined with ';' and a list of values in the same
  // order.
  EXPECT_EQ(values, QVariant(QVariantList{"3", "RIO"}));
}

TEST(SearchInput, HighlightCoversEveryOccurrence) {
  const auto marks = [](const QString& text, const QString& typed) {
    QString out;
    for (bool b : HighlightedCharacters(text, typed)) out += b ? u'^' : u'.';
    return out;
  };
  // Every character inside any case-insensitive occurrence is marked, overlapping ones included.
  // An empty or longer search text marks nothing.
  EXPECT_EQ(marks("Ana Banana", "ana"), "^^^..^^^^^");  // overlapping: "anana"
  EXPECT_EQ(marks("Ana", ""), "...");
  EXPECT_EQ(marks("Ana", "xana"), "...");
  EXPECT_EQ(marks("", "a"), "");
}

TEST(SearchInput, FieldListNamesOrExcludesColumns) {
  struct {
    const char* list;
    const char* shown;  // of ID NOME CPF EMAIL, all visible before
  } const cases[] = {
      {"", "ID NOME CPF EMAIL"}, {"   ", "ID NOME CPF EMAIL"}, {"NOME;CPF", "NOME CPF"},
      {"@NOME;CPF", "ID EMAIL"}, {" @nome;cpf; ", "ID EMAIL"}, {"email;", "EMAIL"},
  };
  // An empty or blank list shows all columns. Names show only those, and a leading '@' excludes
  // them instead. Names ignore case, and a trailing ';' adds nothing.
  for (const auto& c : cases) {
    const TFieldListText fields = ParseFieldList(c.list);
    QStringList shown;
    for (const char* name : {"ID", "NOME", "CPF", "EMAIL"})
      if (FieldListShows(fields, name, true)) shown << name;
    EXPECT_EQ(shown.join(u' '), QString(c.shown)) << c.list;
  }
  // The third argument is the column's current visibility; an empty list keeps it, so a hidden
  // column stays hidden.
  EXPECT_FALSE(FieldListShows(ParseFieldList(""), "ID", false));
}

}  // namespace
