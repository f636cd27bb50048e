#include "CmAreaDBForm.h"

#include "CmFindWindows.h"

#include "controls/CmArea.h"

#include <QVBoxLayout>

TClsAreaDBForm::TClsAreaDBForm(QWidget* owner)
    : TClsNavDBForm(owner), Area(new TCmArea(ClientArea())) {
  Area->setObjectName(QStringLiteral("Area"));
  Area->setFrameShape(QFrame::Panel);
  Area->setFrameShadow(QFrame::Sunken);
  Area->setBackgroundRole(QPalette::Base);
  Area->setAutoFillBackground(true);
  auto* client = new QVBoxLayout(ClientArea());
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(Area);
  // Between the tool bar and the command bar: from the area's last control the Tab key
  // goes to "&Gravar" and "C&ancelar", then to the tool bar.
  AddBaseControl(bbtOk, bbtNew);
  AddBaseControl(bbtCancel, bbtNew);

  // The lookup edits placed in the area open the locate window.
  Area->setLookUpFunction([](pf::DataSet* lookUpDataSet, const QString& showFields,
                             const QString& caption, const QMetaObject* formClass,
                             const QVariant&) {
    const TFindWindows& find = FindWindows();
    if (find.Execute) find.Execute(lookUpDataSet, showFields, caption, formClass, nullptr);
  });
  Area->setLookUpFormClass(FindWindows().LocateFormClass);
}

void TClsAreaDBForm::SetActiveDataSource(pf::DataSource* value) {
  TClsNavDBForm::SetActiveDataSource(value);
  Area->setDataSource(value);
}
