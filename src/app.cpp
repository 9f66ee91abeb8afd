// Process entry of the workstation.
#include "ui/app.h"

int main(int argc, char** argv) { return app::main(argc, argv); }
