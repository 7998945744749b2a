// The number rule on arbitrary bytes: ParseNumeral on a run and ReadNumber
// on a whole source must agree with the plain model in value, validity and
// the bytes consumed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzModel.h"
#include "runtime/NumberRule.h"

namespace {
struct ByteSource {
  const uint8_t* Bytes;
  std::size_t Size;
  std::size_t Position = 0;
  int Peek() const { return Position < Size ? Bytes[Position] : EndOfSource; }
  void Take() { ++Position; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The run as ReadNumber would hand it over (at most 32 bytes), and longer.
  std::size_t runLength = size < 40 ? size : 40;
  int16_t parsed = 0, modelled = 0;
  bool valid = ParseNumeral(data, static_cast<int>(runLength), parsed);
  bool modelValid = ModelNumeral(data, runLength, modelled);
  if (valid != modelValid || (valid && parsed != modelled)) std::abort();

  ByteSource source{data, size};
  int16_t value = 0;
  bool read = ReadNumber(source, value);
  NumberOutcome model = ModelReadNumber(data, size);
  if (read != model.Valid || source.Position != model.Consumed) std::abort();
  if (read && value != model.Value) std::abort();
  return 0;
}
