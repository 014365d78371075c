/*
 * Makes Ed25519 key pairs, signs messages and checks signatures with OpenSSL, taking and returning
 * keys as PEM text. Each operation parses its key anew through ReadKey, which yields null for
 * unreadable PEM and for other key types alike, so no key is kept between calls. OpenSSL collects
 * errors in a queue per thread; the failure paths that build a message and the end of a
 * verification empty it, so that old entries do not colour a later message.
 */
#include "signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace tornel {

namespace {

// An Ed25519 signature has this fixed length in bytes.
constexpr int kSignatureSize = 64;

// One deleter with an overload per OpenSSL type, so that each unique_ptr calls the matching free
// function.
struct Free {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Bio = std::unique_ptr<BIO, Free>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Free>;

QString OpenSslError(const char* what) {
  // Takes the earliest queued error, usually nearest the cause, and drops the rest. With an empty
  // queue, as after a valid key of another type, the message is just `what`.
  const unsigned long code = ERR_get_error();
  char text[256] = {};
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return QLatin1String(what) + (code != 0 ? QStringLiteral(": ") + QString::fromLatin1(text) : QString());
}

Key ReadKey(const QByteArray& pem, bool isPrivate) {
  // The BIO reads the PEM bytes in place, so pem has to outlive it.
  const Bio bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  Key key(isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                    : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
  return key;
}

// Returns an empty array on failure, which GenerateKeyPair tests for. The private key is written
// unencrypted, since no cipher is passed.
QByteArray WritePem(EVP_PKEY* key, bool isPrivate) {
  const Bio bio(BIO_new(BIO_s_mem()));
  if (!bio) return {};
  const int written = isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                                : PEM_write_bio_PUBKEY(bio.get(), key);
  if (written != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data belongs to the BIO, so it is copied before the BIO is freed on return.
  return QByteArray(data, static_cast<qsizetype>(size));
}

}  // namespace

Status CheckPublicKey(const QByteArray& publicPem) {
  if (ReadKey(publicPem, false)) return {};
  return Failure{OpenSslError("no Ed25519 public key")};
}

bool VerifySignature(const QByteArray& publicPem, const QByteArray& message, const QByteArray& signature) {
  // A signature of another length is turned down before any key is parsed.
  if (signature.size() != kSignatureSize) return false;
  const Key key = ReadKey(publicPem, false);
  const DigestContext context(EVP_MD_CTX_new());
  // Ed25519 signs the message itself: no separate digest.
  const bool valid =
      key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
      EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                       static_cast<std::size_t>(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<std::size_t>(message.size())) == 1;
  ERR_clear_error();
  return valid;
}

Result<KeyPair> GenerateKeyPair() {
  const std::unique_ptr<EVP_PKEY_CTX, Free> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  EVP_PKEY* raw = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &raw) != 1) {
    return Failure{OpenSslError("cannot make a key pair")};
  }
  // Takes ownership at once, so the key is freed on each return below.
  const Key key(raw);
  KeyPair pair{WritePem(key.get(), true), WritePem(key.get(), false)};
  if (pair.privatePem.isEmpty() || pair.publicPem.isEmpty()) return Failure{OpenSslError("cannot write the key pair")};
  return pair;
}

Result<QByteArray> Sign(const QByteArray& privatePem, const QByteArray& message) {
  const Key key = ReadKey(privatePem, true);
  if (!key) return Failure{OpenSslError("no Ed25519 private key")};
  const DigestContext context(EVP_MD_CTX_new());
  // Goes in as the room in the buffer and comes back as the length written, which is checked
  // below.
  std::size_t size = kSignatureSize;
  QByteArray signature(kSignatureSize, '\0');
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(message.constData()), static_cast<std::size_t>(message.size())) != 1 ||
      size != kSignatureSize) {
    return Failure{OpenSslError("cannot sign")};
  }
  return signature;
}

}  // namespace tornel
