/*
 * Builds the change-log lines a record form writes when it posts and deletes, and checks a key
 * edit the user leaves. LogValueText turns each value into text. PostLogText and DeleteLogText
 * walk the visible fields of the open dataset in order, joining "|Label:old>>new" or "|Label:old"
 * entries behind a prefix. RunKeyFieldCheck reaches its form only through the TKeyFieldForm
 * callbacks: it asks about an empty or duplicate key, or else may post the record early and return
 * it to edit state.
 */
#include "CmLogText.h"

#include "data/CmDataSet.h"
#include "platform/DataSet.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"

#include <QWidget>

namespace {

// An invalid variant and a null one both count as "no value".
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool sameValue(const QVariant& a, const QVariant& b) {
  const bool aNull = isNullValue(a);
  const bool bNull = isNullValue(b);
  // Two nulls are equal, but a null never equals a value, so a null old value and an empty new
  // string count as a change.
  if (aNull || bNull) return aNull == bNull;
  return a == b;
}

bool openDataSet(const pf::DataSet* dataSet) { return dataSet && dataSet->active(); }

QString entry(const pf::Field& field, const QString& text) {
  return u'|' + field.displayLabel() + u':' + text;
}

bool canFocus(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

void focus(QWidget* w) {
  if (w) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace

QString LogValueText(const pf::Field& field, const QVariant& value) {
  if (isNullValue(value)) return {};
  switch (field.dataType()) {
    case pf::FieldType::Memo:
    case pf::FieldType::Blob:
      // A memo or blob held as bytes is decoded as UTF-8; any other variant goes through toString.
      return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                     : value.toString();
    case pf::FieldType::Float:
    case pf::FieldType::Currency:
    // Float kinds are formatted from the double, whatever display pattern the field has.
    case pf::FieldType::BCD: return pf::formatFloat(value.toDouble());
    default:
      // The edit text without the field's own display pattern: the value itself.
      return field.format(value, false);
  }
}

QString PostLogText(const pf::DataSet* dataSet, bool childForm) {
  if (!openDataSet(dataSet)) return {};
  const bool inserting = dataSet->state() == pf::DataSetState::Insert;
  QString list;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const pf::Field& field = *dataSet->fields(i);
    if (!field.visible()) continue;
    const QVariant oldValue = field.oldValue();
    const QVariant newValue = field.newValue();
    const QString oldText = LogValueText(field, oldValue);
    const QString newText = LogValueText(field, newValue);
    const bool listed =
        inserting ? !oldText.isEmpty() && !newText.isEmpty() : !sameValue(oldValue, newValue);
    if (listed) list += entry(field, oldText) + QStringLiteral(">>") + newText;
  }
  // When no field is listed the result is empty, and so no row is written.
  if (list.isEmpty()) return {};
  QString prefix;
  if (inserting)
    prefix = childForm ? QStringLiteral("Item Inserido:") : QStringLiteral("Registro Inserido");
  else
    prefix = childForm ? QStringLiteral("Item Modificado:") : QStringLiteral("Modificado:");
  // For a change of Nome this gives "Modificado:" + "|Nome:Ana>>Bia" + ".".
  return prefix + list + u'.';
}

QString DeleteLogText(const pf::DataSet* dataSet, bool childForm) {
  if (!openDataSet(dataSet)) return {};
  QString text = childForm ? QStringLiteral("Item Excluído:") : QStringLiteral("Excluído:");
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const pf::Field& field = *dataSet->fields(i);
    if (!field.visible()) continue;
    const QString oldText = LogValueText(field, field.oldValue());
    // Fields whose old text is empty are left out of the delete line.
    if (!oldText.isEmpty()) text += entry(field, oldText);
  }
  return text + u'.';
}

void RunKeyFieldCheck(const TKeyFieldForm& form, QWidget* keyControl, pf::Field* keyField,
                      QWidget* returnControl, bool autoPost) {
  pf::DataSet* dataSet = form.ActiveDataSet;
  if (!dataSet || !keyField) {
    pf::showMessage(
        QStringLiteral("Propriedade ActiveDataSet não foi determinada, ou Controle Ativo não é "
                       "CmSpockCustom"));
    return;
  }
  const pf::DataSetState state = dataSet->state();
  // A new record always counts as changed; an edited one only when the key's old and new values
  // differ.
  const bool changed =
      state == pf::DataSetState::Insert ||
      (state == pf::DataSetState::Edit && !sameValue(keyField->oldValue(), keyField->newValue()));
  // Each callback runs only when the form has set it.
  const auto giveUp = [&] {
    if (form.CancelRecord) form.CancelRecord();
    if (form.SetAreaActive) form.SetAreaActive(false);
    if (canFocus(returnControl)) focus(returnControl);
  };

  // Only checked with autoPost, and spaces alone count as empty.
  if (changed && autoPost && keyField->asString().trimmed().isEmpty()) {
    const QString question = QStringLiteral("O campo: ") + keyField->displayLabel() +
                             QStringLiteral(" não foi preenchido.\nDeseja tentar novamente?");
    if (pf::confirmDefaultNo(question))
      focus(keyControl);
    else
      giveUp();
    return;
  }
  auto* table = qobject_cast<TCmDataSet*>(dataSet);
  // Only a TCmDataSet is checked for a duplicate key; other datasets skip this check.
  if (changed && table && table->HasDuplicateKey()) {
    const bool male = form.GenderCad == TKelvoGender::gnMale;
    const QString question =
        QStringLiteral("Já existe ") +
        (male ? QStringLiteral(" esse ") : QStringLiteral(" essa ")) + form.CaptionSing +
        (male ? QStringLiteral(" cadastrado.") : QStringLiteral(" cadastrada.")) +
        QStringLiteral("\nDeseja tentar novamente ?");
    if (pf::confirm(question)) {
      if (canFocus(keyControl)) focus(keyControl);
    } else {
      giveUp();
    }
    return;
  }
  // Without autoPost the check ends here, with the record still unposted.
  if (!autoPost) return;

  // The early post: the gate lets it through on EnabledPost alone, without validation.
  if (form.SetPrePosted) form.SetPrePosted(true);
  if (form.SetEnabledPost) form.SetEnabledPost(true);
  // The controls come back on every way out, a failed post included.
  pf::ControlsDisabled quiet(*dataSet);
  try {
    dataSet->post();
  } catch (...) {
    if (form.SetEnabledPost) form.SetEnabledPost(false);
    throw;
  }
  if (form.SetEnabledPost) form.SetEnabledPost(false);
  // After a successful post the record goes back into edit state, as RunKeyFieldCheck's callers
  // expect.
  dataSet->edit();
}
