// Loading the postal areas index and checking addresses against it: how long each takes,
// and, for a file of addresses, how many the check finds current.
//
//   postal_bench [--index FILE] [--rows N] [ADDRESSES.txt]
//
// ADDRESSES.txt: one address a line, UTF-8. Without it the bench checks N addresses made
// from the index itself (each area of each municipality, then a lot number), current by
// construction, and the same addresses with the area cut short by one character.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/postal_check.h"
#include "mergerlist/postal_areas.h"
#include "text/sjis.h"

using namespace soranix;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::vector<std::string> MadeAddresses(const PostalAreas& areas, std::size_t rows) {
  std::vector<std::string> out;
  const std::string lot = "1-2-3";
  while (out.size() < rows) {
    for (const PostalPrefecture& prefecture : areas.prefectures)
      for (const PostalMunicipality& municipality : prefecture.municipalities)
        for (const std::string& area : municipality.areas) {
          if (out.size() >= rows) return out;
          out.push_back(prefecture.name + municipality.forms.back() + area + lot);
        }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string indexPath = PostalAreasPath();
  std::string addressFile;
  std::size_t rows = 1000000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--index" && i + 1 < argc) {
      indexPath = argv[++i];
    } else if (arg == "--rows" && i + 1 < argc) {
      rows = std::stoul(argv[++i]);
    } else {
      addressFile = arg;
    }
  }
  auto start = Clock::now();
  const Result<PostalAreas> areas = LoadPostalAreasFrom(indexPath);
  if (!areas) {
    std::cerr << areas.error() << "\n";
    return 1;
  }
  const double read = Seconds(start);
  start = Clock::now();
  const PostalCheck check(*areas);
  std::printf("index %s: read %.3f s, indexed %.3f s, %zu municipalities\n", indexPath.c_str(), read, Seconds(start),
              check.MunicipalityCount());

  std::vector<std::string> addresses;
  if (addressFile.empty()) {
    addresses = MadeAddresses(*areas, rows);
  } else {
    std::ifstream in(addressFile);
    for (std::string line; std::getline(in, line);) {
      if (auto sjisLine = sjis::FromUtf8(line)) addresses.push_back(std::move(*sjisLine));
    }
  }
  std::size_t counts[3] = {0, 0, 0};
  start = Clock::now();
  for (const std::string& address : addresses) ++counts[static_cast<int>(check.Check(address))];
  const double checking = Seconds(start);
  std::printf("%zu addresses: %.3f s (%.2f us each); current %zu, unknown municipality %zu, unknown area %zu\n", addresses.size(),
              checking, addresses.empty() ? 0.0 : checking * 1e6 / static_cast<double>(addresses.size()), counts[0], counts[1],
              counts[2]);
  return 0;
}
