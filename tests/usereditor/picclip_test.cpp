// The picture clip: cells of a picture cut into a grid, and the database module's
// clips, whose first picture is the background of the user editor's area.
#include "UserEditorFixture.h"

#include "controls/CmArea.h"
#include "controls/KelvoPicClip.h"

#include <QImage>
#include <QPainter>

namespace {

// A 30x20 picture whose six 10x10 cells each have their own colour.
QPixmap sixColours() {
  QImage image(30, 20, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int i = 0; i < 6; ++i)
    painter.fillRect((i % 3) * 10, (i / 3) * 10, 10, 10, QColor::fromHsv(i * 60, 255, 255));
  painter.end();
  return QPixmap::fromImage(image);
}

TEST(KelvoPicClip, CutsThePictureRowByRow) {
  TKelvoPicClip clip;
  clip.setPicture(sixColours());
  clip.setRows(2);
  clip.setCols(3);
  EXPECT_EQ(clip.Count(), 6);
  EXPECT_EQ(clip.CellWidth(), 10);
  EXPECT_EQ(clip.CellHeight(), 10);
  for (int i = 0; i < 6; ++i) {
    const QImage cell = clip.GraphicCell(i).toImage();
    EXPECT_EQ(cell.size(), QSize(10, 10)) << i;
    EXPECT_EQ(cell.pixelColor(5, 5), QColor::fromHsv(i * 60, 255, 255).toRgb()) << i;
  }
}

TEST(KelvoPicClip, NoCellOutsideTheGridOrWithoutAPicture) {
  TKelvoPicClip clip;
  clip.setRows(0);  // at least one row and one column
  clip.setCols(-2);
  EXPECT_EQ(clip.Count(), 1);
  EXPECT_TRUE(clip.GraphicCell(0).isNull());
  clip.setPicture(sixColours());
  EXPECT_EQ(clip.GraphicCell(0).size(), QSize(30, 20));
  for (int index : {-1, 1}) EXPECT_TRUE(clip.GraphicCell(index).isNull()) << index;
}

using usereditor_test::UserEditorTest;

TEST_F(UserEditorTest, AreaShowsThePictureOfTheFirstClip) {
  login(2, "SUP", 3);
  EXPECT_TRUE(module_->PicClip->Picture().isNull());
  EXPECT_TRUE(module_->PicClip1->Picture().isNull());
  module_->PicClip->setPicture(sixColours());
  TfrmCadUsuario editor;
  EXPECT_EQ(editor.Area->Picture().toImage(), sixColours().toImage());
}

}  // namespace
