#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace marlet2 {

// Averages successive power spectra of 'size' bins and reads the result in decibels. Counts are
// limited to 1..30. A write of another length than size() changes nothing; a read of another
// length gives -180 dB in every bin.
class SpectrumAveragerAbstract
{
public:
    static constexpr std::size_t kMaxCount = 30;
    static constexpr float kNoLevel = -180.0f;

    virtual ~SpectrumAveragerAbstract() = default;
    virtual void setCount(std::size_t n) = 0;
    virtual std::size_t count() const = 0;
    virtual void setSize(std::size_t n) = 0;
    virtual std::size_t size() const = 0;
    virtual void reset() = 0;
    virtual void write(const float* power, std::size_t n) = 0;
    virtual void read(float* out, std::size_t n) = 0;

protected:
    static std::size_t limitCount(std::size_t n) { return n < 2 ? 1 : (n > kMaxCount ? kMaxCount : n); }
    // Reads 'result' when it has the expected length, else fills -180 dB.
    static void readResult(const std::vector<float>& result, std::size_t size, float* out, std::size_t n);
};

// Mean of the last 'count' spectra (fewer while warming up), shared by the linear and the RMS forms.
class SpectrumHistoryAverager : public SpectrumAveragerAbstract
{
public:
    void setCount(std::size_t n) override;
    std::size_t count() const override { return m_count; }
    void setSize(std::size_t n) override;
    std::size_t size() const override { return m_size; }
    void reset() override;
    void write(const float* power, std::size_t n) override;
    void read(float* out, std::size_t n) override;

    // Spectra in the history now.
    std::size_t entries() const { return m_entries; }

protected:
    SpectrumHistoryAverager(bool rms, std::size_t size, const char* writeSignature);

private:
    const bool m_rms;
    const char* const m_writeSignature;
    std::size_t m_size;
    std::size_t m_count = 1;
    std::size_t m_index = 0;
    std::size_t m_entries = 0;
    // Entries beyond m_entries are kept from earlier runs so a refill does not allocate.
    std::vector<std::vector<float>> m_history;
    std::vector<float> m_result;
};

// 10·log10(mean of the powers) + 0.7 dB.
class SpectrumLinearAverager : public SpectrumHistoryAverager
{
public:
    explicit SpectrumLinearAverager(std::size_t size = 4096);
};

// 10·log10(square root of the mean of the squared powers) + 0.7 dB.
class SpectrumRmsAverager : public SpectrumHistoryAverager
{
public:
    explicit SpectrumRmsAverager(std::size_t size = 4096);
};

// Per bin y := a·(p + y) with a = 0.74 + count/145, read as 10·log10(y) plus a correction
// polynomial in the count.
class SpectrumExpAverager : public SpectrumAveragerAbstract
{
public:
    explicit SpectrumExpAverager(std::size_t size = 4096);

    void setCount(std::size_t n) override;
    std::size_t count() const override { return m_count; }
    void setSize(std::size_t n) override;
    std::size_t size() const override { return m_size; }
    void reset() override;
    void write(const float* power, std::size_t n) override;
    void read(float* out, std::size_t n) override;

    float factor() const { return m_factor; }
    // The decibel correction added to every bin for a count.
    static float correction(std::size_t count);

private:
    void setFactor();

    std::size_t m_size;
    std::size_t m_count = 1;
    float m_factor = 0.0f; // the same for every bin
    std::vector<float> m_y;
    std::vector<float> m_result;
};

// The three averagers of a spectrum and the one in use (0 linear, 1 RMS, 2 exponential).
class SpectrumAveragerSet
{
public:
    static constexpr int kTypes = 3;

    SpectrumAveragerSet();

    // Limited to 0..2.
    void setType(int type);
    int type() const { return m_type; }

    // The averager in use; std::out_of_range if the type index were outside the set.
    SpectrumAveragerAbstract& current() { return *m_averagers.at(static_cast<std::size_t>(m_type)); }
    SpectrumAveragerAbstract& at(int type) { return *m_averagers.at(static_cast<std::size_t>(type)); }

    void setCount(std::size_t n);
    void setSize(std::size_t n);
    void reset();

private:
    int m_type = 0;
    std::array<std::unique_ptr<SpectrumAveragerAbstract>, kTypes> m_averagers;
};

} // namespace marlet2
