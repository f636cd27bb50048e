/*
 * Exercises pf::IniFile on files inside a temporary folder. Missing data reads as the given
 * defaults, and each write lands on disk at once with CRLF line ends and Windows-1252 text.
 * Section and key names match without regard to case but keep their first spelling, and foreign
 * content survives rewrites. A failed write throws pf::Error and leaves the old file as it was.
 * The fixture helpers read and write raw bytes so tests can compare the exact file layout.
 */
#include "platform/IniFile.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, which is removed with the fixture, so files never carry
// over between tests.
class IniFileTest : public ::testing::Test {
 protected:
  QString path(const QString& name = QStringLiteral("test.ini")) const {
    return dir_.filePath(name);
  }
  // Returns an empty array when the file cannot be opened, so a missing file and an empty one look
  // the same to the tests.
  QByteArray contents(const QString& file) const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // ASSERT_TRUE inside this void helper returns only from put, not from the calling test.
  void put(const QString& file, const QByteArray& data) const {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QTemporaryDir dir_;
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndCreatesNothing) {
  pf::IniFile ini(path());
  EXPECT_EQ(ini.readString("A", "B", "def"), "def");
  EXPECT_EQ(ini.readInteger("A", "B", 7), 7);
  EXPECT_TRUE(ini.readBool("A", "B", true));
  EXPECT_TRUE(ini.sections().isEmpty());
  ini.deleteKey("A", "B");
  ini.eraseSection("A");
  // None of the calls above may create the file, not even the deletes.
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileTest, WritesGoToDiskAtOnceInWindowsLayout) {
  // The folders Log/DBA do not exist yet, so the first write has to create them.
  const QString file = dir_.filePath("Log/DBA/20261211_100000.INI");
  pf::IniFile ini(file);
  ini.writeInteger("CABECALHO", "QUANTIDADE", 3);
  ini.writeString("ERROR(2)", "MESSAGE", "lock conflict");
  // The expected bytes fix the exact layout: CRLF line ends and two empty lines before the second
  // section header.
  EXPECT_EQ(contents(file), QByteArray("[CABECALHO]\r\nQUANTIDADE=3\r\n\r\n\r\n"
                                       "[ERROR(2)]\r\nMESSAGE=lock conflict\r\n"));
  // A second object on the same file sees the first one's writes.
  pf::IniFile other(file);
  // Lookups in another letter case still find the section and key written in upper case.
  EXPECT_EQ(other.readInteger("cabecalho", "quantidade"), 3);
  EXPECT_EQ(other.readString("Error(2)", "Message"), "lock conflict");
}

TEST_F(IniFileTest, SectionNamesWithDateAndTimeAreKeptAsTheyStand) {
  pf::IniFile ini(path());
  const QString section = QStringLiteral("OCORRENCIA EM 11/12/2026 10:00:00");
  ini.writeString(section, "COMPUTERNAME", "PC01");
  ini.writeString(section, "MESSAGE", "first");
  ini.writeString(section, "MESSAGE", "second");  // same moment: the later value wins
  EXPECT_TRUE(contents(path()).contains("[OCORRENCIA EM 11/12/2026 10:00:00]\r\n"));
  EXPECT_EQ(ini.sections(), QStringList{section});
  // The repeated key is stored once, so keys lists it a single time, in order of first write.
  EXPECT_EQ(ini.keys(section), (QStringList{"COMPUTERNAME", "MESSAGE"}));
  EXPECT_EQ(ini.readString(section, "MESSAGE"), "second");
}

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
  pf::IniFile ini(path());
  ini.writeString("Connection", "DatabaseName", "srv:/db/a.fdb");
  // The second write replaces the value but keeps the section and key spelled as they were first
  // written.
  ini.writeString("CONNECTION", "DATABASENAME", "srv:/db/b.fdb");
  ini.writeString("AÇÃO", "Chave", "1");
  EXPECT_EQ(ini.sections(), (QStringList{"Connection", "AÇÃO"}));
  EXPECT_EQ(ini.keys("connection"), QStringList{"DatabaseName"});
  EXPECT_EQ(ini.readString("connection", "databasename"), "srv:/db/b.fdb");
  EXPECT_EQ(ini.readString("ação", "CHAVE"), "1");
}

TEST_F(IniFileTest, TextIsStoredInWindows1252) {
  pf::IniFile ini(path());
  ini.writeString("USUÁRIO", "NOME", "João Ação €");
  // The raw bytes are checked: one byte per accented letter and one for the euro sign, not
  // multi-byte UTF-8.
  EXPECT_TRUE(contents(path()).contains("[USU\xC1RIO]\r\nNOME=Jo\xE3o A\xE7\xE3o \x80\r\n"));
  EXPECT_EQ(ini.readString("USUÁRIO", "NOME"), "João Ação €");
}

TEST_F(IniFileTest, OtherContentIsKeptOnWrite) {
  // A comment and a stray key before any section, plus a section the test never touches, must all
  // survive the rewrite.
  put(path(),
      "; made by another program\r\nstray=1\r\n[CONNECTION]\r\nDATABASENAME=srv:/a.fdb\r\n"
      "[AUTOLOGIN]\r\nUSER=ADMIN\r\n");
  pf::IniFile ini(path());
  ini.writeString("connection", "DATABASENAME", "srv:/b.fdb");
  ini.writeString("NEW", "K", "v");
  const QByteArray after = contents(path());
  EXPECT_TRUE(after.contains("; made by another program")) << after.constData();
  EXPECT_TRUE(after.contains("stray=1")) << after.constData();
  EXPECT_TRUE(after.contains("[AUTOLOGIN]\r\nUSER=ADMIN\r\n")) << after.constData();
  EXPECT_TRUE(after.contains("[CONNECTION]\r\nDATABASENAME=srv:/b.fdb\r\n")) << after.constData();
  // CONNECTION keeps its spelling from the file, and the new section is appended last.
  EXPECT_EQ(ini.sections(), (QStringList{"CONNECTION", "AUTOLOGIN", "NEW"}));
}

TEST_F(IniFileTest, ReadsFilesWithLfOnlyBlanksAndQuotes) {
  // The file uses LF-only endings. Blanks around keys and values are trimmed and a matching pair
  // of quotes is stripped. A lone quote is kept, and key E appears twice.
  put(path(), "[S]\n  A =  spaced value  \nB=\"quoted\"\nC='single'\nD=\"\nE=x\nE=y\n");
  pf::IniFile ini(path());
  EXPECT_EQ(ini.readString("S", "A"), "spaced value");
  EXPECT_EQ(ini.readString("S", "B"), "quoted");
  EXPECT_EQ(ini.readString("S", "C"), "single");
  EXPECT_EQ(ini.readString("S", "D"), "\"");
  EXPECT_EQ(ini.readString("S", "E"), "x") << "the first of two duplicates is read";
  EXPECT_EQ(ini.readString("S", "missing", "d"), "d");
  EXPECT_EQ(ini.readString("S", "A", "d"), "spaced value");
}

TEST_F(IniFileTest, EmptyValueIsNotTheDefault) {
  pf::IniFile ini(path());
  ini.writeString("S", "K", "");
  // A key that is present with an empty value returns the empty text, not the default.
  EXPECT_EQ(ini.readString("S", "K", "def"), "");
  EXPECT_TRUE(ini.keyExists("S", "K"));
}

TEST_F(IniFileTest, LineBreaksInAValueCannotBreakTheFile) {
  pf::IniFile ini(path());
  // Per the expected text, each CRLF pair and each lone LF becomes one space, so the bracketed
  // part can never start a new section.
  ini.writeString("S", "MESSAGE", "violation of PRIMARY KEY\r\non table \"X\"\n[FAKE]");
  ini.writeString("S", "NEXT", "1");
  EXPECT_EQ(ini.readString("S", "MESSAGE"), "violation of PRIMARY KEY on table \"X\" [FAKE]");
  EXPECT_EQ(ini.sections(), QStringList{"S"});
  EXPECT_EQ(ini.readInteger("S", "NEXT"), 1);
}

TEST_F(IniFileTest, GarbageAndOverlongLinesReadAsWhatTheyHold) {
  QByteArray garbage;
  // 37 shares no factor with 256, so every byte value appears in the 4096 bytes.
  for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 37) % 256));
  put(path(), garbage);
  pf::IniFile ini(path());
  EXPECT_EQ(ini.readString("CONNECTION", "DATABASENAME", "none"), "none");
  ini.writeString("CONNECTION", "DATABASENAME", "srv:/a.fdb");
  EXPECT_EQ(ini.readString("CONNECTION", "DATABASENAME"), "srv:/a.fdb");

  // A 1 MiB value on one line must be read whole and must not swallow the following key.
  const QByteArray longValue(1 << 20, 'v');
  // The file is rewritten under the same object; the reads must see the new contents, not what the
  // object read before.
  put(path(), "[CONNECTION]\r\nDATABASENAME=" + longValue + "\r\nUSER=x\r\n");
  EXPECT_EQ(ini.readString("CONNECTION", "DATABASENAME").size(), longValue.size());
  EXPECT_EQ(ini.readString("CONNECTION", "USER"), "x");
  put(path(), "");
  EXPECT_TRUE(ini.sections().isEmpty());
}

TEST_F(IniFileTest, IntegersAndBooleans) {
  // Decimal with a sign and blanks, and hex with 0x or $, all parse. Trailing junk, empty text and
  // values beyond int give the default of -1.
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"42", 42}, {"-17", -17}, {" 8 ", 8},          {"0x1F", 31}, {"$ff", 255},   {"12abc", -1},
      {"", -1},   {"abc", -1},  {"99999999999", -1}, {"+5", 5},    {"-0x10", -16},
  };
  pf::IniFile ini(path());
  for (const Case& c : cases) {
    ini.writeString("N", "V", c.text);
    EXPECT_EQ(ini.readInteger("N", "V", -1), c.expected) << c.text;
  }
  // writeBool stores 1 and 0; readBool treats any nonzero number as true and returns the default
  // for text that is not a number.
  ini.writeBool("B", "T", true);
  ini.writeBool("B", "F", false);
  ini.writeString("B", "X", "2");
  ini.writeString("B", "Y", "yes");
  EXPECT_EQ(ini.readString("B", "T"), "1");
  EXPECT_EQ(ini.readString("B", "F"), "0");
  EXPECT_TRUE(ini.readBool("B", "T"));
  EXPECT_FALSE(ini.readBool("B", "F", true));
  EXPECT_TRUE(ini.readBool("B", "X"));
  EXPECT_TRUE(ini.readBool("B", "Y", true)) << "not a number: the default";
  EXPECT_FALSE(ini.readBool("B", "Y", false));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
  pf::IniFile ini(path());
  ini.writeString("A", "K1", "1");
  ini.writeString("A", "K2", "2");
  ini.writeString("B", "K", "3");
  ini.deleteKey("a", "k1");
  EXPECT_EQ(ini.keys("A"), QStringList{"K2"});
  ini.deleteKey("A", "K2");
  EXPECT_FALSE(ini.sectionExists("A")) << "a section left without keys counts as absent";
  // A lower-case name still erases section B, and its header disappears from the file.
  ini.eraseSection("b");
  EXPECT_FALSE(ini.sectionExists("B"));
  EXPECT_FALSE(contents(path()).contains("[B]"));
}

TEST_F(IniFileTest, UnwritablePlaceThrowsAndLeavesTheOldFile) {
  // A plain file where a folder should be: the folder cannot be created.
  put(dir_.filePath("Log"), "not a folder");
  pf::IniFile blocked(dir_.filePath("Log/EXCEPTION/x.INI"));
  // Creating Log/EXCEPTION fails because Log is a plain file.
  EXPECT_THROW(blocked.writeString("S", "K", "v"), pf::Error);

  pf::IniFile ini(path());
  ini.writeString("S", "K", "old");
  // With write permission removed from the folder the write must fail, and the old value must
  // still read back afterwards.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
  const bool canStillWrite = QFile(dir_.filePath("probe")).open(QIODevice::WriteOnly);
  if (!canStillWrite) {  // root ignores permissions
    EXPECT_THROW(ini.writeString("S", "K", "new"), pf::Error);
    EXPECT_EQ(ini.readString("S", "K"), "old");
  }
  // Write permission is restored so QTemporaryDir can remove the folder when the fixture ends.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
