#pragma once

// A benchmark's verdict, as plain as a test's: one line per target it names,
// "ok" or "MISSED", and a non-zero exit status when any target was missed.
//
//     BenchVerdict verdict;
//     verdict.below("repaint, all selected", ms, 20, "ms");
//     ...
//     return verdict.exitCode();

#include <cstdio>
#include <string>
#include <vector>

class BenchVerdict
{
public:
    // value < limit
    bool below(const char* what, double value, double limit, const char* unit)
    {
        return report(what, value, limit, unit, value < limit, "<");
    }

    // value >= limit
    bool atLeast(const char* what, double value, double limit, const char* unit)
    {
        return report(what, value, limit, unit, value >= limit, ">=");
    }

    // A target whose figure could not be measured counts as missed.
    void unmeasured(const char* what)
    {
        std::printf("verdict  %-44s not measured                    MISSED\n", what);
        m_missed.emplace_back(what);
    }

    bool allMet() const { return m_missed.empty(); }

    // Prints the misses (if any) and gives the exit status for main().
    int exitCode() const
    {
        if (m_missed.empty()) {
            std::printf("verdict: every target met\n");
            return 0;
        }
        for (const std::string& what : m_missed)
            std::printf("verdict: MISSED %s\n", what.c_str());
        return 1;
    }

private:
    bool report(const char* what, double value, double limit, const char* unit, bool met, const char* op)
    {
        std::printf("verdict  %-44s %10.2f %-6s (target %s %g %s)  %s\n", what, value, unit, op, limit, unit,
                    met ? "ok" : "MISSED");
        if (!met)
            m_missed.emplace_back(what);
        return met;
    }

    std::vector<std::string> m_missed;
};
