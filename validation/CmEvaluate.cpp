/*
 * Runs an evaluation. Evaluate asks GetEvalClass for a factory, builds a fresh rules object and
 * walks its links in registration order, giving each link a new TCmErrors. A form's TEvalItem with
 * the same field name wraps the rule in before and after handlers. AddError stamps each finding
 * with the evaluated dataset and the ID of its current record.
 */
#include "CmEvaluate.h"

namespace {

bool isNullVariant(const QVariant& value) { return !value.isValid() || value.isNull(); }

}  // namespace

void TCmErrors::AddError(const QString& message, const QString& detail, int code, int kind,
                         const QString& fieldName, const QString& controlName,
                         TFormClass formClass) {
  auto error = std::make_unique<TCmError>();
  error->Message = message;
  error->Kind = kind;
  error->Code = code;
  error->Detail = detail;
  error->FieldName = fieldName;
  error->ControlName = controlName;
  error->FormClass = formClass;
  // The dataset comes through the collection and its owner. Without them DataSet stays null, and
  // without a dataset or an ID field RecordID stays -1.
  const TCmEvaluate* evaluate = collection_ ? collection_->Owner() : nullptr;
  pf::DataSet* dataSet = evaluate ? evaluate->DataSet() : nullptr;
  error->DataSet = dataSet;
  if (dataSet) {
    if (const pf::Field* id = dataSet->findField(QStringLiteral("ID")))
      error->RecordID = id->asInteger();
  }
  list_.push_back(std::move(error));
}

TCmErrors& TCmErrorList::Add() {
  items_.push_back(std::make_unique<TCmErrors>(this));
  return *items_.back();
}

void TCmErrorList::Delete(int index) { items_.erase(items_.begin() + index); }

int TCmErrorList::FindingCount() const {
  int count = 0;
  for (const auto& item : items_) count += item->Count();
  return count;
}

QString EvalInfoAsString(const TEvalInfo& evalInfo) {
  // A bound field wins over any Value a handler left.
  if (evalInfo.Field) return evalInfo.Field->asString();
  if (isNullVariant(evalInfo.Value)) return QString();
  return evalInfo.Value.toString();
}

void TEvalObj::RegisterEval(const QString& fieldName, TOnEvaluate handler) {
  links_.push_back({std::move(handler), fieldName});
}

QString TEvalItem::DisplayName() const {
  return fieldName_.isEmpty() ? QStringLiteral("TEvalItem") : fieldName_;
}

TEvalItem& TEvalList::Add() {
  items_.push_back(std::make_unique<TEvalItem>());
  return *items_.back();
}

void TEvalList::Delete(int index) { items_.erase(items_.begin() + index); }

TEvalItem* TEvalList::Find(const QString& fieldName) const {
  // Item names are upper-cased when set, so upper-casing the argument makes the match
  // case-insensitive.
  const QString wanted = fieldName.toUpper();
  for (const auto& item : items_)
    if (item->FieldName() == wanted) return item.get();
  return nullptr;
}

TCmEvaluate::TCmEvaluate(QObject* owner) : QObject(owner), errorList_(this) {}

TCmEvaluate::~TCmEvaluate() = default;

void TCmEvaluate::Evaluate() {
  if (loading_) return;
  TEvalClass evalClass;
  if (GetEvalClass) GetEvalClass(evalClass);
  // These returns leave the previous findings in ErrorList, since it is cleared only below.
  if (!evalClass) return;
  // Handlers bound by the member-function RegisterEval capture this object, which is destroyed
  // when Evaluate returns.
  const std::unique_ptr<TEvalObj> rules = evalClass();
  if (!rules) return;

  errorList_.Clear();
  // One info serves every link, so a Value set for one field is still there for the next.
  TEvalInfo info;
  for (const TEvalObj::TLinkData& link : rules->Links()) {
    TCmErrors& errors = errorList_.Add();
    errors.setFieldName(link.FieldName);
    TEvalItem* item = evals_.Find(link.FieldName);
    pf::DataSet* dataSet = DataSet();
    info.Field = dataSet ? dataSet->findField(link.FieldName) : nullptr;
    info.DataSet = dataSet;
    if (item && item->OnBeforeEvaluate) item->OnBeforeEvaluate(info, errors);
    if (link.Handler) link.Handler(info, errors);
    if (item && item->OnAfterEvaluate) item->OnAfterEvaluate(info, errors);
    // Drops the item just added when nothing was reported, so the list holds only fields with
    // findings.
    if (errors.Count() == 0) errorList_.Delete(errorList_.Count() - 1);
  }
}
