/*
 * Sets up process-wide settings that the suite's programs share: fixed Portuguese (Brazil)
 * formatting conventions and names, the module catalogue that KelvoModules() reads, the pause that
 * HintHidePause() returns, focus tracking and, on Windows, the embedded browser's emulation level
 * for this executable. The state lives in function-local statics, so it exists before any call and
 * InitializeSharedSettings() fills it. Until that call, KelvoModules() answers empty entries and
 * HintHidePause() answers 0. acessos-db's main calls InitializeSharedSettings() before it
 * constructs its application object.
 */
#include "SharedSettings.h"

#include "controls/CmCommon.h"

#include "platform/FormatSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <array>

namespace {

// Indexed by module id minus one; a slot whose id no row lists stays default-constructed.
std::array<TKelvoModule, KelvoModuleCount>& catalogue() {
  static std::array<TKelvoModule, KelvoModuleCount> modules;
  return modules;
}

int& hintHidePause() {
  static int pause = 0;
  return pause;
}

// The controller follows the focus once the application object exists: now, or when it
// is constructed.
void switchFocusControllerOn() {
  qAddPreRoutine([] { TCmFocusController::Instance().setTracking(true); });
}

// Keeps the first three characters of each name: "Janeiro" gives "Jan" and "segunda-feira" gives
// "seg".
QStringList firstThreeLetters(const QStringList& names) {
  QStringList out;
  for (const QString& name : names) out << name.left(3);
  return out;
}

void setBrowserEmulation() {
#ifdef Q_OS_WIN
  const QSettings installed(
      QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer"),
      QSettings::NativeFormat);
  // svcVersion is preferred and Version is the fallback; the value is stored under this
  // executable's file name only, so it applies to this program alone.
  const int value = BrowserEmulationValue(installed.value(QStringLiteral("svcVersion")).toString(),
                                          installed.value(QStringLiteral("Version")).toString());
  QSettings emulation(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Internet "
                                     "Explorer\\Main\\FeatureControl\\"
                                     "FEATURE_BROWSER_EMULATION"),
                      QSettings::NativeFormat);
  const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  emulation.setValue(exe, value);
#endif
  // Elsewhere there is no embedded system browser that reads the value.
}

}  // namespace

const TKelvoModule& KelvoModules(int moduleId) {
  static const TKelvoModule empty;
  // Ids are 1-based; 0, negatives and ids past the array get a shared default-constructed entry
  // instead of a read outside the array.
  if (moduleId < 1 || moduleId > KelvoModuleCount) return empty;
  return catalogue()[static_cast<size_t>(moduleId - 1)];
}

int HintHidePause() { return hintHidePause(); }

int BrowserEmulationValue(const QString& svcVersion, const QString& version) {
  // Worked: svcVersion "11.0.9600" gives "11" and so 11000; an empty svcVersion with Version
  // "9.0.8112" gives 9000; text that is not a number, or that starts with a dot, gives major 0 and
  // so 7000.
  QString text = svcVersion.trimmed();
  if (text.isEmpty()) text = version;
  const qsizetype dot = text.indexOf(u'.');
  if (dot > 0) text = text.left(dot);
  bool ok = false;
  int major = text.trimmed().toInt(&ok);
  if (!ok) major = 0;
  if (major >= 11) return 11000;
  switch (major) {
    case 10: return 10000;
    case 9: return 9000;
    case 8: return 8000;
    default: return 7000;
  }
}

void InitializeSharedSettings() {
  switchFocusControllerOn();

  pf::FormatSettings& fs = pf::formatSettings();
  pf::setFixedConventions(fs);
  // Qt's own editors and conversions follow the same conventions.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

  fs.longMonthNames = {
      QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
      QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
      QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
      QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
  fs.shortMonthNames = firstThreeLetters(fs.longMonthNames);
  fs.longDayNames = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                     QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                     QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                     QStringLiteral("sábado")};

  auto& modules = catalogue();
  // Clears every slot first, so a second call keeps no entry from an earlier fill.
  modules.fill(TKelvoModule{});
  const struct {
    int id;
    const char16_t* name;
    const char16_t* exe;
  } rows[] = {
      {1, u"Kelvo Caixa", u"Caixa.exe"},          {3, u"Kelvo Acessos", u"Acessos.exe"},
      {8, u"Kelvo Balanço", u"Balanco.exe"},      {9, u"Kelvo Trâmite Free", u"Tramite.exe"},
      {10, u"Kelvo Trâmite Móvel", u"Movel.exe"}, {12, u"Kelvo Agenda", u"Agenda.exe"},
      {13, u"Kelvo Notas", u"Notas.exe"},
  };
  // Each row's id picks its slot; an id absent from rows, such as 2, keeps an empty entry.
  for (const auto& row : rows)
    modules[static_cast<size_t>(row.id - 1)] =
        TKelvoModule{QString::fromUtf16(row.name), QString::fromUtf16(row.exe)};

  fs.shortDayNames = firstThreeLetters(fs.longDayNames);
  hintHidePause() = 100000;
  setBrowserEmulation();
}
