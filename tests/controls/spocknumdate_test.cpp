// The numeric and date Spock edits on fields of a real dataset: what they show focused
// and not, which keys they take, what leaving writes, and what they refuse.
#include "ControlsFixture.h"

#include "controls/CmSpockDate.h"
#include "controls/CmSpockFloat.h"
#include "datasets/Locale.h"
#include "platform/Errors.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <optional>

// Lets gtest print QString and QDate values in failure messages, the date in ISO form, instead of
// raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) {
  *os << d.toString(Qt::ISODate).toStdString();
}

namespace controls_test {
namespace {

// Counts the beeps instead of sounding them.
template <class Editor>
class Beeping : public Editor {
 public:
  using Editor::Editor;
  // Number of times the editor tried to beep; the tests compare it to count refused keys.
  int beeps = 0;

 protected:
  // Counts the beep instead of making a sound, so keys refused by the bound field can be checked.
  void Beep() override { ++beeps; }
};
using FloatEdit = Beeping<TCmSpockFloat>;
using DateEdit = Beeping<TCmSpockDate>;

// VALORES: record 1 holds a value in every column, record 2 only its key.
class NumDate : public ControlsFixture {
 protected:
  // Record 1 holds every column and record 2 only its key. The modify SQL updates by :OLD_ID, so a
  // posted edit writes back to the row it was read from. The extra line edit is the place leave()
  // moves focus to. The form is shown and activated so that focus changes, and the writes they
  // trigger, really happen.
  void SetUp() override {
    ControlsFixture::SetUp();
    tmp_.exec({
        "create table VALORES (ID integer not null primary key, PRECO numeric(15,2), "
        "QTD integer, TAXA double precision, DIA date, MOMENTO timestamp, D8 varchar(8), "
        "D6 varchar(6), D4 varchar(4), NOME varchar(20))",
        "insert into VALORES (ID, PRECO, QTD, TAXA, DIA, MOMENTO, D8, D6, D4, NOME) values "
        "(1, 1234567.50, 42, 0.125, '2024-12-25', '2024-12-25 10:30:00', '20241225', "
        "'202412', '1225', 'um')",
        "insert into VALORES (ID) values (2)",
    });
    conn_ = tmp_.connect();
    values = std::make_unique<pf::SqlDataSet>();
    values->setObjectName("VALORES");
    values->setDatabase(conn_.get());
    values->setSelectSql("select * from VALORES order by ID");
    values->setModifySql(
        "update VALORES set PRECO = :PRECO, QTD = :QTD, TAXA = :TAXA, DIA = :DIA, "
        "MOMENTO = :MOMENTO, D8 = :D8, D6 = :D6, D4 = :D4, NOME = :NOME where ID = :OLD_ID");
    source.setDataSet(values.get());
    values->open();
    form.resize(420, 160);
    other = new QLineEdit(&form);
    other->setObjectName("edtOutro");
    other->move(20, 120);
    showAndActivate(form);
  }
  // The editor goes first while its data source still exists, then the source lets go of the
  // dataset, and only then are the dataset and its connection freed.
  void TearDown() override {
    delete editor;
    source.setDataSet(nullptr);
    values.reset();
    conn_.reset();
    ControlsFixture::TearDown();
  }

  // A new editor on the form, bound to the field after setup (no field: unbound).
  template <class Editor, class Setup>
  Editor* make(const char* field, const Setup& setup) {
    // Only one editor lives at a time: the previous one is deleted before the new one is built.
    // The setup runs before binding, so display format, storage format and today are already in
    // force when the field is attached, and any check made at binding uses them.
    delete editor;
    auto* e = new Editor(&form);
    editor = e;
    e->setObjectName("edtValor");
    e->move(20, 60);
    e->show();
    if (setup) setup(*e);
    if (field) {
      e->setDataSource(&source);
      e->setDataField(field);
    }
    return e;
  }
  FloatEdit* makeFloat(const char* field, const std::function<void(TCmSpockFloat&)>& setup = {}) {
    return make<FloatEdit>(field, setup);
  }
  DateEdit* makeDate(const char* field, const std::function<void(TCmSpockDate&)>& setup = {}) {
    return make<DateEdit>(field, setup);
  }
  // Leaving moves focus to the plain line edit; losing focus is what makes the editor write its
  // text to the field.
  void focusEditor() { tabTo(editor); }
  void leave() { other->setFocus(Qt::TabFocusReason); }
  pf::Field* field(const char* name) const { return values->fieldByName(name); }
  // Fails the test at once when the record is not found, so no case runs on the wrong record.
  void record(int id) { ASSERT_TRUE(values->locate("ID", id, {})); }
  // Posts the pending edit and commits it, so the checks that follow read what reached the
  // database and not only the dataset buffer.
  void postAndCommit() {
    values->post();
    conn_->defaultTransaction()->commitRetaining();
  }

  testing_support::BrazilianLocale locale_;
  std::unique_ptr<pf::Database> conn_;
  std::unique_ptr<pf::SqlDataSet> values;
  pf::DataSource source;
  QWidget form;  // after the source: its editors go first
  QLineEdit* other = nullptr;
  // Guarded pointer: it turns null when the form deletes the editor, so the delete in make() and
  // TearDown() never runs twice on the same object.
  QPointer<QLineEdit> editor;
};

// ---------------------------------------------------------------------------------------
// Numeric editor

using FloatSetup = std::function<void(TCmSpockFloat&)>;

// Each case writes the value through the field first and only then builds the editor, so the text
// comes from reading the field. With the Brazilian locale, 1234567.5 shows as "1.234.567,50" at
// rest and "1234567,50" while focused, because group separators appear only at rest. A null with
// the defaults shows empty at rest and "0,00" in focus.
TEST_F(NumDate, NumberShownAtRestAndWhileFocused) {
  struct Case {
    const char* what;
    const char* field;
    QVariant value;
    FloatSetup setup;
    QString unfocused;
    QString focused;
  };
  const QVariant null;
  const Case cases[] = {
      {"defaults", "PRECO", 1234567.5, {}, "1.234.567,50", "1234567,50"},
      {"negative", "PRECO", -1234.5, {}, "-1.234,50", "-1234,50"},
      {"no right zeros", "PRECO", 2.0, [](auto& e) { e.setRightZeros(false); }, "2", "2"},
      {"null", "PRECO", null, {}, "", "0,00"},
      {"null shown as zero", "PRECO", null, [](auto& e) { e.setNullEmpty(false); }, "0,00", "0,00"},
      {"zero", "PRECO", 0.0, {}, "0,00", "0,00"},
      {"zero empty", "PRECO", 0.0, [](auto& e) { e.setZeroEmpty(true); }, "", "0,00"},
      {"left zeros", "PRECO", 12.5,
       [](auto& e) {
         e.setIntegerPlaces(5);
         e.setLeftZeros(true);
       },
       "00.012,50", "00012,50"},
      {"no separator", "PRECO", 1234567.5, [](auto& e) { e.setUseSeparator(false); }, "1234567,50",
       "1234567,50"},
      {"one decimal", "PRECO", 1234.56, [](auto& e) { e.setDecimalPlaces(1); }, "1.234,6",
       "1234,6"},
      {"float field", "TAXA", 0.125, [](auto& e) { e.setDecimalPlaces(3); }, "0,125", "0,125"},
      {"integer field", "QTD", 1234567, {}, "1.234.567", "1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    values->edit();
    // Edits whatever record is current; nothing in this test moves off the first record by ID, so
    // each case overwrites that record's value.
    field(c.field)->setValue(c.value);
    values->post();
    auto* e = makeFloat(c.field, c.setup);
    EXPECT_EQ(e->text(), c.unfocused);
    EXPECT_EQ(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    focusEditor();
    EXPECT_EQ(e->text(), c.focused);
    leave();
    EXPECT_EQ(e->text(), c.unfocused);
    // The editor only shows the value: focusing and leaving without typing must not put the
    // dataset into edit.
    EXPECT_EQ(values->state(), pf::DataSetState::Browse);  // showing writes nothing
  }
}

// Typed into the empty record: what the editor shows, what leaving stores and shows.
TEST_F(NumDate, TypedKeysAndWhatLeavingStores) {
  struct Case {
    const char* what;
    const char* field;
    FloatSetup setup;
    const char* typed;
    QString shown;
    int beeps;
    double stored;
    QString rest;
  };
  const Case cases[] = {
      {"decimal comma", "PRECO", {}, "12,5", "12,5", 0, 12.5, "12,50"},
      {"point typed as comma", "PRECO", {}, "12.5", "12,5", 0, 12.5, "12,50"},
      {"third decimal refused", "PRECO", {}, "1,257", "1,25", 0, 1.25, "1,25"},
      {"second separator refused", "PRECO", {}, "1,2,3", "1,23", 0, 1.23, "1,23"},
      {"thirteenth integer digit refused",
       "PRECO",
       {},
       "1234567890123",
       "123456789012",
       0,
       123456789012.0,
       "123.456.789.012,00"},
      {"no integer limit", "TAXA", [](auto& e) { e.setIntegerPlaces(0); }, "12345678901234",
       "12345678901234", 0, 12345678901234.0, "12345678901234,00"},
      {"minus alone stores zero", "PRECO", {}, "-", "-", 0, 0, "0,00"},
      {"minus alone on an integer field", "QTD", {}, "-", "-", 0, 0, "0"},
      {"negative number", "PRECO", {}, "-7,5", "-7,5", 0, -7.5, "-7,50"},
      {"minus after digits refused", "PRECO", {}, "7-", "7", 0, 7, "7,00"},
      {"no decimal places: separators ignored", "PRECO", [](auto& e) { e.setDecimalPlaces(0); },
       "12,5.", "125", 0, 125, "125"},
      {"letter refused by the field", "PRECO", {}, "1a2", "12", 1, 12, "12,00"},
      {"exponent refused by the field", "TAXA", {}, "1e5", "15", 1, 15, "15,00"},
      {"integer field refuses the separator", "QTD", {}, "1,5", "15", 1, 15, "15"},
  };
  record(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* e = makeFloat(c.field, c.setup);
    focusEditor();
    QTest::keyClicks(e, c.typed);
    EXPECT_EQ(e->text(), c.shown);
    EXPECT_EQ(e->beeps, c.beeps);
    leave();
    // Even a lone "-" leaves a value, 0, and not a null.
    EXPECT_FALSE(field(c.field)->isNull());
    EXPECT_DOUBLE_EQ(field(c.field)->asFloat(), c.stored);
    EXPECT_EQ(e->text(), c.rest);
    values->cancel();
  }
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

// Escape brings back the field's value with all of it selected, so the next keys replace it.
// "2500,5" then becomes 2500.5 on leaving and reaches the database after the commit.
TEST_F(NumDate, TypedNumberIsPostedAndEscapeBringsBackTheField) {
  auto* e = makeFloat("PRECO");
  focusEditor();
  QTest::keyClicks(e, "99");
  EXPECT_EQ(values->state(), pf::DataSetState::Edit);
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_EQ(e->text(), "1234567,50");
  EXPECT_EQ(e->selectedText(), "1234567,50");
  QTest::keyClicks(e, "2500,5");
  leave();
  EXPECT_EQ(e->text(), "2.500,50");
  postAndCommit();
  EXPECT_DOUBLE_EQ(committed("select PRECO from VALORES where ID = 1").toDouble(), 2500.5);
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

// A text the field does not take empties the editor and the field: the record keeps
// neither the refused text nor the value it had before.
TEST_F(NumDate, RefusedWriteClearsTheEditorAndTheField) {
  // The two ways in are a paste, of which only the first line "12abc" lands, and a number the
  // field's onValidate throws on. In both cases leaving still moves the focus away, and it empties
  // the editor and the field.
  struct Case {
    const char* what;
    std::function<void(TCmSpockFloat&)> enter;
  };
  const Case cases[] = {
      {"pasted text that is no number",
       [](TCmSpockFloat& e) {
         QGuiApplication::clipboard()->setText("12abc\r\nsegunda");
         QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
         EXPECT_EQ(e.text(), "12abc");
       }},
      {"number the field's check refuses",
       [this](TCmSpockFloat& e) {
         field("PRECO")->onValidate = [](pf::Field& f) {
           if (!f.isNull() && f.asFloat() > 1000) throw pf::Error("Preço acima do limite");
         };
         QTest::keyClicks(&e, "5000");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* e = makeFloat("PRECO");
    focusEditor();
    c.enter(*e);
    leave();
    EXPECT_FALSE(e->hasFocus());
    EXPECT_EQ(e->text(), "");
    EXPECT_TRUE(field("PRECO")->isNull());
    postAndCommit();
    EXPECT_TRUE(committed("select PRECO from VALORES where ID = 1").isNull());
    // The check is removed before the value is restored, since 1234567.5 would fail its 1000
    // limit.
    field("PRECO")->onValidate = nullptr;
    values->edit();
    field("PRECO")->setValue(1234567.5);
    postAndCommit();
  }
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

// A value set by code is rounded to the two decimal places and written to the field at once, with
// no focus or leave: 99.456 becomes 99.46 in the text, the field and FloatValue.
TEST_F(NumDate, ValueSetByCodeIsWrittenAtOnce) {
  auto* e = makeFloat("PRECO");
  e->setFloatValue(99.456);
  EXPECT_EQ(e->text(), "99,46");
  EXPECT_DOUBLE_EQ(field("PRECO")->asFloat(), 99.46);
  EXPECT_DOUBLE_EQ(e->FloatValue(), 99.46);
  EXPECT_FALSE(e->IsNull());
  e->setIsNull(true);
  EXPECT_TRUE(field("PRECO")->isNull());
  EXPECT_EQ(e->text(), "");
  // Unbound by an empty field name, the editor reports 0.
  e->setDataField("");
  EXPECT_DOUBLE_EQ(e->FloatValue(), 0);
}

// Text put into a focused editor by code while the record is only browsed: the value set
// through the editor is written on leaving, a bare widget text is not, and the field keeps
// its value instead of being cleared as a refused write.
TEST_F(NumDate, TextSetByCodeWhileFocusedOnABrowsedRecord) {
  auto* number = makeFloat("PRECO");
  focusEditor();
  number->setFloatValue(10);
  EXPECT_EQ(number->text(), "10,00");
  leave();
  EXPECT_DOUBLE_EQ(field("PRECO")->asFloat(), 10);
  // Drops the edit left by the first part, so the loop starts from record 1 as stored.
  values->cancel();

  struct Case {
    QLineEdit* editor;
    const char* text;
    const char* field;
    QVariant kept;
  };
  number = makeFloat("PRECO");
  auto* date = new TCmSpockDate(&form);
  date->move(160, 60);
  date->show();
  date->setDataSource(&source);
  date->setDataField("DIA");
  const Case cases[] = {
      {number, "5", "PRECO", 1234567.5},
      {date, "01/01/2020", "DIA", QDate(2024, 12, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    c.editor->setFocus(Qt::TabFocusReason);
    c.editor->setText(c.text);
    leave();
    EXPECT_EQ(values->state(), pf::DataSetState::Browse);
    EXPECT_EQ(field(c.field)->value(), c.kept);
  }
  // After leaving, both editors show the field values again, not the text set by code.
  EXPECT_EQ(number->text(), "1.234.567,50");
  EXPECT_EQ(date->displayText(), "25/12/2024");
  delete date;
}

// Unbound, the editor keeps its own value and null state. A lone "-" leaves 0, which is not null,
// while an emptied text becomes null again. With right zeros off, a non-null zero shows as "0".
TEST_F(NumDate, UnboundNumberKeepsItsValueAndNullState) {
  auto* e = makeFloat(nullptr);
  EXPECT_TRUE(e->IsNull());
  EXPECT_EQ(e->text(), "");
  e->setEditKind(TCmEditKind::ekList);  // not taken
  EXPECT_EQ(e->EditKind(), TCmEditKind::ekEdit);

  e->setFloatValue(1234567.5);
  EXPECT_EQ(e->text(), "1.234.567,50");
  EXPECT_FALSE(e->IsNull());
  focusEditor();
  EXPECT_EQ(e->text(), "1234567,50");
  QTest::keyClicks(e, "-");
  leave();
  EXPECT_EQ(e->text(), "0,00");
  EXPECT_DOUBLE_EQ(e->FloatValue(), 0);
  EXPECT_FALSE(e->IsNull());

  focusEditor();
  // Backspace clears the whole text here, leaving it empty; that empty text is what becomes null
  // on leaving.
  QTest::keyClick(e, Qt::Key_Backspace);
  leave();
  EXPECT_EQ(e->text(), "");
  EXPECT_TRUE(e->IsNull());
  e->setRightZeros(false);  // shown again: still empty, still null
  EXPECT_EQ(e->text(), "");
  EXPECT_TRUE(e->IsNull());

  e->setIsNull(false);
  EXPECT_EQ(e->text(), "0");
  EXPECT_FALSE(e->IsNull());
  focusEditor();
  QTest::keyClicks(e, "12.5x");
  EXPECT_EQ(e->text(), "12,5");
  EXPECT_EQ(e->beeps, 0);  // unbound: no field refuses the letter
  leave();
  EXPECT_EQ(e->text(), "12,5");
  EXPECT_DOUBLE_EQ(e->FloatValue(), 12.5);
}

// ---------------------------------------------------------------------------------------
// Both editors

TEST_F(NumDate, FieldOfAnotherTypeIsRefused) {
  struct Case {
    const char* what;
    bool date;
    const char* field;
  };
  const Case cases[] = {
      {"numeric on a text field", false, "NOME"},
      {"numeric on a date field", false, "DIA"},
      {"date on a numeric field", true, "PRECO"},
      {"date on an integer field", true, "QTD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QLineEdit* e = c.date ? static_cast<QLineEdit*>(makeDate(nullptr))
                          : static_cast<QLineEdit*>(makeFloat(nullptr));
    auto* core = dynamic_cast<TCmSpockCore*>(e);
    core->setDataSource(&source);
    QString message;
    try {
      core->setDataField(c.field);
    } catch (const pf::Error& error) {
      message = error.message();
    }
    EXPECT_EQ(message, QString("Invalid field type. Field \"%1\", DataSet \"VALORES\" - "
                               "Control \"edtValor\"")
                           .arg(c.field));
    EXPECT_EQ(core->DataField(), "");
  }
}

// ---------------------------------------------------------------------------------------
// Date editor

using DateSetup = std::function<void(TCmSpockDate&)>;
// A fixed today, so year, month and day defaults do not depend on the clock.
const QDate kToday(2026, 12, 13);

// Each layout is checked on both a date and a timestamp field. With dfDDMM the year comes from
// today (2026), and with dfMMAAAA the day is the 1st. Record 2 shows the blank mask and reports
// null.
TEST_F(NumDate, DateLayoutsAndMasks) {
  struct Case {
    TCmDisplayFormat format;
    const char* mask;
    QString shown;
    QString blank;
  };
  const Case cases[] = {
      {TCmDisplayFormat::dfDDMMAAAA, "!99/99/9999;1; ", "25/12/2024", "  /  /    "},
      {TCmDisplayFormat::dfMMAAAA, "!99/9999;1; ", "12/2024", "  /    "},
      {TCmDisplayFormat::dfDDMM, "!99/99;1; ", "25/12", "  /  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    for (const char* name : {"DIA", "MOMENTO"}) {
      record(1);
      auto* e = makeDate(name, [&](TCmSpockDate& d) {
        d.setToday(kToday);
        d.setDisplayFormat(c.format);
      });
      EXPECT_EQ(e->EditMask(), c.mask);
      EXPECT_EQ(e->displayText(), c.shown);
      focusEditor();
      EXPECT_EQ(e->displayText(), c.shown);
      EXPECT_EQ(e->Date(), c.format == TCmDisplayFormat::dfDDMM     ? QDate(kToday.year(), 12, 25)
                           : c.format == TCmDisplayFormat::dfMMAAAA ? QDate(2024, 12, 1)
                                                                    : QDate(2024, 12, 25));
      leave();
      record(2);
      EXPECT_EQ(e->displayText(), c.blank);
      EXPECT_TRUE(e->IsNull());
      focusEditor();
      EXPECT_EQ(e->displayText(), c.blank);
      leave();
    }
    // Unbound: the mask only while focused.
    auto* e = makeDate(nullptr, [&](TCmSpockDate& d) { d.setDisplayFormat(c.format); });
    EXPECT_EQ(e->EditMask(), "");
    EXPECT_EQ(e->text(), "");
    focusEditor();
    EXPECT_EQ(e->EditMask(), c.mask);
    EXPECT_EQ(e->displayText(), c.blank);
    leave();
    EXPECT_EQ(e->EditMask(), "");
    EXPECT_EQ(e->text(), "");
  }
}

// Typed into the empty record's date field with today 13/12/2026 (pivot 46).
TEST_F(NumDate, TypedDatesAndWhatLeavingStores) {
  struct Case {
    const char* what;
    DateSetup setup;
    const char* typed;
    QDate stored;  // null: the field is cleared
    QString rest;
  };
  const auto format = [](TCmDisplayFormat f) {
    return [f](TCmSpockDate& d) { d.setDisplayFormat(f); };
  };
  // Two-digit years up to the pivot go to 20xx and those above it to 19xx: "46" gives 2046 and
  // "47" gives 1947. setBaseYear(80) moves the cut so "75" gives 2075. An impossible 31/02/2024
  // clears the field and leaves the blank mask. Letters are dropped without a beep.
  const Case cases[] = {
      {"two-digit year", {}, "251224", QDate(2024, 12, 25), "25/12/2024"},
      {"year after the pivot", {}, "251270", QDate(1970, 12, 25), "25/12/1970"},
      {"the pivot itself", {}, "251246", QDate(2046, 12, 25), "25/12/2046"},
      {"one after the pivot", {}, "251247", QDate(1947, 12, 25), "25/12/1947"},
      {"pivot set", [](TCmSpockDate& d) { d.setBaseYear(80); }, "251275", QDate(2075, 12, 25),
       "25/12/2075"},
      {"four-digit year", {}, "01012000", QDate(2000, 1, 1), "01/01/2000"},
      {"blank year: this year", {}, "2512", QDate(2026, 12, 25), "25/12/2026"},
      {"blank year: the default year", [](TCmSpockDate& d) { d.setDefaultYear(2020); }, "2512",
       QDate(2020, 12, 25), "25/12/2020"},
      {"one-digit day and month", {}, "1/3/2024", QDate(2024, 3, 1), "01/03/2024"},
      {"impossible date", {}, "31022024", QDate(), "  /  /    "},
      {"month and year: the first day", format(TCmDisplayFormat::dfMMAAAA), "022024",
       QDate(2024, 2, 1), "02/2024"},
      {"month and year: the default day",
       [](TCmSpockDate& d) {
         d.setDisplayFormat(TCmDisplayFormat::dfMMAAAA);
         d.setDefaultDay(15);
       },
       "022024", QDate(2024, 2, 15), "02/2024"},
      {"day and month: this year", format(TCmDisplayFormat::dfDDMM), "2512", QDate(2026, 12, 25),
       "25/12"},
      {"letters and a slash", {}, "25/1x2/2024", QDate(2024, 12, 25), "25/12/2024"},
  };
  record(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* e = makeDate("DIA", [&](TCmSpockDate& d) {
      d.setToday(kToday);
      if (c.setup) c.setup(d);
    });
    focusEditor();
    QTest::keyClicks(e, c.typed);
    leave();
    if (c.stored.isValid())
      EXPECT_EQ(field("DIA")->asDateTime().date(), c.stored);
    else
      EXPECT_TRUE(field("DIA")->isNull());
    EXPECT_EQ(e->displayText(), c.rest);
    EXPECT_EQ(e->beeps, 0);
    values->cancel();
  }
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

// The month left blank (the cursor moved over it) comes from DefaultMonth or this month.
TEST_F(NumDate, BlankMonthTakesTheDefault) {
  struct Case {
    int defaultMonth;
    QDate stored;
  };
  record(2);
  for (const Case& c : {Case{0, QDate(2024, 12, 25)}, Case{6, QDate(2024, 6, 25)}}) {
    SCOPED_TRACE(c.defaultMonth);
    auto* e = makeDate("DIA", [&](TCmSpockDate& d) {
      d.setToday(kToday);
      d.setDefaultMonth(c.defaultMonth);
    });
    focusEditor();
    QTest::keyClicks(e, "25");
    QTest::keyClick(e, Qt::Key_Right);
    QTest::keyClick(e, Qt::Key_Right);
    QTest::keyClicks(e, "2024");
    EXPECT_EQ(e->displayText(), "25/  /2024");
    leave();
    EXPECT_EQ(field("DIA")->asDateTime().date(), c.stored);
    values->cancel();
  }
}

// On the 31st a month typed without a day is still a date.
TEST_F(NumDate, MonthWithoutDayOnTheLastDayOfAMonth) {
  record(2);
  auto* e = makeDate("DIA", [](TCmSpockDate& d) {
    d.setToday(QDate(2026, 1, 31));
    d.setDisplayFormat(TCmDisplayFormat::dfMMAAAA);
  });
  focusEditor();
  QTest::keyClicks(e, "022024");
  leave();
  // The date takes day 1 and not today's day, so the 31st never lands in February.
  EXPECT_EQ(field("DIA")->asDateTime().date(), QDate(2024, 2, 1));
  EXPECT_EQ(e->displayText(), "02/2024");
}

// The storage format decides which parts reach the text field. A month layout stored as AAAAMMDD
// gets day 01 ("20240201"), while a full date stored as AAAAMM loses its day ("202412"). Backspace
// after the commit empties the editor, and leaving then clears the field.
TEST_F(NumDate, DatesKeptInTextFields) {
  struct Case {
    const char* field;
    TCmStorageFormat storage;
    TCmDisplayFormat display;
    const char* typed;
    QString stored;
  };
  const Case cases[] = {
      {"D8", TCmStorageFormat::sfAAAAMMDD, TCmDisplayFormat::dfDDMMAAAA, "25122024", "20241225"},
      {"D8", TCmStorageFormat::sfAAAAMMDD, TCmDisplayFormat::dfMMAAAA, "022024", "20240201"},
      {"D6", TCmStorageFormat::sfAAAAMM, TCmDisplayFormat::dfMMAAAA, "122024", "202412"},
      {"D6", TCmStorageFormat::sfAAAAMM, TCmDisplayFormat::dfDDMMAAAA, "25122024", "202412"},
      {"D4", TCmStorageFormat::sfMMDD, TCmDisplayFormat::dfDDMM, "2512", "1225"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.stored.toStdString());
    record(2);
    auto* e = makeDate(c.field, [&](TCmSpockDate& d) {
      d.setToday(kToday);
      d.setStorageFormat(c.storage);
      d.setDisplayFormat(c.display);
    });
    focusEditor();
    QTest::keyClicks(e, c.typed);
    leave();
    EXPECT_EQ(field(c.field)->asString(), c.stored);
    postAndCommit();
    EXPECT_EQ(committed(QString("select %1 from VALORES where ID = 2").arg(c.field)).toString(),
              c.stored);
    // Emptied: the field is cleared.
    focusEditor();
    QTest::keyClick(e, Qt::Key_Backspace);
    leave();
    EXPECT_TRUE(field(c.field)->isNull());
    values->cancel();
  }
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

// The stored text of record 1 shown with today 13/12/2026: the part a layout lacks comes
// from the defaults.
TEST_F(NumDate, StoredTextsShown) {
  struct Case {
    const char* what;
    const char* field;
    TCmStorageFormat storage;
    DateSetup setup;
    QString shown;
  };
  const Case cases[] = {
      {"year, month and day", "D8", TCmStorageFormat::sfAAAAMMDD, {}, "25/12/2024"},
      {"year and month", "D6", TCmStorageFormat::sfAAAAMM, {}, "01/12/2024"},
      {"year and month, default day", "D6", TCmStorageFormat::sfAAAAMM,
       [](TCmSpockDate& d) { d.setDefaultDay(10); }, "10/12/2024"},
      {"month and day", "D4", TCmStorageFormat::sfMMDD, {}, "25/12/2026"},
      {"month and day, default year", "D4", TCmStorageFormat::sfMMDD,
       [](TCmSpockDate& d) { d.setDefaultYear(2020); }, "25/12/2020"},
  };
  record(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* e = makeDate(c.field, [&](TCmSpockDate& d) {
      d.setToday(kToday);
      d.setStorageFormat(c.storage);
      if (c.setup) c.setup(d);
    });
    EXPECT_EQ(e->displayText(), c.shown);
    focusEditor();
    EXPECT_EQ(e->displayText(), c.shown);
    leave();
    EXPECT_EQ(values->state(), pf::DataSetState::Browse);
  }
  // A null text field is a null date, not a text too short.
  record(2);
  auto* e = makeDate("D8");
  EXPECT_EQ(e->displayText(), "  /  /    ");
  EXPECT_TRUE(e->IsNull());
}

// The text is put in NOME one character short of its layout (7, 5 or 3 characters). The check runs
// when the field is bound, so the editor is made unbound with its storage format and bound inside
// the try.
TEST_F(NumDate, StoredTextTooShortForItsLayout) {
  struct Case {
    TCmStorageFormat storage;
    const char* stored;
    QString message;
  };
  const Case cases[] = {
      {TCmStorageFormat::sfAAAAMMDD, "2024122",
       "Invalid string size for \"AAAAMMDD\" date storage format"},
      {TCmStorageFormat::sfAAAAMM, "20241",
       "Invalid string size for \"AAAAMM\" date storage format"},
      {TCmStorageFormat::sfMMDD, "122", "Invalid string size for \"MMDD\" date storage format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto* e = makeDate(nullptr, [&](TCmSpockDate& d) { d.setStorageFormat(c.storage); });
    values->edit();
    field("NOME")->setAsString(c.stored);
    values->post();
    e->setDataSource(&source);
    QString message;
    try {
      e->setDataField("NOME");
    } catch (const pf::Error& error) {
      message = error.message();
    }
    EXPECT_EQ(message, c.message);
  }
}

// Paste and cut change nothing and leave the record in browse, while copy still puts the text on
// the clipboard. Other keys are dropped, and Escape restores the field's date. No key here beeps.
TEST_F(NumDate, DateKeysOutsideDigitsAndSlashAreDropped) {
  auto* e = makeDate("DIA");
  QGuiApplication::clipboard()->setText("01012020");
  focusEditor();
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e->displayText(), "25/12/2024");
  QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(e->displayText(), "25/12/2024");
  QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);  // copying still works
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "25/12/2024");
  EXPECT_EQ(values->state(), pf::DataSetState::Browse);
  QTest::keyClicks(e, "ab-");
  EXPECT_EQ(e->displayText(), "25/12/2024");
  QTest::keyClicks(e, "0101");
  QTest::keyClick(e, Qt::Key_Escape);  // the field's value again
  EXPECT_EQ(e->displayText(), "25/12/2024");
  EXPECT_EQ(e->beeps, 0);
  leave();
  EXPECT_EQ(field("DIA")->asDateTime().date(), QDate(2024, 12, 25));
}

// A date set by code is written at once and puts the dataset into edit. An invalid QDate clears
// the field, and a timestamp field gets midnight. Unbound, switching to the month layout drops the
// day, so switching back shows day 01. A typed "1503" takes today's year, 2026.
TEST_F(NumDate, DateSetByCodeAndUnboundDate) {
  auto* bound = makeDate("DIA");
  bound->setDate(QDate(2020, 1, 2));
  EXPECT_EQ(values->state(), pf::DataSetState::Edit);
  EXPECT_EQ(field("DIA")->asDateTime().date(), QDate(2020, 1, 2));
  EXPECT_EQ(bound->displayText(), "02/01/2020");
  bound->setDate(QDate());
  EXPECT_TRUE(field("DIA")->isNull());
  values->cancel();
  auto* moment = makeDate("MOMENTO");
  moment->setDate(QDate(2020, 1, 2));
  EXPECT_EQ(field("MOMENTO")->asDateTime(), QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
  values->cancel();

  auto* e = makeDate(nullptr, [](TCmSpockDate& d) { d.setToday(kToday); });
  EXPECT_TRUE(e->IsNull());
  e->setDate(QDate(2024, 12, 25));
  EXPECT_EQ(e->text(), "25/12/2024");
  EXPECT_EQ(e->Date(), QDate(2024, 12, 25));
  EXPECT_FALSE(e->IsNull());
  e->setDisplayFormat(TCmDisplayFormat::dfMMAAAA);  // the date stays, in the new layout
  EXPECT_EQ(e->text(), "12/2024");
  e->setDisplayFormat(TCmDisplayFormat::dfDDMMAAAA);
  EXPECT_EQ(e->text(), "01/12/2024");

  struct Case {
    const char* typed;
    QString rest;
    QDate date;
  };
  const Case cases[] = {
      {"251224", "25/12/2024", QDate(2024, 12, 25)},
      {"1503", "15/03/2026", QDate(2026, 3, 15)},
      {"31022024", "", QDate()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    focusEditor();
    QTest::keyClicks(e, c.typed);
    leave();
    EXPECT_EQ(e->text(), c.rest);
    EXPECT_EQ(e->Date(), c.date);
    EXPECT_EQ(e->IsNull(), !c.date.isValid());
  }
}

// A date the field refuses: the editor and the field are emptied, the error is shown and
// the editor keeps the focus.
TEST_F(NumDate, RefusedDateClearsTheEditorAndTheField) {
  field("DIA")->onValidate = [](pf::Field& f) {
    if (!f.isNull() && f.asDateTime().date().year() < 2000) throw pf::Error("Data fora do período");
  };
  auto* e = makeDate("DIA");
  focusEditor();
  QTest::keyClicks(e, "25121990");
  leave();
  EXPECT_EQ(handled, QStringList{"Data fora do período"});
  EXPECT_TRUE(e->hasFocus());
  EXPECT_TRUE(field("DIA")->isNull());
  EXPECT_EQ(e->displayText(), "  /  /    ");
  QTest::keyClicks(e, "25122001");
  leave();
  EXPECT_FALSE(e->hasFocus());
  EXPECT_EQ(field("DIA")->asDateTime().date(), QDate(2001, 12, 25));
  // The check is removed from the field so it does not outlive this test.
  field("DIA")->onValidate = nullptr;
}

}  // namespace
}  // namespace controls_test
