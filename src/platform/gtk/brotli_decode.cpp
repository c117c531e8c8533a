/*
 * Decompresses a whole Brotli buffer in one call through the streaming decoder. All input is fed
 * at once, and output is drained in 64 KiB chunks for as long as the decoder asks for more room.
 */
#include "platform/gtk/brotli_decode.hpp"

#include <brotli/decode.h>
#include <memory>

namespace pebblewick::gtk {
namespace {

struct DecoderFree {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

} // namespace

Result<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> compressed) {
    std::unique_ptr<BrotliDecoderState, DecoderFree> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state) {
        return error("brotli decoder unavailable");
    }
    std::vector<std::uint8_t> output;
    std::uint8_t chunk[64 * 1024];
    const std::uint8_t* next_in = compressed.data();
    std::size_t available_in = compressed.size();
    // Starting at NEEDS_MORE_OUTPUT makes the loop run at least once. Any other result ends it:
    // SUCCESS returns the bytes, while NEEDS_MORE_INPUT (a truncated stream) or ERROR gives
    // "corrupt brotli stream".
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::uint8_t* next_out = chunk;
        std::size_t available_out = sizeof(chunk);
        result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out,
                                               &next_out, nullptr);
        // next_out has moved past the bytes written, so this appends exactly what this round
        // produced.
        output.insert(output.end(), chunk, next_out);
    }
    if (result != BROTLI_DECODER_RESULT_SUCCESS) {
        return error("corrupt brotli stream");
    }
    return output;
}

} // namespace pebblewick::gtk
