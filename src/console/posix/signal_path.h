// The terminal's way back when a signal ends or stops tvx: handlers that
// make async-signal-safe calls only, over the terminal's owner.
#pragma once

#include <csignal>

namespace tvx::signal_path {

/// The highest signal number any system tvx runs on has.
inline constexpr int MaxSignal = 128;

/// Hooks every signal that a program may catch and whose default action
/// ends the process (but SIGPIPE, which tvx ignores), the stop signals and
/// SIGCONT, leaving alone any that tvx's parent set to be ignored. From then
/// on a signal that ends tvx first gives the terminal back, then ends tvx by
/// that same signal; a stop gives it back where a stop can happen, and
/// continuing takes it again.
void arm();

/// The original dispositions return.
void disarm();

/// Holds the handled signals off while the normal path changes the
/// terminal, so that no handler runs in the middle of a change.
class BlockedSignals {
public:
  BlockedSignals();
  ~BlockedSignals();
  BlockedSignals(const BlockedSignals &) = delete;
  BlockedSignals &operator=(const BlockedSignals &) = delete;

private:
  sigset_t previous_;
};

} // namespace tvx::signal_path
