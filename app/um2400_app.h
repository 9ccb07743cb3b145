#pragma once

namespace app {

// The application object: starts the window system, runs the main dialog
// modally and ends the program when it closes.
class CUM2400App {
 public:
  static int Run(int argc, char** argv);
};

}  // namespace app
