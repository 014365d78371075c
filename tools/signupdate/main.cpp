// signupdate: signs update information for tornel with the publisher's Ed25519 key.
//
//   signupdate keygen PRIVATE.pem PUBLIC.pem      a new key pair; PUBLIC.pem goes beside tornel as tornel.pub
//   signupdate sign PRIVATE.pem UPDATE [SIG]      writes the signature of UPDATE to SIG (UPDATE.sig)
//   signupdate verify PUBLIC.pem UPDATE [SIG]     checks it as tornel does
//
// The private key stays with the publisher: never in the repository, never on the server.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "updater/file_bytes.h"
#include "updater/signature.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "signupdate: %s\n", qPrintable(message));
  return 1;
}

// A new file only: an existing key is never overwritten.
bool WriteNewFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(permissions) ||
      file.write(bytes) != bytes.size() || !file.flush()) {
    *error = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    *error = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

int Usage() {
  return Fail(QStringLiteral(
      "usage: signupdate keygen PRIVATE.pem PUBLIC.pem | sign PRIVATE.pem UPDATE [SIG] | verify PUBLIC.pem UPDATE [SIG]"));
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() < 3 || args.size() > 4) return Usage();
  const QString& command = args[0];
  QString error;

  if (command == QLatin1String("keygen") && args.size() == 3) {
    QByteArray privatePem;
    QByteArray publicPem;
    if (!tornel::GenerateKeyPair(&privatePem, &publicPem, &error) ||
        !WriteNewFile(args[1], privatePem, QFile::ReadOwner | QFile::WriteOwner, &error) ||
        !WriteNewFile(args[2], publicPem, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, &error)) {
      return Fail(error);
    }
    return 0;
  }

  const QString signatureFile = args.size() == 4 ? args[3] : args[2] + QStringLiteral(".sig");
  QByteArray key;
  QByteArray update;
  if (!tornel::ReadFileBytes(args[1], &key, &error) || !tornel::ReadFileBytes(args[2], &update, &error)) return Fail(error);
  if (command == QLatin1String("sign")) {
    QByteArray signature;
    if (!tornel::Sign(key, update, &signature, &error) || !WriteFile(signatureFile, signature, &error)) return Fail(error);
    return 0;
  }
  if (command == QLatin1String("verify")) {
    QByteArray signature;
    if (!tornel::CheckPublicKey(key, &error) || !tornel::ReadFileBytes(signatureFile, &signature, &error)) return Fail(error);
    if (!tornel::VerifySignature(key, update, signature))
      return Fail(QStringLiteral("%1 is no valid signature of %2").arg(signatureFile, args[2]));
    std::puts("signature OK");
    return 0;
  }
  return Usage();
}
