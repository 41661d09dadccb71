#pragma once
// Keeping the window alive while a long operation owns the user-interface thread.

namespace shell {

// Dispatches every event waiting in the thread's queue. Returns 1 when the queue is empty,
// 0 when a request to quit the application was met: that request is then put back in the queue,
// so that the main loop still ends the program once the long operation has returned.
// Without an application object there is nothing to pump, and the result is 1.
int PumpWaitingMessages();

}  // namespace shell
