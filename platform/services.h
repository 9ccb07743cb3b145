#pragma once
// The platform services that command flows work with, bundled so that the
// GUI, the CLI and the tests can each hand in their own.

namespace platform {

class UiServices;
class DriveTable;
class VolumeProvider;
class Files;

struct Services {
  UiServices& ui;
  DriveTable& drives;
  VolumeProvider& volumes;
  Files& files;
};

}  // namespace platform
