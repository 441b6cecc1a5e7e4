// SPDX-License-Identifier: MIT
// Runs a fuzz target over saved inputs without libFuzzer, so that the test suite can replay every
// corpus with the compiler and the sanitizers of its own builds. Arguments: files or folders
// (searched recursively), and optionally --max-seconds=N, the most one input may take, and
// --shard=I/N, which replays only every N-th input from the I-th (counted from 0) of the sorted
// list, so that a large corpus can be replayed by N processes side by side.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputFiles(const std::vector<std::string>& places) {
  std::vector<fs::path> files;
  for (const std::string& place : places) {
    if (fs::is_directory(place)) {
      for (const auto& entry : fs::recursive_directory_iterator(place)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.emplace_back(place);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Shard {
  std::size_t index = 0;
  std::size_t count = 1;
};

// "I/N" with I < N; anything else is refused.
bool ParseShard(const std::string& text, Shard& shard) {
  unsigned long index = 0;
  unsigned long count = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%lu/%lu%c", &index, &count, &end) != 2) return false;
  if (count == 0 || index >= count) return false;
  shard.index = index;
  shard.count = count;
  return true;
}

std::vector<fs::path> ShareOf(const std::vector<fs::path>& files, const Shard& shard) {
  std::vector<fs::path> share;
  for (std::size_t i = shard.index; i < files.size(); i += shard.count) share.push_back(files[i]);
  return share;
}

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double maxSeconds = 0;
  Shard shard;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--max-seconds=", 0) == 0) {
      maxSeconds = std::atof(arg.c_str() + 14);
    } else if (arg.rfind("--shard=", 0) == 0) {
      if (!ParseShard(arg.substr(8), shard)) {
        std::fprintf(stderr, "replay: --shard wants I/N with I < N, not %s\n", arg.c_str() + 8);
        return 1;
      }
    } else {
      places.push_back(arg);
    }
  }
  const std::vector<fs::path> files = ShareOf(InputFiles(places), shard);
  if (files.empty()) {
    std::fprintf(stderr, "replay: no inputs found\n");
    return 1;
  }
  int slowInputs = 0;
  double slowest = 0;
  std::string slowestName;
  std::vector<std::uint8_t> bytes;
  for (const fs::path& file : files) {
    if (!ReadFile(file, bytes)) {
      std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
      return 1;
    }
    const std::string name = file.string();
    vorlane::fuzz::SetCurrentInputName(name.c_str());
    const auto begin = std::chrono::steady_clock::now();
    // Handed over in a buffer of its own size, so that a read past the end is caught.
    std::vector<std::uint8_t> input(bytes);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (seconds > slowest) {
      slowest = seconds;
      slowestName = name;
    }
    if (maxSeconds > 0 && seconds > maxSeconds) {
      std::fprintf(stderr, "replay: %s took %.2f s (limit %.2f s)\n", name.c_str(), seconds,
                   maxSeconds);
      ++slowInputs;
    }
  }
  vorlane::fuzz::SetCurrentInputName(nullptr);
  std::printf("replayed %zu inputs; slowest %.3f s (%s)\n", files.size(), slowest,
              slowestName.c_str());
  return slowInputs == 0 ? 0 : 1;
}
