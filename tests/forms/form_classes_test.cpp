/*
 * Checks that CreateForm builds a form of the given meta-object's class, parented to the owner yet
 * still a window. It checks that CreateFormAs gives null for a mismatched type, and that a null,
 * non-form or uninvokable class throws pf::Error.
 */
#include "FormsTestSupport.h"

#include "forms/CmCustomDialog.h"
#include "forms/CmSpockForm.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Its constructor lacks Q_INVOKABLE, so its meta-object lists no constructor for CreateForm to
// call.
class NotInvokable : public TClsForm {
  Q_OBJECT
 public:
  explicit NotInvokable(QWidget* owner = nullptr) : TClsForm(owner) {}
};

}  // namespace

TEST(FormClasses, AFormIsMadeFromItsClass) {
  QWidget owner;
  std::unique_ptr<TClsForm> form = CreateForm(&TClsSpockForm::staticMetaObject, &owner);
  ASSERT_TRUE(form);
  EXPECT_TRUE(qobject_cast<TClsSpockForm*>(form.get()));
  EXPECT_EQ(form->parentWidget(), &owner);
  EXPECT_TRUE(form->isWindow());

  std::unique_ptr<TClsCustomDialog> dialog =
      CreateFormAs<TClsCustomDialog>(&TClsCustomDialog::staticMetaObject);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->btnOK);
  // Asked as a class it is not: none.
  EXPECT_FALSE(CreateFormAs<TClsSpockForm>(&TClsCustomDialog::staticMetaObject));
}

TEST(FormClasses, WhatIsNoFormClassIsRefused) {
  EXPECT_THROW(CreateForm(nullptr), pf::Error);
  EXPECT_THROW(CreateForm(&QLineEdit::staticMetaObject), pf::Error);
  EXPECT_THROW(CreateForm(&NotInvokable::staticMetaObject), pf::Error);
}

#include "form_classes_test.moc"
