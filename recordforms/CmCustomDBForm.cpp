/*
 * Builds the record forms' command bar, which holds the save and cancel buttons above the bottom
 * separator, together with Ctrl+G and Ctrl+A actions. Button clicks run their handlers inside
 * pf::guarded. The shortcut actions, and Esc for cancel, press a button only when canTakeFocus
 * allows it. Saving switches evaluation on around SaveRecord. Cancelling asks first, with No as
 * the default answer, then calls CancelRecord and deactivates the area.
 */
#include "CmCustomDBForm.h"

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The command buttons of the record forms.
TCmButton* makeCommandButton(const QString& name, const QString& caption,
                             QStyle::StandardPixmap glyph, QWidget* parent) {
  // Buttons start disabled. Two buttons 86 pixels wide fill the 172-pixel pnlOkCancel exactly.
  auto* button = new TCmButton(caption, parent);
  button->setObjectName(name);
  button->setGlyph(button->style()->standardIcon(glyph).pixmap(16).toImage());
  button->setFixedSize(86, 24);
  button->setFlat(true);
  button->setXPEffect(true);
  button->setEnabled(false);
  return button;
}

// Requires the widget to be enabled and visible and its window to be enabled. A disabled or hidden
// button therefore ignores its shortcut and Esc.
bool canTakeFocus(const QWidget* w) {
  return w->isEnabled() && w->isVisible() && w->window()->isEnabled();
}

bool editing(pf::DataSetState state) {
  // Only Edit and Insert count as editing. Browse and every other state do not.
  return state == pf::DataSetState::Edit || state == pf::DataSetState::Insert;
}

}  // namespace

TClsCustomDBForm::TClsCustomDBForm(QWidget* owner)
    : TClsSpockDBForm(owner),
      Command(new QFrame(this)),
      pnlOkCancel(new QWidget(Command)),
      bbtOk(makeCommandButton(QStringLiteral("bbtOk"), QStringLiteral("&Gravar"),
                              QStyle::SP_DialogSaveButton, pnlOkCancel)),
      bbtCancel(makeCommandButton(QStringLiteral("bbtCancel"), QStringLiteral("C&ancelar"),
                                  QStyle::SP_DialogCancelButton, pnlOkCancel)),
      bbtOk1(new QAction(this)),
      bbtCancel1(new QAction(this)) {
  Command->setObjectName(QStringLiteral("Command"));
  Command->setFixedHeight(26);
  Command->setFrameShape(QFrame::Panel);
  Command->setFrameShadow(QFrame::Sunken);
  QFont bold = Command->font();
  bold.setBold(true);
  Command->setFont(bold);
  pnlOkCancel->setObjectName(QStringLiteral("pnlOkCancel"));
  pnlOkCancel->setFixedWidth(172);
  auto* buttons = new QHBoxLayout(pnlOkCancel);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  for (TCmButton* b : {bbtOk, bbtCancel}) {
    buttons->addWidget(b);
    AddBaseControl(b);
  }
  auto* bar = new QHBoxLayout(Command);
  // Two pixels off the right edge, so the last button's border shows.
  bar->setContentsMargins(0, 0, 2, 0);
  bar->addStretch(1);
  bar->addWidget(pnlOkCancel);
  // Above the status bar.
  RootLayout()->insertWidget(RootLayout()->indexOf(bvlSepBottom), Command);

  bbtOk1->setObjectName(QStringLiteral("bbtOk1"));
  bbtOk1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  bbtCancel1->setObjectName(QStringLiteral("bbtCancel1"));
  bbtCancel1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  AddShortcutItem(bbtOk1);
  AddShortcutItem(bbtCancel1);

  // The actions below do not use guarded themselves. They call click(), which reaches these
  // guarded handlers.
  connect(bbtOk, &QPushButton::clicked, this, [this] { pf::guarded([this] { bbtOkClick(); }); });
  connect(bbtCancel, &QPushButton::clicked, this,
          [this] { pf::guarded([this] { bbtCancelClick(); }); });
  connect(bbtOk1, &QAction::triggered, this, [this] { bbtOk1Click(); });
  connect(bbtCancel1, &QAction::triggered, this, [this] { bbtCancel1Click(); });
}

void TClsCustomDBForm::SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender) {
  TClsSpockDBForm::SetCaptions(sing, plur, gender);
  setControlHint(bbtCancel, QStringLiteral("Cancelar|Cancela a operação <Ctrl+A>"));
  // The article comes from GenderCad, not from the gender argument. A female caption gives "na ",
  // any other gives "no ".
  const QString article =
      GenderCad == TKelvoGender::gnFemale ? QStringLiteral("na ") : QStringLiteral("no ");
  setControlHint(bbtOk, QStringLiteral("Gravar Registro|Grava os dados ") + article + CaptionSing +
                            QStringLiteral(" <Ctrl+G>"));
}

void TClsCustomDBForm::CheckKeyField(QWidget* keyControl, QWidget* returnControl, bool autoPost) {
  // Leaving a key edit by clicking Cancel skips the check.
  if (focusWidget() == bbtCancel) return;
  TClsSpockDBForm::CheckKeyField(keyControl, returnControl, autoPost);
}

void TClsCustomDBForm::keyPressEvent(QKeyEvent* event) {
  // Esc cancels the edit while it can; otherwise it goes to the window's close button.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      canTakeFocus(bbtCancel)) {
    bbtCancel->click();
    event->accept();
    return;
  }
  TClsSpockDBForm::keyPressEvent(event);
}

void TClsCustomDBForm::bbtOkClick() {
  setEnabledEvaluate(true);
  try {
    SaveRecord();
  } catch (...) {
    // Evaluation is switched off again on both paths, and the error is rethrown to the guarded
    // caller.
    setEnabledEvaluate(false);
    throw;
  }
  setEnabledEvaluate(false);
  // The area is deactivated only when the save leaves the dataset in Browse. Otherwise it stays
  // active for more editing.
  if (State() == pf::DataSetState::Browse) SetAreaActive(false);
}

void TClsCustomDBForm::bbtCancelClick() {
  // Returns without asking when there is no dataset, the area is inactive, or no edit is in
  // progress.
  if (!GetActiveDataSet() || !AreaActive() || !editing(State())) return;
  if (!pf::confirmDefaultNo(QStringLiteral("Deseja realmente cancelar as alterações?"))) return;
  CancelRecord();
  SetAreaActive(false);
}

void TClsCustomDBForm::bbtOk1Click() {
  // Going through click() runs the same guarded save path as a mouse click.
  if (canTakeFocus(bbtOk)) bbtOk->click();
}

void TClsCustomDBForm::bbtCancel1Click() {
  if (canTakeFocus(bbtCancel)) bbtCancel->click();
}
