#include "filemgmt/copy_rename_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <algorithm>
#include <QLineEdit>

#include "filemgmt/copy_rename.h"
#include "filemgmt/progress_dialog.h"
#include "platform/files.h"
#include "platform/ui_services.h"

namespace filemgmt {

namespace {
// A batch of more files than this shows its progress once it takes long.
constexpr std::size_t kFewFiles = 3;
}  // namespace

FileCopyAndRename::FileCopyAndRename(platform::Services& services, std::vector<std::string> paths,
                                     std::string sourceFolder, QWidget* parent)
    : res::TemplateDialog(res::kIddCopyAndRename, parent),
      services_(services),
      paths_(std::move(paths)),
      sourceFolder_(std::move(sourceFolder)),
      progressDelayMs_(ProgressDialog::kDefaultDelayMs) {
  destination_.Attach(Item<QLineEdit>(kIdDestination));
  browse_.Attach(Item<QAbstractButton>(kIdBrowse));
  addDate_.Attach(Item<QAbstractButton>(kIdAddDate));
  prefix_.Attach(Item<QLineEdit>(kIdPrefix));
  suffix_.Attach(Item<QLineEdit>(kIdSuffix));
  // The template's labels were sized for a smaller font: each gets the
  // width its text needs, within the dialog.
  for (QLabel* label : findChildren<QLabel*>()) {
    const int room = width() - label->x();
    label->resize(std::min(std::max(label->width(), label->sizeHint().width()), room),
                  label->height());
  }
  OnCommand(kIdBrowse, [this] { OnBrowse(); });
  OnCommand(kIdOk, [this] { OnOK(); });
  OnCommand(kIdCancel, [this] { OnCancel(); });
}

void FileCopyAndRename::OnInitDialog() {
  destination_.SetText(InitialDestination(RememberedDestination(), sourceFolder_,
                                          services_.files.DocumentsFolder()));
  addDate_.SetChecked(false);
  prefix_.SetText({});
  suffix_.SetText({});
}

void FileCopyAndRename::OnBrowse() {
  // The destination shown is remembered even when the browser is cancelled.
  RememberedDestination() = destination_.GetText();
  const auto picked = services_.ui.PickFolder(kBrowseTitle, RememberedDestination());
  if (!picked || picked->empty()) return;
  const std::string folder = PickedFolder(*picked);
  destination_.SetText(folder);
  RememberedDestination() = folder;
}

void FileCopyAndRename::OnOK() {
  CopySettings settings;
  settings.prefix = prefix_.GetText();
  settings.suffix = suffix_.GetText();
  settings.addDate = addDate_.IsChecked();
  settings.destination = destination_.GetText();
  std::unique_ptr<ProgressDialog> progress;
  if (paths_.size() > kFewFiles) {
    progress = std::make_unique<ProgressDialog>(this, tr("Copying...\nFiles copied: %1 of %2"),
                                                progressDelayMs_);
  }
  if (!CopyAndRename(services_.ui, paths_, sourceFolder_, settings, progress.get(), &copied_)) {
    return;  // a check failed: the dialog stays open
  }
  EndDialog(platform::kIdOk);
}

}  // namespace filemgmt
