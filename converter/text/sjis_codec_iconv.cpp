// Shift-JIS through iconv (glibc's CP932).
#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "text/sjis_codec.h"

namespace soranix::sjis::codec {

namespace {

// One iconv descriptor per direction and thread; opening one costs far more than a short conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; returns false at the first input it cannot convert,
  // with `consumed` telling how far it came.
  bool Convert(std::string_view in, std::string& out, std::size_t& consumed) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
        consumed = in.size() - srcLeft;
        return false;
      }
    }
    consumed = in.size();
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& Decoder() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& Encoder() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

}  // namespace

bool Decode(std::string_view cp932, std::string& utf8, std::size_t& consumed) { return Decoder().Convert(cp932, utf8, consumed); }

std::optional<std::string> Encode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t consumed = 0;
  if (!Encoder().Convert(utf8, out, consumed)) return std::nullopt;
  return out;
}

}  // namespace soranix::sjis::codec
