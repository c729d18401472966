#pragma once

#include <QString>

#include <utility>

// What an operation that can fail hands back: whether it did its work and,
// when it did not, why, in words for the user. The caller on the GUI thread
// passes a failure's reason on through GlobalCfg::setErrReason.
struct OpResult
{
    bool ok = true;
    QString reason; // empty when ok

    static OpResult success() { return OpResult(); }
    static OpResult failure(QString why) { return OpResult{false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};
