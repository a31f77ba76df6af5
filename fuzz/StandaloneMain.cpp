// Runs a fuzz target without libFuzzer: every file of the given corpus
// folders, then a fixed number of pseudo-random mutations of them. The same
// arguments always give the same inputs, so a failure here repeats exactly.
//
//   fuzz_x_standalone [--runs N] [--seed S] [--max-size BYTES] FOLDER_OR_FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

struct Random {
  uint64_t state;
  uint64_t Next() {
    // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

Input ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Input(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One mutation step of the kinds that break binary readers: flipped bits,
// interesting values, cut and inserted runs, repeated chunks.
void Mutate(Input& in, Random& rng, size_t maxSize) {
  static const uint8_t kInteresting[] = {0x00, 0x01, 0x02, 0x0A, 0x0D, 0x3F,
                                         0x40, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
  switch (rng.Below(8)) {
    case 0:
      if (!in.empty()) in[rng.Below(in.size())] ^= static_cast<uint8_t>(1u << rng.Below(8));
      break;
    case 1:
      if (!in.empty()) in[rng.Below(in.size())] = kInteresting[rng.Below(std::size(kInteresting))];
      break;
    case 2:  // a 16- or 32-bit field set to an extreme
      if (in.size() >= 4) {
        size_t at = rng.Below(in.size() - 3);
        uint8_t v = rng.Below(2) ? 0xFF : 0x00;
        size_t n = rng.Below(2) ? 2 : 4;
        std::fill_n(in.begin() + static_cast<std::ptrdiff_t>(at), n, v);
      }
      break;
    case 3:  // truncate
      if (!in.empty()) in.resize(rng.Below(in.size()));
      break;
    case 4: {  // erase a run
      if (in.empty()) break;
      size_t at = rng.Below(in.size());
      size_t n = std::min(in.size() - at, 1 + rng.Below(64));
      in.erase(in.begin() + static_cast<std::ptrdiff_t>(at),
               in.begin() + static_cast<std::ptrdiff_t>(at + n));
      break;
    }
    case 5: {  // insert random bytes
      size_t at = rng.Below(in.size() + 1);
      size_t n = 1 + rng.Below(32);
      Input bytes(n);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng.Next());
      in.insert(in.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
      break;
    }
    case 6: {  // repeat a chunk
      if (in.empty()) break;
      size_t at = rng.Below(in.size());
      size_t n = std::min(in.size() - at, 1 + rng.Below(256));
      Input chunk(in.begin() + static_cast<std::ptrdiff_t>(at),
                  in.begin() + static_cast<std::ptrdiff_t>(at + n));
      size_t to = rng.Below(in.size() + 1);
      in.insert(in.begin() + static_cast<std::ptrdiff_t>(to), chunk.begin(), chunk.end());
      break;
    }
    default:  // append a line feed or a zero, the two bytes text readers stop at
      in.push_back(rng.Below(2) ? '\n' : 0);
      break;
  }
  if (in.size() > maxSize) in.resize(maxSize);
}

int Usage() {
  std::fprintf(stderr,
               "usage: fuzz_standalone [--runs N] [--seed S] [--max-size BYTES] "
               "FOLDER_OR_FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  size_t runs = 3000;
  uint64_t seed = 1;
  size_t maxSize = 1 << 20;
  std::vector<std::filesystem::path> sources;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--runs" || arg == "--seed" || arg == "--max-size") && i + 1 < argc) {
      uint64_t v = std::strtoull(argv[++i], nullptr, 10);
      if (arg == "--runs")
        runs = static_cast<size_t>(v);
      else if (arg == "--seed")
        seed = v;
      else
        maxSize = static_cast<size_t>(v);
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      sources.emplace_back(arg);
    }
  }

  std::vector<Input> seeds;
  for (const auto& source : sources) {
    std::error_code ec;
    if (std::filesystem::is_directory(source, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(source, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) seeds.push_back(ReadFile(f));
    } else if (std::filesystem::is_regular_file(source, ec)) {
      seeds.push_back(ReadFile(source));
    } else {
      std::fprintf(stderr, "fuzz_standalone: no such file or folder: %s\n", source.c_str());
      return 2;
    }
  }
  if (seeds.empty()) seeds.emplace_back();

  for (const Input& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  Random rng{seed};
  for (size_t run = 0; run < runs; ++run) {
    Input in = seeds[rng.Below(seeds.size())];
    size_t steps = 1 + rng.Below(6);
    for (size_t s = 0; s < steps; ++s) Mutate(in, rng, maxSize);
    LLVMFuzzerTestOneInput(in.data(), in.size());
  }
  std::printf("%zu seeds, %zu mutated runs: no faults\n", seeds.size(), runs);
  return 0;
}
