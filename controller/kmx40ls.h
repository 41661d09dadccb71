#pragma once
// The exported C interface of kmx40ls, the client library of the PCI motion-controller family.
//
// Axis numbers are 2, 3 and 4; positions and distances are pulses, speeds pulses per second,
// powers hundredths of a percent (0 to 10000). A result of 0 means done; -1 means the board is not
// open, sending stopped for good after a failed transfer, an axis outside 2..4 or an argument out
// of range. Every name is plain: the Linux linker cannot give the "_name@4" forms (a "@" in an ELF
// symbol is a version tag), so callers that bind by name use these names too.
#define KMX40LS_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Library frame, errors and information.

// Fatal errors are shown in message boxes while flag is nonzero (the start value); they always
// go to the error history.
KMX40LS_API void show_err(int flag);
// The n-th newest code of the ten-entry error history; n is taken into 1..10.
KMX40LS_API int get_err(int n);
KMX40LS_API int get_last_err(void);
KMX40LS_API int reset_err(void);
// 0x03000412: library version 3.0.4.18.
KMX40LS_API int get_lib_ver(void);
// Copies the ten library counters into counters[0..9]; -1 for a null pointer.
KMX40LS_API int get_dll_info(double* counters);
// Writes the board information words and the library counters as text into a buffer of at least
// 2048 bytes; -1 for a null pointer.
KMX40LS_API int get_debug_info(char* text);
// Kept for old callers: has no effect.
KMX40LS_API int set_xy_ratio(double ratio);

// Board opening and identity.

// Opens board 0, resets it and sends the start settings: 0 done, -1 no board, no answer or a
// board version the library does not serve.
KMX40LS_API int init_board(void);
// The board version from its flash (major in the high byte); -1 for a closed board.
KMX40LS_API int get_board_ver(void);
// 16 bytes of serial number; 16 zeros and -1 for a closed board.
KMX40LS_API int get_sn(char* sn);
// The 10-word board information block; 10 zeros and -1 for a closed board.
KMX40LS_API int get_board_info(int* info);

// Flash: 1 write (three words), 2 read the word at block[0] into block[0], 3 second write (two
// words), 4 and 5 unlock writing when block[0] matches the key. -3 for a write while locked,
// -1 for a failed write, an unknown type or a closed board, else 0.
KMX40LS_API int access_flash(int type, int* block);

#ifdef __cplusplus
}
#endif
