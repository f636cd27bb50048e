/*
 * Builds and drives the database error dialog. It has a message area with an icon, an Ok button, a
 * Details toggle, and a collapsible panel with the selected error's code, computer, time, server
 * and raw message, plus buttons that step through the list. The dialog reads a caller-owned error
 * list and keeps only an index into it. GoTo validates the index, fills every field through
 * ShowEntry and sets the step buttons through UpdateNavigation. ApplyDetails shows or hides the
 * panel and grows or shrinks the window by its height.
 */
#include "CmErrorHandler.h"

#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLineEdit* readOnlyEdit(const QString& name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  return edit;
}

QPlainTextEdit* readOnlyMemo(const QString& name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long lines wrap
  return memo;
}

// These buttons do not become default when focused, so Enter goes to bbtOk, the one default
// button.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TClsErrorHandler::TClsErrorHandler(const TLogErrorDataBaseList& list, QWidget* owner)
    : TClsForm(owner), list_(list) {
  setSizeable(true);  // the details area changes the height
  setObjectName(QStringLiteral("ClsErrorHandler"));
  setWindowTitle(QStringLiteral("Erro no Banco de Dados"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("pnlMensagem"));
  auto* icon = new QLabel(top);
  icon->setObjectName(QStringLiteral("imgIcon"));
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  memMensagem = readOnlyMemo(QStringLiteral("memMensagem"), top);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(icon);
  topLayout->addWidget(memMensagem, 1);

  bbtDetails = button(QStringLiteral("bbtDetails"), QStringLiteral("Detalhes >>"), this);
  bbtOk = button(QStringLiteral("bbtOk"), QStringLiteral("&Ok"), this);
  bbtOk->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bbtDetails);
  buttons->addStretch(1);
  buttons->addWidget(bbtOk);

  pnlBckGround = new QWidget(this);
  pnlBckGround->setObjectName(QStringLiteral("pnlBckGround"));
  edtCodigo = readOnlyEdit(QStringLiteral("edtCodigo"), pnlBckGround);
  edtComputerName = readOnlyEdit(QStringLiteral("edtComputerName"), pnlBckGround);
  edtDataHora = readOnlyEdit(QStringLiteral("edtDataHora"), pnlBckGround);
  edtServidor = readOnlyEdit(QStringLiteral("edtServidor"), pnlBckGround);
  memMensagemLog = readOnlyMemo(QStringLiteral("memMensagemLog"), pnlBckGround);
  memMensagemLog->setFixedHeight(90);
  bbtAnterior = button(QStringLiteral("bbtAnterior"), QStringLiteral("&Anterior"), pnlBckGround);
  bbtProximo = button(QStringLiteral("bbtProximo"), QStringLiteral("&Próximo"), pnlBckGround);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Código"), edtCodigo);
  fields->addRow(QStringLiteral("Nome Computador"), edtComputerName);
  fields->addRow(QStringLiteral("Data/Hora"), edtDataHora);
  fields->addRow(QStringLiteral("Servidor"), edtServidor);
  auto* navigation = new QHBoxLayout;
  navigation->addStretch(1);
  navigation->addWidget(bbtAnterior);
  navigation->addWidget(bbtProximo);
  auto* detail = new QVBoxLayout(pnlBckGround);
  detail->setContentsMargins(0, 0, 0, 0);
  detail->addLayout(fields);
  detail->addWidget(new QLabel(QStringLiteral("Mensagem:"), pnlBckGround));
  detail->addWidget(memMensagemLog);
  detail->addLayout(navigation);

  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(top, 1);
  layout->addLayout(buttons);
  layout->addWidget(pnlBckGround);

  connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bbtDetails, &QPushButton::clicked, this, [this] { bbtDetailsClick(); });
  connect(bbtAnterior, &QPushButton::clicked, this, [this] { GoTo(index_ - 1); });
  connect(bbtProximo, &QPushButton::clicked, this, [this] { GoTo(index_ + 1); });

  memMensagem->setMinimumHeight(80);
  // This initial height fits everything, the details panel included; ApplyDetails then hides the
  // panel and takes its height off. With an empty list GoTo(-1) returns at once, index_ stays -1
  // and the fields stay empty.
  resize(480, sizeHint().height());
  // The dialog opens on the newest error with the details closed, whether it is shown
  // by exec() or driven directly.
  GoTo(static_cast<int>(list_.size()) - 1);
  ApplyDetails();
  bbtOk->setFocus();
}

// Focus is put on Ok again only on the first show, so later showings keep whichever control last
// had the focus.
void TClsErrorHandler::showEvent(QShowEvent* event) {
  TClsForm::showEvent(event);
  if (!shown_) {
    shown_ = true;
    bbtOk->setFocus();
  }
}

void TClsErrorHandler::GoTo(int index) {
  // Out-of-range indices are ignored, so stepping past either end does nothing and the current
  // entry stays shown.
  if (index < 0 || index >= static_cast<int>(list_.size())) return;
  index_ = index;
  ShowEntry(index);
  UpdateNavigation();
}

void TClsErrorHandler::ShowEntry(int index) {
  // The message area gets the explained text while the details memo keeps the raw message. The
  // time is formatted with the program's short date format and long time format, joined by a
  // space.
  const TLogErrorDataBase& entry = list_.at(static_cast<size_t>(index));
  memMensagem->setPlainText(DatabaseErrorText(entry));
  memMensagemLog->setPlainText(entry.Message);
  edtCodigo->setText(QString::number(entry.SQLCode));
  edtComputerName->setText(entry.ComputerName);
  const pf::FormatSettings& fs = pf::formatSettings();
  edtDataHora->setText(
      pf::formatDateTime(fs.shortDateFormat + u' ' + fs.longTimeFormat, entry.DateTime));
  edtServidor->setText(entry.ServerName);
}

void TClsErrorHandler::moveFocus(QWidget* from, QWidget* to) {
  // This checks the widget's own focus, the application's focus widget and the dialog's focus
  // widget, so the move happens whichever of them still points at the button about to be disabled.
  if (from->hasFocus() || QApplication::focusWidget() == from || focusWidget() == from)
    to->setFocus();
}

void TClsErrorHandler::UpdateNavigation() {
  // With zero or one entry, both step buttons are off. At either end, the button that stays
  // enabled takes the focus before the other is disabled, so the focus stays on a step button. For
  // example, with three entries at index 0, Próximo is enabled and takes the focus from Anterior.
  const int last = static_cast<int>(list_.size()) - 1;
  if (last <= 0) {
    bbtAnterior->setEnabled(false);
    bbtProximo->setEnabled(false);
  } else if (index_ == 0) {
    bbtProximo->setEnabled(true);
    moveFocus(bbtAnterior, bbtProximo);
    bbtAnterior->setEnabled(false);
  } else if (index_ == last) {
    bbtAnterior->setEnabled(true);
    moveFocus(bbtProximo, bbtAnterior);
    bbtProximo->setEnabled(false);
  } else {
    bbtAnterior->setEnabled(true);
    bbtProximo->setEnabled(true);
  }
}

void TClsErrorHandler::bbtDetailsClick() {
  // Flips the state and the arrow on the caption, then lets ApplyDetails change the panel and the
  // window height.
  showDetails_ = !showDetails_;
  bbtDetails->setText(showDetails_ ? QStringLiteral("<< Detalhes") : QStringLiteral("Detalhes >>"));
  ApplyDetails();
}

void TClsErrorHandler::ApplyDetails() {
  // Measured before the panel changes: showing it can enlarge the window on its own.
  const int before = height();
  // Each change moves the height by the panel's preferred height plus the layout spacing. For
  // example, a 300-pixel window with a 150-pixel panel and spacing 6 becomes 456 when opened and
  // 300 again when closed. The early returns leave the size alone when the panel is already in the
  // requested state.
  const int panelHeight = pnlBckGround->sizeHint().height() + ClientArea()->layout()->spacing();
  if (showDetails_) {
    if (!pnlBckGround->isHidden()) return;
    pnlBckGround->setVisible(true);
    // Both layouts are activated before the resize so the window's minimum size already counts the
    // shown panel.
    ClientArea()->layout()->activate();
    layout()->activate();
    resize(width(), before + panelHeight);
  } else {
    if (pnlBckGround->isHidden()) return;
    pnlBckGround->setVisible(false);
    ClientArea()->layout()->activate();  // the smaller minimum first, or it cannot shrink
    layout()->activate();
    resize(width(), before - panelHeight);
  }
}

// Goes through GoTo, so the step buttons are updated for the new last index as well.
void TClsErrorHandler::ShowNewest() { GoTo(static_cast<int>(list_.size()) - 1); }

QString DatabaseErrorText(const TLogErrorDataBase& entry) {
  // A plain error shows its message unchanged. A lock conflict shows the fixed explanation, a
  // blank line, then the message, so the explanation is always at the start of the text.
  if (!entry.LockConflict) return entry.Message;
  return QStringLiteral(
             "Outra estação de trabalho está alterando este mesmo registro neste momento. "
             "Aguarde um instante e tente realizar a operação novamente.") +
         QStringLiteral("\n\n") + entry.Message;
}

void ShowDatabaseErrors(const TLogErrorDataBaseList& list) {
  // The dialog lives on the stack and is destroyed when the modal run returns.
  TClsErrorHandler dialog(list);
  dialog.ShowModal();
}
