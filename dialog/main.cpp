#include "converter_app.hpp"

// The one application object.
CConverterApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
