// Process entry of the workstation.
#include "ui/cadre/app.h"

int main(int argc, char** argv) { return app::main(argc, argv); }
