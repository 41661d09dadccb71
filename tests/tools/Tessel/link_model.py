#!/usr/bin/env python3
"""An independent model of the USB link's wire rules, run over a trace of host writes (W) and
controller reads (R), one transfer a line as decimal bytes, and the file that was downloaded.

    link_model.py TRACE FILE     prints "ok N downloads" or the first broken rule, exit 1
"""
import sys

ENQ, EOT, ACK, NAK = 5, 4, 6, 21
STATION = 1


def fail(message):
    print(message)
    sys.exit(1)


def without_length_byte(transfer):
    # A message shorter than 255 bytes goes out behind one byte holding its length.
    if len(transfer) <= 255 and transfer[0] == len(transfer) - 1:
        return transfer[1:]
    return transfer


def check_frame(frame):
    if len(frame) < 4:
        fail(f"frame too short: {frame}")
    payload = len(frame) - 4
    if frame[0] != min(payload, 255):
        fail(f"length byte {frame[0]} for a payload of {payload}")
    if frame[1] != STATION:
        fail(f"station {frame[1]}")
    if sum(frame) % 256 != 0:
        fail(f"frame bytes add up to {sum(frame) % 256}")
    return frame[2], bytes(frame[3:-1])


def check_reply(reply):
    length = 515 if reply[0] == 255 else reply[0]
    if len(reply) != length + 5:
        fail(f"reply of {len(reply)} bytes announces {length}")
    if (-sum(reply[:length + 4])) % 256 != reply[length + 4]:
        fail("reply checksum")
    return reply[length + 3]


def main(trace_path, file_path):
    transfers = []
    for line in open(trace_path):
        kind, *values = line.split()
        transfers.append((kind, [int(v) for v in values]))
    frames, pages, statuses = [], [], []
    after_eot, reply = False, []
    for kind, data in transfers:
        if kind == "R":
            if reply or len(data) >= 5:
                reply += data
                if len(reply) >= 5 and len(reply) >= (520 if reply[0] == 255 else reply[0] + 5):
                    statuses.append(check_reply(reply))
                    reply = []
            after_eot = data == [EOT]
            continue
        if after_eot:
            frames.append(check_frame(without_length_byte(data)))
            after_eot = False
        elif data in ([1, ENQ], [1, EOT], [1, ACK], [1, NAK]):
            pass
        else:
            pages.append(bytes(without_length_byte(data)))
    sent = open(file_path, "rb").read()
    types = [t for t, _ in frames]
    downloads = 0
    for i, (kind, payload) in enumerate(frames):
        if kind != 128:
            continue
        if int.from_bytes(payload[11:15], "little") != len(sent):
            fail("size field")
        if types[i + 1:i + 3] != [133, 130]:
            fail(f"after the create came {types[i + 1:i + 3]}")
        if int.from_bytes(frames[i + 1][1], "little") != sum(sent) % 2**32:
            fail("the file sum is not the sum of the file")
        downloads += 1
    if b"".join(pages) != sent:
        fail("the pages are not the file")
    if any(statuses):
        fail(f"statuses {statuses}")
    print(f"ok {downloads} downloads")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
