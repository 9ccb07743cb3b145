/*
 * Adapters over Qt widgets, each bound to its widget by Attach. The edit adapter puts a key-press
 * filter on its widget that refuses characters outside the allowed set. The filter reads that set
 * from its owner at each key press, so a new set takes effect at once. Text goes to and from the
 * widgets in the local 8-bit encoding.
 */
#include "kit/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdlib>
#include <cstring>

#include "platform/text.h"

namespace ozkt {

// ---- CtButtonCls ----------------------------------------------------------

void CtButtonCls::SetChecked(int checked) { SetChecked(checked != 0); }

void CtButtonCls::SetChecked(bool checked) {
  if (button_) button_->setChecked(checked);
}

bool CtButtonCls::IsChecked() const {
  // A check box in its third, indeterminate state does not count as checked.
  if (const auto* box = qobject_cast<const QCheckBox*>(button_)) return box->checkState() == Qt::Checked;
  return button_ && button_->isChecked();
}

// ---- CtComboCls -----------------------------------------------------------

void CtComboCls::AddItem(const std::string& text, std::int32_t data) {
  combo_->addItem(QString::fromLocal8Bit(text.c_str()), QVariant(data));
}

void CtComboCls::Clear() { combo_->clear(); }

std::int32_t CtComboCls::GetCurSelData() const {
  if (!combo_ || combo_->currentIndex() < 0) return kNoSelection;
  return combo_->currentData().toInt();
}

std::uint8_t CtComboCls::GetCurSelDataByte() const {
  const std::int32_t data = GetCurSelData();
  // No selection and any data outside 0..255 give kNoByte, and so does data 255 itself.
  if (data == kNoSelection || data < 0 || data > 255) return kNoByte;
  return static_cast<std::uint8_t>(data);
}

int CtComboCls::SelectItemByData(std::int32_t data) {
  for (int i = 0; i < combo_->count(); ++i) {
    if (combo_->itemData(i).toInt() == data) {
      combo_->setCurrentIndex(i);
      return i;
    }
  }
  // The first entry with matching data becomes current. With no match the selection stays as it is
  // and the count comes back: three entries and no match give 3.
  return combo_->count();
}

// ---- CtEditCls ------------------------------------------------------------

// Drops typed characters outside the allowed set, with a beep.
class CtEditCls::CharFilter : public QObject {
 public:
  explicit CharFilter(const CtEditCls& owner) : owner_(owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const char* allowed = owner_.GetAllowedChars();
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // No restriction, or a key without text such as an arrow key, passes the event on.
    if (!allowed || text.isEmpty()) return false;
    for (const QChar ch : text) {
      // Control keys such as backspace, and the Delete key, whose text the
      // window system gives as the DEL character.
      if (ch.unicode() < 32 || ch.unicode() == 0x7F) return false;
      const QByteArray local = QString(ch).toLocal8Bit();
      // A character must become exactly one non-zero local byte found in the set; returning true
      // swallows the key press.
      if (local.size() != 1 || local[0] == '\0' || !std::strchr(allowed, local[0])) {
        QApplication::beep();
        return true;
      }
    }
    return false;
  }

 private:
  const CtEditCls& owner_;
};

CtEditCls::CtEditCls() : filter_(std::make_unique<CharFilter>(*this)) {}

CtEditCls::~CtEditCls() {
  if (edit_) edit_->removeEventFilter(filter_.get());
}

void CtEditCls::Attach(QLineEdit* edit) {
  if (edit_) edit_->removeEventFilter(filter_.get());
  edit_ = edit;
  if (edit_) edit_->installEventFilter(filter_.get());
}

int CtEditCls::SetLimit(int limit) {
  const int previous = limit_;
  limit_ = limit;
  if (edit_) edit_->setMaxLength(limit);
  return previous;
}

// Reads the widget's own maximum back, so the cached limit follows changes made directly on the
// widget.
int CtEditCls::GetLimit() {
  if (edit_) limit_ = edit_->maxLength();
  return limit_;
}

void CtEditCls::SetAllowedChars(const char* chars) {
  allowed_.reset();
  if (!chars) return;
  const std::size_t n = std::strlen(chars);
  allowed_ = std::make_unique<char[]>(n + 1);
  // Copied with its terminator, so the caller's string need not outlive the call.
  std::memcpy(allowed_.get(), chars, n + 1);
}

const char* CtEditCls::GetAllowedChars() const { return allowed_.get(); }

std::string CtEditCls::GetText() const {
  if (!edit_ || edit_->text().isEmpty()) return {};
  return edit_->text().toLocal8Bit().toStdString();
}

int CtEditCls::SetText(const std::string& text) {
  if (edit_) edit_->setText(QString::fromLocal8Bit(text.c_str()));
  return static_cast<int>(text.size());
}

std::int64_t CtEditCls::GetInt64() const {
  const std::string text = GetText();
  // Empty text, or no widget, gives INT64_MAX. Otherwise strtoll reads the leading number of the
  // first 22 characters: "12ab" gives 12, "ab" gives 0, and values past the range give the range's
  // limit.
  if (text.empty()) return INT64_MAX;
  return std::strtoll(text.substr(0, 22).c_str(), nullptr, 10);
}

void CtEditCls::SetInt64(std::int64_t value) { SetText(std::to_string(value)); }

}  // namespace ozkt
