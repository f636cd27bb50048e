/*
 * Shows a live log of traced database events. The constructor registers a pf::Trace listener,
 * which labels each event with its kind and passes it on the GUI thread to IBSQLMonitorSQL. That
 * method adds a one-line row to the list and stores the full text in texts_ at the same index, so
 * selecting a row can show its text in the memo. Closing or destroying the window removes the
 * listener; after that, events still in the event queue are dropped. ShowMonitor reuses a visible
 * monitor. The window deletes itself on close and attaches its native window to whichever modal
 * window is open at the time.
 */
#include "CmSQLMonitorForm.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

TClsSQLMonitorForm::TClsSQLMonitorForm(QWidget* owner)
    : TClsForm(owner),
      CmListView1(new QTreeWidget),
      Splitter1(new QSplitter(Qt::Vertical)),
      CmMemo(new QPlainTextEdit),
      POPUP(new QMenu(this)),
      Clear1(new QAction(QStringLiteral("Clear"), this)),
      N1(new QAction(this)),
      StayOnTop1(new QAction(QStringLiteral("Stay On Top"), this)) {
  setObjectName(QStringLiteral("ClsSQLMonitorForm"));
  setWindowTitle(QStringLiteral("Kelvo Solutions SQLMonitor"));
  setSizeable(true);
  resize(800, 423);

  CmListView1->setObjectName(QStringLiteral("CmListView1"));
  CmListView1->setColumnCount(2);
  CmListView1->setHeaderLabels({QStringLiteral("Event Text"), QStringLiteral("Timer")});
  CmListView1->setColumnWidth(0, 600);
  CmListView1->setColumnWidth(1, 150);
  CmListView1->setRootIsDecorated(false);
  CmListView1->setUniformRowHeights(true);
  CmListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  CmListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  CmListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  CmMemo->setObjectName(QStringLiteral("CmMemo"));
  CmMemo->setReadOnly(true);
  CmMemo->setFocusPolicy(Qt::ClickFocus);
  CmMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont bold = CmMemo->font();
  bold.setBold(true);
  CmMemo->setFont(bold);
  // The memo's background takes the button colour, which sets the read-only text apart from the
  // list.
  QPalette face = CmMemo->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  CmMemo->setPalette(face);
  Splitter1->addWidget(CmListView1);
  Splitter1->addWidget(CmMemo);
  // Only the list grows or shrinks with the window; the memo keeps its height.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  // 321 pixels for the list and 102 for the memo, together the 423-pixel height given to resize.
  Splitter1->setSizes({423 - 102, 102});
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Splitter1);

  POPUP->setObjectName(QStringLiteral("POPUP"));
  Clear1->setObjectName(QStringLiteral("Clear1"));
  N1->setObjectName(QStringLiteral("N1"));
  N1->setSeparator(true);
  StayOnTop1->setObjectName(QStringLiteral("StayOnTop1"));
  StayOnTop1->setCheckable(true);
  POPUP->addAction(Clear1);
  POPUP->addAction(N1);
  POPUP->addAction(StayOnTop1);
  connect(Clear1, &QAction::triggered, this, [this] { ClearMonitor1Click(); });
  connect(StayOnTop1, &QAction::triggered, this, [this] { MonitorStayonTop1Click(); });
  connect(CmListView1, &QTreeWidget::currentItemChanged, this, [this] { CmListView1Change(); });

  setAttribute(Qt::WA_DeleteOnClose);
  // A diagnostic window: it neither keeps the program running nor outlives it.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Closing on quit runs FormClose, and FormClose removes the trace listener.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
  // The listener captures a guarded pointer instead of this, because events may arrive after the
  // window is deleted; the pointer is then null and the event is dropped.
  QPointer<TClsSQLMonitorForm> self(this);
  listener_ = pf::Trace::addListener([self](const pf::TraceEvent& event) {
    const QString text =
        QStringLiteral("[") + pf::traceKindName(event.kind) + QStringLiteral("] ") + event.text;
    auto deliver = [self, text, time = event.time] {
      if (self) self->IBSQLMonitorSQL(text, time);
    };
    QCoreApplication* app = QCoreApplication::instance();
    // Events traced before or after the application object exists are dropped.
    if (!app) return;
    // Events of other threads reach the window through the application's event loop,
    // where the window is checked again.
    if (QThread::currentThread() == app->thread())
      deliver();
    else
      QMetaObject::invokeMethod(app, deliver, Qt::QueuedConnection);
  });
}

TClsSQLMonitorForm::~TClsSQLMonitorForm() { disableMonitor(); }

TClsSQLMonitorForm* TClsSQLMonitorForm::ShowMonitor() {
  // A closed monitor may wait for its deletion; it no longer counts as open.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qstrcmp(w->metaObject()->className(), "TClsSQLMonitorForm") == 0)
      return static_cast<TClsSQLMonitorForm*>(w);
  // If ShowPlaced throws, the unique_ptr deletes the window; after a successful show, ownership
  // passes to the window's delete-on-close.
  auto monitor = std::make_unique<TClsSQLMonitorForm>();
  monitor->ShowPlaced();
  monitor->repaint();
  return monitor.release();  // deletes itself when closed
}

void TClsSQLMonitorForm::disableMonitor() {
  // A listener id of 0 means none is registered, so both FormClose and the destructor may call
  // this.
  if (listener_ == 0) return;
  pf::Trace::removeListener(listener_);
  listener_ = 0;
}

void TClsSQLMonitorForm::IBSQLMonitorSQL(const QString& eventText, const QDateTime& eventTime) {
  // After the listener is removed, events already queued for delivery still arrive here and are
  // ignored.
  if (!MonitorEnabled()) return;
  QString caption = eventText;
  // Line breaks become spaces only in the row's caption; texts_ keeps the original text, and row i
  // always matches texts_[i].
  caption.replace(u'\r', u' ').replace(u'\n', u' ');
  auto* item = new QTreeWidgetItem(CmListView1);
  item->setText(0, caption);
  item->setText(1, eventTime.toString(QStringLiteral("hh:mm:ss")));
  texts_.append(eventText);
}

void TClsSQLMonitorForm::CmListView1Change() {
  QTreeWidgetItem* item = CmListView1->currentItem();
  if (!item) return;
  const int index = CmListView1->indexOfTopLevelItem(item);
  // A row with no stored text means the rows and texts_ are out of step, so both are cleared.
  if (index < 0 || index >= texts_.size()) {
    ClearMonitor1Click();
    return;
  }
  CmMemo->setPlainText(texts_.at(index));
}

void TClsSQLMonitorForm::ClearMonitor1Click() {
  CmListView1->clear();
  CmMemo->clear();
  texts_.clear();
}

void TClsSQLMonitorForm::MonitorStayonTop1Click() {
  const bool onTop = StayOnTop1->isChecked();
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing a window flag hides the window.
  if (shown) show();
}

bool TClsSQLMonitorForm::event(QEvent* event) {
  // Qt sends WindowBlocked when a modal window starts blocking this one.
  if (event->type() == QEvent::WindowBlocked) followModalWindow();
  return TClsForm::event(event);
}

// The window that opens the monitor is modal, and later ones may be: the monitor goes
// with the modal window on top, so that it keeps taking input, and with the next one
// when that window goes.
void TClsSQLMonitorForm::followModalWindow() {
  QWindow* own = windowHandle();
  QWindow* modal = QGuiApplication::modalWindow();
  // Nothing changes when there is no native window yet, when the monitor is itself the modal
  // window, or when it is already attached to it.
  if (!own || modal == own || own->transientParent() == modal) return;
  // Drops the visibility watch on the previous modal window, so only the current one can move the
  // monitor.
  if (modal_) disconnect(modal_, nullptr, this, nullptr);
  modal_ = modal;
  own->setTransientParent(modal);
  // Queued, so that when the modal window hides, modalWindow already answers the next one, or
  // null, which detaches the monitor.
  if (modal)
    connect(
        modal, &QWindow::visibleChanged, this,
        [this](bool visible) {
          if (!visible) followModalWindow();
        },
        Qt::QueuedConnection);
}

void TClsSQLMonitorForm::FormClose(TCloseAction& action) {
  TClsForm::FormClose(action);
  disableMonitor();
}

void TClsSQLMonitorForm::contextMenuEvent(QContextMenuEvent* event) {
  // Right-clicking anywhere in the window opens the Clear and Stay On Top menu.
  POPUP->popup(event->globalPos());
}
