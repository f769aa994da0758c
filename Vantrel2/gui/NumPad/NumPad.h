#pragma once

#include <QList>
#include <QWidget>

class QDoubleValidator;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSignalMapper;

// On-screen keypad: a frequency typed in Hz, kHz or MHz, handed to VFO A, VFO B or one VFO.
class NumPad : public QWidget
{
    Q_OBJECT

public:
    // Buttons by index: 0-9 digits, 10 ".", 11 CLR, 12 Hz, 13 KHz, 14 MHz, 15 VFO A, 16 VFO B,
    // 17 Set.
    enum Button { Point = 10, Clear, Hz, KHz, MHz, VfoA, VfoB, Set, ButtonCount };

    NumPad();

    void setMinimum(double hz);
    void setMaximum(double hz);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }

    QPushButton* button(int index) const { return m_buttons.value(index); }
    QLineEdit* lineEdit() const { return m_edit; }
    bool is4K() const { return m_4k; }

    void retranslate();

signals:
    void changeVFO(double hz);
    void changeVFOA(double hz);
    void changeVFOB(double hz);

public slots:
    void setNumbers(int id);
    void clear();
    void setHz();
    void setKHz();
    void setMHz();
    void setVFO();
    void setVFOA();
    void setVFOB();
    void on4K(bool state);
    void reinitSize();
    void textChanged(const QString& text);

private:
    void connectObjects();
    void applySizes(bool big);
    void scale(double factor);

    double m_min = 0.0;
    double m_max = 160000000.0;
    QGridLayout* m_layout;
    QLineEdit* m_edit;
    QList<QPushButton*> m_buttons;
    QSignalMapper* m_mapper = nullptr;
    QDoubleValidator* m_validator;
    bool m_4k = false;
};
