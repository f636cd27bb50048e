/*
 * Reads and writes INI files stored as Windows-1252 text through SimpleIni, matching section and
 * key names case-insensitively, including that code page's accented letters. Each call loads the
 * whole file afresh and each write saves it whole, so nothing is cached between calls and every
 * operation sees the file as it currently is. A missing or unreadable file reads as empty. Saving
 * converts line ends to CRLF, writes through QSaveFile, and throws Error naming the path on any
 * failure.
 */
#include "IniFile.h"

#include "Cp1252.h"
#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#define SI_NO_CONVERSION   // bytes stay as they are: the text is Windows-1252
#define SI_IMPLEMENTATION  // the templates are instantiated with our own comparison
#include <SimpleIni.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace pf {
namespace {

// Windows-1252 letters fold too, not only A to Z.
unsigned char foldCp1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Letters from 0xC0 to 0xDE map to the code 32 higher, except 0xD7, which is left as is.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
  }
}

struct Cp1252NoCase {
  // A strict ordering on folded bytes, where a prefix sorts before the longer string. Two names
  // are the same when neither is less than the other.
  bool operator()(const char* left, const char* right) const {
    for (; *left && *right; ++left, ++right) {
      const int cmp = foldCp1252(static_cast<unsigned char>(*left)) -
                      foldCp1252(static_cast<unsigned char>(*right));
      if (cmp != 0) return cmp < 0;
    }
    return *right != 0;
  }
};

using Ini = CSimpleIniTempl<char, Cp1252NoCase, SI_ConvertA<char>>;

void configure(Ini& ini) {
  // Quotes are not stripped on load (readString does that), and no spaces are written around '='.
  ini.SetUnicode(false);
  ini.SetMultiKey(true);  // duplicates stay in the file; the first one is read
  ini.SetMultiLine(false);
  ini.SetSpaces(false);
  ini.SetQuotes(false);
}

// A file that is missing or unreadable reads as empty.
void load(Ini& ini, const QString& path) {
  configure(ini);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray data = file.readAll();
  ini.LoadData(data.constData(), static_cast<size_t>(data.size()));
}

[[noreturn]] void failWrite(const QString& path) {
  throw Error(QStringLiteral("Unable to write to %1").arg(path));
}

void save(Ini& ini, const QString& path) {
  std::string text;
  if (ini.Save(text) < 0) failWrite(path);
  QByteArray out;
  // Each '\n' gets a '\r' before it; the reservation allows for about one line per 16 bytes.
  out.reserve(static_cast<qsizetype>(text.size() + text.size() / 16));
  for (const char c : text) {
    if (c == '\n') out.append('\r');
    out.append(c);
  }
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir)) failWrite(path);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) failWrite(path);
  if (file.write(out) != out.size()) {
    // Cancelling leaves the existing file untouched.
    file.cancelWriting();
    failWrite(path);
  }
  if (!file.commit()) failWrite(path);
}

QByteArray bytes(const QString& text) { return toCp1252(text); }

QString cleanValue(const QString& value) {
  static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
  QString out = value;
  // Multi-line values are off, so any run of line breaks becomes one space: "a\r\nb" is stored as
  // "a b".
  out.replace(breaks, QStringLiteral(" "));
  return out;
}

// Loaded entries of one kind, in file order, each name once.
QStringList ordered(Ini::TNamesDepend names) {
  // Sorted by load order, so the first spelling of a name is kept and later ones differing only in
  // case are skipped.
  names.sort(Ini::Entry::LoadOrder());
  QStringList out;
  std::vector<std::string> seen;
  for (const auto& entry : names) {
    const char* item = entry.pItem;
    const bool dup = std::any_of(seen.begin(), seen.end(), [&](const std::string& s) {
      return !Cp1252NoCase()(s.c_str(), item) && !Cp1252NoCase()(item, s.c_str());
    });
    if (dup) continue;
    seen.emplace_back(item);
    out << fromCp1252(item, static_cast<qsizetype>(std::strlen(item)));
  }
  return out;
}

bool parseInteger(QString text, int* value) {
  text = text.trimmed();
  bool negative = false;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    negative = text.startsWith(u'-');
    text.remove(0, 1);
  }
  int base = 10;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    text.remove(0, 2);
  } else if (text.startsWith(u'$')) {
    base = 16;
    text.remove(0, 1);
  }
  // toLongLong would skip a blank left after the sign or prefix, so one is rejected here.
  if (text.isEmpty() || text.front().isSpace()) return false;
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok, base);
  if (!ok) return false;
  const qlonglong signedValue = negative ? -n : n;
  // Decimal values must fit int; hex values up to 0xFFFFFFFF are accepted and cast to int.
  if (base == 10 && (signedValue < INT_MIN || signedValue > INT_MAX)) return false;
  if (base == 16 && n > 0xFFFFFFFFLL) return false;
  *value = static_cast<int>(signedValue);
  return true;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
  Ini ini;
  load(ini, path_);
  // A null default tells a missing key apart from an empty value.
  const char* raw = ini.GetValue(bytes(section).constData(), bytes(key).constData(), nullptr);
  if (!raw) return defaultValue;
  QString value = fromCp1252(raw, static_cast<qsizetype>(std::strlen(raw)));
  // Quotes are removed only when the same quote character both opens and closes the value.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
  const QString text = readString(section, key);
  int value = 0;
  // Empty, missing or non-numeric text gives the default.
  return parseInteger(text, &value) ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
  // Any nonzero number is true; text such as "true" is not a number and gives the default.
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  Ini ini;
  load(ini, path_);
  const QByteArray sectionName = bytes(section);
  // An existing key keeps its spelling, as the profile functions keep it.
  std::string keyName = bytes(key).toStdString();
  Ini::TNamesDepend names;
  if (ini.GetAllKeys(sectionName.constData(), names)) {
    for (const auto& entry : names) {
      if (!Cp1252NoCase()(entry.pItem, keyName.c_str()) &&
          !Cp1252NoCase()(keyName.c_str(), entry.pItem)) {
        keyName = entry.pItem;
        break;
      }
    }
  }
  // The final true replaces the existing value instead of adding a duplicate key, which multi-key
  // mode would otherwise do.
  if (ini.SetValue(sectionName.constData(), keyName.c_str(), bytes(cleanValue(value)).constData(),
                   nullptr, true) < 0)
    failWrite(path_);
  save(ini, path_);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
  writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
  writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections() const {
  Ini ini;
  load(ini, path_);
  Ini::TNamesDepend names;
  ini.GetAllSections(names);
  // Lines above the first section header belong to no section.
  names.remove_if([](const Ini::Entry& e) { return *e.pItem == 0; });
  return ordered(names);
}

QStringList IniFile::keys(const QString& section) const {
  Ini ini;
  load(ini, path_);
  Ini::TNamesDepend names;
  ini.GetAllKeys(bytes(section).constData(), names);
  return ordered(names);
}

// A section with a header but no keys counts as absent.
bool IniFile::sectionExists(const QString& section) const { return !keys(section).isEmpty(); }

bool IniFile::keyExists(const QString& section, const QString& key) const {
  Ini ini;
  load(ini, path_);
  // A key with an empty value still exists.
  return ini.GetValue(bytes(section).constData(), bytes(key).constData(), nullptr) != nullptr;
}

void IniFile::eraseSection(const QString& section) {
  Ini ini;
  load(ini, path_);
  // The file is rewritten only when something was deleted.
  if (ini.Delete(bytes(section).constData(), nullptr)) save(ini, path_);
}

void IniFile::deleteKey(const QString& section, const QString& key) {
  Ini ini;
  load(ini, path_);
  if (ini.Delete(bytes(section).constData(), bytes(key).constData())) save(ini, path_);
}

}  // namespace pf
