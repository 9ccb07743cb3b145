// um2400: the GUI of the UM2400 Utility.
#include "app/um2400_app.h"

int main(int argc, char** argv) { return app::CUM2400App::Run(argc, argv); }
