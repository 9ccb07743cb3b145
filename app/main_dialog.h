#pragma once
// The main dialog (template 102): the card list, the command buttons and the
// status pane. Every feature is reached from here.

#include <QIcon>
#include <string>

#include "app/status_pane.h"
#include "platform/services.h"
#include "res/template_dialog.h"

class QComboBox;
class QMenu;
class QPushButton;
class QTextEdit;

namespace app {

// Control and command ids of the main dialog.
enum MainDialogId : int {
  kIdFormat = 3,  // issued by no control
  kIdTransfer = 5,
  kIdEditFile = 6,
  kIdTransferFile = 7,
  kIdEditList = 8,
  kIdTransferList = 9,
  kIdNewFile = 10,
  kIdNewList = 11,
  kIdInfo = 12,
  kIdCleanFile = 13,
  kIdHiddenNewFile = 14,
  kIdFileManagement = 15,
  kIdAboutCommand = 16,
  kIdCardList = 1000,
  kIdStatusPane = 1001,
  kIdExit = 1003,
  kIdRefresh = 1004,
};

// The enabling rule of the three card buttons: enabled exactly when an
// entry is still selected in a non-empty list after the selection handler.
bool CardButtonsEnabled(int selectedIndex, int entryCount);

class CUM2400Dlg : public res::TemplateDialog {
  Q_OBJECT

 public:
  explicit CUM2400Dlg(platform::Services& services, QWidget* parent = nullptr);

  int FillCardList();
  std::string VolumeDescription(const std::string& rootPath) const;
  std::string VolumeFileSystemName(const std::string& designator) const;
  std::string SelectedCardDrive() const;
  void OnCardListSelChange();

  // The card list's current text (empty when nothing is selected).
  std::string CardListText() const;
  StatusPane& Pane() { return pane_; }
  // The system menu (shown as context menu and on Alt+Space).
  QMenu* SystemMenu() const { return systemMenu_; }
  void ShowAboutBox();
  // The window's command message: runs the command with that id. The
  // Format command (3) is issued by no control and arrives only this way.
  void SendCommand(int id);

 protected:
  void OnInitDialog() override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void EnableCardButtons(bool enable);
  void UpdateCardListToolTip();

  platform::Services& services_;
  QIcon icon_;
  QComboBox* cardList_;
  QTextEdit* statusPane_;
  StatusPane pane_;
  QMenu* systemMenu_ = nullptr;
};

}  // namespace app
