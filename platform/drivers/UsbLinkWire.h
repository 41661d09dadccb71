#pragma once
// The words of the USB controller's link that both ends speak: the control bytes, the station,
// the message types and their statuses, and the little-endian 32-bit fields of the payloads.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace drv::usblink {

constexpr uint8_t kEnq = 5;
constexpr uint8_t kEot = 4;
constexpr uint8_t kAck = 6;
constexpr uint8_t kNak = 21;
constexpr uint8_t kStation = 1;
constexpr size_t kLongestPayload = 515;  // also what a length byte of 255 announces in a reply
constexpr size_t kNameFieldSize = 11;    // a stored file's name: 8 blank-padded, 3 extension

enum MessageType : uint8_t {
    kCommand = 16,
    kCreateFile = 128,
    kFinishFile = 130,
    kOpenFile = 131,
    kFileSum = 133,
    kDeleteFile = 135,
    kDeleteAll = 136,
    kFileCount = 137,
};

// Answers of a create-file request besides 0.
constexpr uint8_t kStatusStoreFull = 129;
constexpr uint8_t kStatusRefusedFile = 130;

inline uint32_t Le32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace drv::usblink
