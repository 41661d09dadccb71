#pragma once
// The C interface of kmx50ls, the library of the stand-alone controllers, as this system's
// simulated copy gives it. The program binds the entries by name at run time.
//
// The simulated library logs every call as one line "name(arguments)" and answers from a table
// the tests set (0 unless set); the Kmx50_sim_ entries set the answers and read the log.
#define KMX50LS_API extern "C" __attribute__((visibility("default")))

KMX50LS_API int Kmx50_init_board(void);
KMX50LS_API int Kmx50_set_comm(int port);
KMX50LS_API int Kmx50_on_comm(int on);
KMX50LS_API int Kmx50_open_link(int port, int baudRate);
KMX50LS_API int Kmx50_close_link(int flag);
// The work file at the path, compiled or downloaded. Compiling "<folder>/Name.txt" writes
// "<folder>/NAME.MOL"; a download stores the file under its file name after the others.
KMX50LS_API int Kmx50_compile_work_file(const char* path);
KMX50LS_API int Kmx50_del_all_file(void);
KMX50LS_API int Kmx50_download_work_file(const char* path);
// first: 0; fileCount: the number of work files on the controller (answer "file_count").
KMX50LS_API int Kmx50_get_file_num(int* first, int* fileCount);
// The size and name of a work file (numbered from 1; deleting one numbers those after it one
// lower); the name takes at most 256 bytes of the caller's buffer and
// is not terminated when it fills them (answer "name_length" makes a name of that many letters).
KMX50LS_API int Kmx50_open_file(unsigned char fileNumber, int* size, char* name);
KMX50LS_API int Kmx50_control_func(int code);
KMX50LS_API int Kmx50_del_file(int fileNumber);
// The name the controller on the open link gives itself, terminated within size bytes: the
// decimal answer "identity_port_<n>" for the port n last opened; no answer, or a port that is not
// open, gives -1 and an empty name.
KMX50LS_API int Kmx50_get_identity(char* text, int size);

// The controller's versions as one 32-bit word each, most significant byte first when shown:
// the answers "lib_ver", "board_ver" and "hdw_ver".
KMX50LS_API unsigned int Kmx50_get_lib_ver(void);
KMX50LS_API unsigned int Kmx50_get_board_ver(void);
KMX50LS_API unsigned int Kmx50_get_hdw_ver(void);
// The input word (answer "input_word").
KMX50LS_API int Kmx50_get_input(unsigned int* inputs);
// Eight closed-loop values: Y and X encoder, Y and X pulses, Y and X error +, Y and X error -,
// the answers "servo_watch_0" to "servo_watch_7".
KMX50LS_API int Kmx50_get_servo_watch(double* values);
KMX50LS_API int Kmx50_set_output(int output, int state);
// The controller's serial number into four bytes, most significant first (answer "card_number").
KMX50LS_API int Kmx50_GetCardNumber(unsigned char* bytes);

KMX50LS_API void Kmx50_sim_set_answer(const char* entry, int value);
KMX50LS_API int Kmx50_sim_log_count(void);
KMX50LS_API void Kmx50_sim_log_line(int index, char* text, int size);
KMX50LS_API void Kmx50_sim_reset(void);
