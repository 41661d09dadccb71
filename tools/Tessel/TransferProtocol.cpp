/*
 * Turns each caller request into an exchange with the controller and folds the reply's status into
 * 0 for success and 1 for failure. OpenLink has to come first, because it binds the link that
 * Exchange sends through. A download runs CreateFile, then WriteFile per page, then CloseFile:
 * sum_ is reset at the start, grown by the pages and sent at the end. Pages bypass the framed
 * exchange and go straight to the transport. Reply data is read in place from the link's receive
 * area, so it has to be copied out before the next exchange.
 */
#include "tools/Tessel/TransferProtocol.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/drivers/UsbLinkWire.h"
#include "platform/ui/ModalRunner.h"
#include "tools/Tessel/HardwareIds.h"
#include "tools/Tessel/LinkError.h"
#include "tools/Tessel/LinkMessages.h"

namespace tessel {
namespace {

using namespace drv::usblink;

constexpr int32_t kLowestBaud = 110;
constexpr int32_t kHighestBaud = 256000;
constexpr int kOutOfRange = 2;
constexpr int kNoMemory = 2;
constexpr int kTooManyWords = 3;
constexpr int32_t kMostWords = 128;
constexpr uint8_t kCommandWords = 2;
constexpr uint8_t kStartMove = 1;
constexpr uint8_t kStopMove = 3;
constexpr size_t kExtensionSize = 3;
constexpr size_t kLargestPage = 512;
// Has to equal the transport's own limit for the length byte; otherwise the count WriteFile
// expects is off by one.
constexpr size_t kPrefixedBelow = 255;
constexpr size_t kReplyBufferBytes = 255;  // after the count byte, in the caller's 256

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A longer payload is cut silently, not refused, so the caller gets no sign that its tail was left
// out.
std::span<const uint8_t> CutToLongest(std::span<const uint8_t> bytes) {
    return bytes.first(std::min(bytes.size(), kLongestPayload));
}

}  // namespace

std::string FileNameText(std::span<const uint8_t> nameField) {
    const std::span<const uint8_t> field = nameField.first(std::min(nameField.size(), kNameFieldSize));
    std::string text(field.begin(), std::find(field.begin(), field.end(), 0));
    // The extension is the last three characters before the first zero byte. "BASE    EXT" splits
    // at 8 into "BASE    " and "EXT" and becomes "BASE.EXT"; a text of three characters or fewer
    // is all extension.
    const size_t split = text.size() > kExtensionSize ? text.size() - kExtensionSize : 0;
    return Trimmed(Trimmed(text.substr(0, split)) + "." + text.substr(split));
}

TransferProtocol::TransferProtocol() : link_(transport_, [] { ShowLinkMessage(kTimeoutMessage, MB_ICONERROR); }) {}

// A result of 1 can be the controller's own status byte or a failed exchange; callers cannot tell
// them apart.
int TransferProtocol::Exchange(uint8_t type, std::span<const uint8_t> payload) {
    if (!bound_) return 1;
    bound_->BuildFrame(payload, kStation, type);
    return bound_->WaitReply();
}

int TransferProtocol::OpenLink(int32_t port, int32_t baud) {
    // Checked before anything is touched, so a refused call leaves a link that is already open as
    // it was.
    if (port < kFirstPort || port > kLastPort || baud < kLowestBaud || baud > kHighestBaud) return kOutOfRange;
    // Bound before the open is tried, so requests still run after a failed open, and the send
    // machine then tries to reopen the device.
    bound_ = &link_;
    UseInfHardwareIds();
    link_.ResetMachines();
    return transport_.OpenByPort(port) ? 0 : 1;
}

int TransferProtocol::CloseLink() {
    transport_.Close();
    return 0;
}

int TransferProtocol::SendData(std::span<const uint8_t> bytes) {
    return Succeeded(Exchange(kCommand, CutToLongest(bytes)));
}

int TransferProtocol::SendCmd(int32_t count, const int32_t* words) {
    // 128 words make 1 + 4 * 128 = 513 payload bytes, which still fits the longest payload of 515.
    if (count > kMostWords) return kTooManyWords;
    // A negative count is taken as zero: the command byte goes out alone and words is not read.
    const size_t wordCount = static_cast<size_t>(std::max(count, 0));
    std::vector<uint8_t> payload;
    try {
        payload.resize(1 + 4 * wordCount);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    payload[0] = kCommandWords;
    if (wordCount) std::memcpy(payload.data() + 1, words, 4 * wordCount);
    return Succeeded(Exchange(kCommand, payload));
}

// The count byte the controller sends is held to the bytes that came with it.
int TransferProtocol::ReadData(std::span<const uint8_t> request, uint8_t* reply) {
    const int status = Exchange(kCommand, CutToLongest(request));
    if (status != 0) return 1;
    const std::span<const uint8_t> payload = link_.ReplyPayload();
    const size_t arrived = payload.empty() ? 0 : payload.size() - 1;
    // The first payload byte is the count and the rest is data. A count byte of 10 with only 4
    // bytes behind it yields 4. On a failed exchange the caller's buffer is left untouched.
    const size_t count = std::min({payload.empty() ? size_t{0} : payload[0], arrived, kReplyBufferBytes});
    reply[0] = static_cast<uint8_t>(count);
    std::copy_n(payload.begin() + 1, count, reply + 1);
    return 0;
}

int TransferProtocol::StartMove() {
    const uint8_t code = kStartMove;
    return Succeeded(Exchange(kCommand, {&code, 1}));
}

int TransferProtocol::StopMove() {
    const uint8_t code = kStopMove;
    return Succeeded(Exchange(kCommand, {&code, 1}));
}

int TransferProtocol::CreateFile(const char* nameField, int32_t size) {
    if (!bound_) return 1;
    // Reads the whole fixed-size field whatever it holds, so the caller must supply all 11 bytes;
    // a terminator is not needed.
    std::vector<uint8_t> payload(nameField, nameField + kNameFieldSize);
    PutLe32(payload, static_cast<uint32_t>(size));
    // Reset before the exchange, so the sum starts over even when the controller refuses the file.
    sum_ = 0;
    const int status = Exchange(kCreateFile, payload);
    if (status == kStatusStoreFull) ShowLinkMessage(kStoreFullMessage, MB_ICONINFORMATION);
    return Succeeded(status);
}

// A page shorter than 255 bytes goes out behind its length byte, which the transport counts.
int TransferProtocol::WriteFile(std::span<const uint8_t> page) {
    // Pages do not pass through WaitReply, so the link error check it makes for framed requests
    // has to be made here.
    if (!bound_ || LinkErrorSet() || page.size() > kLargestPage) return 1;
    for (const uint8_t byte : page) sum_ += byte;
    // A page of 100 bytes must report 101 written, one of 512 bytes exactly 512. Anything less
    // sets the link error, which makes later pages and the exchanges in CloseFile fail until a
    // link is opened again.
    const size_t whole = page.size() + (page.size() < kPrefixedBelow ? 1 : 0);
    if (transport_.BulkWrite(page.data(), page.size()) == whole) return 0;
    SetLinkError();
    return 1;
}

int TransferProtocol::CloseFile() {
    std::vector<uint8_t> sum;
    PutLe32(sum, sum_);
    const int sumStatus = Exchange(kFileSum, sum);
    // Requested even when the controller refused the sum; after a link error, however, WaitReply
    // returns at once and nothing is sent.
    const int finishStatus = Exchange(kFinishFile, {});
    return sumStatus == 0 && finishStatus == 0 ? 0 : 1;
}

// Both outputs are written in every case: a failed exchange or a payload too short for a value
// gives 0.
int TransferProtocol::GetFileNum(int32_t* first, int32_t* second) {
    const int status = Exchange(kFileCount, {});
    const std::span<const uint8_t> payload = link_.ReplyPayload();
    *first = status == 0 && payload.size() > 0 ? payload[0] : 0;
    *second = status == 0 && payload.size() > 1 ? payload[1] : 0;
    return Succeeded(status);
}

int TransferProtocol::OpenFile(int32_t index, int32_t* size, char* name) {
    const uint8_t file = static_cast<uint8_t>(index);
    const int status = Exchange(kOpenFile, {&file, 1});
    const std::span<const uint8_t> payload = link_.ReplyPayload();
    // The reply must hold the 11-byte name and the 4-byte size behind it; if not, size and name
    // stay unwritten.
    if (status != 0 || payload.size() < kNameFieldSize + 4) return 1;
    const uint8_t* sizeBytes = payload.data() + kNameFieldSize;
    *size = static_cast<int32_t>(Le32(sizeBytes));
    const std::string text = FileNameText(payload.first(kNameFieldSize));
    // The buffer behind name needs up to 13 bytes: eight for the base, the dot, three for the
    // extension and the terminator.
    std::memcpy(name, text.c_str(), text.size() + 1);
    return 0;
}

int TransferProtocol::DelFile(int32_t index) {
    const uint8_t file = static_cast<uint8_t>(index);
    return Succeeded(Exchange(kDeleteFile, {&file, 1}));
}

int TransferProtocol::DelAllFile() { return Succeeded(Exchange(kDeleteAll, {})); }

}  // namespace tessel
