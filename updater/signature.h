#pragma once
// Detached Ed25519 signatures of the update information (OpenSSL). The publisher signs the
// exact bytes of the information with a private key that never leaves the publisher; the
// updater checks them against the public key installed beside it.

#include <QByteArray>
#include <QString>

#include "install_journal/qt_result.h"

namespace tornel {

// An Ed25519 public key in PEM ("-----BEGIN PUBLIC KEY-----"). Fails, with a reason, when the
// text holds no such key.
Status CheckPublicKey(const QByteArray& publicPem);

// True only for a 64-byte signature of message made by the private key of publicPem.
bool VerifySignature(const QByteArray& publicPem, const QByteArray& message, const QByteArray& signature);

// For the publisher's command and the tests: a new key pair in PEM, and the signature of a message.
struct KeyPair {
  QByteArray privatePem;
  QByteArray publicPem;
};
Result<KeyPair> GenerateKeyPair();
Result<QByteArray> Sign(const QByteArray& privatePem, const QByteArray& message);

}  // namespace tornel
