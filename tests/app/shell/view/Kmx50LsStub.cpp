// A stand-alone-controller library that binds and does nothing, so that the program test's copy
// of the program starts without the message box of a library that cannot be loaded.
extern "C" __attribute__((visibility("default"))) int Kmx50_init_board() { return 0; }
