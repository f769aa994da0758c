#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

// The amateur band plan: which bands the operator may use and where their edges lie, from the
// operator's country and the ITU region that follows from it. The country and the 11 m and 60 m
// opt-ins are kept in "itu.ini" in the configuration directory. The region and the country's own
// 60 m allocation are worked out once, at construction.
class AmateurRegion : public QObject
{
    Q_OBJECT

public:
    enum Band {
        Band160M = 0,
        Band80M,
        Band60M,
        Band40M,
        Band30M,
        Band20M,
        Band17M,
        Band15M,
        Band12M,
        Band11M,
        Band10M,
        Band6M,
        Band2M,
        Band07M,
    };
    Q_ENUM(Band)

    struct BandInfo
    {
        bool enabled = false;
        quint64 lower = 0; // Hz
        quint64 upper = 0; // Hz
        QString name;
    };

    static constexpr int MaxCountry = 261;

    // The process-wide band plan, created on first use with the application object as parent
    // (GUI thread only). Deleting it lets the next call create a new one.
    static AmateurRegion* instance();

    explicit AmateurRegion(QObject* parent = nullptr);
    ~AmateurRegion() override;

    // The record of one band (0 "160M" … 13 "0.7M") for the current country and region; an
    // identifier outside 0 … 13 gives an empty, disabled record.
    BandInfo band(int id) const;

    // Appends the record of every band the plan offers to bandList(); does not clear it first.
    void updateBands();
    const std::vector<BandInfo>& bandList() const { return m_bands; }

    // The identifiers of the bands the plan offers (60 m and 11 m only when allowed), in order.
    QList<int> bands() const;

    int region() const { return m_region; }
    void setRegion(int region) { m_region = region; }
    int country() const { return m_country; }
    void setCountry(int country) { m_country = country; }
    bool band11m() const { return m_band11m; }
    void setBand11m(bool on) { m_band11m = on; }
    bool country60m() const { return m_country60m; }
    void setCountry60m(bool on) { m_country60m = on; }
    bool band60m() const { return m_band60m; }
    void setBand60m(bool on) { m_band60m = on; }

    // The ITU region index (0 Region 1, 1 Region 2, 2 Region 3) of a QLocale::Country value.
    static int regionOfCountry(int country);
    // Whether a country has its own 60 m allocation, and its edges in Hz when it has.
    static bool ownAllocation60m(int country, quint64* lower = nullptr, quint64* upper = nullptr);

public slots:
    void saveSettings();
    void restoreSettings();

private:
    QString settingsPath() const;

    int m_region = 1;
    int m_country = 0;
    bool m_band11m = false;
    bool m_country60m = false;
    bool m_band60m = false;
    std::vector<BandInfo> m_bands;
};

// kHz to Hz.
inline double kHzToHz(double kHz)
{
    return kHz * 1000.0;
}
