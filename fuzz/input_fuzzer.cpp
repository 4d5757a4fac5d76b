// Any terminal input: the decoder never crashes, never holds more than a
// bounded sequence, and a lone ESC only ever comes from the byte 27.
#include "console/input_decoder.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace tvx;
  InputDecoder decoder;
  InputState state;
  std::vector<InputEvent> events;
  // Split the input where its first byte says, as reads would.
  std::size_t cut = size ? data[0] % (size + 1) : 0;
  decoder.feed(std::span(data, cut), events);
  decoder.feed(std::span(data + cut, size - cut), events);
  decoder.timeout(events);
  if (decoder.pending())
    std::abort();
  bool anyEsc = std::find(data, data + size, 27) != data + size;
  for (const InputEvent &e : events) {
    if (e.kind == InputEvent::Kind::Key && e.value == 27 && !anyEsc)
      std::abort();
    state.apply(e);
  }
  if (state.buttons() > 7 || state.keyCount() > KeyQueueCapacity)
    std::abort();
  return 0;
}
