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
tornel::Status WriteNewFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(permissions) ||
      file.write(bytes) != bytes.size() || !file.flush()) {
    return tornel::Failure{path + QStringLiteral(": ") + file.errorString()};
  }
  return {};
}

tornel::Status WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    return tornel::Failure{path + QStringLiteral(": ") + file.errorString()};
  }
  return {};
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

  if (command == QLatin1String("keygen") && args.size() == 3) {
    const tornel::Result<tornel::KeyPair> pair = tornel::GenerateKeyPair();
    if (!pair) return Fail(pair.error());
    if (const tornel::Status written = WriteNewFile(args[1], pair->privatePem, QFile::ReadOwner | QFile::WriteOwner); !written) {
      return Fail(written.error());
    }
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (const tornel::Status written = WriteNewFile(args[2], pair->publicPem, readable); !written) return Fail(written.error());
    return 0;
  }

  const QString signatureFile = args.size() == 4 ? args[3] : args[2] + QStringLiteral(".sig");
  const tornel::Result<QByteArray> key = tornel::ReadFileBytes(args[1]);
  if (!key) return Fail(key.error());
  const tornel::Result<QByteArray> update = tornel::ReadFileBytes(args[2]);
  if (!update) return Fail(update.error());
  if (command == QLatin1String("sign")) {
    const tornel::Result<QByteArray> signature = tornel::Sign(*key, *update);
    if (!signature) return Fail(signature.error());
    if (const tornel::Status written = WriteFile(signatureFile, *signature); !written) return Fail(written.error());
    return 0;
  }
  if (command == QLatin1String("verify")) {
    if (const tornel::Status checked = tornel::CheckPublicKey(*key); !checked) return Fail(checked.error());
    const tornel::Result<QByteArray> signature = tornel::ReadFileBytes(signatureFile);
    if (!signature) return Fail(signature.error());
    if (!tornel::VerifySignature(*key, *update, *signature))
      return Fail(QStringLiteral("%1 is no valid signature of %2").arg(signatureFile, args[2]));
    std::puts("signature OK");
    return 0;
  }
  return Usage();
}
