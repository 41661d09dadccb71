// libFuzzer over the receive machine: the input is a run of bulk reads, each a length in units
// of three bytes (one byte) and then its bytes, fed as replies arrive. A reply taken must never
// be longer than the longest one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>

#include "tests/support/FuzzSupport.h"
#include "tools/Tessel/UsbLink.h"
#include "tools/Tessel/UsbTransport.h"

namespace {

using fuzz_support::Bytes;

Bytes Reply(size_t payload, uint8_t lengthByte) {
    Bytes reply{lengthByte, 1, 16};
    reply.resize(3 + payload, 0x41);
    reply.push_back(0);
    reply.push_back(static_cast<uint8_t>(-std::accumulate(reply.begin(), reply.end(), 0u)));
    return reply;
}

// Reads of at most one packet, each behind its length byte.
Bytes AsReads(const Bytes& reply) {
    Bytes input;
    for (size_t at = 0; at < reply.size(); at += 510) {
        const size_t count = std::min<size_t>(510, reply.size() - at);
        input.push_back(static_cast<uint8_t>(count / 3));
        input.insert(input.end(), reply.begin() + at, reply.begin() + at + count / 3 * 3);
        at -= count % 3;
        if (count < 3) break;
    }
    return input;
}

std::vector<Bytes> MakeSeeds() { return {AsReads(Reply(4, 4)), AsReads(Reply(515, 255)), AsReads(Reply(0, 0))}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tessel::UsbTransport transport;  // closed: the machine's answers go nowhere
    tessel::UsbLink link(transport, {});
    for (size_t at = 0; at < size;) {
        const size_t length = std::min<size_t>(size - at - 1, data[at] * 3u);
        if (link.TakeRecordForTest({data + at + 1, length}) == 0 &&
            link.ReplyPayload().size() > tessel::kLongestPayload)
            fuzz_support::Fault("a reply longer than the longest");
        at += 1 + length;
    }
    return 0;
}
