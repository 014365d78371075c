/*
 * Computes MD5 digests of memory blocks and whole files through Qt and writes them as hexadecimal
 * text. Both sources end in ToDigest, which turns Qt's byte array into the fixed array that
 * callers compare or print.
 */
#include "md5.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tornel {

namespace {

MD5Digest ToDigest(const QByteArray& result) {
  MD5Digest digest{};
  // An MD5 result is 16 bytes long, exactly the size of the array.
  std::copy_n(result.constData(), digest.size(), reinterpret_cast<char*>(digest.data()));
  return digest;
}

}  // namespace

MD5Digest ComputeMD5(const void* data, std::size_t length) {
  return ToDigest(QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(length)),
                                           QCryptographicHash::Md5));
}

std::optional<MD5Digest> ComputeFileMD5(const std::string& path) {
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  // The isFile test turns away folders and missing paths before an open is tried.
  if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Md5);
  const qint64 size = file.size();
  if (size > 0) {
    // A mapping of nothing cannot be made; an empty file is the digest of empty input.
    const uchar* view = file.map(0, size);
    if (!view) return std::nullopt;
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(view), static_cast<qsizetype>(size)));
    file.unmap(const_cast<uchar*>(view));
  }
  return ToDigest(hash.result());
}

std::string MD5ToHex(const MD5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (const std::uint8_t byte : digest) {
    // The byte 0x3A gives "3" from its high half, then "a" from its low half.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace tornel
