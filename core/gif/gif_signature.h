// SPDX-License-Identifier: MIT
// A GIF file's signature, for every layer that tells a GIF: the reader's test and the
// looser one pwtool's GIF-to-flic messages keep. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pwcore::gif {

// "GIF", then the version: "87a" or "89a".
constexpr bool isSignature(const uint8_t* head, size_t count) {
    return count >= 6 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8' &&
           (head[4] == '7' || head[4] == '9') && head[5] == 'a';
}

// pwtool's rule for its GIF-to-flic messages: a file that names itself a GIF of any
// version ("GIF8") is refused with the reader's reason, any other as no GIF at all.
constexpr bool namesGifVersion(const uint8_t* head, size_t count) {
    return count >= 4 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8';
}

}  // namespace pwcore::gif
