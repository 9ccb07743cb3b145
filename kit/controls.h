#pragma once
// The control kit: thin classes over Qt widgets that the dialogs bind to the
// controls of their templates, in the manner of the recorder software's own
// controls (check state as a truth value, list entries by item data, edit
// text as text or as a 64-bit number, typed characters restricted to a set).

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace ozkt {

class CtButtonCls {
 public:
  virtual ~CtButtonCls() = default;
  void Attach(QAbstractButton* button) { button_ = button; }
  QAbstractButton* widget() const { return button_; }

  virtual void SetChecked(int checked);
  virtual void SetChecked(bool checked);
  virtual bool IsChecked() const;

 private:
  QAbstractButton* button_ = nullptr;
};

class CtComboCls {
 public:
  static constexpr std::int32_t kNoSelection = INT32_MIN;
  static constexpr std::uint8_t kNoByte = 0xFF;

  void Attach(QComboBox* combo) { combo_ = combo; }
  QComboBox* widget() const { return combo_; }

  // Adds an entry at the end with its item data.
  void AddItem(const std::string& text, std::int32_t data);
  void Clear();

  std::int32_t GetCurSelData() const;
  std::uint8_t GetCurSelDataByte() const;
  int SelectItemByData(std::int32_t data);

 private:
  QComboBox* combo_ = nullptr;
};

class CtEditCls {
 public:
  CtEditCls();
  virtual ~CtEditCls();
  CtEditCls(const CtEditCls&) = delete;
  CtEditCls& operator=(const CtEditCls&) = delete;

  void Attach(QLineEdit* edit);
  QLineEdit* widget() const { return edit_; }

  virtual int SetLimit(int limit);
  virtual int GetLimit();
  // Null clears the restriction.
  virtual void SetAllowedChars(const char* chars);
  virtual const char* GetAllowedChars() const;
  virtual std::string GetText() const;
  virtual int SetText(const std::string& text);
  virtual std::int64_t GetInt64() const;
  virtual void SetInt64(std::int64_t value);

 private:
  class CharFilter;

  int limit_ = 0;
  std::unique_ptr<char[]> allowed_;
  QLineEdit* edit_ = nullptr;
  std::unique_ptr<CharFilter> filter_;
};

}  // namespace ozkt
