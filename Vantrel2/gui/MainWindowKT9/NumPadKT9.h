#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QPushButton;

// The frequency keypad of the KT9 settings pane: digits and a point typed into an entry in hertz,
// Hz/kHz/MHz rewriting it, and three buttons that hand a valid entry to VFO A, VFO B or the VFO.
class NumPadKT9 : public QWidget
{
    Q_OBJECT
public:
    explicit NumPadKT9(QWidget* parent = nullptr);

    void setRange(double lowHz, double highHz);
    double lowest() const { return m_low; }
    double highest() const { return m_high; }

    QLineEdit* entry() const { return m_entry; }
    // Digits 0-9 and the point (id 10), in id order.
    const QList<QPushButton*>& buttons() const { return m_buttons; }
    QPushButton* vfoAButton() const { return m_vfoA; }
    QPushButton* vfoBButton() const { return m_vfoB; }

signals:
    void changeVFO(double value);
    void changeVFOA(double value);
    void changeVFOB(double value);

public slots:
    void clear();
    void setVFOA();
    void setVFOB();
    void setVFO();
    void setNumbers(int id);
    void setHz();
    void setKHz();
    void setMHz();
    void textChanged(const QString& text);

private:
    // The entry as a finite frequency within the range.
    bool entryValue(double* hz) const;
    void scaleEntry(double factor);

    QLineEdit* m_entry;
    QList<QPushButton*> m_buttons;
    QButtonGroup* m_group;
    QPushButton* m_vfoA;
    QPushButton* m_vfoB;
    QPushButton* m_vfo;
    double m_low = 0.0;
    double m_high = 160000000.0;
};
