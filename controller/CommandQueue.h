#pragma once
// Command dispatch: every board_command goes to the board at once (channel 2, or channel 3 for a
// trigger and the command after it) or, while the batch flag is on, into the host queue
// command_fifo, which the sender thread feeds to the board (channel 1) as fast as the board's
// batch FIFO takes it.
//
// Each post packs its own record, so the caller's thread and the sender thread never share a
// frame; a queue node holds only its packed frame, with the batch bit the flag had at the post.
// The queue is bounded: a post to a full queue waits while the sender drains it and is refused
// (-1, nothing queued) when nothing drains. Nothing posted is ever dropped but by a stop.
#include <cstddef>

#include "controller/BoardCommand.h"

namespace kmx {

// Commands the host queue holds when it is built; tests make it smaller.
constexpr size_t kDefaultQueueCapacity = 65536;

// 0 sent or queued; -1 the transfer failed, the queue stayed full, or the record cannot be packed.
int post_command(const board_command* cmd);

// Sends the command at once on channel 2 without the batch bit, whatever the batch flag says: the
// board applies it at once instead of holding it in its batch FIFO behind what it holds.
void SendDirect(const board_command& command);

// Before every stop: stops the sender thread, empties the queue and ends cut packing.
void flush_before_stops();

void StartSenderThread();
// Asks the sender thread to end and waits until it has (unload, init_board, stops).
void StopSenderThread();
// Stops the sender and ends the worker thread it runs on (the library unloads).
void RetireSenderWorker();
bool SenderThreadRunning();

void SetQueueCapacity(size_t capacity);
size_t QueuedCommands();
size_t QueueCapacity();

// Empties the queue and builds the objects the sender thread uses, so that they outlive it when
// the library unloads.
void ResetCommandQueue();

// The immediate opcodes, which never enter the queue: the six stops, the counter command, pause
// and resume.
bool IsImmediateOpcode(board_opcode opcode);
bool IsStopOpcode(board_opcode opcode);

}  // namespace kmx
