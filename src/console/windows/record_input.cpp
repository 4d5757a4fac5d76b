// Console input records into events; byte reads of other standard input.
#include "console/windows/record_input.h"

#include <array>

namespace tvx {
namespace {

// Moves console records into the input state, and reads redirected standard input a byte at a
// time. drain() takes records in chunks, reduces each to a ConsoleRecord, lets decoder_ turn them
// into events and applies these in order. Until attach() gives a handle, draining, waiting and
// switching the mouse on do nothing.
constexpr DWORD RecordChunk = 64;

ConsoleRecord recordOf(const INPUT_RECORD &r) {
  ConsoleRecord record;
  if (r.EventType == KEY_EVENT) {
    record.kind = ConsoleRecord::Kind::Key;
    record.keyDown = r.Event.KeyEvent.bKeyDown;
    record.virtualKey = r.Event.KeyEvent.wVirtualKeyCode;
    record.character =
        static_cast<char16_t>(r.Event.KeyEvent.uChar.UnicodeChar);
  } else if (r.EventType == MOUSE_EVENT) {
    record.kind = ConsoleRecord::Kind::Mouse;
    record.buttonState = r.Event.MouseEvent.dwButtonState;
    record.eventFlags = r.Event.MouseEvent.dwEventFlags;
  }
  // Other record types, such as a resize or focus change, keep the default values.
  return record;
}

} // namespace

RecordReader::RecordReader() { events_.reserve(RecordChunk * 3); }

void RecordReader::attach(HANDLE handle, DWORD runMode) {
  handle_ = handle;
  runMode_ = runMode;
}

void RecordReader::drain(InputState &state) {
  if (handle_ == INVALID_HANDLE_VALUE)
    return;
  for (;;) {
    // ReadConsoleInputW blocks on an empty buffer, so the count is asked first. With 100 records
    // waiting, the rounds read 64, then 36, then stop.
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(handle_, &waiting) || waiting == 0)
      return;
    std::array<INPUT_RECORD, RecordChunk> records;
    DWORD read = 0;
    if (!::ReadConsoleInputW(handle_, records.data(), RecordChunk, &read) ||
        read == 0)
      return;
    for (DWORD i = 0; i < read; ++i)
      decoder_.feed(recordOf(records[i]), events_);
    for (const InputEvent &event : events_)
      state.apply(event);
    events_.clear();
  }
}

bool RecordReader::waitForInput() {
  return handle_ != INVALID_HANDLE_VALUE &&
         ::WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0;
}

void RecordReader::switchMouseOn() {
  if (mouseOn_ || handle_ == INVALID_HANDLE_VALUE)
    return;
  // SetConsoleMode replaces the whole mode, so the run mode's bits go along. After a failure
  // mouseOn_ stays false and a later call tries again.
  mouseOn_ = ::SetConsoleMode(handle_, runMode_ | ENABLE_MOUSE_INPUT);
}

void RecordReader::sleep(std::chrono::milliseconds length) {
  ::Sleep(static_cast<DWORD>(length.count()));
}

bool HandleRedirectedInput::ready() {
  // A file never keeps a read waiting; a pipe or a device may.
  return ::GetFileType(::GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK;
}

std::optional<std::uint8_t> HandleRedirectedInput::readByte() {
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  std::uint8_t byte = 0;
  DWORD got = 0;
  // End of input is a successful read of 0 bytes; it and a failed read both give no byte.
  if (in == nullptr || in == INVALID_HANDLE_VALUE ||
      !::ReadFile(in, &byte, 1, &got, nullptr) || got == 0)
    return std::nullopt;
  return byte;
}

} // namespace tvx
