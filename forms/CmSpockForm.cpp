/*
 * Builds the form's tool bar: a bold strip with "&Opções" and "Sai&r" pushed to the right, with a
 * sunken line under it, both placed above what the base form already holds. Items that only carry
 * keyboard shortcuts go into POPUP_SHORTCUT through AddShortcutItem and are added to the form too.
 * KeyDown triggers a matching enabled item before the base form sees the key. The options menu
 * pops up under its button only when it holds a visible item, and SetDisableSpock decides whether
 * "Ativar &Empresa" is enabled.
 */
#include "CmSpockForm.h"

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

TClsSpockForm::TClsSpockForm(QWidget* owner)
    : TClsHintForm(owner),
      Tool(new QFrame(this)),
      bvlSepTool(new QFrame(this)),
      pnlButtons(new QWidget(Tool)),
      bbtOptions(new TCmButton(QStringLiteral("&Opções"), pnlButtons)),
      bbtClose(new TCmButton(QStringLiteral("Sai&r"), pnlButtons)),
      mnuOptions(new QMenu(this)),
      mnuAtivaEmpresa(new QAction(QStringLiteral("Ativar &Empresa"), this)),
      POPUP_SHORTCUT(new QMenu(this)),
      AtivarEmpresa1(new QAction(QStringLiteral("Ativar Empresa"), this)),
      bbtClose1(new QAction(this)),
      N1(new QAction(this)) {
  Tool->setObjectName(QStringLiteral("Tool"));
  Tool->setFixedHeight(26);
  QFont bold = Tool->font();
  bold.setBold(true);
  Tool->setFont(bold);
  bvlSepTool->setObjectName(QStringLiteral("bvlSepTool"));
  bvlSepTool->setFrameShape(QFrame::HLine);
  bvlSepTool->setFrameShadow(QFrame::Sunken);
  bvlSepTool->setFixedHeight(2);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  pnlButtons->setFixedWidth(172);
  bbtOptions->setObjectName(QStringLiteral("bbtOptions"));
  bbtClose->setObjectName(QStringLiteral("bbtClose"));
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 1, 0, 1);
  buttons->setSpacing(0);
  for (TCmButton* b : {bbtOptions, bbtClose}) {
    b->setFixedSize(86, 24);
    b->setFlat(true);
    b->setXPEffect(true);
    buttons->addWidget(b);
    AddBaseControl(b);
  }
  auto* tool = new QHBoxLayout(Tool);
  tool->setContentsMargins(0, 0, 0, 0);
  tool->addStretch(1);
  tool->addWidget(pnlButtons);
  // Indexes 0 and 1 put the bar and its line above the widgets the base form has already put in
  // its root layout.
  RootLayout()->insertWidget(0, Tool);
  RootLayout()->insertWidget(1, bvlSepTool);

  mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
  mnuAtivaEmpresa->setObjectName(QStringLiteral("mnuAtivaEmpresa"));
  mnuAtivaEmpresa->setEnabled(false);
  // Stays hidden here. SetDisableSpock only changes its enabled state, so the menu has no visible
  // item and bbtOptionsClick shows nothing unless this item is made visible.
  mnuAtivaEmpresa->setVisible(false);
  mnuOptions->addAction(mnuAtivaEmpresa);

  POPUP_SHORTCUT->setObjectName(QStringLiteral("POPUP_SHORTCUT"));
  AtivarEmpresa1->setObjectName(QStringLiteral("AtivarEmpresa1"));
  AtivarEmpresa1->setEnabled(false);
  bbtClose1->setObjectName(QStringLiteral("bbtClose1"));
  // Ctrl+R closes the form through bbtClose1Click, matching the "<Ctrl+R>" that SetCaptions puts
  // in the close button's hint.
  bbtClose1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  N1->setObjectName(QStringLiteral("N1"));
  N1->setSeparator(true);
  AddShortcutItem(AtivarEmpresa1);
  AddShortcutItem(bbtClose1);
  // The separator goes into the carrier menu only and is never added to the form; KeyDown skips
  // separators anyway.
  POPUP_SHORTCUT->addAction(N1);

  connect(bbtClose, &QAbstractButton::clicked, this, [this] { bbtCloseClick(); });
  connect(bbtOptions, &QAbstractButton::clicked, this, [this] { bbtOptionsClick(); });
  connect(bbtClose1, &QAction::triggered, this, [this] { bbtClose1Click(); });
  connect(mnuAtivaEmpresa, &QAction::triggered, this, [this] { mnuAtivaEmpresaClick(); });

  // Called from the constructor, so this class's version runs even when a descendant overrides it.
  // It leaves mnuAtivaEmpresa disabled.
  SetDisableSpock(true);
}

void TClsSpockForm::AddShortcutItem(QAction* item) {
  // Qt disables the shortcut of a hidden action, so the items stay "visible" in a
  // menu that is never shown.
  item->setShortcutContext(Qt::WindowShortcut);
  POPUP_SHORTCUT->addAction(item);
  // Also added to the form, so the shortcut belongs to a widget that is actually shown.
  addAction(item);
}

bool TClsSpockForm::KeyDown(QKeyEvent* event) {
  // A key reaches the preview only when the focused control claimed it before the
  // shortcuts were looked at; the form's items still win.
  const QKeySequence pressed(event->keyCombination().toCombined() & ~Qt::KeypadModifier);
  // Only Ctrl or Alt combinations are matched; plain keys go straight to the base form.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    for (QAction* item : POPUP_SHORTCUT->actions()) {
      // The first enabled item whose shortcut equals the key wins; a later item with the same
      // shortcut never fires from here.
      if (item->isSeparator() || !item->isEnabled() || item->shortcut() != pressed) continue;
      item->trigger();
      return true;
    }
  }
  return TClsHintForm::KeyDown(event);
}

void TClsSpockForm::SetDisableSpock(bool value) {
  disableSpock_ = value;
  // The menu item is enabled exactly when the flag is false.
  mnuAtivaEmpresa->setEnabled(!disableSpock_);
}

void TClsSpockForm::SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender) {
  TClsHintForm::SetCaptions(sing, plur, gender);
  // Runs after the base SetCaptions, so it reads CaptionPrefix and CaptionPlur as that call leaves
  // them.
  setControlHint(bbtClose, QStringLiteral("Abandonar|Sai do ") + CaptionPrefix + CaptionPlur +
                               QStringLiteral(" <Ctrl+R>"));
}

void TClsSpockForm::showEvent(QShowEvent* event) {
  // A spontaneous show comes from the window system; only a show the program asks for, and only
  // when ComeFromWeb is set, makes bbtClose the cancel button.
  if (!event->spontaneous() && ComeFromWeb) setCancelButton(bbtClose);
  TClsHintForm::showEvent(event);
}

void TClsSpockForm::bbtCloseClick() { close(); }

void TClsSpockForm::bbtClose1Click() {
  // Goes through the button, so Ctrl+R does nothing while the close button is disabled or hidden,
  // or the form is disabled, and an override of bbtCloseClick still runs.
  if (bbtClose->isEnabled() && bbtClose->isVisible() && isEnabled()) bbtClose->click();
}

void TClsSpockForm::bbtOptionsClick() {
  const QList<QAction*> items = mnuOptions->actions();
  const bool any = std::any_of(items.begin(), items.end(), [](const QAction* a) {
    return a->isVisible() && !a->isSeparator();
  });
  if (!any) return;  // an empty menu would pop up as a speck
  mnuOptions->popup(bbtOptions->mapToGlobal(QPoint(0, bbtOptions->height())));
}

// Does nothing in this class; it is virtual so descendants can give it work.
void TClsSpockForm::mnuAtivaEmpresaClick() {}
