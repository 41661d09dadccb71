#pragma once
// The requests of the link library's exports: each travels as one frame through the exchange,
// except file pages, which go out raw; a running byte sum follows the pages of a download.
#include <cstdint>
#include <span>
#include <string>

#include "tools/Tessel/UsbLink.h"
#include "tools/Tessel/UsbTransport.h"

namespace tessel {

class TransferProtocol {
public:
    TransferProtocol();

    int OpenLink(int32_t port, int32_t baud);
    int CloseLink();
    int SendData(std::span<const uint8_t> bytes);
    int SendCmd(int32_t count, const int32_t* words);
    int ReadData(std::span<const uint8_t> request, uint8_t* reply);
    int StartMove();
    int StopMove();
    int CreateFile(const char* nameField, int32_t size);
    int WriteFile(std::span<const uint8_t> page);
    int CloseFile();
    int GetFileNum(int32_t* first, int32_t* second);
    int OpenFile(int32_t index, int32_t* size, char* name);
    int DelFile(int32_t index);
    int DelAllFile();

    UsbTransport& Transport() { return transport_; }
    uint32_t RunningSum() const { return sum_; }

private:
    // The status of one exchange; 1 before a link was opened, without sending.
    int Exchange(uint8_t type, std::span<const uint8_t> payload);
    int Succeeded(int status) const { return status == 0 ? 0 : 1; }

    UsbTransport transport_;
    UsbLink link_;
    UsbLink* bound_ = nullptr;
    uint32_t sum_ = 0;
};

// The text of a stored file's 11-byte name field: "BASE.EXT", trimmed, as callers show it.
std::string FileNameText(std::span<const uint8_t> nameField);

}  // namespace tessel
