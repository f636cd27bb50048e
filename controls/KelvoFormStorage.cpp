#include "KelvoFormStorage.h"

#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

TKelvoFormStorage::NamingRoutine& namingRoutine() {
  static TKelvoFormStorage::NamingRoutine routine;
  return routine;
}

constexpr int kStateNormal = 0;
constexpr int kStateMaximized = 2;

}  // namespace

TKelvoFormStorage::TKelvoFormStorage(QWidget* form) : QObject(form), form_(form) {
  const bool wasActive = active_;
  iniFileName_ = DefaultIniFileName();
  active_ = wasActive;
  form->installEventFilter(this);
}

TKelvoFormStorage::~TKelvoFormStorage() = default;

QString TKelvoFormStorage::DefaultIniFileName() {
  if (namingRoutine()) return namingRoutine()();
  return IniFileNameFor(QCoreApplication::applicationFilePath());
}

QString TKelvoFormStorage::IniFileNameFor(const QString& programPath) {
  const QFileInfo program(programPath);
  return QDir(program.path()).filePath(program.completeBaseName() + QStringLiteral(".INI"));
}

const TKelvoFormStorage::NamingRoutine& TKelvoFormStorage::InstalledNamingRoutine() {
  return namingRoutine();
}

void TKelvoFormStorage::setNamingRoutine(NamingRoutine routine) {
  namingRoutine() = std::move(routine);
}

// The placement is the window's client area: the only rectangle the window system always
// reports exactly. The frame around it is known late or not at all under some window
// managers, and a position saved with one and restored with the other moves the window
// by the frame at every start.
void TKelvoFormStorage::SaveFormPlacement() {
  if (!form_ || iniFileName_.isEmpty() || iniSection_.isEmpty()) return;
  const bool maximized = form_->isMaximized();
  const QRect normal = maximized ? form_->normalGeometry() : form_->geometry();
  pf::IniFile ini(iniFileName_);
  ini.writeInteger(iniSection_, QStringLiteral("Left"), normal.x());
  ini.writeInteger(iniSection_, QStringLiteral("Top"), normal.y());
  ini.writeInteger(iniSection_, QStringLiteral("Width"), normal.width());
  ini.writeInteger(iniSection_, QStringLiteral("Height"), normal.height());
  ini.writeInteger(iniSection_, QStringLiteral("State"),
                   maximized ? kStateMaximized : kStateNormal);
}

void TKelvoFormStorage::RestoreFormPlacement() {
  if (!form_ || iniFileName_.isEmpty() || iniSection_.isEmpty()) return;
  pf::IniFile ini(iniFileName_);
  if (!ini.sectionExists(iniSection_)) return;
  const QRect current = form_->geometry();
  const int left = ini.readInteger(iniSection_, QStringLiteral("Left"), current.x());
  const int top = ini.readInteger(iniSection_, QStringLiteral("Top"), current.y());
  const int width = ini.readInteger(iniSection_, QStringLiteral("Width"), current.width());
  const int height = ini.readInteger(iniSection_, QStringLiteral("Height"), current.height());
  // A fixed-size form keeps its size; only a sizeable one takes the stored one.
  const bool sizeable = form_->minimumSize() != form_->maximumSize();
  QRect placed(QPoint(left, top), current.size());
  if (sizeable && width > 0 && height > 0) placed.setSize(QSize(width, height));
  // A placement saved on a screen that is gone would put the form out of reach.
  if (QScreen* screen = QGuiApplication::screenAt(placed.topLeft() + QPoint(8, 8)); !screen) {
    if (QScreen* primary = QGuiApplication::primaryScreen())
      placed.moveCenter(primary->availableGeometry().center());
  }
  form_->setGeometry(placed);
  if (ini.readInteger(iniSection_, QStringLiteral("State"), kStateNormal) == kStateMaximized)
    form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
}

void TKelvoFormStorage::saveQuietly() {
  // Closing a window must not fail because its placement could not be written.
  try {
    SaveFormPlacement();
  } catch (const pf::Error&) {
  }
}

bool TKelvoFormStorage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && active_ && !event->spontaneous()) {
    if (event->type() == QEvent::Show)
      RestoreFormPlacement();
    else if (event->type() == QEvent::Hide)
      saveQuietly();
  }
  return false;
}
