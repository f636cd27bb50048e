#include "FormsTestSupport.h"

#include "controls/CmArea.h"
#include "controls/CmFieldDataLink.h"
#include "data/CmDataSet.h"
#include "forms/CmForm.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using OC = TOwnerCommand;
using S = pf::DataSetState;

QString colourName(const QColor& c) {
  if (c == AreaSystemColor(TAreaColor::WindowText)) return QStringLiteral("window-text");
  if (c == AreaSystemColor(TAreaColor::InactiveCaptionText)) return QStringLiteral("inactive");
  if (c == AreaSystemColor(TAreaColor::BtnFace)) return QStringLiteral("button-face");
  if (c == AreaSystemColor(TAreaColor::Window)) return QStringLiteral("window");
  return c.name();
}

// A line edit with common properties, as the framework's edits have. It records what
// the area does to it, in order: its box colour, its enabled state and its font colour.
class Edit : public QLineEdit, public CommonPropertiesOwner {
 public:
  explicit Edit(const char* name, TOwnerCommands commands = TOwnerCommand::ocDoControl)
      : common_(this) {
    setObjectName(QString::fromLatin1(name));
    common_.setOwnerCommands(commands);
    // A colour of its own, so that every colour the area gives it shows.
    QPalette own = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      own.setColor(group, QPalette::Base, kOwnColour);
      own.setColor(group, QPalette::Text, kOwnColour);
    }
    setPalette(own);
    box_ = font_ = kOwnColour;
    steps.clear();
  }
  TCommonProperties& CommonProperties() override { return common_; }

  static inline const QColor kOwnColour{255, 0, 255};
  QColor Box() const { return palette().color(QPalette::Disabled, QPalette::Base); }
  QColor FontColour() const { return palette().color(QPalette::Active, QPalette::Text); }

  QStringList steps;

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::EnabledChange)
      steps << (isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    if (event->type() == QEvent::PaletteChange) {
      if (Box() != box_) steps << QStringLiteral("box ") + colourName(Box());
      if (FontColour() != font_) steps << QStringLiteral("font ") + colourName(FontColour());
      box_ = Box();
      font_ = FontColour();
    }
    QLineEdit::changeEvent(event);
  }

 private:
  TCommonProperties common_;
  QColor box_;
  QColor font_;
};

// A check box with common properties: not an edit, so only its face is coloured.
class CheckBox : public QCheckBox, public CommonPropertiesOwner {
 public:
  explicit CheckBox(TOwnerCommands commands) : common_(this) { common_.setOwnerCommands(commands); }
  TCommonProperties& CommonProperties() override { return common_; }
  QColor Face() const { return palette().color(QPalette::Disabled, QPalette::Window); }

 private:
  TCommonProperties common_;
};

// An edit that takes the lookup function and form class of its area, as the lookup
// edits do.
class LookUpEdit : public Edit, public SpockLookUpClient {
 public:
  LookUpEdit(const char* name, bool lookUpKind, TOwnerCommands commands = OC::ocDoControl)
      : Edit(name, commands), lookUpKind_(lookUpKind) {}
  bool IsLookUpKind() const override { return lookUpKind_; }
  void setLookUpFunction(const TLookUpFunction& function) override {
    function_ = function;
    ++handed;
  }
  void setLookUpFormClass(const QMetaObject* formClass) override { formClass_ = formClass; }

  const TLookUpFunction& LookUpFunction() const { return function_; }
  const QMetaObject* LookUpFormClass() const { return formClass_; }
  int handed = 0;

 private:
  bool lookUpKind_;
  TLookUpFunction function_;
  const QMetaObject* formClass_ = nullptr;
};

// The binding of one field to one control, as the edits have it.
class FieldLink final : public TCmFieldDataLink {
 public:
  FieldLink(QWidget* control, const char* field) : TCmFieldDataLink(control) {
    setFieldName(QString::fromLatin1(field));
  }
};

// An area on a form holding: a plain edit (nested), an insert-only edit, a search edit
// (inverse), an edit without commands, a foreign control and an insert-only check box.
class AreaForm : public TClsForm {
 public:
  AreaForm() {
    area = new TCmArea;
    auto* root = new QVBoxLayout(ClientArea());
    root->addWidget(outside = new QLineEdit);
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
    layout->addWidget(check = new CheckBox(OC::ocDoControl | OC::ocInsertOnly));
  }
  TCmArea* area;
  QLineEdit* outside;
  Edit* plain;
  Edit* insertOnly;
  Edit* search;
  Edit* none;
  QLineEdit* foreign;
  CheckBox* check;
};

void showAndActivate(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

QString fontOf(const Edit* e) { return colourName(e->FontColour()); }
QString boxOf(const Edit* e) { return colourName(e->Box()); }

// A throw-away database with a small table; each test opens it afresh.
class AreaDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new testing_support::TempDatabase;
    tmp_->exec({
        "create table UNIDADE (ID integer not null primary key, NOME varchar(40), "
        "SIGLA varchar(5))",
        "create generator GEN_UNIDADE_ID",
        "insert into UNIDADE values (1, 'Metro', 'm')",
        "insert into UNIDADE values (2, 'Quilograma', 'kg')",
    });
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    db_ = tmp_->connect();
    units_ = std::make_unique<TCmDataSet>();
    units_->setDatabase(db_.get());
    units_->setSelectSql(QStringLiteral("select * from UNIDADE order by ID"));
    units_->setInsertSql(
        QStringLiteral("insert into UNIDADE (ID, NOME, SIGLA) values (:ID, :NOME, :SIGLA)"));
    units_->setModifySql(
        QStringLiteral("update UNIDADE set NOME = :NOME, SIGLA = :SIGLA where ID = :OLD_ID"));
    units_->open();
    source_.setDataSet(units_.get());
  }
  void TearDown() override {
    source_.setDataSet(nullptr);
    units_.reset();
    db_.reset();
  }
  pf::Field& field(const char* name) { return *units_->fieldByName(QString::fromLatin1(name)); }
  // A new record with the fields every post needs.
  void appendUnit(int id) {
    units_->append();
    field("ID").setAsInteger(id);
    field("NOME").setAsString(QStringLiteral("Litro"));
  }

  static inline testing_support::TempDatabase* tmp_ = nullptr;
  std::unique_ptr<pf::Database> db_;
  std::unique_ptr<TCmDataSet> units_;
  pf::DataSource source_;
};

}  // namespace

TEST(Area, OwnerCommandsDecideWhatFollowsTheDatasetState) {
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
      {"closed dataset", S::Inactive, true, false, false, true},
  };
  for (const Case& c : cases) {
    AreaForm form;
    form.none->setEnabled(false);
    EnableAreaControls(form.area, c.active, c.state, {}, nullptr, false);
    EXPECT_EQ(form.plain->isEnabled(), c.plain) << c.name;
    EXPECT_EQ(form.insertOnly->isEnabled(), c.insertOnly) << c.name;
    EXPECT_EQ(form.search->isEnabled(), c.search) << c.name;
    // Controls without ocDoControl, or without common properties, are left alone.
    EXPECT_FALSE(form.none->isEnabled()) << c.name;
    EXPECT_TRUE(form.foreign->isEnabled()) << c.name;
  }
  // A disabled insert-only control shows the button face while the area is active.
  AreaForm form;
  EnableAreaControls(form.area, true, S::Edit, {}, nullptr, false);
  EXPECT_EQ(boxOf(form.insertOnly), "button-face");
  EnableAreaControls(form.area, false, S::Edit, {}, nullptr, false);
  EXPECT_EQ(boxOf(form.insertOnly), "window");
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
  TCmPageArea pages;
  int events = 0;
  area.BeforeDeactivate = [&](QObject*) { ++events; };
  pages.BeforeDeactivate = [&](QObject*) { ++events; };
  area.setActive(false);
  pages.setActive(false);
  EXPECT_TRUE(area.Active());
  EXPECT_TRUE(pages.Active());
  EXPECT_EQ(events, 0);
  // A page area with an empty page has a page to work on.
  pages.addTab(new QWidget, QStringLiteral("Vazia"));
  pages.setActive(false);
  EXPECT_FALSE(pages.Active());
  EXPECT_EQ(events, 1);
}

// The enabling table, step by step through the dataset's own state changes; colours
// are checked after each step.
TEST_F(AreaDb, ControlsFollowTheDatasetsStateChangesWithTheirColours) {
  AreaForm form;
  form.none->setEnabled(false);
  int activations = 0, deactivations = 0;
  form.area->BeforeActivate = [&](QObject*) { ++activations; };
  form.area->BeforeDeactivate = [&](QObject*) { ++deactivations; };
  form.area->setDataSource(&source_);  // the dataset is open: the area goes inactive
  struct Step {
    const char* name;
    std::function<void()> run;
    bool active;
    bool plain, insertOnly, search;
    const char* insertOnlyBox;
    int activations, deactivations;  // how often the pass ran, so far
  } steps[] = {
      {"open", [] {}, false, false, false, true, "window", 0, 1},
      {"edit", [&] { units_->edit(); }, true, true, false, false, "button-face", 1, 1},
      {"post", [&] { units_->post(); }, false, false, false, true, "window", 1, 2},
      // insert reports the state change and then the new record: two passes
      {"append", [&] { appendUnit(10); }, true, true, true, false, "window", 3, 2},
      {"cancel", [&] { units_->cancel(); }, false, false, false, true, "window", 3, 3},
      {"scroll", [&] { units_->next(); }, false, false, false, true, "window", 3, 3},
      {"edit again", [&] { units_->edit(); }, true, true, false, false, "button-face", 4, 3},
      {"cancel edit", [&] { units_->cancel(); }, false, false, false, true, "window", 4, 4},
      {"insert and post",
       [&] {
         appendUnit(11);
         units_->post();
       },
       false, false, false, true, "window", 6, 5},
      {"close and reopen",
       [&] {
         units_->close();
         units_->open();
       },
       false, false, false, true, "window", 6, 5},
  };
  const auto font = [](bool enabled) {
    return QString::fromLatin1(enabled ? "window-text" : "inactive");
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(form.area->Active(), s.active) << s.name;
    EXPECT_EQ(form.plain->isEnabled(), s.plain) << s.name;
    EXPECT_EQ(form.insertOnly->isEnabled(), s.insertOnly) << s.name;
    EXPECT_EQ(form.search->isEnabled(), s.search) << s.name;
    EXPECT_EQ(fontOf(form.plain), font(s.plain)) << s.name;
    EXPECT_EQ(fontOf(form.insertOnly), font(s.insertOnly)) << s.name;
    EXPECT_EQ(fontOf(form.search), font(s.search)) << s.name;
    EXPECT_EQ(boxOf(form.insertOnly), s.insertOnlyBox) << s.name;
    // The insert-only check box follows like the edit; only its face is coloured.
    EXPECT_EQ(form.check->isEnabled(), s.insertOnly) << s.name;
    EXPECT_EQ(colourName(form.check->Face()), s.insertOnlyBox) << s.name;
    EXPECT_EQ(form.check->palette().color(QPalette::Active, QPalette::Text),
              QApplication::palette().color(QPalette::Active, QPalette::Text))
        << s.name;
    // An empty command set, or no common properties: never switched, never coloured.
    EXPECT_FALSE(form.none->isEnabled()) << s.name;
    EXPECT_EQ(boxOf(form.none), "#ff00ff") << s.name;
    EXPECT_EQ(fontOf(form.none), "#ff00ff") << s.name;
    EXPECT_TRUE(form.foreign->isEnabled()) << s.name;
    EXPECT_EQ(activations, s.activations) << s.name;
    EXPECT_EQ(deactivations, s.deactivations) << s.name;
  }
}

TEST_F(AreaDb, TheBoxColourComesBeforeEnabledAndTheFontColourAfter) {
  units_->edit();
  AreaForm form;
  // Bound while the dataset edits: the open dataset first deactivates the area, then
  // its editing state activates it.
  form.area->setDataSource(&source_);
  EXPECT_EQ(form.insertOnly->steps,
            QStringList({"box window", "disabled", "font inactive", "box button-face"}));
  EXPECT_EQ(form.plain->steps,
            QStringList({"disabled", "font inactive", "enabled", "font window-text"}));
  EXPECT_EQ(form.search->steps, QStringList({"font window-text", "disabled", "font inactive"}));
  EXPECT_TRUE(form.none->steps.isEmpty());

  units_->cancel();
  form.insertOnly->steps.clear();
  appendUnit(12);
  EXPECT_EQ(form.insertOnly->steps, QStringList({"enabled", "font window-text"}));
  form.insertOnly->steps.clear();
  units_->cancel();  // its box is the window colour already
  EXPECT_EQ(form.insertOnly->steps, QStringList({"disabled", "font inactive"}));
}

TEST_F(AreaDb, EditingFocusesTheFirstControlThatTakesTheFocusByTab) {
  AreaForm form;
  form.area->setDataSource(&source_);
  // First in the area: the insert-only edit; the plain edit is not a tab stop.
  form.plain->setFocusPolicy(Qt::ClickFocus);
  showAndActivate(form);
  form.outside->setFocus();

  units_->edit();
  // Not the plain edit (no tab stop), nor the insert-only or the search edit (disabled);
  // the edit without commands is enabled and a tab stop.
  EXPECT_EQ(QApplication::focusWidget(), form.none);
  form.outside->setFocus();
  units_->cancel();  // deactivating leaves the focus alone
  EXPECT_EQ(QApplication::focusWidget(), form.outside);
  appendUnit(13);
  EXPECT_EQ(QApplication::focusWidget(), form.insertOnly);
  units_->cancel();

  // On a hidden form nothing takes the focus.
  AreaForm hidden;
  hidden.area->setDataSource(&source_);
  units_->edit();
  EXPECT_TRUE(hidden.plain->isEnabled());
  EXPECT_EQ(hidden.focusWidget(), nullptr);
  units_->cancel();
}

TEST_F(AreaDb, DisabledControlsKeepTheAreaDeafUntilTheyAreEnabledAgain) {
  AreaForm form;
  form.area->setDataSource(&source_);
  units_->disableControls();
  units_->edit();
  EXPECT_FALSE(form.area->Active());
  EXPECT_FALSE(form.plain->isEnabled());
  units_->enableControls();  // still editing: the area catches up
  EXPECT_TRUE(form.area->Active());
  EXPECT_TRUE(form.plain->isEnabled());
  units_->disableControls();
  units_->cancel();
  EXPECT_TRUE(form.area->Active());
  units_->enableControls();
  EXPECT_FALSE(form.area->Active());

  // A data source that goes away leaves an area without one: editing, as far as it knows.
  auto gone = std::make_unique<pf::DataSource>();
  gone->setDataSet(units_.get());
  form.area->setDataSource(gone.get());
  gone.reset();
  EXPECT_EQ(form.area->DataSource(), nullptr);
  form.area->setActive(true);
  EXPECT_TRUE(form.plain->isEnabled());
  EXPECT_FALSE(form.insertOnly->isEnabled());
}

TEST_F(AreaDb, LookUpEditsTakeTheAreasFunctionAndFormClass) {
  TClsForm form;
  auto* area = new TCmArea;
  (new QVBoxLayout(form.ClientArea()))->addWidget(area);
  auto* layout = new QVBoxLayout(area);
  auto* lookUp = new LookUpEdit("lookUp", true);
  auto* plainKind = new LookUpEdit("plainKind", false);
  auto* nested = new QWidget;
  auto* nestedLookUp = new LookUpEdit("nestedLookUp", true, {});
  (new QVBoxLayout(nested))->addWidget(nestedLookUp);
  layout->addWidget(lookUp);
  layout->addWidget(plainKind);
  layout->addWidget(nested);

  struct Call {
    pf::DataSet* dataSet;
    QString showFields, caption;
    const QMetaObject* formClass;
    QVariant extra;
  };
  std::vector<Call> calls;
  area->setLookUpFunction([&](pf::DataSet* ds, const QString& fields, const QString& caption,
                              const QMetaObject* formClass, const QVariant& extra) {
    calls.push_back({ds, fields, caption, formClass, extra});
  });
  area->setLookUpFormClass(&TClsForm::staticMetaObject);
  area->setDataSource(&source_);  // the first pass: a deactivation
  units_->edit();

  for (LookUpEdit* e : {lookUp, nestedLookUp}) {
    EXPECT_EQ(e->handed, 2) << e->objectName().toStdString();
    EXPECT_EQ(e->LookUpFormClass(), &TClsForm::staticMetaObject);
    ASSERT_TRUE(e->LookUpFunction());
  }
  EXPECT_EQ(plainKind->handed, 0);
  EXPECT_EQ(plainKind->LookUpFormClass(), nullptr);
  // The nested edit has no owner commands: it gets the lookup but keeps its state.
  EXPECT_TRUE(nestedLookUp->isEnabled());
  EXPECT_EQ(boxOf(nestedLookUp), "#ff00ff");

  // The handed function is the area's.
  lookUp->LookUpFunction()(units_.get(), QStringLiteral("NOME;SIGLA"), QStringLiteral("Unidades"),
                           lookUp->LookUpFormClass(), QVariant());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].dataSet, units_.get());
  EXPECT_EQ(calls[0].showFields, "NOME;SIGLA");
  EXPECT_EQ(calls[0].caption, "Unidades");
  EXPECT_EQ(calls[0].formClass, &TClsForm::staticMetaObject);
  EXPECT_FALSE(calls[0].extra.isValid());

  // New values reach the edits with the next pass, here the deactivation.
  area->setLookUpFunction(nullptr);
  area->setLookUpFormClass(&QWidget::staticMetaObject);
  units_->cancel();
  EXPECT_EQ(lookUp->handed, 3);
  EXPECT_FALSE(lookUp->LookUpFunction());
  EXPECT_EQ(nestedLookUp->LookUpFormClass(), &QWidget::staticMetaObject);
}

namespace {

// A page area over three pages; the last page's tab is hidden.
struct PagesForm : TClsForm {
  PagesForm() {
    pages = new TCmPageArea;
    (new QVBoxLayout(ClientArea()))->addWidget(pages);
    for (int p = 0; p < 3; ++p) {
      auto* page = new QWidget;
      auto* layout = new QVBoxLayout(page);
      for (const char* part : {"a", "b"}) {
        const QByteArray name = QStringLiteral("p%1%2").arg(p).arg(QLatin1String(part)).toLatin1();
        edits.push_back(new Edit(name.constData()));
        layout->addWidget(edits.back());
      }
      pages->addTab(page, QStringLiteral("Página %1").arg(p));
    }
    pages->setTabVisible(2, false);
  }
  TCmPageArea* pages;
  std::vector<Edit*> edits;  // two per page
};

}  // namespace

TEST_F(AreaDb, AFieldThatShouldTakeTheFocusBringsItsPageForward) {
  // The area's link may come before or after the field links of the data source.
  for (bool areaFirst : {true, false}) {
    SCOPED_TRACE(areaFirst ? "area link first" : "field links first");
    PagesForm form;
    FieldLink nome(form.edits[5], "NOME");     // on the hidden page
    FieldLink siglaA(form.edits[2], "SIGLA");  // two controls show SIGLA:
    FieldLink siglaB(form.edits[5], "SIGLA");  // the last link found wins
    FieldLink id(form.edits[1], "ID");         // on the page already shown
    if (areaFirst) form.pages->setDataSource(&source_);
    for (FieldLink* link : {&nome, &siglaA, &siglaB, &id}) link->setDataSource(&source_);
    if (!areaFirst) form.pages->setDataSource(&source_);
    form.edits[4]->setEnabled(false);
    form.edits[5]->setEnabled(false);
    showAndActivate(form);

    units_->edit();
    EXPECT_TRUE(form.edits[0]->isEnabled());
    EXPECT_FALSE(form.edits[5]->isEnabled());  // not the active page: untouched
    field("NOME").setRequired(true);
    field("NOME").clear();
    EXPECT_THROW(units_->post(), pf::Error);
    // The hidden tab is shown and active, its controls follow the edit state, and the
    // field's control has the focus.
    EXPECT_TRUE(form.pages->isTabVisible(2));
    EXPECT_EQ(form.pages->currentIndex(), 2);
    EXPECT_TRUE(form.edits[5]->isEnabled());
    EXPECT_EQ(form.pages->FirstControl(), form.edits[4]);
    EXPECT_EQ(form.pages->LastControl(), form.edits[5]);
    EXPECT_EQ(QApplication::focusWidget(), form.edits[5]);
    EXPECT_EQ(units_->state(), S::Edit);

    form.pages->setCurrentIndex(0);
    field("SIGLA").focusControl();
    EXPECT_EQ(form.pages->currentIndex(), 2);
    form.pages->setCurrentIndex(0);
    form.edits[0]->setFocus();
    field("ID").focusControl();  // its page is the active one: no page turns
    EXPECT_EQ(form.pages->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.edits[1]);
    field("NOME").setRequired(false);
    units_->cancel();
  }
}

TEST_F(AreaDb, APlainAreaTurnsNoPageForAFocusRequest) {
  PagesForm form;
  auto* area = new TCmArea;
  auto* inside = new Edit("inside");
  (new QVBoxLayout(area))->addWidget(inside);
  form.ClientArea()->layout()->addWidget(area);
  FieldLink nome(form.edits[5], "NOME");
  area->setDataSource(&source_);
  nome.setDataSource(&source_);
  showAndActivate(form);
  units_->edit();
  field("NOME").focusControl();
  EXPECT_EQ(form.pages->currentIndex(), 0);
  EXPECT_FALSE(form.pages->isTabVisible(2));
  units_->cancel();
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
  edits[5]->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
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
  EXPECT_EQ(QApplication::focusWidget(), edits[3]);
  // Turning a page counts tab stops only; writing Active takes every control of the
  // page's tab order.
  EXPECT_EQ(pages->FirstControl(), edits[3]);
  EXPECT_EQ(pages->LastControl(), edits[4]);
  pages->setActive(true);
  EXPECT_EQ(pages->LastControl(), edits[5]);
  pages->setActive(false);
  pages->setCurrentIndex(0);
  EXPECT_FALSE(edits[0]->isEnabled());
}

TEST(Area, APictureIsDrawnAtTheCornerInsideAThreePixelBorder) {
  TCmArea area;
  area.resize(80, 60);
  const auto border = [](const QImage& image, int x, int y) {
    return image.pixelColor(x, y) == TCmArea::PictureBorderColor();
  };
  QImage plain = area.grab().toImage();
  EXPECT_FALSE(border(plain, 0, 30));

  QPixmap picture(20, 20);
  picture.fill(Qt::red);
  area.setPicture(picture);
  picture.fill(Qt::green);  // the area keeps its own copy
  const QImage shown = area.grab().toImage();
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_TRUE(border(shown, 0, 0));  // the border is drawn over the picture
  for (const QPoint& edge : {QPoint(0, 30), QPoint(1, 30), QPoint(79, 30), QPoint(78, 30),
                             QPoint(40, 0), QPoint(40, 1), QPoint(40, 59), QPoint(40, 58)})
    EXPECT_TRUE(border(shown, edge.x(), edge.y())) << edge.x() << ',' << edge.y();
  EXPECT_FALSE(border(shown, 40, 30));
  EXPECT_EQ(shown.pixelColor(40, 30), plain.pixelColor(40, 30));
}
