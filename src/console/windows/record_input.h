// The console input buffer read record by record into events, and standard
// input that is not the console read as bytes.
#pragma once

#include "console/console_input.h"
#include "console/console_records.h"

#include <vector>
#include <windows.h>

namespace tvx {

class RecordReader final : public InputReader {
public:
  RecordReader();

  /// The console input to read from now on, in the run's mode `runMode`.
  void attach(HANDLE handle, DWORD runMode);

  void drain(InputState &state) override;
  bool waitForInput() override;
  /// A console that closes ends tvx itself, through the control handler.
  bool gone() const override { return false; }
  void switchMouseOn() override;
  void sleep(std::chrono::milliseconds length) override;

private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD runMode_ = 0;
  bool mouseOn_ = false;
  ConsoleRecordDecoder decoder_;
  std::vector<InputEvent> events_; // reused, so reading never allocates
};

/// Standard input that is not the console: one byte per check.
class HandleRedirectedInput final : public RedirectedInput {
public:
  bool ready() override;
  std::optional<std::uint8_t> readByte() override;
};

} // namespace tvx
