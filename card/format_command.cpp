#include "card/format_command.h"

#include "app/card_discovery.h"
#include "card/card_volume.h"
#include "platform/ui_services.h"

namespace card {

namespace {

constexpr std::size_t kMaxCardListText = 254;
constexpr const char* kFormatFailed = "Format failed!";
// The main window has no field for the areas' sizes: the default sizes.
constexpr std::uint64_t kDefaultDosKbytes = 0;
constexpr std::uint64_t kDefaultDirKbytes = 0;

// Takes the progress display away when the command ends, on every path.
class ProgressEnd {
 public:
  explicit ProgressEnd(platform::StatusSink& pane) : pane_(pane) {}
  ~ProgressEnd() { pane_.EndProgress(); }
  ProgressEnd(const ProgressEnd&) = delete;
  ProgressEnd& operator=(const ProgressEnd&) = delete;

 private:
  platform::StatusSink& pane_;
};

}  // namespace

std::string FormatQuestion(const std::string& cardListText) {
  return "Format of " + cardListText + " will erase all data on it!\r\n Start format?";
}

bool FormatCommand(platform::Services& services, platform::StatusSink& pane,
                   const std::string& cardListText) {
  const std::string text = cardListText.substr(0, kMaxCardListText);
  const std::string device = app::CheckCardSelected(services.ui, text);
  if (device.empty() || !app::CheckCardIsFat32(services.ui, services.drives, device)) return false;
  // Yes erases the card: Enter and Escape answer No.
  if (services.ui.MessageBox(FormatQuestion(text), platform::MessageButtons::YesNoDefaultNo,
                             platform::MessageIcon::Question) != platform::kIdYes) {
    return false;
  }

  platform::WaitCursor wait(services.ui);
  pane.DeleteSelection();
  ProgressEnd progressEnd(pane);
  CardVolume volume(services.volumes, device, pane);
  // Nothing else may write to the card between the formatting and the
  // preparation: the card stays locked from one flow to the other.
  volume.keep_locked_between_flows(true);
  if (volume.format_card() != 0) {
    pane.EndProgress();
    services.ui.MessageBox(kFormatFailed, platform::MessageButtons::Ok);
    return false;
  }
  return volume.prepare_card(kDefaultDosKbytes, kDefaultDirKbytes) == 0;
}

}  // namespace card
