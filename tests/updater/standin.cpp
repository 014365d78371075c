// Stands in for the converter: when started with no arguments it records that it ran in a
// file "standin-ran" beside itself. With --wait it just stays running until it is killed.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

int main(int argc, char* argv[]) {
  if (argc > 1 && std::string_view(argv[1]) == "--wait") {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::ofstream(folder / "standin-ran") << "ran\n";
  return 0;
}
