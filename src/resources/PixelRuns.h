#pragma once

// The rendered pictures' pixels stored as runs, about a third of their size: a
// picture is a tile of even colour rows with a symbol on it. The program decodes
// a picture each time it draws it instead of keeping its pixels, so that only
// the runs are resident, and decoding a button's picture takes microseconds.
//
// The words are 32-bit pixels in this machine's byte order. Each piece starts
// with a byte: with its high bit set, the one word after it stands for (low seven
// bits + 1) equal words; clear, (low seven bits + 1) words follow as they are.
// The words of a piece may lie at any byte offset.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kvx::pixelruns {

inline constexpr size_t kLongestPiece = 128;
// Two equal words cost as much as a piece of their own as among literal words.
inline constexpr size_t kShortestRun = 3;
inline constexpr uint8_t kRunBit = 0x80;

inline std::vector<uint8_t> Encode(std::span<const uint32_t> words) {
    std::vector<uint8_t> bytes;
    const auto append = [&bytes](const uint32_t* word, size_t count) {
        const auto* first = reinterpret_cast<const uint8_t*>(word);
        bytes.insert(bytes.end(), first, first + count * sizeof(uint32_t));
    };
    size_t literal = 0; // where the words not yet written begin
    const auto flushLiteral = [&](size_t end) {
        while (literal < end) {
            const size_t count = std::min(kLongestPiece, end - literal);
            bytes.push_back(static_cast<uint8_t>(count - 1));
            append(&words[literal], count);
            literal += count;
        }
    };
    size_t i = 0;
    while (i < words.size()) {
        size_t run = 1;
        while (i + run < words.size() && run < kLongestPiece && words[i + run] == words[i])
            ++run;
        if (run < kShortestRun) {
            i += run;
            continue;
        }
        flushLiteral(i);
        bytes.push_back(static_cast<uint8_t>(kRunBit | (run - 1)));
        append(&words[i], 1);
        i += run;
        literal = i;
    }
    flushLiteral(words.size());
    return bytes;
}

// Fills every word of out; false when the bytes do not describe exactly that
// many words.
inline bool Decode(std::span<const uint8_t> bytes, std::span<uint32_t> out) {
    size_t in = 0;
    size_t filled = 0;
    while (in < bytes.size()) {
        const uint8_t head = bytes[in++];
        const size_t count = (head & ~kRunBit) + size_t{1};
        const size_t wordBytes = (head & kRunBit) ? sizeof(uint32_t) : count * sizeof(uint32_t);
        if (count > out.size() - filled || wordBytes > bytes.size() - in)
            return false;
        if (head & kRunBit) {
            uint32_t word;
            std::memcpy(&word, &bytes[in], sizeof word);
            std::fill_n(&out[filled], count, word);
        } else {
            std::memcpy(&out[filled], &bytes[in], wordBytes);
        }
        in += wordBytes;
        filled += count;
    }
    return filled == out.size();
}

} // namespace kvx::pixelruns
