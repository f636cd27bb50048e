// The check box on text fields: which code shows which state, what a click writes, the
// errors of a field that cannot hold the code, and a real user's SUPERVISOR flag.
#include "ControlsFixture.h"

#include "controls/CmCheckBox.h"
#include "platform/Errors.h"

#include <QLineEdit>

namespace controls_test {
namespace {

// The fixture's dataset, source, error list and commit helpers are inherited from ControlsFixture,
// not declared here.
class CheckBox : public ControlsFixture {
 protected:
  // CODIGOS holds one row with `value` in `column` (null when invalid), reopened.
  void seedCode(const char* column, const QVariant& value) {
    // Closed before the rows are rewritten and reopened after, so the dataset shows exactly the
    // one new row.
    codes->close();
    // The value goes in as a quoted literal: seedCode("C5", "AB") runs insert into CODIGOS (ID,
    // C5) values (1, 'AB'); a null value is written as the keyword null.
    tmp_.exec({"delete from CODIGOS",
               QStringLiteral("insert into CODIGOS (ID, %1) values (1, %2)")
                   .arg(QString::fromLatin1(column),
                        value.isNull() ? QStringLiteral("null")
                                       : QLatin1Char('\'') + value.toString() + '\'')});
    codes->open();
  }

  // A box alone on a shown form, so that clicks and keys reach it.
  TCmCheckBox* boxOnForm(QWidget& form) {
    // The edit gives focus somewhere else to be, so the tests can see a click pull focus onto the
    // box.
    auto* box = new TCmCheckBox(&form);
    box->setObjectName("chbCodigo");
    box->move(10, 10);
    auto* other = new QLineEdit(&form);
    other->setObjectName("edtOutro");
    other->move(10, 60);
    form.resize(300, 120);
    return box;
  }
  void click(TCmCheckBox* box) {
    // Sized to its text first, so the click lands at x 8, halfway down the box.
    box->adjustSize();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
};

struct Shown {
  const char* name;
  const char* column;
  QVariant value;
  quint16 offSet, dataLength;
  const char* valueForTrue;
  bool caseSensitive, allowGrayed;
  Qt::CheckState state;
  bool isNull;
};

// OffSet counts from 1: "ABTDE" with offset 3 and length 1 reads "T", and "xSIMy" with offset 2
// and length 3 reads "SIM". A code that matches neither, a null, or an offset past "AB" shows
// grayed when allowed and unchecked otherwise, while a matching "F" stays unchecked even when
// grayed is allowed.
TEST_F(CheckBox, TheCodeInTheFieldChoosesTheState) {
  const QVariant null;
  const Shown cases[] = {
      {"lower-case t", "C1", "t", 1, 1, "T", false, false, Qt::Checked, false},
      {"lower-case t, case-sensitive", "C1", "t", 1, 1, "T", true, false, Qt::Unchecked, false},
      {"lower-case t, case-sensitive, grayed", "C1", "t", 1, 1, "T", true, true,
       Qt::PartiallyChecked, false},
      {"F", "C1", "F", 1, 1, "T", false, true, Qt::Unchecked, false},
      {"neither code", "C1", "X", 1, 1, "T", false, false, Qt::Unchecked, false},
      {"neither code, grayed", "C1", "X", 1, 1, "T", false, true, Qt::PartiallyChecked, false},
      {"null", "C1", null, 1, 1, "T", false, false, Qt::Unchecked, true},
      {"null, grayed", "C1", null, 1, 1, "T", false, true, Qt::PartiallyChecked, true},
      {"offset 3", "C5", "ABTDE", 3, 1, "T", false, false, Qt::Checked, false},
      {"offset 3 past a short text", "C5", "AB", 3, 1, "T", false, true, Qt::PartiallyChecked,
       false},
      {"two-letter code", "C5", "xSIMy", 2, 3, "SIM", false, false, Qt::Checked, false},
      {"code shorter than its length", "C2", "T", 1, 2, "T", false, false, Qt::Checked, false},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.name);
    seedCode(c.column, c.value);
    TCmCheckBox box;
    box.setObjectName("chbCodigo");
    box.setDataLength(c.dataLength);
    box.setOffSet(c.offSet);
    box.setValueForTrue(QString::fromLatin1(c.valueForTrue));
    box.setCaseSensitive(c.caseSensitive);
    box.setAllowGrayed(c.allowGrayed);
    EXPECT_TRUE(box.IsNull());  // no field yet
    // The code properties are set before binding, so the state read on binding already uses them.
    box.setDataSource(&codesSource);
    box.setDataField(QString::fromLatin1(c.column));
    EXPECT_EQ(box.State(), c.state);
    EXPECT_EQ(box.IsNull(), c.isNull);
  }
}

// The true code is cut when assigned: "SIM" with length 1 becomes "S" and stays so when the length
// grows to 3. The false code "NAO", assigned at length 3, is cut only when read back at length 2,
// giving "NA".
TEST_F(CheckBox, CodesAreCutToTheirLength) {
  TCmCheckBox box;
  EXPECT_EQ(box.ValueForTrue(), "T");
  EXPECT_EQ(box.ValueForFalse(), "F");
  EXPECT_EQ(box.OffSet(), 1);
  EXPECT_EQ(box.DataLength(), 1);
  box.setValueForTrue("SIM");
  EXPECT_EQ(box.ValueForTrue(), "S");
  box.setDataLength(3);
  EXPECT_EQ(box.ValueForTrue(), "S");  // cut when assigned
  box.setValueForFalse("NAO");
  EXPECT_EQ(box.ValueForFalse(), "NAO");
  box.setDataLength(2);
  EXPECT_EQ(box.ValueForFalse(), "NA");  // and when read
}

// C2 holds two characters, so offset 3 falls outside it and the size message names the dataset,
// field and box. Columns M and N are refused with the type message.
TEST_F(CheckBox, AFieldThatCannotHoldTheCodeIsRefusedWithItsMessage) {
  struct Case {
    const char* column;
    const char* value;
    quint16 offSet;
    const char* message;
  } cases[] = {
      {"C2", "AB", 3,
       "Invalid Field Size, OffSet or DataLength property value. DataSet: CODIGOS - Field: C2 - "
       "Object: chbCodigo"},
      {"M", "T", 1, "Invalid Field Type. DataSet: CODIGOS - Field: M - Object: chbCodigo"},
      {"N", "1", 1, "Invalid Field Type. DataSet: CODIGOS - Field: N - Object: chbCodigo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    seedCode(c.column, QString::fromLatin1(c.value));
    QWidget form;
    TCmCheckBox* box = boxOnForm(form);
    box->setOffSet(c.offSet);
    box->setDataSource(&codesSource);
    try {
      box->setDataField(QString::fromLatin1(c.column));
      // Reached only if binding did not throw.
      FAIL() << "the field was accepted";
    } catch (const pf::Error& e) {
      EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
    }
    // A click meets it again and hands it to the application's handler.
    showAndActivate(form);
    // Cleared so that only the error raised by this click is compared.
    handled.clear();
    click(box);
    EXPECT_EQ(handled, QStringList({QString::fromLatin1(c.message)}));
    // The refused field keeps the value it was seeded with.
    EXPECT_EQ(codes->fieldByName(c.column)->asString(), QString::fromLatin1(c.value));
    box->setDataSource(nullptr);
    // Cancelled so the next case's seedCode starts from a dataset that is not being edited.
    codes->cancel();
  }
}

struct Written {
  const char* name;
  const char* column;
  QVariant value;
  quint16 offSet, dataLength;
  bool allowGrayed;
  QStringList afterClicks;  // the field's text after each click
};

// The code is written into the field's text at its place: "ABCDE" with offset 3 becomes "ABTDE"
// and then "ABFDE". The short "AB" is padded with spaces to C5's five characters, giving "ABT  ".
// A two-character code in C2 is written as "T ".
TEST_F(CheckBox, AClickWritesTheCodeIntoTheRecordAtOnce) {
  const Written cases[] = {
      {"offset 3", "C5", "ABCDE", 3, 1, false, {"ABTDE", "ABFDE", "ABTDE"}},
      {"grayed becomes checked", "C1", QVariant(), 1, 1, true, {"T", "F"}},
      {"short text padded to the size", "C5", "AB", 3, 1, false, {"ABT  "}},
      {"code padded to its length", "C2", QVariant(), 1, 2, false, {"T ", "F "}},
  };
  for (const Written& c : cases) {
    SCOPED_TRACE(c.name);
    seedCode(c.column, c.value);
    QWidget form;
    TCmCheckBox* box = boxOnForm(form);
    box->setOffSet(c.offSet);
    box->setDataLength(c.dataLength);
    box->setAllowGrayed(c.allowGrayed);
    box->setDataSource(&codesSource);
    box->setDataField(QString::fromLatin1(c.column));
    showAndActivate(form);
    for (const QString& expected : c.afterClicks) {
      click(box);
      // The click itself puts the dataset into Edit, with no separate edit call.
      EXPECT_EQ(codes->state(), pf::DataSetState::Edit);
      EXPECT_EQ(codes->fieldByName(c.column)->asString(), expected);
      // What was written reads back as the state shown.
      box->FieldDataLink().Reset();
      EXPECT_EQ(box->State(), expected.contains(u'T') ? Qt::Checked : Qt::Unchecked);
    }
    // Posting and committing on the last pass lets the database show the last written code.
    codes->post();
    commit();
    EXPECT_EQ(committed(QStringLiteral("select %1 from CODIGOS").arg(c.column)).toString(),
              c.afterClicks.back());
  }
}

// The field name is stored in upper case and the caption comes from the field's display label.
// ADMIN is the first row, BRUNO the second and CARLA the third, with a null flag.
TEST_F(CheckBox, ClickingSupervisorWritesTheFlagOfTheUserBeingEdited) {
  users->open();
  users->fieldByName("SUPERVISOR")->setDisplayLabel("Supervisor");
  QWidget form;
  TCmCheckBox* box = boxOnForm(form);
  box->setObjectName("chbSupervisor");
  box->setDataSource(&usersSource);
  box->setDataField("supervisor");
  EXPECT_EQ(box->DataField(), "SUPERVISOR");
  EXPECT_EQ(box->text(), "Supervisor");
  showAndActivate(form);

  EXPECT_TRUE(box->Checked());  // ADMIN
  users->next();                // BRUNO
  EXPECT_FALSE(box->Checked());
  // The box reports read-only while the dataset only browses, yet a click still edits and writes.
  EXPECT_TRUE(box->ReadOnly());
  click(box);
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  EXPECT_EQ(users->fieldByName("SUPERVISOR")->asString(), "T");
  EXPECT_TRUE(box->Checked());
  EXPECT_FALSE(box->ReadOnly());
  box->setFocus();
  // Space toggles the same field as a click, F and then back to T.
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(users->fieldByName("SUPERVISOR")->asString(), "F");
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(users->fieldByName("SUPERVISOR")->asString(), "T");
  users->post();
  commit();
  EXPECT_EQ(committed("select SUPERVISOR from USUARIO where ID = 2").toString(), "T");
  // After posting, the dataset is browsing again, so the box is read-only once more.
  EXPECT_TRUE(box->ReadOnly());

  users->next();  // CARLA, null flag
  EXPECT_TRUE(box->IsNull());
  EXPECT_FALSE(box->Checked());
  // A click on a null flag writes T, so the box is no longer null.
  click(box);
  EXPECT_FALSE(box->IsNull());
  users->post();
  commit();
  EXPECT_EQ(committed("select SUPERVISOR from USUARIO where ID = 3").toString(), "T");
  // The whole sequence raised no error.
  EXPECT_TRUE(handled.isEmpty()) << handled.join("; ").toStdString();
}

// The validator refuses every write, so the click's error goes to the handler while the box keeps
// ADMIN's T, takes the focus and has no pending change.
TEST_F(CheckBox, AFailedWriteLeavesTheFieldShownAndTheFocusOnTheBox) {
  users->open();
  QWidget form;
  TCmCheckBox* box = boxOnForm(form);
  box->setDataSource(&usersSource);
  box->setDataField("SUPERVISOR");
  showAndActivate(form);
  auto* other = form.findChild<QLineEdit*>("edtOutro");
  other->setFocus();

  users->fieldByName("SUPERVISOR")->onValidate = [](pf::Field&) {
    throw pf::Error("Supervisor recusado");
  };
  click(box);
  EXPECT_EQ(handled, QStringList({"Supervisor recusado"}));
  EXPECT_TRUE(box->hasFocus());
  EXPECT_TRUE(box->Checked());  // ADMIN's T, still in the field
  EXPECT_EQ(users->fieldByName("SUPERVISOR")->asString(), "T");
  EXPECT_FALSE(box->FieldDataLink().Modified());
  users->cancel();
  // The validator is removed so the rest of the test can reach the field.
  users->fieldByName("SUPERVISOR")->onValidate = nullptr;

  // A source that does not edit by itself: nothing to write into.
  handled.clear();
  other->setFocus();
  // Without auto edit, the click cannot put the dataset into Edit, so it fails with the dataset's
  // message and leaves it browsing.
  usersSource.setAutoEdit(false);
  click(box);
  EXPECT_EQ(handled, QStringList({"Dataset not in edit or insert mode"}));
  EXPECT_EQ(users->state(), pf::DataSetState::Browse);
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(box->hasFocus());
}

// With no data source, setChecked sets the state directly. Bound to a closed dataset,
// setChecked(true) leaves the box unchecked, and opening then shows ADMIN's code.
TEST_F(CheckBox, CheckedFromCodeWaitsForAnOpenDataset) {
  TCmCheckBox unbound;
  unbound.setChecked(true);
  EXPECT_TRUE(unbound.Checked());

  TCmCheckBox box;
  box.setDataSource(&usersSource);
  box.setDataField("SUPERVISOR");
  box.setChecked(true);
  EXPECT_FALSE(box.Checked());
  users->open();
  EXPECT_TRUE(box.Checked());  // ADMIN
  box.setChecked(false);       // shown only; the field keeps its code
  EXPECT_FALSE(box.Checked());
  // The dataset is still browsing, so unchecking from code started no edit.
  EXPECT_EQ(users->state(), pf::DataSetState::Browse);
}

}  // namespace
}  // namespace controls_test
