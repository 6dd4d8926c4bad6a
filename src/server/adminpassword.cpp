/*
 * Makes and checks the stored digest of the administration password. HashAdminPassword draws a
 * fresh 16-byte random salt, derives a 32-byte PBKDF2-SHA256 key over 120000 iterations and joins
 * scheme, count, salt and digest with '$'. VerifyAdminPassword splits that text again, derives the
 * typed password with the stored salt and count, and compares the results.
 */
#include "server/adminpassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace zn::server {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

QByteArray digest(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kDigestBytes);
}

// Equal length texts compared without an early exit.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Each byte pair's XOR is OR-ed in, so one differing bit makes diff nonzero, and the loop
    // always runs the full length.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString HashAdminPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // 16 / 4 = 4 words of 32 bits fill all 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / sizeof(quint32));
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(digest(password, salt, kIterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool IsAdminPasswordHashed(const QString& stored)
{
    // The '$' is required, so a text that merely starts with the scheme name is not a digest.
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool VerifyAdminPassword(const QString& typed, const QString& stored)
{
    if (!IsAdminPasswordHashed(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    // Exactly four parts are required; a count outside 1 to 10,000,000 is refused before any key
    // is derived, which bounds the work a stored text can demand.
    const int iterations = parts.size() == 4 ? parts[1].toInt(&ok) : 0;
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // An empty expected digest matches nothing.
    return !expected.isEmpty() && sameBytes(digest(typed, salt, iterations), expected);
}

}  // namespace zn::server
