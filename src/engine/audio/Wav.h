#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/SampleBuffer.h"

namespace engine {

// The buffer as a 16-bit mono PCM WAV file image.
std::vector<std::uint8_t> EncodeWav(const SampleBuffer& buffer);
// Writes the WAV image to `path`; false with a reason when the file cannot be written.
bool WriteWav(const SampleBuffer& buffer, const std::string& path, std::string& error);
// Reads headerless signed 16-bit little-endian PCM with `channels` interleaved channels (what
// SDL's disk audio driver writes) into a mono buffer (channels averaged).
bool ReadRawPcm16(const std::string& path, int sampleRate, int channels, SampleBuffer& out, std::string& error);

}  // namespace engine
