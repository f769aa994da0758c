/*
 * Derives a key from a pass phrase with PBKDF2 over HMAC-SHA256 and compares it with the key of a
 * one-line record. makeRecord() builds such a record, load() parses and checks one, and matches()
 * repeats the derivation with the loaded salt and iteration count. An object counts as loaded
 * while its iteration count is above zero, so load() clears the fields first and fills them after
 * the checks have passed.
 */
#include "AdminPassphrase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kBlock = 64; // SHA-256 block size

// HMAC-SHA256 with the key already padded to one block and xor-ed into the two pads.
class HmacSha256
{
public:
    explicit HmacSha256(QByteArray key)
    {
        // A key longer than a block is replaced by its 32-byte digest. The zero fill then brings
        // the key to exactly 64 bytes: a 16-byte key gets 48 zeros.
        if (key.size() > kBlock)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.append(QByteArray(kBlock - key.size(), '\0'));
        m_inner = key;
        m_outer = key;
        for (int i = 0; i < kBlock; ++i) {
            m_inner[i] = char(m_inner[i] ^ 0x36);
            m_outer[i] = char(m_outer[i] ^ 0x5c);
        }
    }

    QByteArray mac(const QByteArray& message)
    {
        m_hash.reset();
        m_hash.addData(m_inner);
        m_hash.addData(message);
        const QByteArray inner = m_hash.result();
        m_hash.reset();
        m_hash.addData(m_outer);
        m_hash.addData(inner);
        return m_hash.result();
    }

private:
    QByteArray m_inner;
    QByteArray m_outer;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// Gathers the differences of all bytes before deciding, so that the running time does not tell
// where the first mismatch lies.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString AdminPassphrase::defaultHashFile()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/admin-passphrase.pbkdf2");
}

QByteArray AdminPassphrase::pbkdf2Sha256(const QByteArray& password, const QByteArray& salt,
                                         int iterations, int keyBytes)
{
    HmacSha256 hmac(password);
    QByteArray out;
    out.reserve(keyBytes);
    // Each round yields 32 bytes: keyBytes = 40 takes two rounds and the 64 bytes are cut to 40 at
    // the end. The block number starts at 1 and follows the salt in big-endian order.
    for (quint32 block = 1; out.size() < keyBytes; ++block) {
        QByteArray u = salt;
        u.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        u = hmac.mac(u);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = hmac.mac(u);
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out.append(t);
    }
    out.truncate(keyBytes);
    return out;
}

QByteArray AdminPassphrase::makeRecord(const QString& phrase, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    // Fills the salt as 32-bit words, so kSaltBytes has to stay a multiple of four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray key = pbkdf2Sha256(phrase.toUtf8(), salt, iterations, kKeyBytes);
    return QByteArray(kScheme) + '$' + QByteArray::number(iterations) + '$' + salt.toBase64() + '$'
           + key.toBase64() + '\n';
}

bool AdminPassphrase::load(const QString& file)
{
    m_iterations = 0;
    m_salt.clear();
    m_key.clear();

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The trim removes the line end that makeRecord() writes, which would otherwise make the
    // strict base64 decoding of the last part fail.
    const QList<QByteArray> parts = f.readLine(4096).trimmed().split('$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    const auto decode = QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(parts[2], decode);
    const auto key = QByteArray::fromBase64Encoding(parts[3], decode);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations || !salt || salt.decoded.size() < 8 || !key
        || key.decoded.size() != kKeyBytes)
        return false;
    m_iterations = iterations;
    m_salt = salt.decoded;
    m_key = key.decoded;
    return true;
}

bool AdminPassphrase::matches(const QString& candidate) const
{
    // Every pass phrase has kLength characters, so other words need no costly derivation.
    if (!isLoaded() || candidate.size() != kLength)
        return false;
    return sameBytes(pbkdf2Sha256(candidate.toUtf8(), m_salt, m_iterations, kKeyBytes), m_key);
}
