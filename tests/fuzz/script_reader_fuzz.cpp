// libFuzzer target: any bytes as a script file. The reader must never crash,
// read past what it was given, or keep more than the command needs, and must
// give the same answer however the file's bytes arrive.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/cp1251.h"
#include "commands/script_reader.h"

namespace {

// Hands out the bytes in short reads of 1..4096 bytes, as a file or pipe may.
class ShortReads : public commands::ByteSource {
 public:
  ShortReads(std::string_view bytes, FuzzedDataProvider& sizes) : bytes_(bytes), sizes_(sizes) {}
  size_t Read(char* buffer, size_t size) override {
    // Once the input's tail is used up, whole blocks: one byte at a time would only slow the fuzzer.
    size_t next = sizes_.remaining_bytes() > 0 ? sizes_.ConsumeIntegralInRange<size_t>(1, 4096) : 4096;
    size_t count = std::min({size, bytes_.size(), next});
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  FuzzedDataProvider& sizes_;
};

void CheckScript(const commands::Script& script, size_t size) {
  if (script.command != commands::ScriptCommand::Execute && !script.argument.empty()) std::abort();
  if (script.argument.size() > commands::kMaxArgumentBytes) std::abort();
  if (script.argument.size() > size) std::abort();
  if (script.argument.find('\0') != std::string::npos) std::abort();
  if (script.argument_problem != commands::ArgumentProblem::None &&
      (script.command != commands::ScriptCommand::Execute || !script.argument.empty())) {
    std::abort();
  }
  if (commands::FromCp1251(script.argument).size() != script.argument.size()) std::abort();
}

void CheckSame(const commands::Script& a, const commands::Script& b) {
  if (a.command != b.command || a.argument != b.argument || a.argument_problem != b.argument_problem) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The read sizes and the mode come from the input's tail; the script is the whole input all the same.
  FuzzedDataProvider choices(data, size);
  bool long_line = choices.ConsumeBool();

  commands::Script whole = commands::ReadScript(bytes);
  CheckScript(whole, size);
  ShortReads pieces(bytes, choices);
  CheckSame(whole, commands::ReadScript(pieces));

  // Line 2 built from the input repeated to a few bytes either side of the limit.
  if (long_line && size > 0) {
    size_t length = commands::kMaxArgumentBytes - 2 + choices.ConsumeIntegralInRange<size_t>(0, 6);
    std::string line(bytes);
    while (line.size() < length) line += line;
    line.resize(length);
    std::string script = "execute\n" + line + (choices.ConsumeBool() ? "\r\n" : "");
    commands::Script read = commands::ReadScript(script);
    CheckScript(read, script.size());
    ShortReads long_pieces(script, choices);
    CheckSame(read, commands::ReadScript(long_pieces));
  }
  return 0;
}
