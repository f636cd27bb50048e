/*
 * Checks the Windows-1252 conversion in both directions. All 256 bytes must survive a decode
 * followed by an encode. Sample texts must map to their expected bytes, and characters outside the
 * code page must encode as '?'. isCp1252 must report whether a text encodes without that loss.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, RoundTripsEveryDefinedByte) {
  QByteArray all;
  // Byte values 0 to 255 in order; the round trip must give back every one unchanged.
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(pf::toCp1252(pf::fromCp1252(all)), all);
}

TEST(Cp1252, MapsTheSpecialRangeAndLatin1) {
  struct Case {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {QStringLiteral("USUÁRIOS"), QByteArray("USU\xC1RIOS")},
      {QStringLiteral("€"), QByteArray("\x80")},
      {QStringLiteral("“ação”"), QByteArray("\x93"
                                            "a\xE7\xE3o"
                                            "\x94")},
      {QStringLiteral("Œœ™"), QByteArray("\x8C\x9C\x99")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pf::toCp1252(c.text), c.bytes) << c.text.toStdString();
    EXPECT_EQ(pf::fromCp1252(c.bytes), c.text) << c.text.toStdString();
  }
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(pf::toCp1252(QStringLiteral("a\u4E2Db\u0080")), QByteArray("a?b?"));
}

TEST(Cp1252, ConvertibleTellsThoseApartFromARealQuestionMark) {
  // A literal '?' still counts as encodable, so isCp1252 cannot simply look for '?' in the encoded
  // result.
  EXPECT_TRUE(pf::isCp1252(QStringLiteral("?ação€Ÿ\u0081")));  // 0x81 travels as itself
  EXPECT_TRUE(pf::isCp1252(QString()));
  for (const QString& text : {QStringLiteral("a\u4E2Db"), QStringLiteral("\u0080"),
                              QStringLiteral("Ж"), QString::fromUtf8("😀")})
    EXPECT_FALSE(pf::isCp1252(text)) << text.toStdString();
}
