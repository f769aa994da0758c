#pragma once

#include <QByteArray>
#include <QString>

// The administrator pass phrase of the installation, kept only as a salted PBKDF2-HMAC-SHA256
// hash in a file beside the program. The file holds one line:
//   pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
class AdminPassphrase
{
public:
    static constexpr int kLength = 16;            // characters of a valid pass phrase
    static constexpr int kDefaultIterations = 200000;
    static constexpr int kMinIterations = 1000;
    // More would keep a start busy for hours checking one word: such a file counts as damaged.
    static constexpr int kMaxIterations = 10000000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kKeyBytes = 32;

    // The installation's hash file: "admin-passphrase.pbkdf2" in the program folder.
    static QString defaultHashFile();

    // Reads a hash file; false (and nothing stored) when it is missing or malformed, an iteration
    // count outside kMinIterations..kMaxIterations included.
    bool load(const QString& file);
    bool isLoaded() const { return m_iterations > 0; }

    // True when 'candidate' is the pass phrase. Always false without a loaded hash.
    bool matches(const QString& candidate) const;

    // The file line for 'phrase' with a fresh random salt.
    static QByteArray makeRecord(const QString& phrase, int iterations = kDefaultIterations);

    // PBKDF2 with HMAC-SHA256 (RFC 8018), 'keyBytes' of output.
    static QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt,
                                   int iterations, int keyBytes);

private:
    int m_iterations = 0;
    QByteArray m_salt;
    QByteArray m_key;
};
