/*
 * Validation rules for user records. TEvalUsuario registers field checks that reject an empty
 * login, first name or last name, each as a USUARIO finding naming the matching edit.
 * UserEvaluation plugs that class into a TCmEvaluate and adds a before-evaluate hook on SUPERVISOR
 * that counts the user's subordinates through the editor's statement. When there is at least one,
 * the hook refuses an unchecked supervisor box and a checked deactivated box. Every finding
 * carries the form class the editor registered in the file-level variable.
 */
#include "EvalUsuario.h"

#include "data/CmIBSQL.h"

#include <QCheckBox>

namespace {

// Shared by every finding; null until an editor registers, and the latest registration wins.
TFormClass userEditorClass = nullptr;

void addUserError(TCmErrors& errors, const QString& message, const QString& control) {
  // Every finding uses kUserRuleCode and the table USUARIO, plus the name of the control it
  // concerns.
  errors.AddError(message, QString(), kUserRuleCode, 2, QStringLiteral("USUARIO"), control,
                  userEditorClass);
}

void requireText(const TEvalInfo& info, TCmErrors& errors, const QString& message,
                 const QString& control) {
  // Whitespace counts as empty: "   " trims to nothing and is reported as missing.
  if (EvalInfoAsString(info).trimmed().isEmpty()) addUserError(errors, message, control);
}

}  // namespace

TFormClass UserEditorClass() { return userEditorClass; }

void RegisterUserEditorClass(TFormClass formClass) { userEditorClass = formClass; }

TEvalUsuario::TEvalUsuario() {
  // Maps each field name to its check; SUPERVISOR is mapped to an empty check so the hook added in
  // Attach has an item to run before.
  RegisterEval(QStringLiteral("USUARIO"), &TEvalUsuario::EvalUsuario);
  RegisterEval(QStringLiteral("PRIMEIRO_NOME"), &TEvalUsuario::EvalPrimeiroNome);
  RegisterEval(QStringLiteral("ULTIMO_NOME"), &TEvalUsuario::EvalUltimoNome);
  RegisterEval(QStringLiteral("SUPERVISOR"), &TEvalUsuario::EvalSupervisor);
}

void TEvalUsuario::EvalUsuario(TEvalInfo& info, TCmErrors& errors) {
  requireText(info, errors, QStringLiteral("< USUARIO > - Falta digitar o usuário"),
              QStringLiteral("edtUsuario"));
}

void TEvalUsuario::EvalPrimeiroNome(TEvalInfo& info, TCmErrors& errors) {
  requireText(info, errors, QStringLiteral("< USUARIO > - Falta digitar o primeiro nome"),
              QStringLiteral("edtPrimeiroNome"));
}

void TEvalUsuario::EvalUltimoNome(TEvalInfo& info, TCmErrors& errors) {
  requireText(info, errors, QStringLiteral("< USUARIO > - Falta digitar o último nome"),
              QStringLiteral("edtUltimoNome"));
}

void TEvalUsuario::EvalSupervisor(TEvalInfo&, TCmErrors&) {}

// Both boxes are read at call time, so the rule sees what is on screen at that moment.
bool CheckBoxEditorState::SupervisorChecked() const { return supervisor_->isChecked(); }

bool CheckBoxEditorState::DesativadoChecked() const { return desativado_->isChecked(); }

void UserEvaluation::CMEVALUATEGetEvalClass(TEvalClass& evalClass) {
  evalClass = EvalClassOf<TEvalUsuario>();
}

void UserEvaluation::CMEVALUATEEvals0BeforeEvaluate(TEvalInfo& info, TCmErrors& errors) {
  const pf::Field* id = info.DataSet ? info.DataSet->findField(QStringLiteral("ID")) : nullptr;
  // A record without an ID yet has nobody under it (and would make the count invalid SQL).
  if (!id || id->isNull()) return;
  TCmIBSQL& sql = editor_.EditorSql();
  // Runs in the editor's transaction. For example, with three subordinates (TOT 3), an unchecked
  // supervisor box and a checked deactivated box, both findings below are added.
  sql.ExecSQL(QStringLiteral("select count(*) as TOT from USUARIO where SUPERVISORID = ") +
              QString::number(id->asLargeInt()));
  // TOT is read before closing, which also frees the statement for the editor's next lookup.
  const qint64 total = sql.fieldByName(QStringLiteral("TOT")).asInt64();
  sql.close();
  if (total <= 0) return;
  if (!editor_.SupervisorChecked()) {
    addUserError(errors,
                 QStringLiteral("< USUARIO > - Este usuário não pode deixar de ser supervisor. "
                                "Existem usuários respondendo a ele."),
                 QStringLiteral("chbSupervisor"));
  }
  if (editor_.DesativadoChecked()) {
    addUserError(errors,
                 QStringLiteral("< USUARIO > - Este usuário não pode ser desativado. "
                                "Existem usuários respondendo a ele."),
                 QStringLiteral("chbDesativado"));
  }
}

// Replaces any GetEvalClass handler already on the component and appends one SUPERVISOR item
// carrying the subordinate hook.
void UserEvaluation::Attach(TCmEvaluate& evaluate) {
  evaluate.GetEvalClass = [this](TEvalClass& evalClass) { CMEVALUATEGetEvalClass(evalClass); };
  TEvalItem& item = evaluate.Evals().Add();
  item.setFieldName(QStringLiteral("SUPERVISOR"));
  item.OnBeforeEvaluate = [this](TEvalInfo& info, TCmErrors& errors) {
    CMEVALUATEEvals0BeforeEvaluate(info, errors);
  };
}
