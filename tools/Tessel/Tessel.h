#pragma once
// The USB link library's exports: open the link to the stand-alone controller, send commands
// and data, read data back, manage its stored files and download a file in pages with a running
// byte sum. Results: 0 success; 1 a failed exchange or a status other than 0; 2 and 3 refused
// arguments as each function says.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TESSEL_EXPORT __attribute__((visibility("default")))

TESSEL_EXPORT int cm_init_comm(int32_t unused);
// Port 1 to 8, baud rate 110 to 256000 (only checked): 2 out of range, 0 opened, 1 not opened.
TESSEL_EXPORT int cm_open_link(int32_t port, int32_t baud);
TESSEL_EXPORT int cm_close_link(int32_t unused);
TESSEL_EXPORT int cm_on_comm(int32_t unused);
// At most 515 bytes go; longer data is cut.
TESSEL_EXPORT int cm_send_data(int32_t length, const uint8_t* bytes);
// At most 128 words (3 beyond); 2 when no memory was left for the request.
TESSEL_EXPORT int cm_send_cmd(int32_t count, const int32_t* words);
// `reply` holds 256 bytes: byte 0 the count k of bytes that came back, then the k bytes.
TESSEL_EXPORT int cm_read_data(int32_t length, const uint8_t* request, uint8_t* reply);
TESSEL_EXPORT int cm_start_move(void);
TESSEL_EXPORT int cm_stop_move(void);
// The 11-byte name field (base name blank-padded to 8, extension of 3, no dot) and the size.
TESSEL_EXPORT int cm_create_file(const char* nameField, int32_t size);
// One page of at most 512 bytes, raw.
TESSEL_EXPORT int cm_write_file(int32_t length, const uint8_t* page);
TESSEL_EXPORT int cm_close_file(void);
TESSEL_EXPORT int cm_get_file_num(int32_t* first, int32_t* second);
// `name` receives "BASE.EXT" and a terminating zero (at most 13 bytes).
TESSEL_EXPORT int cm_open_file(int32_t index, int32_t* size, char* name);
TESSEL_EXPORT int cm_del_file(int32_t index);
TESSEL_EXPORT int cm_del_all_file(void);

#ifdef __cplusplus
}
#endif
