#pragma once

#include "TransceiverMarlet2.h"

#include <QObject>

class SdrSearcher;

// The process's one discovery object, created on first use.
class Marlet2Searcher : public QObject
{
    Q_OBJECT
public:
    static Marlet2Searcher* instance();
    ~Marlet2Searcher() override;

    SdrSearcher* searcher() const { return m_searcher; }

signals:
    void update();

private:
    Marlet2Searcher();

    SdrSearcher* m_searcher;
    TransceiverMarlet2 m_transceiver;
};
