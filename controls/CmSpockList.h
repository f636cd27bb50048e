#pragma once
// The list kind of the Spock edits: the entries an edit offers, the stored values they
// stand for, and the drop-down window that shows them under the edit while the keyboard
// focus stays in the edit.

#include "CmCommon.h"
#include "CmEditRules.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class TCmListBox;

// How the list reads, replaces and selects the text of its edit.
struct TSpockListText {
  std::function<QString()> text;
  std::function<void(const QString&)> setText;
  std::function<void()> selectAll;
};

// The borderless window the list drops down in. It stays on top and never takes the
// keyboard focus.
class TCmSpockForm final : public QWidget {
  Q_OBJECT
 public:
  explicit TCmSpockForm(QWidget* edit);
};

// One per Spock edit, made with the edit. The edit's message hook hands the list the
// keys typed while it is open and the focus leaving the edit.
class TCmSpockList {
 public:
  TCmSpockList(QLineEdit* edit, TCommonProperties& common);
  TCmSpockList(QWidget* edit, TCommonProperties& common, TSpockListText access);
  ~TCmSpockList();
  TCmSpockList(const TCmSpockList&) = delete;
  TCmSpockList& operator=(const TCmSpockList&) = delete;

  QWidget* Control() const { return edit_; }

  // The entries shown.
  const QStringList& Items() const { return items_; }
  void setItems(const QStringList& items) { items_ = items; }
  // The stored values, parallel to Items (with MapValues).
  const QStringList& Values() const { return values_; }
  void setValues(const QStringList& values) { values_ = values; }
  // The edit shows an Items entry and stores the Values entry of the same index.
  bool MapValues() const { return mapValues_; }
  void setMapValues(bool map) { mapValues_ = map; }
  // Splits an entry into its code (before) and description (after).
  const QString& Separator() const { return separator_; }
  void setSeparator(const QString& separator) { separator_ = separator; }
  // Popup width in pixels; 0: the edit's width (the edit fills it in).
  int Width() const { return width_; }
  void setWidth(int width) { width_ = width; }
  // Greatest popup height in pixels.
  int Height() const { return height_; }
  void setHeight(int height) { height_ = height; }
  // Codes and texts are compared without leading and trailing blanks.
  bool TrimValue() const { return trimValue_; }
  void setTrimValue(bool trim) { trimValue_ = trim; }
  // How codes are compared with a text, and how Values are compared with a field text.
  TListDataType ListDataType() const { return listDataType_; }
  void setListDataType(TListDataType type) { listDataType_ = type; }
  TListDataType MapDataType() const { return mapDataType_; }
  void setMapDataType(TListDataType type) { mapDataType_ = type; }

  // The code of an entry: the part before the separator, or the whole entry when the
  // separator is blank.
  QString Code(const QString& entry) const { return EntryCode(entry, separator_); }
  // The first entry whose code matches the text, or -1.
  int ItemLookup(const QString& text) const;
  // The first value that matches a field text, or -1.
  int ValueLookup(const QString& text) const;
  // The value stored for a shown text; throws pf::Error when the text is no entry or
  // the entry has no value.
  QString StoredValue(const QString& text) const;
  // The entry shown for a field text; empty when no value matches.
  QString ShownItem(const QString& fieldText) const;

  // Drops the list down under the edit; nothing when it is open already.
  void DropDown();
  // Closes the list (when open) and fires the close-up handler.
  void CloseUp();
  bool IsOpen() const { return open_; }

  // The highlighted entry of the open list, or -1.
  int ItemIndex() const;
  void setItemIndex(int index);
  // The list's part of the edit's change step: with a separator, the entry whose text
  // before it matches the typed text becomes the highlight (none when no entry does).
  // The matching entry, or -1 (also without a separator, which leaves the highlight).
  int HighlightTyped(const QString& text);

  // Puts a text into the edit and selects it, only while an entry is highlighted;
  // closes the list when asked.
  void Pick(const QString& text, bool close);
  // The same with the highlighted entry.
  void PickHighlighted(bool close);

  // How a picked text reaches the edit; by default the edit's text is set.
  void setSetTextHandler(std::function<void(const QString&)> handler);
  // The edit's change step, run when the list opens; by default HighlightTyped.
  void setChangeHandler(std::function<void()> handler);
  // Runs after every closing; what it throws is dropped.
  void setCloseUpHandler(std::function<void()> handler);

  // The popup window and its list box while open.
  TCmSpockForm* Popup() const { return popup_; }
  TCmListBox* ListBox() const;

 private:
  class ListBoxFilter;
  bool editMessage(QEvent* event);
  bool listBoxMessage(QObject* watched, QEvent* event);
  void setEditText(const QString& text);

  QString editText() const { return access_.text(); }

  QWidget* edit_;
  TSpockListText access_;
  TCommonProperties& common_;
  TMessageHookHandle hook_ = 0;

  QStringList items_;
  QStringList values_;
  bool mapValues_ = false;
  QString separator_;
  int width_ = 0;
  int height_ = 43;
  bool trimValue_ = true;
  TListDataType listDataType_ = TListDataType::stString;
  TListDataType mapDataType_ = TListDataType::stString;

  bool open_ = false;
  bool leftButtonDown_ = false;
  QString textAtOpening_;
  QPointer<TCmSpockForm> popup_;
  QPointer<TCmListBox> listBox_;
  std::unique_ptr<ListBoxFilter> listBoxFilter_;

  std::function<void(const QString&)> setText_;
  std::function<void()> change_;
  std::function<void()> closeUp_;
};
