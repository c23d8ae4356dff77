/*
 * Converts between float samples and 16-bit PCM bytes. EncodeWav builds the whole file image in
 * memory, header first, through the little-endian Put helpers, and WriteWav saves that image.
 * ReadRawPcm16 goes the other way for data without a header, so the caller has to supply the rate
 * and channel count.
 */
#include "engine/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const SampleBuffer& buffer) {
  const auto dataBytes = static_cast<std::uint32_t>(buffer.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, static_cast<std::uint32_t>(buffer.sampleRate));
  PutU32(out, static_cast<std::uint32_t>(buffer.sampleRate * 2));
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (const float s : buffer.samples) {
    // Clamped first, since a louder sample would not fit 16 bits. 1.0 becomes 32767, -1.0 becomes
    // -32767.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    PutU16(out, static_cast<std::uint16_t>(v));
  }
  return out;
}

bool WriteWav(const SampleBuffer& buffer, const std::string& path, std::string& error) {
  const std::vector<std::uint8_t> bytes = EncodeWav(buffer);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadRawPcm16(const std::string& path, int sampleRate, int channels, SampleBuffer& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  channels = std::max(1, channels);
  // The division drops an incomplete last frame: 10 bytes of stereo give 2 frames, and the last 2
  // bytes are ignored.
  const size_t frames = bytes.size() / (2 * static_cast<size_t>(channels));
  out.sampleRate = sampleRate;
  out.samples.assign(frames, 0.0f);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      const size_t at = (f * static_cast<size_t>(channels) + static_cast<size_t>(c)) * 2;
      // Each byte passes through uint8_t because a negative char would sign-extend and spoil the
      // OR. The bytes 0x00 0x80 give -32768, which becomes -1.0.
      const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                               (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
      sum += static_cast<float>(v) / 32768.0f;
    }
    out.samples[f] = sum / static_cast<float>(channels);
  }
  return true;
}

}  // namespace engine
