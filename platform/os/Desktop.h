#pragma once
// What the desktop offers a library without windows: the keyboard state (from a
// provider; by default nothing is pressed and no lock is on), tones (into a sink;
// by default silent) and the launcher that hands documents and folders to the
// desktop's opener ("xdg-open" with the path as its one argument), and the
// message box of a window system when one is loaded.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Virtual key codes asked about.
inline constexpr int kKeyLeftButton = 0x01;
inline constexpr int kKeyRightButton = 0x02;
inline constexpr int kKeyShift = 0x10;
inline constexpr int kKeyControl = 0x11;
inline constexpr int kKeyAlt = 0x12;
inline constexpr int kKeyCapsLock = 0x14;
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyNumLock = 0x90;
inline constexpr int kKeyScrollLock = 0x91;
inline constexpr int kKeyLeftShift = 0xA0;
inline constexpr int kKeyRightShift = 0xA1;
inline constexpr int kKeyLeftControl = 0xA2;
inline constexpr int kKeyRightControl = 0xA3;
inline constexpr int kKeyLeftAlt = 0xA4;
inline constexpr int kKeyRightAlt = 0xA5;

// The state of a key: bit 15 pressed, bit 0 toggled on.
using KeyStateProvider = std::function<uint16_t(int key)>;
uint16_t getKeyState(int key);
// Null restores the default (nothing pressed).
void setKeyStateProvider(KeyStateProvider provider);

// Receives each tone (frequency in Hz, duration in ms); the default drops it.
using ToneSink = std::function<void(uint32_t frequency, uint32_t milliseconds)>;
void playTone(uint32_t frequency, uint32_t milliseconds);
void setToneSink(ToneSink sink);

// Starts a program with the arguments (argv[0] first) in the folder (empty: the
// current one), never through a shell, and does not wait for it; false when it
// cannot be started.
using Launcher = std::function<bool(const std::vector<std::string>& arguments, const std::string& folder)>;
bool launch(const std::vector<std::string>& arguments, const std::string& folder = std::string());
// Tests record instead of starting; null restores the real launcher.
void setLauncher(Launcher launcher);

// Buttons a message box answers with.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Shows a message box (text, caption, Windows style bits) and answers the button
// chosen. A window system loaded in the process puts its own here; without one
// nothing is shown and the answer is 0.
using MessageBoxFunction =
    std::function<int(std::u16string_view text, std::u16string_view caption, uint32_t style)>;
int showMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t style);
// Null takes the window system's message box away again.
void setMessageBoxFunction(MessageBoxFunction function);

}  // namespace platform
