#pragma once
// Detached Ed25519 signatures of the update information (OpenSSL). The publisher signs the
// exact bytes of the information with a private key that never leaves the publisher; the
// updater checks them against the public key installed beside it.

#include <QByteArray>
#include <QString>

namespace tornel {

// An Ed25519 public key in PEM ("-----BEGIN PUBLIC KEY-----"). False, with a reason, when the
// text holds no such key.
bool CheckPublicKey(const QByteArray& publicPem, QString* error);

// True only for a 64-byte signature of message made by the private key of publicPem.
bool VerifySignature(const QByteArray& publicPem, const QByteArray& message, const QByteArray& signature);

// For the publisher's command and the tests.
bool GenerateKeyPair(QByteArray* privatePem, QByteArray* publicPem, QString* error);
bool Sign(const QByteArray& privatePem, const QByteArray& message, QByteArray* signature, QString* error);

}  // namespace tornel
