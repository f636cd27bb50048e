#include "FormsTestSupport.h"

#include "controls/CmArea.h"
#include "forms/CmForm.h"
#include "platform/DataSource.h"
#include "platform/MemoryData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A line edit with common properties, as the framework's edits have.
class Edit : public QLineEdit, public CommonPropertiesOwner {
 public:
  explicit Edit(const char* name, TOwnerCommands commands = TOwnerCommand::ocDoControl)
      : common_(this) {
    setObjectName(QString::fromLatin1(name));
    common_.setOwnerCommands(commands);
  }
  TCommonProperties& CommonProperties() override { return common_; }

 private:
  TCommonProperties common_;
};

using OC = TOwnerCommand;

// An area on a form holding: a plain edit, an insert-only edit, a search edit
// (inverse), an edit without commands and a foreign control, one of them nested.
class AreaForm : public TClsForm {
 public:
  AreaForm() {
    area = new TCmArea;
    auto* root = new QVBoxLayout(ClientArea());
    root->addWidget(area);
    auto* layout = new QVBoxLayout(area);
    auto* nested = new QWidget;
    auto* nestedLayout = new QVBoxLayout(nested);
    nestedLayout->addWidget(plain = new Edit("plain"));
    layout->addWidget(nested);
    layout->addWidget(insertOnly = new Edit("insertOnly", OC::ocDoControl | OC::ocInsertOnly));
    layout->addWidget(search = new Edit("search", OC::ocDoControl | OC::ocInverseBehave));
    layout->addWidget(none = new Edit("none", {}));
    layout->addWidget(foreign = new QLineEdit);
  }
  TCmArea* area;
  Edit* plain;
  Edit* insertOnly;
  Edit* search;
  Edit* none;
  QLineEdit* foreign;
};

void showAndActivate(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

}  // namespace

TEST(Area, OwnerCommandsDecideWhatFollowsTheDatasetState) {
  using S = pf::DataSetState;
  struct Case {
    const char* name;
    S state;
    bool active;
    bool plain, insertOnly, search;
  } cases[] = {
      {"browse", S::Browse, true, false, false, true},
      {"edit", S::Edit, true, true, false, false},
      {"insert", S::Insert, true, true, true, false},
      {"inactive", S::Insert, false, false, false, true},
  };
  for (const Case& c : cases) {
    AreaForm form;
    form.none->setEnabled(false);
    EnableAreaControls(form.area, c.active, c.state, false);
    EXPECT_EQ(form.plain->isEnabled(), c.plain) << c.name;
    EXPECT_EQ(form.insertOnly->isEnabled(), c.insertOnly) << c.name;
    EXPECT_EQ(form.search->isEnabled(), c.search) << c.name;
    // Controls without ocDoControl, or without common properties, are left alone.
    EXPECT_FALSE(form.none->isEnabled()) << c.name;
    EXPECT_TRUE(form.foreign->isEnabled()) << c.name;
  }
  // A disabled insert-only control shows the button face while the area is active.
  AreaForm form;
  EnableAreaControls(form.area, true, S::Edit, false);
  EXPECT_EQ(form.insertOnly->palette().color(QPalette::Disabled, QPalette::Base),
            QApplication::palette().color(QPalette::Active, QPalette::Button));
  EnableAreaControls(form.area, false, S::Edit, false);
  EXPECT_EQ(form.insertOnly->palette().color(QPalette::Disabled, QPalette::Base),
            QApplication::palette().color(QPalette::Active, QPalette::Base));
}

TEST(Area, WithoutADataSourceActivatingEditsAndFocusesTheFirstControl) {
  AreaForm form;
  int before = 0, after = 0, beforeOff = 0;
  form.area->BeforeActivate = [&](QObject* s) {
    EXPECT_EQ(s, form.area);
    ++before;
  };
  form.area->AfterActivate = [&](QObject*) { ++after; };
  form.area->BeforeDeactivate = [&](QObject*) { ++beforeOff; };
  showAndActivate(form);
  form.foreign->setFocus();

  form.area->setActive(true);
  EXPECT_TRUE(form.plain->isEnabled());
  EXPECT_FALSE(form.insertOnly->isEnabled());  // no data source counts as editing
  EXPECT_EQ(form.focusWidget(), form.plain);
  // True twice runs the pass (and the focus move) twice; False twice once.
  form.foreign->setFocus();
  form.area->setActive(true);
  EXPECT_EQ(form.focusWidget(), form.plain);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 2);
  form.area->setActive(false);
  form.area->setActive(false);
  EXPECT_EQ(beforeOff, 1);
  EXPECT_FALSE(form.area->Active());
  EXPECT_FALSE(form.plain->isEnabled());
}

TEST(Area, AnAreaWithoutControlsIgnoresActive) {
  TCmArea area;
  int events = 0;
  area.BeforeDeactivate = [&](QObject*) { ++events; };
  area.setActive(false);
  EXPECT_TRUE(area.Active());
  EXPECT_EQ(events, 0);
}

TEST(Area, FollowsTheDatasetThroughItsDataSource) {
  pf::MemoryData table;
  table.addField(QStringLiteral("NOME"), pf::FieldType::String, 20);
  table.open();
  table.append();
  table.fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("Ana"));
  table.post();
  pf::DataSource source;
  source.setDataSet(&table);
  AreaForm form;
  form.area->setDataSource(&source);
  showAndActivate(form);

  table.edit();
  EXPECT_TRUE(form.area->Active());
  EXPECT_TRUE(form.plain->isEnabled());
  EXPECT_FALSE(form.insertOnly->isEnabled());
  EXPECT_EQ(form.focusWidget(), form.plain);
  table.cancel();
  EXPECT_FALSE(form.area->Active());
  EXPECT_FALSE(form.plain->isEnabled());
  EXPECT_TRUE(form.search->isEnabled());
  table.append();
  EXPECT_TRUE(form.insertOnly->isEnabled());
  table.cancel();
  // While the dataset's controls are disabled the area hears nothing.
  table.disableControls();
  table.edit();
  EXPECT_FALSE(form.area->Active());
  table.cancel();
  table.enableControls();
  table.close();
  EXPECT_FALSE(form.area->Active());
}

TEST(PageArea, TurningAPageEnablesItsControlsAndFindsItsEnds) {
  TClsForm form;
  auto* pages = new TCmPageArea;
  (new QVBoxLayout(form.ClientArea()))->addWidget(pages);
  std::vector<Edit*> edits;
  for (int p = 0; p < 2; ++p) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (const char* part : {"a", "b", "c"}) {
      const QByteArray name = QStringLiteral("p%1%2").arg(p).arg(QLatin1String(part)).toLatin1();
      edits.push_back(new Edit(name.constData()));
      layout->addWidget(edits.back());
    }
    pages->addTab(page, QStringLiteral("Página %1").arg(p));
  }
  edits[5]->setFocusPolicy(Qt::NoFocus);  // not a tab stop: not the last control
  showAndActivate(form);
  pages->setActive(false);
  EXPECT_FALSE(edits[0]->isEnabled());
  EXPECT_TRUE(edits[3]->isEnabled());  // another page: untouched
  pages->setActive(true);
  EXPECT_EQ(pages->FirstControl(), edits[0]);
  EXPECT_EQ(pages->LastControl(), edits[2]);

  pages->setActive(false);
  pages->setActive(true);
  pages->setCurrentIndex(1);
  EXPECT_TRUE(edits[3]->isEnabled());
  EXPECT_EQ(pages->FirstControl(), edits[3]);
  EXPECT_EQ(pages->LastControl(), edits[4]);
  pages->setActive(false);
  pages->setCurrentIndex(0);
  EXPECT_FALSE(edits[0]->isEnabled());
}
