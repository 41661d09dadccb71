#pragma once
// The two messages the link library shows: through the one door of message boxes when a Qt
// application runs this thread, else on standard error.
namespace tessel {

constexpr int kTimeoutMessage = 1000;
constexpr int kStoreFullMessage = 2007;

void ShowLinkMessage(int number, unsigned icon);

}  // namespace tessel
