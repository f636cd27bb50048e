#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
class QKeyEvent;
class QVBoxLayout;
class TCmPageArea;
class TKelvoFormStorage;

// Grammatical gender of a record kind; chooses articles and endings in texts.
enum class TKelvoGender { gnMale, gnFemale };

using TNotifyEvent = std::function<void(QObject* sender)>;

// What ending a window does: nothing (it stays open), hide it, free it, minimise it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// Points at the variable that holds the program's main window, once start-up sets it.
extern QWidget** MainFormReference;

// The base of every window: keyboard conventions (Enter as Tab, arrow navigation,
// page turning, Ctrl+Shift+M), captions with the session's suffix, placement per
// user and the program-wide form messages.
class TClsForm : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int Tag READ Tag WRITE setTag)

 public:
  explicit Q_INVOKABLE TClsForm(QWidget* owner = nullptr);
  ~TClsForm() override;

  QWidget* MainForm = nullptr;
  QString CaptionPrefix;
  QString CaptionSing;
  QString CaptionPlur;
  TKelvoGender GenderCad = TKelvoGender::gnMale;
  // Page control whose pages Enter and Ctrl+keypad +/- may turn. Enter turns pages
  // only while its AutoChangePages is true.
  QPointer<TCmPageArea> ActivePageArea;
  TNotifyEvent OnAtivaEmpresa;
  TNotifyEvent OnAlterCaption;
  bool ComeFromWeb = false;
  bool ArrowNavigation = false;

  int Tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  QString Caption() const { return windowTitle(); }
  void setCaption(const QString& caption) { setWindowTitle(caption); }

  // The controls in tab order, taken when the form is first shown.
  const std::vector<QPointer<QWidget>>& TabList() const { return tabList_; }
  void TakeTabList();

  TKelvoFormStorage* FormStorage() const { return formStorage_; }

  // Border "single": the size is fixed when the form is first shown; code that
  // changes it later calls setFixedSize.
  bool Sizeable() const { return sizeable_; }
  void setSizeable(bool on) { sizeable_ = on; }

  // The button that Esc clicks (none: Esc does nothing).
  void setCancelButton(QAbstractButton* button) { cancelButton_ = button; }
  QAbstractButton* CancelButton() const { return cancelButton_; }

  virtual void DoAtivaEmpresa();
  virtual void ButtonArrowKey(quint16 key);
  virtual void ShowPlaced();
  virtual void SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender);
  // Every modal show: sets the placement section, then runs the window modally.
  virtual int ShowModal();
  // A direct exec() is a ShowModal too.
  int exec() override;

  // Every way the window ends (close button, Esc, "Sair", accept, reject, done) asks
  // FormCloseQuery, then runs FormClose; false or caNone keeps the window open.
  virtual bool FormCloseQuery();
  virtual void FormClose(TCloseAction& action);
  void done(int result) override;

  // The caption up to the first " - ", or the whole caption.
  static QString CaptionBase(const QString& caption);
  QString PlacementSection() const;

  // The form's key preview: sees every key before the focused control. Answers
  // whether the key was consumed.
  virtual bool KeyDown(QKeyEvent* event);

  // Where descendants put their controls; it fills the window between the bars.
  QWidget* ClientArea() const { return client_; }

  // The first show fixes the size of a non-sizeable form and centres it.
  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  QVBoxLayout* RootLayout() const { return root_; }
  // A base window's own control (its buttons): it comes after the descendant's
  // controls in the tab order, among the base controls before `before` (last when
  // null). A control added again moves.
  void AddBaseControl(QWidget* control, QWidget* before = nullptr);

 private:
  bool buttonDialogKey(QWidget* focused, const QKeyEvent* event);
  bool handleEnter(QWidget* focused, bool shift);
  bool turnPageOnEnter(QWidget* focused, bool shift);
  bool handleCtrlEnter(QWidget* focused, bool shift);
  bool arrowNavigate(QWidget* focused, bool down);
  void setPlacementSection();
  void putBaseControlsLast();

  std::vector<QPointer<QWidget>> tabList_;
  TKelvoFormStorage* formStorage_ = nullptr;
  QVBoxLayout* root_;
  QWidget* client_;
  QPointer<QAbstractButton> cancelButton_;
  std::vector<QPointer<QWidget>> baseControls_;
  int tag_ = 0;
  bool sizeable_ = false;
  bool placedOnce_ = false;
  bool tabListTaken_ = false;
  bool closing_ = false;
  bool inShowModal_ = false;
};

// Creates a form of the class `formClass`, a TClsForm descendant whose constructor
// taking the owner is Q_INVOKABLE. Throws pf::Error when it cannot.
std::unique_ptr<TClsForm> CreateForm(const QMetaObject* formClass, QWidget* owner = nullptr);

// The same, as the class T.
template <class T>
std::unique_ptr<T> CreateFormAs(const QMetaObject* formClass, QWidget* owner = nullptr) {
  std::unique_ptr<TClsForm> form = CreateForm(formClass, owner);
  if (!qobject_cast<T*>(form.get())) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(form.release()));
}
