// Replacing a whole file so that readers see either the old content or the new one, never a part.
//
// The new content goes to a hidden temporary file in the same folder (".<name>.XXXXXX", which no
// cleaner of temporary files matches), is flushed to the device, and is renamed over the target;
// then the folder is flushed so that the rename itself survives a power loss. A failure at any step
// before the rename removes the temporary file and leaves the target exactly as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/byte_io.h"
#include "platform/base/result.h"

namespace orlavo {

// How far a replace goes: flushed to the device (the file and then the folder), or atomic only
// (readers and programs that start later see the old content or the new, but a power loss of the
// host may lose the new one), for small files rewritten on a program's hot path.
enum class ReplaceDurability { kDurable, kAtomicOnly };

// writeContent writes the complete new content; its error, or any failed write, fails the whole
// replace with that cause (the system's error of the step that failed, where it has one).
// failAtWrite (test hook, 0 = off) makes the writer's nth write fail.
[[nodiscard]] ce::Status replaceFile(const std::filesystem::path& target,
                                     const std::function<ce::Status(ByteWriter&)>& writeContent,
                                     std::uint64_t failAtWrite = 0,
                                     ReplaceDurability durability = ReplaceDurability::kDurable);

}  // namespace orlavo
