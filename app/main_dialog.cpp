/*
 * Wires up the main dialog. The constructor binds each command id to a handler in the card,
 * profile, play list, data file or file management code, and all of them share the services and
 * the status pane. OnInitDialog builds the system menu and shortcuts, then fills the card list and
 * runs the selection handler once so the card buttons start in the right state. Refresh rescans
 * and refills the list with nothing selected, and picking an entry rejects a non-FAT32 card at
 * once. The commands, the buttons and the tooltip all read the designator from the list's current
 * text.
 */
#include "app/main_dialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QWindow>

#include "app/about_dialog.h"
#include "app/card_discovery.h"
#include "card/format_command.h"
#include "card/transfer_command.h"
#include "datafile/datafile_commands.h"
#include "filemgmt/filemgmt_commands.h"
#include "platform/drives.h"
#include "platform/ui_services.h"
#include "playlist/playlist_commands.h"
#include "profile/profile_commands.h"
#include "res/app_icon.h"

namespace app {

namespace {

// Text crosses between std::string and Qt in the local 8-bit encoding in both directions, so a
// designator read back matches the one put in.
QString ToQt(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string FromQt(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The commands that write to a card; only these follow the selection, while Info and Clean file
// stay enabled.
constexpr int kCardButtons[] = {kIdTransfer, kIdTransferFile, kIdTransferList};
constexpr const char* kNoCardHint = "No card found: insert a card and press Refresh";

}  // namespace

// An index of -1 means nothing is selected, the state that FillCardList and a rejected card leave
// behind.
bool CardButtonsEnabled(int selectedIndex, int entryCount) {
  return selectedIndex >= 0 && entryCount > 0;
}

CUM2400Dlg::CUM2400Dlg(platform::Services& services, QWidget* parent)
    : res::TemplateDialog(res::kIddMainDialog, parent),
      services_(services),
      icon_(res::AppIcon()),
      cardList_(Item<QComboBox>(kIdCardList)),
      statusPane_(Item<QTextEdit>(kIdStatusPane)),
      pane_(statusPane_) {
  // A dialog with a title bar and close box only; it shows in the task bar.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  // The pane's lines stay reachable when they outgrow it.
  statusPane_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // activated fires when the user picks an entry, not on setCurrentIndex, so the FAT32 check runs
  // on a user's choice. Code that changes the selection calls the handler itself.
  connect(cardList_, &QComboBox::activated, this, [this] { OnCardListSelChange(); });
  OnCommand(kIdRefresh, [this] { FillCardList(); });
  OnCommand(kIdExit, [this] { OnCancel(); });
  // The list's text is read when the command runs, not when it is bound.
  OnCommand(kIdTransfer, [this] { card::TransferCommand(services_, pane_, CardListText()); });
  OnCommand(kIdEditFile, [this] { profile::EditFileCommand(services_.ui); });
  OnCommand(kIdNewFile, [this] { profile::NewFileCommand(services_.ui); });
  OnCommand(kIdTransferFile, [this] { profile::TransferFileCommand(services_, CardListText()); });
  OnCommand(kIdEditList, [this] { playlist::EditListCommand(services_.ui); });
  OnCommand(kIdNewList, [this] { playlist::NewListCommand(services_.ui); });
  OnCommand(kIdTransferList, [this] { playlist::TransferListCommand(services_, CardListText()); });
  OnCommand(kIdInfo, [this] { datafile::InfoCommand(services_.ui); });
  OnCommand(kIdCleanFile, [this] { datafile::CleanFileCommand(services_.ui); });
  OnCommand(kIdFileManagement, [this] { filemgmt::FileManagementCommand(services_, this); });
}

void CUM2400Dlg::OnInitDialog() {
  // The window manager offers no items of ours in its window menu, so the
  // dialog's system menu is its context menu and opens on Alt+Space too.
  const char* aboutText = res::GetString(res::kIdsAboutBox);
  // The menu is built here rather than in the constructor, so contextMenuEvent checks it for null
  // until then.
  systemMenu_ = new QMenu(this);
  systemMenu_->addAction(tr("&Move"), this, [this] {
    if (windowHandle()) windowHandle()->startSystemMove();
  });
  systemMenu_->addAction(tr("&Close\tAlt+F4"), this, [this] { OnCancel(); });
  // An empty resource string leaves the menu without its About item; F1 still opens the box.
  if (aboutText[0] != '\0') {
    systemMenu_->addSeparator();
    systemMenu_->addAction(QString::fromUtf8(aboutText), this, [this] { ShowAboutBox(); });
  }
  auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  // The menu pops up at the window's top-left corner.
  connect(altSpace, &QShortcut::activated, this,
          [this] { systemMenu_->popup(mapToGlobal(QPoint(0, 0))); });
  // Most desktops keep Alt+Space for their own window menu: F1 reaches the
  // About box from the keyboard.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowAboutBox(); });

  setWindowIcon(icon_);
  // FillCardList leaves nothing selected, and the handler then disables the card buttons.
  FillCardList();
  OnCardListSelChange();
}

void CUM2400Dlg::contextMenuEvent(QContextMenuEvent* event) {
  if (systemMenu_) systemMenu_->popup(event->globalPos());
}

void CUM2400Dlg::SendCommand(int id) {
  // Format has no button, so it is the one id run directly. Every other id clicks its button,
  // which runs the handler bound in the constructor; an id with no button does nothing.
  if (id == kIdFormat) {
    card::FormatCommand(services_, pane_, CardListText());
    return;
  }
  if (auto* button = Item<QPushButton>(id)) button->click();
}

void CUM2400Dlg::ShowAboutBox() {
  // The box lives on the stack and is destroyed when ShowAboutBox returns.
  CAboutDlg about(this);
  services_.ui.RunModal(about);
}

int CUM2400Dlg::FillCardList() {
  // Rescans first so that removed or newly inserted cards are seen before the list is rebuilt.
  services_.drives.Rescan();
  cardList_->clear();
  int added = 0;
  for (const auto& entry : CardListEntries(services_.drives)) {
    cardList_->addItem(ToQt(entry));
    ++added;
  }
  // A refresh selects nothing, so the user must pick a card and pass the FAT32 check before the
  // card buttons enable.
  cardList_->setCurrentIndex(-1);
  // An empty list says why it is empty; the hint is no entry.
  cardList_->setPlaceholderText(added == 0 ? tr(kNoCardHint) : QString());
  UpdateCardListToolTip();
  return added;
}

std::string CUM2400Dlg::VolumeDescription(const std::string& rootPath) const {
  return app::VolumeDescription(services_.drives, rootPath);
}

std::string CUM2400Dlg::VolumeFileSystemName(const std::string& designator) const {
  return app::VolumeFileSystemName(services_.drives, designator);
}

std::string CUM2400Dlg::CardListText() const { return FromQt(cardList_->currentText()); }

std::string CUM2400Dlg::SelectedCardDrive() const { return DriveDesignator(CardListText()); }

void CUM2400Dlg::OnCardListSelChange() {
  const int selected = cardList_->currentIndex();
  const int count = cardList_->count();
  if (CardButtonsEnabled(selected, count)) {
    const std::string designator = DriveDesignator(FromQt(cardList_->itemText(selected)));
    if (!IsFat32(VolumeFileSystemName(designator))) {
      services_.ui.MessageBox(kNotFat32);
      // Dropping the selection disables the card buttons below and empties CardListText, so the
      // commands see no device.
      cardList_->setCurrentIndex(-1);
    }
  }
  // Read again after the check, because the index may just have been reset.
  EnableCardButtons(CardButtonsEnabled(cardList_->currentIndex(), cardList_->count()));
  Item<QPushButton>(kIdInfo)->setEnabled(true);
  Item<QPushButton>(kIdCleanFile)->setEnabled(true);
  UpdateCardListToolTip();
}

void CUM2400Dlg::EnableCardButtons(bool enable) {
  for (const int id : kCardButtons) Item<QPushButton>(id)->setEnabled(enable);
}

void CUM2400Dlg::UpdateCardListToolTip() {
  // A drive found for the selection shows its description. Otherwise an empty list shows the hint,
  // and a list without a usable selection shows the general text.
  const platform::DriveInfo* drive = services_.drives.Find(SelectedCardDrive());
  // The hint of an empty list may be wider than the list: the tip shows it whole.
  cardList_->setToolTip(drive                     ? ToQt(drive->description)
                        : cardList_->count() == 0 ? tr(kNoCardHint)
                                                  : tr("Memory cards in the card readers"));
}

}  // namespace app
