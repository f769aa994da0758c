#include "Marlet2Searcher.h"

#include "SdrSearcher.h"

namespace {
Marlet2Searcher* g_instance = nullptr;
}

Marlet2Searcher* Marlet2Searcher::instance()
{
    if (!g_instance)
        g_instance = new Marlet2Searcher;
    return g_instance;
}

Marlet2Searcher::Marlet2Searcher() : m_searcher(new SdrSearcher(this)) {}

Marlet2Searcher::~Marlet2Searcher()
{
    // The owner may delete it; a later instance() then makes a new one instead of a dangling one.
    if (g_instance == this)
        g_instance = nullptr;
}
