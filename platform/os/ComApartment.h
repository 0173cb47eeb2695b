#pragma once
// COM start-up of a thread. Linux has no COM; what callers observe of it is the
// per-thread record of how often and in which mode the thread was started up, so
// nested start-ups balance and a second mode is refused as on Windows.

#include <cstdint>

namespace platform {

// Result codes in the shape the XML layer reports them (32-bit, negative = failure).
using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

// An interface identifier (GUID) in its usual four fields.
struct InterfaceId {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    friend bool operator==(const InterfaceId&, const InterfaceId&) = default;
};
inline constexpr InterfaceId kIidUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr InterfaceId kIidSequentialStream{
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr InterfaceId kIidStream{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline constexpr bool succeeded(HRESULT result) { return result >= 0; }
inline constexpr bool failed(HRESULT result) { return result < 0; }

// Start-up flags: bit 1 apartment-threaded (else multithreaded); bit 3, speed over
// memory, is accepted and has no effect.
inline constexpr uint32_t COINIT_MULTITHREADED = 0x0;
inline constexpr uint32_t COINIT_APARTMENTTHREADED = 0x2;
inline constexpr uint32_t COINIT_SPEED_OVER_MEMORY = 0x8;

// S_OK for the thread's first start-up, S_FALSE for a nested one in the same mode
// (both owe one comUninitialize), RPC_E_CHANGED_MODE when the thread runs in the
// other mode (owes nothing).
HRESULT comInitialize(uint32_t flags);
// Ends one start-up of the calling thread; the thread is back to no mode after the
// last one. Without a start-up it does nothing.
void comUninitialize();
// Number of start-ups the calling thread still owes (0 = not started up).
uint32_t comInitializeCount();

}  // namespace platform
