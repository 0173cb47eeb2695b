#pragma once
// The process-wide connected state of internet access: connected, or offline by
// the user's choice. Every thread of the process sees the same state.

#include <cstdint>

namespace platform {

inline constexpr uint32_t kInternetStateConnected = 1;
inline constexpr uint32_t kInternetStateDisconnectedByUser = 0x10;
// Flag of a change to the offline state: offline whatever connections are open.
inline constexpr uint32_t kInternetForceDisconnected = 1;

// The current state bits.
uint32_t getInternetConnectedState();
// Sets the state: kInternetStateConnected, or kInternetStateDisconnectedByUser
// (with kInternetForceDisconnected); false for any other state.
bool setInternetConnectedState(uint32_t state, uint32_t flags);

}  // namespace platform
