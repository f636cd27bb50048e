/*
 * Provides the findings dialog that lists the errors, warnings and hints of an evaluation and asks
 * whether to save. AcceptFindings resets the one shared dialog, loads the findings into three
 * groups and runs it modally over the calling form; any error hides Yes and the question, leaving
 * only Close. The list is rebuilt from the groups on each program-driven show and painted with one
 * picture per kind by TErrorItemDelegate. A double click or Enter on a row finds the finding's
 * control on the calling form, brings its tab pages forward, focuses it and closes the dialog;
 * otherwise it focuses the field's control through the form's active dataset.
 */
#include "CmErrorsForm.h"

#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Side of each finding picture. The delegate's sizeHint reserves this same width for the picture.
constexpr int kPictureSize = 16;

// Every picture starts transparent so only the drawn shape shows over the row background.
QPixmap blankPicture() {
  QPixmap pixmap(kPictureSize, kPictureSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap errorPicture() {
  QPixmap pixmap = blankPicture();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x9a, 0x12, 0x12), 1));
  p.setBrush(QColor(0xd8, 0x2a, 0x2a));
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5, 5), QPointF(11, 11));
  p.drawLine(QPointF(11, 5), QPointF(5, 11));
  return pixmap;
}

QPixmap warningPicture() {
  QPixmap pixmap = blankPicture();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(8, 0.8);
  triangle.lineTo(15.4, 14.8);
  triangle.lineTo(0.6, 14.8);
  triangle.closeSubpath();
  p.setPen(QPen(QColor(0x8a, 0x62, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(0xf6, 0xc3, 0x1c));
  p.drawPath(triangle);
  p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
  p.drawPoint(QPointF(8, 12.5));
  return pixmap;
}

QPixmap hintPicture() {
  QPixmap pixmap = blankPicture();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x14, 0x4c, 0x9a), 1));
  p.setBrush(QColor(0x2f, 0x7d, 0xe0));
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawPoint(QPointF(8, 4.5));
  p.drawLine(QPointF(8, 7.5), QPointF(8, 12));
  return pixmap;
}

// These labels stay hidden; they only hold the pictures that the delegate paints on the rows.
QLabel* picture(const QString& name, const QPixmap& pixmap, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(pixmap);
  label->hide();
  return label;
}

// Every button gets the same fixed size and does not become default when focused, so Enter is not
// taken by whichever button has the focus.
QPushButton* button(const QString& name, const QString& caption, QStyle::StandardPixmap glyph,
                    QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setIcon(QApplication::style()->standardIcon(glyph));
  b->setFixedSize(86, 24);
  b->setAutoDefault(false);
  return b;
}

// Only non-window child widgets count, so dialogs and popups parented to the widget are not
// treated as its controls.
bool hasChildControls(const QWidget* w) {
  for (const QObject* child : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(child);
    if (c && !c->isWindow()) return true;
  }
  return false;
}

// A control whose own parts are widgets (an edit with its buttons, a spin box, a combo,
// a list or a memo with its viewport and scroll bars) is one control; any other widget
// with children holds controls: panels, pages, group boxes, a scroll area and its
// viewport, focusable or not.
bool isCompoundControl(const QWidget* w) {
  // QScrollArea is also a QAbstractScrollArea, so it is excluded first and searched as a
  // container, while list views and text edits stay single controls.
  if (qobject_cast<const QScrollArea*>(w)) return false;
  return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

bool isContainer(const QWidget* w) { return hasChildControls(w) && !isCompoundControl(w); }

// Labels and pictures only paint; they are never a finding's control.
bool isGraphicControl(const QWidget* w) { return qobject_cast<const QLabel*>(w) != nullptr; }

// Every tab page between the control and its form comes forward, the outer ones too,
// or the control could not take the focus.
void showControlPages(QWidget* control) {
  // A tab page's parent is the tab widget's internal stacked widget, whose parent is the tab
  // widget, so each ancestor is tested for that shape. A hidden tab is made visible before it is
  // selected.
  for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!pages) continue;
    const int index = pages->indexOf(w);
    if (index < 0 || pages->currentIndex() == index) continue;
    if (!pages->isTabVisible(index)) pages->setTabVisible(index, true);
    pages->setCurrentIndex(index);
  }
}

// Any exception raised while moving the focus is swallowed, so OpenEntry still goes on to close
// the dialog.
void focusQuietly(QWidget* w) {
  try {
    w->setFocus(Qt::OtherFocusReason);
  } catch (...) {
  }
}

// The function-local QPointer holds the one shared dialog and turns null when that dialog is
// destroyed, so Instance builds a new one the next time it is called.
QPointer<TClsErrorsForm>& instanceSlot() {
  static QPointer<TClsErrorsForm> instance;
  return instance;
}

}  // namespace

TErrorItemDelegate::TErrorItemDelegate(QLabel* error, QLabel* warning, QLabel* hint,
                                       QObject* parent)
    : QStyledItemDelegate(parent), error_(error), warning_(warning), hint_(hint) {}

// Kinds 2, 1 and 0 take the error, warning and hint pictures. Any other kind gets a null pixmap,
// and its text then starts at the left margin.
QPixmap TErrorItemDelegate::pictureFor(int kind) const {
  switch (kind) {
    case 2: return error_->pixmap();
    case 1: return warning_->pixmap();
    case 0: return hint_->pixmap();
    default: return {};
  }
}

void TErrorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  painter->fillRect(r, selected ? palette.highlight() : palette.base());
  // Text starts 2 pixels in, or after the picture plus a 6-pixel gap. With a 16-pixel picture
  // drawn at r.left()+2, that puts the text at r.left()+24. sizeHint adds the same margins.
  int textLeft = r.left() + 2;
  const QPixmap pixmap = pictureFor(index.data(kKindRole).toInt());
  if (!pixmap.isNull()) {
    painter->drawPixmap(r.left() + 2, r.top(), pixmap);
    textLeft = r.left() + 2 + pixmap.width() + 6;
  }
  painter->setFont(option.font);
  painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
  const QRect textRect(textLeft, r.top() + 2, std::max(0, r.right() - textLeft), r.height() - 2);
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
  // The focus frame is drawn only on a selected row while the view has the focus, over the
  // highlight colour, using the widget's style when there is a widget.
  if (selected && (option.state & QStyle::State_HasFocus)) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.backgroundColor = palette.highlight().color();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
  painter->restore();
}

QSize TErrorItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // The width is 2 + picture + 6 + text + 2, so text measuring 100 pixels asks for 126. The height
  // is the fixed kItemHeight, which fits the uniform item sizes set on the list.
  const int text = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
  return {2 + kPictureSize + 6 + text + 2, kItemHeight};
}

TClsErrorsForm::TClsErrorsForm(QWidget* owner)
    : TClsHintForm(owner),
      Errors(new QListWidget(ClientArea())),
      Command(new QFrame(this)),
      imgError(picture(QStringLiteral("imgError"), errorPicture(), Command)),
      ImgWarning(picture(QStringLiteral("ImgWarning"), warningPicture(), Command)),
      imgHint(picture(QStringLiteral("imgHint"), hintPicture(), Command)),
      lblConfirm(new QLabel(QStringLiteral("Avisos encontrados. Deseja gravar?"), Command)),
      bbtYes(button(QStringLiteral("bbtYes"), QStringLiteral("&Sim"), QStyle::SP_DialogYesButton,
                    Command)),
      bbtNo(button(QStringLiteral("bbtNo"), QStringLiteral("&Não"), QStyle::SP_DialogNoButton,
                   Command)) {
  setObjectName(QStringLiteral("ClsErrorsForm"));
  setWindowTitle(QStringLiteral("Consistências"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Errors->setObjectName(QStringLiteral("Errors"));
  // All rows share one height, so the view does not need to measure each row.
  Errors->setUniformItemSizes(true);
  Errors->setSelectionMode(QAbstractItemView::SingleSelection);
  Errors->setItemDelegate(new TErrorItemDelegate(imgError, ImgWarning, imgHint, Errors));
  auto* client = new QVBoxLayout(ClientArea());
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(Errors);
  // A double click opens that row's finding through the same OpenEntry path as Enter.
  connect(Errors, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenEntry(Errors->row(item)); });

  Command->setObjectName(QStringLiteral("Command"));
  Command->setFrameShape(QFrame::NoFrame);
  Command->setFixedHeight(30);
  QFont bold = Command->font();
  bold.setBold(true);
  Command->setFont(bold);
  lblConfirm->setObjectName(QStringLiteral("lblConfirm"));
  auto* bar = new QHBoxLayout(Command);
  bar->setContentsMargins(4, 3, 4, 3);
  bar->setSpacing(4);
  for (QLabel* image : {imgError, ImgWarning, imgHint}) bar->addWidget(image);
  bar->addStretch(1);
  bar->addWidget(lblConfirm);
  bar->addSpacing(6);
  bar->addWidget(bbtYes);
  bar->addWidget(bbtNo);
  // The command bar goes directly after the client area in the root layout, so it sits under the
  // list.
  RootLayout()->insertWidget(RootLayout()->indexOf(ClientArea()) + 1, Command);

  connect(bbtYes, &QPushButton::clicked, this, &QDialog::accept);
  connect(bbtNo, &QPushButton::clicked, this, &QDialog::reject);
  setCancelButton(bbtNo);
  resize(560, 260);
}

TClsErrorsForm::~TClsErrorsForm() = default;

// Creates the dialog on first use, or again after it was destroyed, with the referenced main form
// as owner when there is one. Existing returns the current dialog without creating one.
TClsErrorsForm* TClsErrorsForm::Instance() {
  QPointer<TClsErrorsForm>& slot = instanceSlot();
  if (!slot) slot = new TClsErrorsForm(MainFormReference ? *MainFormReference : nullptr);
  return slot;
}

TClsErrorsForm* TClsErrorsForm::Existing() { return instanceSlot(); }

QString TClsErrorsForm::DisplayText(const TCmError& record) {
  switch (record.Kind) {
    case 2: return QStringLiteral("[Erro] - ") + record.Message;
    case 1: return QStringLiteral("[Aviso] - ") + record.Message;
    case 0: return QStringLiteral("[Dica] - ") + record.Message;
    default: return record.Message;
  }
}

// Empties the groups and the list, and brings back the save question that an earlier error may
// have hidden.
void TClsErrorsForm::Clear() {
  Errors->clear();
  errors_.clear();
  warnings_.clear();
  hints_.clear();
  bbtYes->show();
  bbtNo->setText(QStringLiteral("&Não"));
  lblConfirm->show();
}

void TClsErrorsForm::LoadFindings(const TCmEvaluate& evaluate) {
  const TCmErrorList& list = evaluate.ErrorList();
  // Walks every group of the evaluation's error list and each record in it in order, so findings
  // keep their order within their kind.
  for (int i = 0; i < list.Count(); ++i) {
    const TCmErrors& item = list.Items(i);
    for (int j = 0; j < item.Count(); ++j) AddFinding(item.Items(j));
  }
}

void TClsErrorsForm::AddFinding(const TCmError& record) {
  // Each finding goes to its kind's group with its display text. A single error is enough to
  // switch the bar to Close only, and records of any other kind are dropped.
  switch (record.Kind) {
    case 0: hints_.push_back({DisplayText(record), record}); break;
    case 1: warnings_.push_back({DisplayText(record), record}); break;
    case 2:
      errors_.push_back({DisplayText(record), record});
      bbtYes->hide();
      bbtNo->setText(QStringLiteral("&Fechar"));
      lblConfirm->hide();
      break;
    default: break;
  }
}

int TClsErrorsForm::ShowFor(QWidget* form) {
  ownerForm_ = form;
  return ShowModal();
}

// Yes is enabled and the dialog is reset and reloaded before it runs, so a dialog reused after an
// error starts from the question again. The result is true only when Yes accepted it; opening a
// finding rejects the dialog, so it then gives false.
bool TClsErrorsForm::AcceptFindings(const TCmEvaluate& evaluate, QWidget* form) {
  TClsErrorsForm* window = Instance();
  window->bbtYes->setEnabled(true);
  window->Clear();
  window->LoadFindings(evaluate);
  return window->ShowFor(form) == QDialog::Accepted;
}

const TClsErrorsForm::Entry* TClsErrorsForm::EntryAt(int row) const {
  // Rows follow the order fillList uses: errors, then warnings, then hints. With 2 errors and 3
  // warnings, row 3 is warnings[1] and row 5 is hints[0]; negative rows and rows past the end give
  // null.
  if (row < 0) return nullptr;
  for (const std::vector<Entry>* group : {&errors_, &warnings_, &hints_}) {
    const auto size = static_cast<int>(group->size());
    if (row < size) return &(*group)[row];
    row -= size;
  }
  return nullptr;
}

void TClsErrorsForm::fillList() {
  // The list is rebuilt from the groups in EntryAt's order, so row numbers match. Each item stores
  // its kind for the delegate.
  Errors->clear();
  for (const std::vector<Entry>* group : {&errors_, &warnings_, &hints_}) {
    for (const Entry& entry : *group) {
      auto* item = new QListWidgetItem(entry.Text, Errors);
      item->setData(TErrorItemDelegate::kKindRole, entry.Record.Kind);
    }
  }
}

void TClsErrorsForm::showEvent(QShowEvent* event) {
  TClsHintForm::showEvent(event);
  // Shows caused by the window system, such as a restore, leave the list as it is. A show from the
  // program rebuilds the list, selects the first row and repositions the dialog.
  if (event->spontaneous()) return;
  fillList();
  Errors->setFocus(Qt::OtherFocusReason);
  if (Errors->count() > 0) Errors->setCurrentRow(0);
  placeOverOwner();
}

void TClsErrorsForm::placeOverOwner() {
  if (!ownerForm_) return;
  const QRect owner = ownerForm_->frameGeometry();
  const QRect own = frameGeometry();
  // The dialog is centred vertically on the owner form and horizontally on the screen's available
  // area; without a screen, the current x is kept. For example, an owner 600 high at top 100 and a
  // dialog 260 high give a top of 100 + 170 = 270.
  const int top = owner.top() + (owner.height() - own.height()) / 2;
  int left = x();
  if (QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    left = area.left() + (area.width() - own.width()) / 2;
  }
  move(left, top);
}

QWidget* TClsErrorsForm::FindControl(QWidget* form, const QString& name) {
  if (!form || name.isEmpty()) return nullptr;
  for (QObject* child : form->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Windows and labels are skipped. Containers are searched depth-first without being matched
    // themselves, and any other widget matches by object name, ignoring case. The first match in
    // child order wins.
    if (!w || w->isWindow() || isGraphicControl(w)) continue;
    if (isContainer(w)) {
      if (QWidget* found = FindControl(w, name)) return found;
    } else if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) {
      return w;
    }
  }
  return nullptr;
}

void TClsErrorsForm::OpenEntry(int row) {
  const Entry* entry = EntryAt(row);
  if (!entry || !ownerForm_) return;
  // When the finding's control is found, its tab pages come forward, it takes the focus and the
  // dialog closes through reject.
  if (QWidget* control = FindControl(ownerForm_, entry->Record.ControlName)) {
    showControlPages(control);
    focusQuietly(control);
    reject();
    return;
  }
  // Otherwise the form must expose an active dataset that holds the finding's field. If any of
  // these is missing, the dialog stays open.
  const auto* recordForm = dynamic_cast<const ActiveDataSetOwner*>(ownerForm_.data());
  pf::DataSet* dataSet = recordForm ? recordForm->ActiveDataSet() : nullptr;
  if (!dataSet || !dataSet->active()) return;
  pf::Field* field = dataSet->findField(entry->Record.FieldName);
  if (!field) return;
  try {
    field->focusControl();
  } catch (...) {
  }
  reject();
}

void TClsErrorsForm::openSelected() { OpenEntry(Errors->currentRow()); }

bool TClsErrorsForm::KeyDown(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == Errors) {
    openSelected();
    return true;
  }
  // Shift and keypad modifiers are masked out, so S, N and F also work with Shift. Any other
  // modifier falls through to the base handler.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (mods == Qt::NoModifier) {
    const bool yesShown = bbtYes->isVisibleTo(this);
    // S answers Yes only while the Yes button is shown and enabled. N clicks No while Yes is
    // shown, and F clicks the same button when it reads Close after an error.
    if (key == Qt::Key_S && bbtYes->isEnabled() && yesShown) {
      bbtYes->click();
      return true;
    }
    if ((key == Qt::Key_N && yesShown) || (key == Qt::Key_F && !yesShown)) {
      if (bbtNo->isEnabled()) {
        bbtNo->click();
        return true;
      }
    }
  }
  return TClsHintForm::KeyDown(event);
}
