// The exports: C linkage over the one protocol object of the process, which closes the device
// when the library goes. Nothing thrown gets out: a call that throws fails as an exchange does.
#include "tools/Tessel/Tessel.h"
#include "tools/Tessel/TransferProtocol.h"

namespace {

// Built on the first guarded call and destroyed with the library's static objects. Should the
// constructor throw, the next call tries to build it again.
tessel::TransferProtocol& Protocol() {
    static tessel::TransferProtocol protocol;
    return protocol;
}

// Protocol() is called inside the try block, so an exception from building the object also ends as
// result 1. None may leave, because the callers come in through C linkage.
template <class Call>
int Guarded(Call&& call) noexcept {
    try {
        return call(Protocol());
    } catch (...) {
        return 1;
    }
}

// A null pointer or a length of zero or less gives an empty span. Without the test, a length of -1
// would turn into a huge size_t.
std::span<const uint8_t> Bytes(int32_t length, const uint8_t* bytes) {
    return {bytes, bytes && length > 0 ? static_cast<size_t>(length) : 0};
}

}  // namespace

extern "C" {

// These two answer success without touching the protocol object, so they do not cause it to be
// built.
int cm_init_comm(int32_t) { return 0; }
int cm_on_comm(int32_t) { return 0; }

// Capturing by reference is enough here and below, since Guarded runs the lambda before it
// returns.
int cm_open_link(int32_t port, int32_t baud) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.OpenLink(port, baud); });
}
int cm_close_link(int32_t) {
    return Guarded([](tessel::TransferProtocol& p) { return p.CloseLink(); });
}
int cm_send_data(int32_t length, const uint8_t* bytes) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.SendData(Bytes(length, bytes)); });
}
// Count and words go on as given, without the check that Bytes makes for byte buffers.
int cm_send_cmd(int32_t count, const int32_t* words) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.SendCmd(count, words); });
}
// Only the request is wrapped with its length. The reply pointer carries none, so the caller must
// provide the full 256 bytes.
int cm_read_data(int32_t length, const uint8_t* request, uint8_t* reply) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.ReadData(Bytes(length, request), reply); });
}
int cm_start_move(void) {
    return Guarded([](tessel::TransferProtocol& p) { return p.StartMove(); });
}
int cm_stop_move(void) {
    return Guarded([](tessel::TransferProtocol& p) { return p.StopMove(); });
}
int cm_create_file(const char* nameField, int32_t size) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.CreateFile(nameField, size); });
}
int cm_write_file(int32_t length, const uint8_t* page) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.WriteFile(Bytes(length, page)); });
}
int cm_close_file(void) {
    return Guarded([](tessel::TransferProtocol& p) { return p.CloseFile(); });
}
int cm_get_file_num(int32_t* first, int32_t* second) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.GetFileNum(first, second); });
}
// Both output pointers go on unchanged; `name` needs room for 13 bytes, the terminating zero
// included.
int cm_open_file(int32_t index, int32_t* size, char* name) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.OpenFile(index, size, name); });
}
int cm_del_file(int32_t index) {
    return Guarded([&](tessel::TransferProtocol& p) { return p.DelFile(index); });
}
int cm_del_all_file(void) {
    return Guarded([](tessel::TransferProtocol& p) { return p.DelAllFile(); });
}

}  // extern "C"
